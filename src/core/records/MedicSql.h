#pragma once

#include <QString>

// The statements behind the medic window's lists. Every "today" and every
// flag is a bound parameter (":today", ":required"); the medic's own values
// come from the current medic row through the detail link.
namespace MedicSql {

enum class FindBy { Id, LastName };
// "Show" on the certifications page.
enum class Show { RequiredOnly, All };
enum class CertList { Current, OverDue };

QString medicQuery();
// The list of the "Find by" drop-down.
QString findByQuery(FindBy by);
// SentAt: when the certification was last reminded, from the reminder log.
QString certQuery(Show show, CertList list);
QString categorySummaryQuery();
QString classesQuery();
// Clears every other main flag of a medic: :MedicNum, :SiteID, :no (false).
QString clearOtherMainSites();
// The rows clearOtherMainSites changes (its WHERE).
QString otherSitesOfMedic();

} // namespace MedicSql
