#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>

class Clock;
class QIODevice;

// The record a document is kept with: one of a medic's certifications
// (MedicXCert) or one of the medic's CE records (MedicCEUs).
struct CertFileOwner
{
    QString medicNum;
    QVariant certId; // null for a CE record's document
    QVariant ceuId;  // null for a certification's document

    static CertFileOwner cert(const QString &medicNum, qint64 certId) { return {medicNum, certId, QVariant()}; }
    static CertFileOwner ceu(const QString &medicNum, qint64 ceuId) { return {medicNum, QVariant(), ceuId}; }
};

// One stored document as listed: everything but its bytes.
struct CertFileInfo
{
    qint64 fileId = 0;
    QString medicNum;
    QVariant certId;
    QVariant ceuId;
    QString fileName;
    QString mimeType;
    qint64 size = 0;
    QString sha256; // hex, of the bytes as added
    QDateTime addedAt;
    QString addedBy;
    QString note;
};

// The documents (card scans, completion certificates) kept in CertFiles.
// Bytes travel in pieces through the engine's blob I/O, never whole in
// memory; every read checks them against the fingerprint taken when the
// document was added, so a damaged file is refused instead of shown.
class CertFileStore
{
public:
    static constexpr qint64 maxSize = 20 * 1024 * 1024;

    CertFileStore(const QSqlDatabase &db, const Clock &clock);

    // Stores the file at `path` with the owner. False with *error (too
    // large, unreadable, no such medic or record) and nothing stored.
    bool add(const CertFileOwner &owner, const QString &path, const QString &addedBy, CertFileInfo *stored,
             QString *error);
    // The owner's documents in the order they were added.
    bool list(const CertFileOwner &owner, QList<CertFileInfo> *files, QString *error) const;
    bool info(qint64 fileId, CertFileInfo *file, QString *error) const;
    // The document's bytes written to `out`. False with *error when it is
    // gone, cannot be read, or its bytes no longer match the fingerprint
    // (*damaged then true): what `out` received must not be used.
    bool read(qint64 fileId, QIODevice &out, QString *error, bool *damaged = nullptr) const;
    // A copy at `path`, written only when the bytes are sound.
    bool saveAs(qint64 fileId, const QString &path, QString *error) const;
    bool remove(qint64 fileId, QString *error);

    // Documents per certification (by CertID) and per CE record (by
    // MedicCEUID) of one medic, for the medic window's grids.
    bool certCounts(const QString &medicNum, QHash<qint64, int> *counts, QString *error) const;
    bool ceuCounts(const QString &medicNum, QHash<qint64, int> *counts, QString *error) const;
    // Documents that go when the medic, or one certification of the medic, is deleted.
    int countForMedic(const QString &medicNum) const;
    int countFor(const CertFileOwner &owner) const;

    // A document whose bytes failed the check, and why.
    struct Failure
    {
        CertFileInfo file;
        QString why;
    };
    // Called before each document and once at the end; false cancels.
    using Progress = std::function<bool(int done, int total)>;
    // Reads every stored document against its fingerprint. False with
    // *error when the list could not be read; *cancelled when stopped.
    bool checkAll(const Progress &progress, QList<Failure> *failures, bool *cancelled, QString *error) const;

    // "Delete record?", saying how many documents go with the record.
    static QString deleteQuestion(int documents);
    static QString tooLargeMessage(const QString &fileName, qint64 size);
    static QString damagedMessage(const QString &fileName);
    // The account name that adds a document.
    static QString currentUser();

private:
    bool ownerExists(const CertFileOwner &owner, QString *error) const;

    QSqlDatabase m_db;
    const Clock &m_clock;
};
