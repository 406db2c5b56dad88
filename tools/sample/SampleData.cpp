#include "SampleData.h"

#include "core/data/WriteTransaction.h"

#include <QList>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {

// A small linear congruential generator: the data must not depend on the
// platform's random engine.
class Sequence
{
public:
    explicit Sequence(quint32 seed) : m_state(seed) {}
    int next(int bound)
    {
        m_state = m_state * 1664525u + 1013904223u;
        return static_cast<int>((m_state >> 8) % static_cast<quint32>(bound));
    }

private:
    quint32 m_state;
};

struct Site
{
    const char *code, *name, *first, *middle, *last, *address, *city, *state, *zip, *phone, *email;
};

const Site kSites[] = {
    {"NOR", "North Station", "Harriet", "L", "Quill", "12 Birch Road", "Alderton", "NY", "12001", "(518) 555-0101",
     "north.station@example.org"},
    {"SOU", "South Station", "Marcus", "", "Penrose", "400 Harbor Street", "Alderton", "NY", "12002", "(518) 555-0102",
     "south.station@example.org"},
    {"EAS", "East Depot", "Ilse", "M", "Varga", "7 Mill Lane", "Brookfield", "NY", "12010", "(518) 555-0103", nullptr},
    {"WES", "West Base", "Tomas", "", "Reyes", "88 Ridge Avenue", "Carlow", "NY", "12020", "(518) 555-0104",
     "west.base@example.org"},
    {"AIR", "Air Rescue Unit", "Priya", "K", "Anand", "1 Airfield Way", "Carlow", "NY", "12021", "(518) 555-0105",
     "air.rescue@example.org"},
    {"HQ", "Headquarters", "Gordon", "", "Blaine", "250 Main Street", "Alderton", "NY", "12001", "(518) 555-0100",
     nullptr},
};

struct CertType
{
    const char *name, *full;
    int cycle;
    bool required;
    int reminder;
};

const CertType kCerts[] = {
    {"CPR", "Cardiopulmonary Resuscitation", 2, true, 60},
    {"EMT-B", "Emergency Medical Technician Basic", 3, true, 90},
    {"EMT-P", "Emergency Medical Technician Paramedic", 2, false, 90},
    {"ACLS", "Advanced Cardiac Life Support", 2, true, 60},
    {"PALS", "Pediatric Advanced Life Support", 2, false, 60},
    {"PHTLS", "Prehospital Trauma Life Support", 4, false, 30},
    {"HAZMAT", "Hazardous Materials Awareness", 1, false, 30},
    {"EVOC", "Emergency Vehicle Operator Course", 3, true, 60},
    {"NIMS", "Incident Management System 100", 5, false, 30},
    {"DRIVER", "State Driver License Class E", 4, true, 90},
};

const char *const kCategories[][2] = {{"Airway", "1"}, {"Cardiology", "1"}, {"Trauma", "0"}, {"Operations", "0"}};

struct ClassDef
{
    int category; // index into kCategories
    const char *title;
    int hours;
};

const ClassDef kClasses[] = {
    {0, "Advanced Airway Management", 4},  {0, "Capnography in the Field", 2},  {1, "12-Lead ECG Review", 3},
    {1, "Cardiac Arrest Case Studies", 2}, {2, "Spinal Motion Restriction", 2}, {2, "Mass Casualty Triage", 4},
    {3, "Safe Vehicle Operations", 3},     {3, "Radio Communications", 1},
};

const char *const kFirstNames[]
    = {"Ada",   "Bruno", "Celia", "Dmitri", "Elena", "Farid", "Greta",  "Hugo",    "Iris",  "Jonah",
       "Keiko", "Liam",  "Mara",  "Nils",   "Odile", "Pavel", "Quinn",  "Rosa",    "Samir", "Tilda",
       "Umar",  "Vera",  "Wes",   "Xenia",  "Yusuf", "Zora",  "Anselm", "Bettina", "Cyrus", "Delia"};
const char *const kLastNames[]
    = {"Abernathy",   "Bellweather", "Castellano", "Drummond",  "Eastwick",  "Falkner",   "Galloway",  "Hargrove",
       "Ibarra",      "Jessup",      "Kowalczyk",  "Lindqvist", "Marchetti", "Nakashima", "Oyelaran",  "Pemberton",
       "Quartermain", "Rasmussen",   "Szabo",      "Thornbury", "Ulloa",     "Vasquez",   "Whitcombe", "Yarborough",
       "Zielinski",   "Ashdown",     "Brannigan",  "Corvino",   "Delacroix", "Esterhazy"};
const char *const kStreets[] = {"Oak Street", "Maple Avenue", "Cedar Lane", "Elm Court", "Willow Drive", "Aspen Way"};
const char *const kCities[] = {"Alderton", "Brookfield", "Carlow", "Dunmore"};

template<typename T, size_t N> constexpr int countOf(const T (&)[N])
{
    return static_cast<int>(N);
}

