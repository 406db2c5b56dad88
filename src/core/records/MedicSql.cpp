#include "core/records/MedicSql.h"

namespace MedicSql {

QString medicQuery()
{
    return QStringLiteral("SELECT * FROM Medics\nORDER BY LASTNAME");
}

QString findByQuery(FindBy by)
{
    // Only the columns the drop-down shows: the list holds every medic.
    return by == FindBy::Id ? QStringLiteral("SELECT MedicNum, LASTNAME, FIRSTNAME FROM Medics ORDER BY MedicNum")
                            : QStringLiteral("SELECT MedicNum, LASTNAME, FIRSTNAME FROM Medics ORDER BY LASTNAME");
}

QString certQuery(Show show, CertList list)
{
    const QString expiry = list == CertList::Current ? QStringLiteral("MedicXCert.Expires > :today")
                                                     : QStringLiteral("MedicXCert.Expires <= :today");
    const QString columns
        = QStringLiteral("SELECT MedicXCert.MedicNum, MedicXCert.CertID, MedicXCert.Instructor, "
                         "MedicXCert.Issued, MedicXCert.Expires, MedicXCert.CertNum, "
                         "(SELECT MAX(ReminderLog.SentAt) FROM ReminderLog WHERE "
                         "ReminderLog.MedicNum = MedicXCert.MedicNum AND ReminderLog.CertID = "
                         "MedicXCert.CertID) AS SentAt, "
                         "(SELECT count(*) FROM CertFiles WHERE CertFiles.MedicNum = "
                         "MedicXCert.MedicNum AND CertFiles.CertID = MedicXCert.CertID) AS Documents");
    if (show == Show::All)
        return columns + QStringLiteral("\nFROM MedicXCert\nWHERE ") + expiry
               + QStringLiteral(" AND MedicXCert.MedicNum = :MedicNum\nORDER BY MedicXCert.Expires");
    return columns
           + QStringLiteral(", Certs.Required\nFROM Certs INNER JOIN MedicXCert ON Certs.CertID = MedicXCert.CertID\n"
                            "WHERE ")
           + expiry
           + QStringLiteral(" AND Certs.Required = :required AND MedicXCert.MedicNum = :MedicNum\n"
                            "ORDER BY MedicXCert.Expires");
}

QString categorySummaryQuery()
{
    return QStringLiteral("SELECT Categories.CatName, SUM(MedicCEUs.Hours) AS \"Total Hours\"\n"
                          "FROM Categories INNER JOIN MedicCEUs ON Categories.CategoryID = MedicCEUs.CategoryID\n"
                          "WHERE MedicCEUs.DateCompleted >= :LastStateRecertDate AND MedicCEUs.MedicNum = :MedicNum\n"
                          "GROUP BY Categories.CatName, MedicCEUs.MedicNum\n"
                          "ORDER BY Categories.CatName");
}

QString classesQuery()
{
    return QStringLiteral(
        "SELECT Classes.ClassTitle, MedicCEUs.Hours, MedicCEUs.DateCompleted, MedicCEUs.Refresh, Categories.CatName,\n"
        "(SELECT count(*) FROM CertFiles WHERE CertFiles.CEUID = MedicCEUs.MedicCEUID) AS Documents\n"
        "FROM MedicCEUs INNER JOIN Classes ON Classes.ClassID = MedicCEUs.ClassID\n"
        "INNER JOIN Categories ON Categories.CategoryID = MedicCEUs.CategoryID\n"
        "WHERE MedicCEUs.MedicNum = :MedicNum AND MedicCEUs.DateCompleted >= :LastStateRecertDate\n"
        "ORDER BY Classes.ClassTitle");
}

QString otherSitesOfMedic()
{
    return QStringLiteral("SiteID <> :SiteID AND MedicNum = :MedicNum");
}

QString clearOtherMainSites()
{
    return QStringLiteral("UPDATE MedicXSite SET main = :no WHERE ") + otherSitesOfMedic();
}

} // namespace MedicSql
