#include "core/reports/CertificateExport.h"

#include "core/common/Dates.h"
#include "core/common/PrivateFile.h"
#include "core/data/BoundSql.h"
#include "core/data/Dialect.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <array>
#include <cerrno>
#include <utility>

namespace {

struct FieldInfo
{
    const char *name;
    const char *label;
    bool date;
};

constexpr std::array<FieldInfo, 19> fields{{{"MedicNum", "Id", false},
                                            {"LASTNAME", "Last Name", false},
                                            {"Middle", "Middle", false},
                                            {"FIRSTNAME", "First Name", false},
                                            {"ADDRESS", "Address", false},
                                            {"CITY", "City", false},
                                            {"STATE", "State", false},
                                            {"ZIP", "Zip", false},
                                            {"Homephone", "Home Phone", false},
                                            {"WorkPhone", "Work Phone", false},
                                            {"CellPhone", "Cell Phone", false},
                                            {"PagerNum", "Pager Num", false},
                                            {"email", "email", false},
                                            {"DOB", "DOB", true},
                                            {"SSN4", "SSN4", false},
                                            {"theStatus", "Status", false},
                                            {"HireDate", "Hire Date", true},
                                            {"ReleaseDate", "ReleaseDate", true},
                                            {"InitialCertDate", "Initial Cert Date", true}}};

const QString CrLf = QStringLiteral("\r\n");
const QString EmptyValue = QStringLiteral(",\"\"");

// Dates in the short date format; one with a time of day also gets its time.
// The locale and format are taken once per export, and stored text is read
// into a date and a time directly: a QDateTime would consult the time zone
// files for every value, which made the export several times slower.
class DateText
{
public:
    explicit DateText(const Dialect &dialect) : m_dialect(dialect), m_format(Dates::shortDateFormat()) {}

    QString operator()(const QVariant &raw) const
    {
        if (raw.isNull() || !raw.isValid())
            return {};
        if (raw.typeId() == QMetaType::QString) {
            QDate day;
            QTime time;
            if (split(raw.toString(), &day, &time))
                return text(day, time);
        }
        const QVariant v = m_dialect.fromDb(raw, FieldKind::DateTime);
        if (v.isNull() || !v.isValid())
            return {};
        const QDateTime at = v.toDateTime();
        if (!at.isValid())
            return v.toString();
        return text(at.date(), at.time());
    }

private:
    // "yyyy-MM-dd HH:mm:ss", the stored form.
    static bool split(const QString &s, QDate *day, QTime *time)
    {
        if (s.size() != 19 || s.at(4) != QLatin1Char('-') || s.at(7) != QLatin1Char('-') || s.at(10) != QLatin1Char(' ')
            || s.at(13) != QLatin1Char(':') || s.at(16) != QLatin1Char(':'))
            return false;
        const QStringView v(s);
        bool ok[6];
        *day = QDate(v.mid(0, 4).toInt(&ok[0]), v.mid(5, 2).toInt(&ok[1]), v.mid(8, 2).toInt(&ok[2]));
        *time = QTime(v.mid(11, 2).toInt(&ok[3]), v.mid(14, 2).toInt(&ok[4]), v.mid(17, 2).toInt(&ok[5]));
        return ok[0] && ok[1] && ok[2] && ok[3] && ok[4] && ok[5] && day->isValid() && time->isValid();
    }

    QString text(const QDate &day, const QTime &time) const
    {
        QString out = m_locale.toString(day, m_format);
        if (time != QTime(0, 0))
            out += QLatin1Char(' ') + time.toString(QStringLiteral("h:mm:ss AP"));
        return out;
    }

    const Dialect &m_dialect;
    QLocale m_locale;
    QString m_format;
};

struct CertValues
{
    QString expires;
    QString number;
};

} // namespace

CertificateExport::CertificateExport(const QSqlDatabase &db) : m_db(db) {}

QStringList CertificateExport::fieldNames()
{
    QStringList names;
    for (const FieldInfo &f : fields)
        names.append(QLatin1String(f.name));
    return names;
}

QString CertificateExport::fieldLabel(const QString &field)
{
    for (const FieldInfo &f : fields)
        if (field == QLatin1String(f.name))
            return QLatin1String(f.label);
    return {};
}

QString CertificateExport::withCsvExtension(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? fileName : fileName + QStringLiteral(".csv");
}

QString CertificateExport::quoted(const QString &value)
{
    QString out;
    out.reserve(value.size() + 2);
    out += QLatin1Char('"');
    // A NUL written by another tool is dropped: spreadsheet programs end the
    // line or the file at a raw one.
    if (value.contains(QLatin1Char('"')) || value.contains(QChar(u'\0')))
        out += QString(value).remove(QChar(u'\0')).replace(QLatin1Char('"'), QStringLiteral("\"\""));
    else
        out += value;
    out += QLatin1Char('"');
    return out;
}

void CertificateExport::setFields(const QStringList &chosen)
{
    m_fields.clear();
    for (const QString &name : fieldNames())
        if (chosen.contains(name))
            m_fields.append(name);
}