QVariant textOrNull(const char *text)
{
    return text && *text ? QVariant(QString::fromUtf8(text)) : QVariant();
}

class Writer
{
public:
    Writer(const QSqlDatabase &db, QString *error) : m_db(db), m_dialect(Dialect::forDatabase(db)), m_error(error) {}

    bool prepare(QSqlQuery &q, const QString &sql)
    {
        if (q.prepare(sql))
            return true;
        return fail(q);
    }
    bool run(QSqlQuery &q, const QVariantList &values)
    {
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        if (q.exec())
            return true;
        return fail(q);
    }
    bool fail(const QSqlQuery &q)
    {
        if (m_error)
            *m_error = q.lastError().text();
        return false;
    }
    QVariant date(const QDate &d) const { return m_dialect.toDb(d, FieldKind::DateTime); }
    QVariant yesNo(bool b) const { return m_dialect.toDb(b, FieldKind::YesNo); }
    QList<int> ids(const QString &sql)
    {
        QSqlQuery q(m_db);
        QList<int> out;
        if (!q.exec(sql)) {
            fail(q);
            return out;
        }
        while (q.next())
            out << q.value(0).toInt();
        return out;
    }

    const QSqlDatabase &db() const { return m_db; }

private:
    QSqlDatabase m_db;
    const Dialect &m_dialect;
    QString *m_error;
};

// Days from today to an expiry date, by category: overdue (today itself is
// overdue), 1-30, 31-60, 61-90 days, and later.
int expiryOffset(int category, Sequence &seq)
{
    switch (category) {
    case 0:
        return -seq.next(200);
    case 1:
        return 1 + seq.next(30);
    case 2:
        return 31 + seq.next(30);
    case 3:
        return 61 + seq.next(30);
    default:
        return 91 + seq.next(600);
    }
}

