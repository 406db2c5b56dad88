#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

// The certificate export: one comma-separated line per medic with the chosen
// medic fields and, per included certification, its expiry date and/or number.
//
// Every value is quoted and a double quote inside one is doubled (RFC 4180), so
// a spreadsheet reads the file back as it was meant. Lines end in CR LF; the
// text is UTF-8 without a byte-order mark. The file is written to a temporary
// file beside it and renamed at the end, so a failure or a cancel leaves an
// existing file as it was.
class CertificateExport
{
public:
    // Called every few hundred medics with the medics written and the total;
    // returning false cancels the export.
    using Progress = std::function<bool(int done, int total)>;
    enum class Result { Written, Cancelled, OpenFailed, WriteFailed, QueryFailed };

    explicit CertificateExport(const QSqlDatabase &db);

    // The exportable medic fields in file column order.
    static QStringList fieldNames();
    // The caption shown beside a field's check box ("Id" for MedicNum).
    static QString fieldLabel(const QString &field);
    // ".csv" appended unless the name already ends in it, in any case.
    static QString withCsvExtension(const QString &fileName);
    // A value between double quotes, inner quotes doubled.
    static QString quoted(const QString &value);

    // Fields are taken in fieldNames() order whatever order they come in.
    void setFields(const QStringList &fields);
    void setCertifications(const QStringList &included) { m_certs = included; }
    void setExpires(bool on) { m_expires = on; }
    void setCertNum(bool on) { m_certNum = on; }

    QString headerLine() const;
    Result write(const QString &fileName, const Progress &progress = {});
    // The reason of the last failure, for the user.
    QString errorText() const { return m_error; }

private:
    QSqlDatabase m_db;
    QStringList m_fields;
    QStringList m_certs;
    bool m_expires = false;
    bool m_certNum = false;
    QString m_error;
};
