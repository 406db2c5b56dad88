#pragma once

#include "core/compliance/CEProgress.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

struct ComplianceRow
{
    enum class Problem { MissingRequired, ExpiredRequired, CEShort };

    QString medicNum;
    QString name; // "Last, First Middle"
    QString site; // the medic's main site; empty when none
    Problem problem = Problem::MissingRequired;
    QString certName;
    QDate expires;       // invalid when missing
    CEProgress progress; // CEShort only

    // "missing required certification", …
    static QString problemText(Problem problem);
};

// Who lacks what: for every active medic (no release date, or one after today)
// each required type held not at all or only expired, and each certification
// expiring within `days` days whose continuing-education requirement is not
// met. By main site (none last), name, medic number and certification.
namespace ComplianceQuery {

bool run(const QSqlDatabase &db, const QDate &today, int days, QList<ComplianceRow> *rows, QString *error);

// "Last, First Middle", leaving out the parts that are empty.
QString displayName(const QString &last, const QString &first, const QString &middle);

} // namespace ComplianceQuery

// A medic's progress towards each certification held whose type has a requirement.
struct MedicCEProgress
{
    QString certName;
    QDate expires;
    CEProgress progress;

    // The medic's certifications with a requirement and an expiry date, by name.
    static bool forMedic(const QSqlDatabase &db, const QString &medicNum, QList<MedicCEProgress> *out, QString *error);
    // One text line per certification, as the medic window and the reports show them.
    static QStringList lines(const QList<MedicCEProgress> &progress);
    // The lines of one medic as the status and detail reports take them; empty,
    // with *error set, when they cannot be read.
    static QHash<QString, QStringList> reportLines(const QSqlDatabase &db, const QString &medicNum, QString *error);
};