bool insertAll(Writer &w, const QDate &today, int medicCount, SampleData::Counts *counts,
               const std::function<bool()> &stop, QString *error)
{
    QSqlQuery site(w.db()), cert(w.db()), category(w.db()), klass(w.db()), medic(w.db()), link(w.db()), held(w.db()),
        ceu(w.db());
    const bool prepared
        = w.prepare(site, "INSERT INTO Sites (Site, SiteName, SupervisorFirst, SupervisorMiddle, SupervisorLast,"
                          " SiteAddress, SiteCity, SiteState, SiteZip, phone, email)"
                          " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
          && w.prepare(cert, "INSERT INTO Certs (CertName, CertFull, RenewalCycle, Required, reminder)"
                             " VALUES (?, ?, ?, ?, ?)")
          && w.prepare(category, "INSERT INTO Categories (CatName, CatReq) VALUES (?, ?)")
          && w.prepare(klass, "INSERT INTO Classes (CategoryID, ClassTitle, ClassHours) VALUES (?, ?, ?)")
          && w.prepare(medic, "INSERT INTO Medics (MedicNum, LASTNAME, Middle, FIRSTNAME, ADDRESS, CITY, STATE, ZIP,"
                              " Homephone, WorkPhone, CellPhone, PagerNum, email, DOB, Status, SSN4,"
                              " LastStateRecertDate, HireDate, InitialCertDate)"
                              " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
          && w.prepare(link, "INSERT INTO MedicXSite (MedicNum, SiteID, main) VALUES (?, ?, ?)")
          && w.prepare(held, "INSERT INTO MedicXCert (MedicNum, CertID, Instructor, Issued, Expires, CertNum)"
                             " VALUES (?, ?, ?, ?, ?, ?)")
          && w.prepare(ceu, "INSERT INTO MedicCEUs (MedicNum, ClassID, CategoryID, Hours, DateCompleted, Refresh)"
                            " VALUES (?, ?, ?, ?, ?, ?)");
    if (!prepared)
        return false;

    for (const Site &s : kSites)
        if (!w.run(site, {textOrNull(s.code), textOrNull(s.name), textOrNull(s.first), textOrNull(s.middle),
                          textOrNull(s.last), textOrNull(s.address), textOrNull(s.city), textOrNull(s.state),
                          textOrNull(s.zip), textOrNull(s.phone), textOrNull(s.email)}))
            return false;
    for (const CertType &c : kCerts)
        if (!w.run(cert,
                   {QString::fromUtf8(c.name), QString::fromUtf8(c.full), c.cycle, w.yesNo(c.required), c.reminder}))
            return false;
    for (const auto &c : kCategories)
        if (!w.run(category, {QString::fromUtf8(c[0]), w.yesNo(c[1][0] == '1')}))
            return false;
    const QList<int> siteIds = w.ids("SELECT SiteID FROM Sites ORDER BY SiteID");
    const QList<int> certIds = w.ids("SELECT CertID FROM Certs ORDER BY CertID");
    const QList<int> categoryIds = w.ids("SELECT CategoryID FROM Categories ORDER BY CategoryID");
    if (siteIds.size() != countOf(kSites) || certIds.size() != countOf(kCerts)
        || categoryIds.size() != countOf(kCategories))
        return false;
    for (const ClassDef &c : kClasses)
        if (!w.run(klass, {categoryIds.at(c.category), QString::fromUtf8(c.title), c.hours}))
            return false;
    const QList<int> classIds = w.ids("SELECT ClassID FROM Classes ORDER BY ClassID");
    if (classIds.size() != countOf(kClasses))
        return false;

    Sequence seq(20040601u);
    counts->sites = countOf(kSites);
    counts->certTypes = countOf(kCerts);
    for (int i = 0; i < medicCount; ++i) {
        if (stop && stop()) {
            if (error)
                *error = QStringLiteral("interrupted");
            return false;
        }
        const QString num = QString::number(1001 + i);
        const QString first = QString::fromUtf8(kFirstNames[i % countOf(kFirstNames)]);
        const QString last = QString::fromUtf8(kLastNames[(i * 7 + i / countOf(kLastNames)) % countOf(kLastNames)]);
        const QVariant middle = i % 3 == 0 ? QVariant(QString(QChar(u'A' + (i % 26)))) : QVariant();
        const QString phone = QStringLiteral("(518) 555-%1").arg(2000 + i % 8000, 4, 10, QLatin1Char('0'));
        // Every fifth medic has no e-mail address and gets letters instead.
        const QVariant email
            = i % 5 == 2 ? QVariant()
                         : QVariant(QStringLiteral("%1.%2%3@example.org").arg(first.toLower(), last.toLower()).arg(i));
        const QDate dob = today.addYears(-(24 + i % 36)).addDays(-seq.next(365));
        const QDate hired = today.addYears(-(1 + i % 20)).addDays(-seq.next(365));
        const QDate recert = today.addMonths(-(1 + seq.next(30)));
        if (!w.run(medic, {num, last, middle, first,
                           QStringLiteral("%1 %2").arg(10 + seq.next(990)).arg(kStreets[i % countOf(kStreets)]),
                           QString::fromUtf8(kCities[i % countOf(kCities)]), QStringLiteral("NY"),
                           QStringLiteral("%1").arg(12001 + i % 40), phone, QStringLiteral("(518) 555-0199"),
                           i % 4 == 0 ? QVariant() : QVariant(phone),
                           i % 6 == 0 ? QVariant("555-0150 ext 4") : QVariant(), email, w.date(dob), i % 4 == 3 ? 2 : 1,
                           QStringLiteral("%1").arg(seq.next(10000), 4, 10, QLatin1Char('0')), w.date(recert),
                           w.date(hired), w.date(hired.addDays(30))}))
            return false;
        ++counts->medics;

        // One main site each; every seventh medic also works at a second one.
        const int mainSite = i % countOf(kSites);
        if (!w.run(link, {num, siteIds.at(mainSite), w.yesNo(true)}))
            return false;
        if (i % 7 == 1 && !w.run(link, {num, siteIds.at((mainSite + 2) % countOf(kSites)), w.yesNo(false)}))
            return false;

        const int held_ = 3 + i % 3;
        for (int j = 0; j < held_; ++j) {
            const int type = (i + j * 3) % countOf(kCerts);
            const int offset = i == 0 && j == 0 ? 0 : expiryOffset((i + j) % 6, seq);
            const QDate expires = today.addDays(offset);
            if (!w.run(held,
                       {num, certIds.at(type), w.yesNo(j == 0 && i % 9 == 4),
                        w.date(expires.addYears(-kCerts[type].cycle)), w.date(expires),
                        QStringLiteral("%1-%2").arg(QString::fromUtf8(kCerts[type].name)).arg(100000 + i * 10 + j)}))
                return false;
            ++counts->certifications;
        }

        for (int k = 0; k < i % 4; ++k) {
            const int c = (i + k * 5) % countOf(kClasses);
            if (!w.run(ceu, {num, classIds.at(c), categoryIds.at(kClasses[c].category), kClasses[c].hours,
                             w.date(recert.addDays(7 + seq.next(300))), w.yesNo(k == 1)}))
                return false;
            ++counts->ceuRecords;
        }
    }
    return true;
}

} // namespace

bool SampleData::fill(const QSqlDatabase &db, const QDate &today, int medicCount, Counts *counts, QString *error,
                      const std::function<bool()> &stop)
{
    Counts local;
    Writer w(db, error);
    WriteTransaction txn(db);
    if (!txn.isActive()) {
        if (error)
            *error = txn.error().description;
        return false;
    }
    if (!insertAll(w, today, medicCount, &local, stop, error)) {
        if (error && error->isEmpty())
            *error = QStringLiteral("the sample rows could not be written");
        return false;
    }
    if (!txn.commit()) {
        if (error)
            *error = txn.error().description;
        return false;
    }
    if (counts)
        *counts = local;
    return true;
}
