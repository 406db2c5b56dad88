#include "core/data/Schema.h"

#include "core/data/UpgradeStep.h"

#include <QHash>

#include <algorithm>

namespace {

ColumnDef text(const QString &name, int size, bool required = false, int step = 0)
{
    return {name, FieldKind::Text, size, required, step};
}
ColumnDef col(const QString &name, FieldKind kind, bool required = false, int step = 0)
{
    return {name, kind, 0, required, step};
}

using A = ForeignKeyDef::Action;

QList<TableDef> build()
{
    QList<TableDef> t;

    TableDef medics;
    medics.name = "Medics";
    medics.columns = {text("MedicNum", 50, true),
                      text("LASTNAME", 50),
                      text("Middle", 50),
                      text("FIRSTNAME", 50),
                      text("ADDRESS", 50),
                      text("CITY", 50),
                      text("STATE", 50),
                      text("ZIP", 50),
                      text("Homephone", 50),
                      text("WorkPhone", 50),
                      text("CellPhone", 50),
                      text("PagerNum", 50),
                      text("email", 50),
                      col("DOB", FieldKind::DateTime),
                      col("Status", FieldKind::Long),
                      text("SSN4", 4, false, 1),
                      col("LastStateRecertDate", FieldKind::DateTime, false, 3),
                      col("Notes", FieldKind::Memo, false, 4),
                      col("HireDate", FieldKind::DateTime, false, 5),
                      col("ReleaseDate", FieldKind::DateTime, false, 6),
                      col("InitialCertDate", FieldKind::DateTime, false, 7)};
    medics.primaryKey = {"MedicNum"};
    t << medics;

    TableDef certs;
    certs.name = "Certs";
    certs.columns = {
        col("CertID", FieldKind::Counter, true),    text("CertName", 50, true),        text("CertFull", 50, true),
        col("RenewalCycle", FieldKind::Long, true), col("Required", FieldKind::YesNo), col("reminder", FieldKind::Long),
        col("equivalent", FieldKind::Long)};
    certs.primaryKey = {"CertID"};
    t << certs;

    TableDef sites;
    sites.name = "Sites";
    sites.columns = {col("SiteID", FieldKind::Counter, true),
                     text("Site", 50),
                     text("SiteName", 50),
                     text("SupervisorFirst", 50),
                     text("SupervisorMiddle", 50),
                     text("SupervisorLast", 50),
                     text("SiteAddress", 50),
                     text("SiteCity", 50),
                     text("SiteState", 50),
                     text("SiteZip", 10),
                     text("phone", 50),
                     text("email", 50)};
    sites.primaryKey = {"SiteID"};
    t << sites;

    TableDef mxs;
    mxs.name = "MedicXSite";
    mxs.columns = {text("MedicNum", 50, true), col("SiteID", FieldKind::Long, true), col("main", FieldKind::YesNo)};
    mxs.primaryKey = {"MedicNum", "SiteID"};
    mxs.foreignKeys = {{"MedicNum", "Medics", "MedicNum", A::Cascade, A::Cascade},
                       {"SiteID", "Sites", "SiteID", A::Cascade, A::NoAction}};
    t << mxs;

    TableDef mxc;
    mxc.name = "MedicXCert";
    mxc.columns = {text("MedicNum", 50, true),
                   col("CertID", FieldKind::Long, true),
                   col("Instructor", FieldKind::YesNo),
                   col("Issued", FieldKind::DateTime),
                   col("Expires", FieldKind::DateTime),
                   text("CertNum", 50, false, 2),
                   text("Agency", 50)};
    mxc.primaryKey = {"MedicNum", "CertID"};
    mxc.foreignKeys = {{"MedicNum", "Medics", "MedicNum", A::Cascade, A::Cascade},
                       {"CertID", "Certs", "CertID", A::Cascade, A::NoAction}};
    t << mxc;

    TableDef classes;
    classes.name = "Classes";
    classes.columns = {col("ClassID", FieldKind::Counter, true, 8), col("CategoryID", FieldKind::Long, false, 8),
                       text("ClassTitle", 255, false, 8), col("ClassHours", FieldKind::Long, false, 8)};
    classes.primaryKey = {"ClassID"};
    classes.primaryKeyConstraint = "PK_tblClasses";
    classes.foreignKeys = {{"CategoryID", "Categories", "CategoryID", A::SetNull, A::NoAction}};
    classes.addedInStep = 8;

    TableDef categories;
    categories.name = "Categories";
    categories.columns = {col("CategoryID", FieldKind::Counter, true, 9), text("CatName", 255, false, 9),
                          col("CatReq", FieldKind::YesNo, false, 9)};
    categories.primaryKey = {"CategoryID"};
    categories.primaryKeyConstraint = "PK_tblCategories";
    categories.addedInStep = 9;
    // Categories before Classes so references point at an existing table.
    t << categories << classes;

    TableDef ceus;
    ceus.name = "MedicCEUs";
    ceus.columns
        = {col("MedicCEUID", FieldKind::Counter, true, 10), text("MedicNum", 50, false, 10),
           col("ClassID", FieldKind::Long, false, 10),      col("CategoryID", FieldKind::Long, false, 10),
           col("Hours", FieldKind::Long, false, 10),        col("DateCompleted", FieldKind::DateTime, false, 10),
           col("Refresh", FieldKind::YesNo, false, 10)};
    ceus.primaryKey = {"MedicCEUID"};
    ceus.primaryKeyConstraint = "PK_tblMedicCEUs";
    ceus.foreignKeys = {{"MedicNum", "Medics", "MedicNum", A::Cascade, A::Cascade},
                        {"ClassID", "Classes", "ClassID", A::SetNull, A::NoAction},
                        {"CategoryID", "Categories", "CategoryID", A::SetNull, A::NoAction}};
    ceus.addedInStep = 10;
    t << ceus;

    TableDef utils;
    utils.name = "Utils";
    // Wide enough for an Argon2id verifier string.
    utils.columns = {text("id", 255)};
    t << utils;

    TableDef out;
    out.name = "output_source";
    out.columns = {text("MedicNum", 50),
                   text("FIRSTNAME", 50),
                   text("FullName", 255),
                   text("ADDRESS", 50),
                   text("CITY", 50),
                   text("STATE", 50),
                   text("ZIP", 50),
                   text("email", 50),
                   col("certOD", FieldKind::Memo),
                   col("cert30", FieldKind::Memo),
                   col("cert60", FieldKind::Memo),
                   col("cert90", FieldKind::Memo),
                   text("SupervisorFirst", 50),
                   text("SupervisorName", 50),
                   text("Site", 50),
                   text("SiteName", 50),
                   text("SiteAddress", 50),
                   text("SiteCity", 50),
                   text("SiteState", 50),
                   text("SiteZip", 50),
                   text("Supervisoremail", 50)};
    t << out;

    // Proof of notice outlives the medic's row, so no link to Medics.
    TableDef log;
    log.name = "ReminderLog";
    log.columns = {col("LogID", FieldKind::Counter, true),
                   text("MedicNum", 50, true),
                   col("CertID", FieldKind::Long),
                   text("CertName", 50),
                   col("Expires", FieldKind::DateTime),
                   text("Band", 10, true),
                   text("Channel", 50, true),
                   col("Recipients", FieldKind::Memo),
                   text("RunID", 40, true),
                   col("SentAt", FieldKind::DateTime, true),
                   text("UserName", 50)};
    log.primaryKey = {"LogID"};
    // The skip option and the medic window look notices up by certification.
    log.indexes = {{"MedicNum", "CertID"}};
    log.createdByStep = 12;
    t << log;

    // Continuing-education requirements of a certification type, in tenths of
    // an hour (the presets have halves). A category of a requirement counts
    // towards one part at most, and towards the total up to its cap.
    TableDef ceReq;
    ceReq.name = "CERequirements";
    ceReq.columns = {col("CertID", FieldKind::Long, true), col("TotalTenths", FieldKind::Long, true)};
    ceReq.primaryKey = {"CertID"};
    ceReq.foreignKeys = {{"CertID", "Certs", "CertID", A::Cascade, A::NoAction}};
    ceReq.createdByStep = 14;
    TableDef cePart;
    cePart.name = "CERequirementParts";
    cePart.columns
        = {col("PartID", FieldKind::Counter, true), col("CertID", FieldKind::Long, true), text("PartName", 50, true),
           col("PartTenths", FieldKind::Long, true), col("PartOrder", FieldKind::Long)};
    cePart.primaryKey = {"PartID"};
    cePart.foreignKeys = {{"CertID", "CERequirements", "CertID", A::Cascade, A::NoAction}};
    cePart.indexes = {{"CertID"}};
    cePart.createdByStep = 14;
    TableDef ceCat;
    ceCat.name = "CERequirementCategories";
    ceCat.columns = {col("CertID", FieldKind::Long, true), col("CategoryID", FieldKind::Long, true),
                     col("PartID", FieldKind::Long), col("CapTenths", FieldKind::Long)};
    ceCat.primaryKey = {"CertID", "CategoryID"};
    // No link to Categories: a category that goes leaves its row unread (the
    // store reads only categories that exist), and the CEU tables stay free to
    // be dropped and made again as a database without them is.
    ceCat.foreignKeys = {{"CertID", "CERequirements", "CertID", A::Cascade, A::NoAction},
                         {"PartID", "CERequirementParts", "PartID", A::SetNull, A::NoAction}};
    ceCat.createdByStep = 14;
    t << ceReq << cePart << ceCat;

    // Who changed which record; no link to the logged tables, so the history
    // of a deleted medic stays. MedicNum names the medic a row belongs to, so
    // the medic window finds its history by index whatever the table's key.
    TableDef changes;
    changes.name = "ChangeLog";
    changes.columns = {col("ChangeID", FieldKind::Counter, true),
                       col("ChangedAt", FieldKind::DateTime, true),
                       text("ChangedBy", 255),
                       text("TableName", 50, true),
                       text("RowKey", 255),
                       text("Action", 10, true),
                       text("ColumnName", 64),
                       col("OldValue", FieldKind::Memo),
                       col("NewValue", FieldKind::Memo),
                       text("MedicNum", 50)};
    changes.primaryKey = {"ChangeID"};
    // One index only: each costs every save a page; a certification's
    // cycles are found among its medic's rows.
    changes.indexes = {{"MedicNum"}};
    changes.createdByStep = 15;
    t << changes;

    // Proof kept with a record: a card scan or a completion certificate. One
    // belongs to a medic's certification or to one of the medic's CE records,
    // and goes with it.
    TableDef files;
    files.name = "CertFiles";
    files.columns = {col("FileID", FieldKind::Counter, true), text("MedicNum", 50, true),
                     col("CertID", FieldKind::Long), col("CEUID", FieldKind::Long), text("FileName", 255, true),
                     text("MimeType", 100), col("Size", FieldKind::Long, true), text("Sha256", 64, true),
                     col("AddedAt", FieldKind::DateTime, true), text("AddedBy", 50), col("Note", FieldKind::Memo),
                     // Last: SQLite reserves a trailing zeroblob without
                     // making its bytes in memory.
                     col("Content", FieldKind::Blob)};
    files.primaryKey = {"FileID"};
    files.foreignKeys = {{"MedicNum", "Medics", "MedicNum", A::Cascade, A::Cascade},
                         {"MedicNum, CertID", "MedicXCert", "MedicNum, CertID", A::Cascade, A::Cascade},
                         {"CEUID", "MedicCEUs", "MedicCEUID", A::Cascade, A::NoAction}};
    // The windows count and list a record's documents; the links' own
    // cascades look them up the same way.
    files.indexes = {{"MedicNum", "CertID"}, {"CEUID"}};
    files.createdByStep = 16;
    t << files;
    return t;
}

} // namespace

