#pragma once

#include "core/reports/ReportBand.h"

#include <QHash>
#include <QImage>
#include <QStringList>

// The bands the certification and detail reports share.
namespace ReportBands {

QFont arial(double pointSize, bool bold = false, bool italic = false, bool underline = false);

// Logo, navy title and the navy rule under them.
ReportBand pageHeader(double height, const QSizeF &logoBox, const QImage &logo, const QString &title, double titleLeft,
                      double ruleTop);
// Date and time of the run and the bare page number.
ReportBand pageFooter();
// "Site:" and the site name; every site but the first starts a new page.
ReportBand siteHeading();
// "Certification" and "Expires" over the detail rows.
ReportBand certCaptions(const QString &name);
// One certification: name, expiry date, "Required" and "Expired"/"Current".
ReportBand detail();
// The medic's continuing-education lines (MedicNum → lines), under the medic's
// heading; prints only for a medic who has some.
ReportBand ceLines(const QString &name, const QHash<QString, QStringList> &lines);

} // namespace ReportBands
