#include "core/documents/CertFileStore.h"

#include "core/common/Clock.h"
#include "core/common/PrivateFile.h"
#include "core/data/Dialect.h"
#include "core/data/WriteTransaction.h"
#include "core/documents/Sha256.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString kColumns
    = QStringLiteral("FileID, MedicNum, CertID, CEUID, FileName, MimeType, Size, Sha256, AddedAt, AddedBy, Note");

Dialect::BlobPlace contentOf(qint64 fileId)
{
    return {QStringLiteral("CertFiles"), QStringLiteral("Content"), QStringLiteral("FileID"), fileId};
}

CertFileInfo infoFrom(const QSqlQuery &q, const Dialect &dialect)
{
    CertFileInfo f;
    f.fileId = q.value(0).toLongLong();
    f.medicNum = q.value(1).toString();
    f.certId = q.value(2).isNull() ? QVariant() : QVariant(q.value(2).toLongLong());
    f.ceuId = q.value(3).isNull() ? QVariant() : QVariant(q.value(3).toLongLong());
    f.fileName = q.value(4).toString();
    f.mimeType = q.value(5).toString();
    f.size = q.value(6).toLongLong();
    f.sha256 = q.value(7).toString();
    f.addedAt = dialect.fromDb(q.value(8), FieldKind::DateTime).toDateTime();
    f.addedBy = q.value(9).toString();
    f.note = q.value(10).toString();
    return f;
}

bool fail(const QSqlQuery &q, QString *error)
{
    if (error)
        *error = q.lastError().text();
    return false;
}

// The owner as a condition on CertFiles, with its values.
QString ownerCondition(const CertFileOwner &owner, QVariantList *binds)
{
    *binds << owner.medicNum;
    if (!owner.certId.isNull()) {
        *binds << owner.certId;
        return QStringLiteral("MedicNum = ? AND CertID = ?");
    }
    *binds << owner.ceuId;
    return QStringLiteral("MedicNum = ? AND CEUID = ?");
}

bool countBy(const QSqlDatabase &db, const QString &column, const QString &medicNum, QHash<qint64, int> *counts,
             QString *error)
{
    counts->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1, count(*) FROM CertFiles WHERE MedicNum = ? AND %1 IS NOT NULL GROUP BY %1")
                  .arg(column));
    q.addBindValue(medicNum);
    if (!q.exec())
        return fail(q, error);
    while (q.next())
        counts->insert(q.value(0).toLongLong(), q.value(1).toInt());
    return true;
}

} // namespace

CertFileStore::CertFileStore(const QSqlDatabase &db, const Clock &clock) : m_db(db), m_clock(clock) {}

QString CertFileStore::tooLargeMessage(const QString &fileName, qint64 size)
{
    return QStringLiteral("%1 is %2; a document can be at most 20 MB.")
        .arg(fileName, QLocale(QLocale::English).formattedDataSize(size, 1, QLocale::DataSizeTraditionalFormat));
}

QString CertFileStore::deleteQuestion(int documents)
{
    const QString question = QStringLiteral("Delete record?");
    if (documents <= 0)
        return question;
    return question
           + (documents == 1 ? QStringLiteral("\n\nThe document kept with it is deleted too.")
                             : QStringLiteral("\n\nThe %1 documents kept with it are deleted too.").arg(documents));
}

QString CertFileStore::damagedMessage(const QString &fileName)
{
    return QStringLiteral("The stored file %1 is damaged: its contents no longer match what was added.").arg(fileName);
}

QString CertFileStore::currentUser()
{
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("LOGNAME");
    return name.left(50);
}

bool CertFileStore::ownerExists(const CertFileOwner &owner, QString *error) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT 1 FROM Medics WHERE MedicNum = ?"));
    q.addBindValue(owner.medicNum);
    if (!q.exec())
        return fail(q, error);
    if (!q.next()) {
        *error = QStringLiteral("There is no medic %1.").arg(owner.medicNum);
        return false;
    }
    if (owner.certId.isNull() == owner.ceuId.isNull()) {
        *error = QStringLiteral("A document belongs to one certification or one CE record.");
        return false;
    }
    if (!owner.certId.isNull()) {
        q.prepare(QStringLiteral("SELECT 1 FROM MedicXCert WHERE MedicNum = ? AND CertID = ?"));
        q.addBindValue(owner.medicNum);
        q.addBindValue(owner.certId);
    } else {
        q.prepare(QStringLiteral("SELECT 1 FROM MedicCEUs WHERE MedicNum = ? AND MedicCEUID = ?"));
        q.addBindValue(owner.medicNum);
        q.addBindValue(owner.ceuId);
    }
    if (!q.exec())
        return fail(q, error);
    if (!q.next()) {
        *error = !owner.certId.isNull()
                     ? QStringLiteral("Medic %1 has no certification %2.").arg(owner.medicNum, owner.certId.toString())
                     : QStringLiteral("Medic %1 has no CE record %2.").arg(owner.medicNum, owner.ceuId.toString());
        return false;
    }
    return true;
}