const ColumnDef *TableDef::column(const QString &columnName) const
{
    for (const ColumnDef &c : columns)
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

namespace Schema {

const QList<TableDef> &tables()
{
    static const QList<TableDef> all = build();
    return all;
}

const TableDef *table(const QString &name)
{
    for (const TableDef &t : tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

const ColumnDef *column(const QString &tableName, const QString &columnName)
{
    const TableDef *t = table(tableName);
    return t ? t->column(columnName) : nullptr;
}

const QStringList &coreTableNames()
{
    // Utils and output_source are work tables the program has always been
    // able to make again.
    static const QStringList names{QStringLiteral("Medics"), QStringLiteral("Certs"), QStringLiteral("Sites"),
                                   QStringLiteral("MedicXSite"), QStringLiteral("MedicXCert")};
    return names;
}

QStringList indexSql(const TableDef &table)
{
    QStringList out;
    for (const QStringList &columns : table.indexes)
        out << QStringLiteral("CREATE INDEX IF NOT EXISTS %1_%2 ON %1 (%3)")
                   .arg(table.name, columns.join(QLatin1Char('_')), columns.join(QStringLiteral(", ")));
    return out;
}

const TableDef &versionTable()
{
    static const TableDef table = [] {
        TableDef t;
        t.name = QStringLiteral("SchemaVersion");
        t.columns = {col(QStringLiteral("Version"), FieldKind::Long, true)};
        return t;
    }();
    return table;
}

int baseVersion()
{
    static const int version = [] {
        int v = 0;
        for (const TableDef &t : tables()) {
            v = std::max(v, t.addedInStep);
            for (const ColumnDef &c : t.columns)
                v = std::max(v, c.addedInStep);
        }
        return v;
    }();
    return version;
}

int currentVersion()
{
    const QList<UpgradeStep> &steps = UpgradeStep::all();
    return steps.isEmpty() ? baseVersion() : std::max(baseVersion(), steps.last().version);
}

std::optional<FieldKind> kindOf(const QString &columnName)
{
    static const QHash<QString, FieldKind> kinds = [] {
        QHash<QString, FieldKind> h;
        for (const TableDef &t : tables())
            for (const ColumnDef &c : t.columns)
                h.insert(c.name.toLower(), c.kind == FieldKind::Counter ? FieldKind::Long : c.kind);
        return h;
    }();
    const auto it = kinds.constFind(columnName.toLower());
    if (it == kinds.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace Schema
