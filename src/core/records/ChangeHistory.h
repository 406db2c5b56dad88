#pragma once

#include "core/data/DbError.h"
#include "core/reports/ReportDocument.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// What the change log holds for one medic: the medic's own row, sites,
// certifications and CEU records, newest first, under the medic's number and
// any number it had before; and, for one certification, its earlier cycles.
// Both also as reports. The log is only read here.
class ChangeHistory
{
public:
    struct Change
    {
        qint64 id = 0;
        QDateTime at;
        QString by;
        QString table;
        QString rowKey;
        QString action;
        QString column;
        QString oldValue;
        QString newValue;
    };

    // One earlier issue of a certification: its dates and number before a
    // save replaced them.
    struct Cycle
    {
        QDateTime issued;
        QDateTime expires;
        QString certNum;
        QDateTime replacedAt;
        QString replacedBy;
    };

    explicit ChangeHistory(const QSqlDatabase &db);

    bool loadMedic(const QString &medicNum);
    const QList<Change> &changes() const { return m_changes; }
    // The certification's cycles before its current one (`current*`: its
    // values now), newest first.
    bool loadCycles(const QString &medicNum, qint64 certId, const QVariant &currentIssued,
                    const QVariant &currentExpires, const QVariant &currentCertNum);
    const QList<Cycle> &cycles() const { return m_cycles; }
    DbError lastError() const { return m_lastError; }

    static QStringList columnTitles();
    // A change as the window and the report show it, in the order of the titles.
    QStringList shownValues(const Change &change) const;
    static QStringList cycleTitles();
    static QStringList shownCycle(const Cycle &cycle);

    ReportDocument report(const QString &medicNum, const QString &medicName,
                          const QDateTime &printedAt = QDateTime()) const;
    ReportDocument cyclesReport(const QString &medicNum, const QString &medicName, const QString &certName,
                                const QDateTime &printedAt = QDateTime()) const;

private:
    // The medic's number and the numbers it had before, each with the last
    // change that still belongs to it.
    bool medicNumbers(const QString &medicNum, QList<std::pair<QString, qint64>> &numbers);
    bool readChanges(const QString &where, const QVariantMap &params, QList<Change> &out);
    bool readNames();
    QString recordText(const Change &change) const;
    bool fail(const class QSqlQuery &query);

    QSqlDatabase m_db;
    QList<Change> m_changes;
    QList<Cycle> m_cycles;
    QHash<qint64, QString> m_certNames;
    QHash<qint64, QString> m_siteNames;
    DbError m_lastError;
};
