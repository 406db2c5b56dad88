#pragma once

#include "LegacyMedicFile.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

// The Windows version's files the migration tests read, written at test time.
namespace OfficeFixtures {

inline QDateTime at(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0)
{
    return QDateTime(QDate(y, m, d), QTime(hh, mm, ss));
}

// A medic's notes as the Windows version's rich-text field kept them.
inline QString rtfNotes(const QString &text)
{
    return QStringLiteral(
               "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil MS Sans Serif;}}\r\n\\viewkind4\\uc1\\pard\\f0\\fs17 ")
           + text + QStringLiteral("\\par\r\n}\r\n");
}

// A small office: a few of everything, every link holding, ids with gaps.
inline void smallOffice(LegacyMedicFile &f)
{
    f.add("Categories", {{"CategoryID", 1}, {"CatName", "Airway"}, {"CatReq", true}});
    f.add("Categories", {{"CategoryID", 3}, {"CatName", "Trauma"}, {"CatReq", false}});
    f.add("Classes",
          {{"ClassID", 1}, {"CategoryID", 1}, {"ClassTitle", "Advanced Airway Management"}, {"ClassHours", 4}});
    f.add("Classes", {{"ClassID", 2}, {"CategoryID", 3}, {"ClassTitle", "Mass Casualty Triage"}, {"ClassHours", 2}});
    f.add("Classes", {{"ClassID", 5}, {"ClassTitle", "Radio Communications"}, {"ClassHours", 1}});
    f.add("Certs", {{"CertID", 1},
                    {"CertName", "CPR"},
                    {"CertFull", "Cardiopulmonary Resuscitation"},
                    {"RenewalCycle", 2},
                    {"Required", true},
                    {"reminder", 60}});
    f.add("Certs", {{"CertID", 2},
                    {"CertName", "EMT-B"},
                    {"CertFull", "Emergency Medical Technician Basic"},
                    {"RenewalCycle", 3},
                    {"Required", true},
                    {"reminder", 90}});
    f.add("Certs", {{"CertID", 7},
                    {"CertName", "ACLS"},
                    {"CertFull", "Advanced Cardiac Life Support"},
                    {"RenewalCycle", 2},
                    {"Required", false},
                    {"reminder", 60},
                    {"equivalent", 1}});
    f.add("Sites", {{"SiteID", 1},
                    {"Site", "NOR"},
                    {"SiteName", "North Station"},
                    {"SupervisorFirst", "Harriet"},
                    {"SupervisorMiddle", "L"},
                    {"SupervisorLast", "Quill"},
                    {"SiteAddress", "12 Birch Road"},
                    {"SiteCity", "Alderton"},
                    {"SiteState", "NY"},
                    {"SiteZip", "12001"},
                    {"phone", "(518) 555-0101"},
                    {"email", "north.station@example.org"}});
    f.add("Sites", {{"SiteID", 4},
                    {"Site", "HQ"},
                    {"SiteName", "Headquarters"},
                    {"SupervisorFirst", "Gordon"},
                    {"SupervisorLast", "Blaine"},
                    {"SiteCity", "Alderton"},
                    {"SiteState", "NY"}});
    f.add("Medics", {{"MedicNum", "A-1001"},
                     {"LASTNAME", "Abernathy"},
                     {"Middle", "J"},
                     {"FIRSTNAME", "Ada"},
                     {"ADDRESS", "4 Oak Street"},
                     {"CITY", "Alderton"},
                     {"STATE", "NY"},
                     {"ZIP", "12001"},
                     {"Homephone", "(518) 555-0142"},
                     {"CellPhone", "(518) 555-0199"},
                     {"PagerNum", "555-0100 x12"},
                     {"email", "ada.abernathy@example.org"},
                     {"DOB", at(1971, 6, 2)},
                     {"Status", 1},
                     {"SSN4", "4821"},
                     {"LastStateRecertDate", at(2003, 3, 1)},
                     {"Notes", rtfNotes("Prefers \\b day\\b0  shifts.")},
                     {"HireDate", at(1998, 9, 14)},
                     {"InitialCertDate", at(1996, 5, 20)}});
    f.add("Medics", {{"MedicNum", "B-2002"},
                     {"LASTNAME", "Bellweather"},
                     {"FIRSTNAME", "Bruno"},
                     {"CITY", "Brookfield"},
                     {"STATE", "NY"},
                     {"Status", 2},
                     {"HireDate", at(2001, 1, 8)},
                     {"ReleaseDate", at(2004, 2, 29)}});
    f.add("Medics", {{"MedicNum", "C-3003"},
                     {"LASTNAME", "Castellano"},
                     {"FIRSTNAME", "Celia"},
                     {"email", "celia@example.org"},
                     {"Status", 1}});
    f.add("MedicXSite", {{"MedicNum", "A-1001"}, {"SiteID", 1}, {"main", true}});
    f.add("MedicXSite", {{"MedicNum", "A-1001"}, {"SiteID", 4}, {"main", false}});
    f.add("MedicXSite", {{"MedicNum", "B-2002"}, {"SiteID", 4}, {"main", true}});
    f.add("MedicXCert", {{"MedicNum", "A-1001"},
                         {"CertID", 1},
                         {"Instructor", true},
                         {"Issued", at(2003, 1, 15)},
                         {"Expires", at(2005, 1, 15)},
                         {"CertNum", "CPR-88213"},
                         {"Agency", "Red Cross"}});
    f.add("MedicXCert",
          {{"MedicNum", "A-1001"}, {"CertID", 7}, {"Issued", at(2002, 11, 3)}, {"Expires", at(2004, 11, 3)}});
    f.add("MedicXCert", {{"MedicNum", "B-2002"},
                         {"CertID", 2},
                         {"Issued", at(2001, 6, 30)},
                         {"Expires", at(2004, 6, 30)},
                         {"CertNum", "EMT 4471"}});
    f.add("MedicCEUs", {{"MedicCEUID", 1},
                        {"MedicNum", "A-1001"},
                        {"ClassID", 1},
                        {"CategoryID", 1},
                        {"Hours", 4},
                        {"DateCompleted", at(2003, 10, 2)},
                        {"Refresh", false}});
    f.add("MedicCEUs", {{"MedicCEUID", 2},
                        {"MedicNum", "A-1001"},
                        {"ClassID", 2},
                        {"CategoryID", 3},
                        {"Hours", 2},
                        {"DateCompleted", at(2004, 1, 20)},
                        {"Refresh", true}});
    f.add("MedicCEUs", {{"MedicCEUID", 6}, {"MedicNum", "B-2002"}, {"ClassID", 5}, {"Hours", 1}});
    // The program password "letmein" as the Windows version stored it.
    f.add("Utils", {{"id", "0d107d09f5bbe40cade3de5c71e9e9b7"}});
    f.add("output_source", {{"MedicNum", "A-1001"},
                            {"FIRSTNAME", "Ada"},
                            {"FullName", "Ada J Abernathy"},
                            {"certOD", "CPR\t\t1/15/2005\r\n"},
                            {"Site", "NOR"}});
}

// A memo longer than one long-value page.
inline QString longNotes()
{
    QString body;
    for (int i = 0; body.size() < 5000; ++i)
        body += QStringLiteral("Shift note %1: ambulance checked, oxygen full, Müller signed. ").arg(i);
    return rtfNotes(body);
}

// Exactly 50 characters, with letters from outside Latin-1 so the compressed
// text switches between its one- and two-byte modes.
inline QString fiftyLetters()
{
    return QStringLiteral("Zoë Åström-Łukasiewicz Ørsted Þórðardóttir Ďurďová");
}

} // namespace OfficeFixtures