QString CertificateExport::headerLine() const
{
    QStringList values;
    for (const QString &f : m_fields)
        values.append(quoted(f));
    QString line = values.join(QLatin1Char(','));
    for (const QString &cert : m_certs) {
        if (m_expires)
            line += QLatin1Char(',') + quoted(cert + QStringLiteral(" Expires"));
        if (m_certNum)
            line += QLatin1Char(',') + quoted(cert + QStringLiteral(" Number"));
    }
    return line;
}

CertificateExport::Result CertificateExport::write(const QString &fileName, const Progress &progress)
{
    m_error.clear();
    const Dialect &dialect = Dialect::forDatabase(m_db);
    const DateText dateText(dialect);

    // Every included certification of every medic in one query; the last row of
    // a medic and name wins, as when each medic's rows were read in this order.
    QHash<QString, QHash<QString, CertValues>> held;
    if (!m_certs.isEmpty() && (m_expires || m_certNum)) {
        QStringList marks;
        QVariantList names;
        for (const QString &cert : m_certs) {
            if (names.contains(cert))
                continue;
            marks.append(QStringLiteral("?"));
            names.append(cert);
        }
        QSqlQuery certs(m_db);
        certs.setForwardOnly(true);
        const QString sql = QStringLiteral("SELECT MedicXCert.MedicNum, Certs.CertName, MedicXCert.Expires, "
                                           "MedicXCert.CertNum FROM Certs INNER JOIN MedicXCert ON Certs.CertID = "
                                           "MedicXCert.CertID WHERE Certs.CertName IN (")
                            + marks.join(QLatin1Char(',')) + QStringLiteral(") ORDER BY Certs.CertName, Certs.CertID");
        if (!BoundSql::exec(certs, sql, names)) {
            m_error = certs.lastError().text();
            return Result::QueryFailed;
        }
        while (certs.next())
            held[certs.value(0).toString()][certs.value(1).toString()]
                = {dateText(certs.value(2)), certs.value(3).toString()};
    }

    QStringList columns{QStringLiteral("MedicNum")};
    QList<bool> isDate{false};
    for (const QString &f : m_fields) {
        if (f == QLatin1String("theStatus")) {
            columns.append(QStringLiteral("CASE WHEN Status = 1 THEN 'Full Time' ELSE 'Per Diem' END"));
            isDate.append(false);
            continue;
        }
        for (const FieldInfo &info : fields)
            if (f == QLatin1String(info.name))
                isDate.append(info.date);
        columns.append(f);
    }
    QSqlQuery medics(m_db);
    medics.setForwardOnly(true);
    int total = 0;
    if (progress) {
        QSqlQuery count(m_db);
        if (count.exec(QStringLiteral("SELECT COUNT(*) FROM Medics")) && count.next())
            total = count.value(0).toInt();
    }
    if (!medics.exec(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM Medics"))) {
        m_error = medics.lastError().text();
        return Result::QueryFailed;
    }

    const bool existed = QFileInfo::exists(fileName);
    QSaveFile file(fileName);
    // The file holds dates of birth and SSN digits: a new one gives others no
    // rights, a replaced one keeps its own (QSaveFile copies them).
    if (!file.open(QIODevice::WriteOnly) || (!existed && !PrivateFile::restrictNew(file))) {
        m_error = QStringLiteral("Error opening ") + fileName;
        return Result::OpenFailed;
    }
    QString text = headerLine() + CrLf;
    int done = 0;
    QString reason;
    const auto flush = [&file, &text, &reason]() {
        const QByteArray bytes = text.toUtf8();
        text.clear();
        errno = 0;
        if (file.write(bytes) == bytes.size())
            return true;
        reason = PrivateFile::writeFailure(file);
        return false;
    };
    bool ok = true;
    while (ok && medics.next()) {
        for (int i = 0; i < m_fields.size(); ++i) {
            if (i > 0)
                text += QLatin1Char(',');
            const QVariant v = medics.value(i + 1);
            text += quoted(isDate[i + 1] ? dateText(v) : v.toString());
        }
        if (m_expires || m_certNum) {
            const auto medic = held.constFind(medics.value(0).toString());
            for (const QString &cert : std::as_const(m_certs)) {
                const CertValues *values = nullptr;
                if (medic != held.cend()) {
                    const auto it = medic->constFind(cert);
                    if (it != medic->cend())
                        values = &*it;
                }
                if (m_expires)
                    text += values ? QLatin1Char(',') + quoted(values->expires) : EmptyValue;
                if (m_certNum)
                    text += values ? QLatin1Char(',') + quoted(values->number) : EmptyValue;
            }
        }
        text += CrLf;
        if (++done % 500 == 0) {
            ok = flush();
            if (ok && progress && !progress(done, total)) {
                file.cancelWriting();
                return Result::Cancelled;
            }
        }
    }
    ok = ok && flush();
    if (!ok || !PrivateFile::commit(file, &reason)) {
        m_error = fileName + QStringLiteral(": ") + reason;
        return Result::WriteFailed;
    }
    if (progress)
        progress(done, total);
    return Result::Written;
}
