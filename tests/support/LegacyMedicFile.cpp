#include "LegacyMedicFile.h"

#include <stdexcept>

namespace {

using C = JetWriter::Column;
using T = JetWriter::Type;

C text(const char *name, int size)
{
    return C{QString::fromLatin1(name), T::Text, size};
}
C of(const char *name, T type)
{
    return C{QString::fromLatin1(name), type};
}
C counter(const char *name)
{
    return C{QString::fromLatin1(name), T::Long, 0, true, true};
}

} // namespace

LegacyMedicFile::LegacyMedicFile(JetWriter::Version version, bool upgraded) : m_version(version)
{
    QList<C> medics{text("MedicNum", 50),  text("LASTNAME", 50),   text("Middle", 50),    text("FIRSTNAME", 50),
                    text("ADDRESS", 50),   text("CITY", 50),       text("STATE", 50),     text("ZIP", 50),
                    text("Homephone", 50), text("WorkPhone", 50),  text("CellPhone", 50), text("PagerNum", 50),
                    text("email", 50),     of("DOB", T::DateTime), of("Status", T::Long)};
    const int medicsBase = int(medics.size());
    if (upgraded)
        medics << text("SSN4", 4) << of("LastStateRecertDate", T::DateTime) << of("Notes", T::Memo)
               << of("HireDate", T::DateTime) << of("ReleaseDate", T::DateTime) << of("InitialCertDate", T::DateTime);
    m_tables << Table{"Medics", medics, medicsBase};
    m_tables << Table{"Certs",
                      {counter("CertID"), text("CertName", 50), text("CertFull", 50), of("RenewalCycle", T::Long),
                       of("Required", T::Bool), of("reminder", T::Long), of("equivalent", T::Long)},
                      7};
    m_tables << Table{"Sites",
                      {counter("SiteID"), text("Site", 50), text("SiteName", 50), text("SupervisorFirst", 50),
                       text("SupervisorMiddle", 50), text("SupervisorLast", 50), text("SiteAddress", 50),
                       text("SiteCity", 50), text("SiteState", 50), text("SiteZip", 10), text("phone", 50),
                       text("email", 50)},
                      12};
    m_tables << Table{"MedicXSite", {text("MedicNum", 50), of("SiteID", T::Long), of("main", T::Bool)}, 3};
    QList<C> certs{text("MedicNum", 50),      of("CertID", T::Long),      of("Instructor", T::Bool),
                   of("Issued", T::DateTime), of("Expires", T::DateTime), text("Agency", 50)};
    if (upgraded)
        certs << text("CertNum", 50);
    m_tables << Table{"MedicXCert", certs, 6};
    if (upgraded) {
        m_tables << Table{
            "Classes",
            {counter("ClassID"), of("CategoryID", T::Long), text("ClassTitle", 255), of("ClassHours", T::Long)},
            4};
        m_tables << Table{"Categories", {counter("CategoryID"), text("CatName", 255), of("CatReq", T::Bool)}, 3};
        m_tables << Table{"MedicCEUs",
                          {counter("MedicCEUID"), text("MedicNum", 50), of("ClassID", T::Long),
                           of("CategoryID", T::Long), of("Hours", T::Long), of("DateCompleted", T::DateTime),
                           of("Refresh", T::Bool)},
                          7};
    }
    m_tables << Table{"Utils", {text("id", 50)}, 1};
    m_tables << Table{"output_source",
                      {text("MedicNum", 50),
                       text("FIRSTNAME", 50),
                       text("FullName", 255),
                       text("ADDRESS", 50),
                       text("CITY", 50),
                       text("STATE", 50),
                       text("ZIP", 50),
                       text("email", 50),
                       of("certOD", T::Memo),
                       of("cert30", T::Memo),
                       of("cert60", T::Memo),
                       of("cert90", T::Memo),
                       text("SupervisorFirst", 50),
                       text("SupervisorName", 50),
                       text("Site", 50),
                       text("SiteName", 50),
                       text("SiteAddress", 50),
                       text("SiteCity", 50),
                       text("SiteState", 50),
                       text("SiteZip", 50),
                       text("Supervisoremail", 50)},
                      21};
}

QStringList LegacyMedicFile::tableNames(bool upgraded)
{
    QStringList names;
    for (const Table &t : LegacyMedicFile(JetWriter::Version::Jet4, upgraded).m_tables)
        names << t.name;
    return names;
}

LegacyMedicFile::Table *LegacyMedicFile::find(const QString &table)
{
    for (Table &t : m_tables)
        if (t.name.compare(table, Qt::CaseInsensitive) == 0)
            return &t;
    throw std::invalid_argument("no table " + table.toStdString());
}

const LegacyMedicFile::Table *LegacyMedicFile::find(const QString &table) const
{
    return const_cast<LegacyMedicFile *>(this)->find(table);
}

const QList<JetWriter::Column> &LegacyMedicFile::columns(const QString &table) const
{
    return find(table)->columns;
}

void LegacyMedicFile::changeColumn(const QString &table, const JetWriter::Column &column)
{
    for (JetWriter::Column &c : find(table)->columns)
        if (c.name.compare(column.name, Qt::CaseInsensitive) == 0)
            c = column;
}

void LegacyMedicFile::addColumn(const QString &table, const JetWriter::Column &column)
{
    find(table)->columns << column;
}

void LegacyMedicFile::addTable(const QString &table, const QList<JetWriter::Column> &columns)
{
    m_tables << Table{table, columns, int(columns.size())};
}

void LegacyMedicFile::add(const QString &table, const QVariantMap &values, JetWriter::RowState state)
{
    m_rows << Row{find(table)->name, values, state, false};
}

void LegacyMedicFile::addOld(const QString &table, const QVariantMap &values)
{
    m_rows << Row{find(table)->name, values, JetWriter::RowState::Live, true};
}

void LegacyMedicFile::setLastAutoNumber(const QString &table, qint32 last)
{
    find(table)->lastAutoNumber = last;
}

QVariantList LegacyMedicFile::inOrder(const Table &table, const Row &row, bool padded) const
{
    QVariantMap byName;
    for (auto it = row.values.cbegin(); it != row.values.cend(); ++it)
        byName.insert(it.key().toLower(), it.value());
    QVariantList values;
    const int count = row.old && !padded ? table.baseColumns : int(table.columns.size());
    for (int i = 0; i < count; ++i)
        values << (row.old && i >= table.baseColumns ? QVariant() : byName.value(table.columns.at(i).name.toLower()));
    return values;
}

QList<QVariantList> LegacyMedicFile::rows(const QString &table, bool withDeleted) const
{
    const Table *t = find(table);
    QList<QVariantList> out;
    for (const Row &r : m_rows)
        if (r.table == t->name && (withDeleted || r.state != JetWriter::RowState::Deleted))
            out << inOrder(*t, r, true);
    return out;
}

JetWriter LegacyMedicFile::writer() const
{
    JetWriter w(m_version);
    for (const Table &t : m_tables) {
        w.addTable(t.name, t.columns);
        if (t.lastAutoNumber)
            w.setLastAutoNumber(t.name, t.lastAutoNumber);
    }
    for (const Row &r : m_rows)
        w.addRow(r.table, inOrder(*find(r.table), r, false), r.state);
    return w;
}

bool LegacyMedicFile::write(const QString &path, QString *error) const
{
    return writer().write(path, error);
}