bool CertFileStore::add(const CertFileOwner &owner, const QString &path, const QString &addedBy, CertFileInfo *stored,
                        QString *error)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1 could not be read: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    const qint64 size = file.size();
    if (size > maxSize) {
        *error = tooLargeMessage(name, size);
        return false;
    }
    if (!ownerExists(owner, error))
        return false;
    // The fingerprint goes in with the row: changing the row once its bytes
    // are in would make SQLite rewrite them, all at once in memory. The
    // writing pass hashes again, so a file changed between is refused.
    Sha256 first;
    {
        QByteArray piece(256 * 1024, Qt::Uninitialized);
        qint64 n = 0;
        while ((n = file.read(piece.data(), piece.size())) > 0)
            first.add(piece.constData(), n);
        if (n < 0 || !file.seek(0)) {
            *error = QStringLiteral("%1 could not be read: %2").arg(QDir::toNativeSeparators(path), file.errorString());
            return false;
        }
    }
    const Dialect &dialect = Dialect::forDatabase(m_db);
    WriteTransaction txn(m_db);
    if (!txn.isActive()) {
        *error = txn.error().description;
        return false;
    }
    CertFileInfo f;
    f.medicNum = owner.medicNum;
    f.certId = owner.certId;
    f.ceuId = owner.ceuId;
    f.fileName = name.left(255);
    f.mimeType = QMimeDatabase().mimeTypeForFile(path).name().left(100);
    f.size = size;
    f.addedAt = m_clock.now();
    f.addedBy = addedBy;
    f.sha256 = first.hex();
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO CertFiles (MedicNum, CertID, CEUID, FileName, MimeType, Size, Sha256, "
                             "AddedAt, AddedBy) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING FileID"));
    q.addBindValue(f.medicNum);
    q.addBindValue(f.certId);
    q.addBindValue(f.ceuId);
    q.addBindValue(f.fileName);
    q.addBindValue(f.mimeType);
    q.addBindValue(f.size);
    q.addBindValue(f.sha256);
    q.addBindValue(dialect.toDb(f.addedAt, FieldKind::DateTime));
    q.addBindValue(f.addedBy.isEmpty() ? QVariant() : QVariant(f.addedBy));
    if (!q.exec() || !q.next())
        return fail(q, error);
    f.fileId = q.value(0).toLongLong();
    q.finish();
    Sha256 hash;
    const auto source = [&](char *data, qint64 max) {
        const qint64 n = file.read(data, max);
        if (n > 0)
            hash.add(data, n);
        return n;
    };
    QString why;
    if (!dialect.writeBlob(m_db, contentOf(f.fileId), size, source, &why)) {
        *error = QStringLiteral("%1 could not be stored: %2").arg(name, why);
        return false;
    }
    if (hash.hex() != f.sha256) {
        *error = QStringLiteral("%1 could not be stored: it changed while it was read.").arg(name);
        return false;
    }
    if (!txn.commit()) {
        *error = txn.error().description;
        return false;
    }
    if (stored)
        *stored = f;
    return true;
}

bool CertFileStore::list(const CertFileOwner &owner, QList<CertFileInfo> *files, QString *error) const
{
    files->clear();
    QVariantList binds;
    const QString where = ownerCondition(owner, &binds);
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM CertFiles WHERE %2 ORDER BY AddedAt, FileID").arg(kColumns, where));
    for (const QVariant &v : std::as_const(binds))
        q.addBindValue(v);
    if (!q.exec())
        return fail(q, error);
    const Dialect &dialect = Dialect::forDatabase(m_db);
    while (q.next())
        files->append(infoFrom(q, dialect));
    return true;
}

bool CertFileStore::info(qint64 fileId, CertFileInfo *file, QString *error) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT %1 FROM CertFiles WHERE FileID = ?").arg(kColumns));
    q.addBindValue(fileId);
    if (!q.exec())
        return fail(q, error);
    if (!q.next()) {
        *error = QStringLiteral("The document is no longer in the database.");
        return false;
    }
    *file = infoFrom(q, Dialect::forDatabase(m_db));
    return true;
}

bool CertFileStore::read(qint64 fileId, QIODevice &out, QString *error, bool *damaged) const
{
    if (damaged)
        *damaged = false;
    CertFileInfo f;
    if (!info(fileId, &f, error))
        return false;
    Sha256 hash;
    qint64 total = 0;
    bool written = true;
    const auto sink = [&](const char *data, qint64 n) {
        hash.add(data, n);
        total += n;
        written = out.write(data, n) == n;
        return written;
    };
    QString why;
    if (!Dialect::forDatabase(m_db).readBlob(m_db, contentOf(fileId), sink, &why)) {
        *error = QStringLiteral("%1 could not be read: %2").arg(f.fileName, why);
        return false;
    }
    if (!written) {
        *error = QStringLiteral("%1 could not be written: %2").arg(f.fileName, out.errorString());
        return false;
    }
    if (total != f.size || hash.hex() != f.sha256.toLower()) {
        if (damaged)
            *damaged = true;
        *error = damagedMessage(f.fileName);
        return false;
    }
    return true;
}

bool CertFileStore::saveAs(qint64 fileId, const QString &path, QString *error) const
{
    if (PrivateFile::isForeignLink(path)) {
        *error = PrivateFile::foreignLinkMessage(path);
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("%1 could not be written: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    PrivateFile::restrictNew(file);
    if (!read(fileId, file, error)) {
        file.cancelWriting();
        return false;
    }
    QString reason;
    if (!PrivateFile::commit(file, &reason)) {
        *error = QStringLiteral("%1 could not be written: %2").arg(QDir::toNativeSeparators(path), reason);
        return false;
    }
    return true;
}

bool CertFileStore::remove(qint64 fileId, QString *error)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("DELETE FROM CertFiles WHERE FileID = ?"));
    q.addBindValue(fileId);
    if (!q.exec())
        return fail(q, error);
    if (q.numRowsAffected() == 0) {
        *error = QStringLiteral("The document is no longer in the database.");
        return false;
    }
    return true;
}

bool CertFileStore::certCounts(const QString &medicNum, QHash<qint64, int> *counts, QString *error) const
{
    return countBy(m_db, QStringLiteral("CertID"), medicNum, counts, error);
}

bool CertFileStore::ceuCounts(const QString &medicNum, QHash<qint64, int> *counts, QString *error) const
{
    return countBy(m_db, QStringLiteral("CEUID"), medicNum, counts, error);
}

int CertFileStore::countForMedic(const QString &medicNum) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT count(*) FROM CertFiles WHERE MedicNum = ?"));
    q.addBindValue(medicNum);
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

int CertFileStore::countFor(const CertFileOwner &owner) const
{
    QVariantList binds;
    const QString where = ownerCondition(owner, &binds);
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT count(*) FROM CertFiles WHERE ") + where);
    for (const QVariant &v : std::as_const(binds))
        q.addBindValue(v);
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

bool CertFileStore::checkAll(const Progress &progress, QList<Failure> *failures, bool *cancelled, QString *error) const
{
    failures->clear();
    *cancelled = false;
    QList<qint64> ids;
    {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT FileID FROM CertFiles ORDER BY FileID")))
            return fail(q, error);
        while (q.next())
            ids << q.value(0).toLongLong();
    }
    // Discards the bytes; read() still checks them.
    class Discard final : public QIODevice
    {
    public:
        Discard() { open(QIODevice::WriteOnly); }

    protected:
        qint64 readData(char *, qint64) override { return -1; }
        qint64 writeData(const char *, qint64 n) override { return n; }
    };
    for (int i = 0; i < ids.size(); ++i) {
        if (progress && !progress(i, int(ids.size()))) {
            *cancelled = true;
            return true;
        }
        Discard discard;
        QString why;
        if (read(ids.at(i), discard, &why))
            continue;
        CertFileInfo f;
        QString ignored;
        if (!info(ids.at(i), &f, &ignored))
            continue; // removed meanwhile
        failures->append({f, why});
    }
    if (progress)
        progress(int(ids.size()), int(ids.size()));
    return true;
}
