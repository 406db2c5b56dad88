#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/common/MessageBoxes.h"
#include "core/data/TDM.h"
#include "core/mail/SmtpClient.h"
#include "core/reminders/EmailReview.h"
#include "core/reminders/EmailStep.h"
#include "core/reminders/MedicSiteQuery.h"
#include "core/reminders/ReminderMail.h"
#include "core/settings/MemorySecretStore.h"
#include "core/settings/TIniParams.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <curl/curl.h>

#include "BenchSupport.h"
#include "SmtpTestServer.h"

// 1,000 reminder e-mails to a local aiosmtpd over one connection: the
// program's whole e-mail step (site addresses, composition, wire form, SMTP
// client) next to a bare libcurl loop sending the same messages, already in
// their wire form, over one connection. Both check the server got them all.

namespace {

constexpr int Messages = 1000;

class CountingBoxes final : public MessageBoxes
{
public:
    QString last;
    void inform(const QString &text) override { last = text; }
    void warn(const QString &text) override { last = text; }
    void error(const QString &text) override { last = text; }
    bool confirm(const QString &) override { return false; }
    Answer ask(const QString &) override { return Answer::Cancel; }
    bool okCancel(const QString &) override { return false; }
};

class NoReview final : public EmailReview
{
public:
    void reviewEmails(const QList<Pending> &, const ReminderLog *) override {}
};

// Everything the step needs, made once: the server, a database with the
// medics' sites, the settings and the work table's e-mail rows.
struct Scene
{
    SmtpTestServer server;
    QTemporaryDir dir;
    TDM dm;
    MemorySecretStore secrets;
    TIniParams ini{secrets, dir.filePath(QStringLiteral("medics.ini"))};
    QList<ReminderRow> rows;
    bool ok = false;

    Scene()
    {
        QString error;
        if (!server.isRunning() || !TDM::createDatabase(dir.path(), "bench", "bench-password", &error)
            || !dm.open("bench", "bench-password", dir.path()))
            return;
        QSqlQuery q(dm.ADOConnection());
        q.exec("BEGIN");
        q.exec("INSERT INTO Sites (Site, SiteName, SupervisorFirst, SupervisorLast, email) VALUES "
               "('N', 'North', 'Sue', 'Visor', 'north@example.org'), "
               "('S', 'South', 'Sam', 'Tee', 'south@example.org')");
        for (int i = 0; i < Messages; ++i) {
            const QString number = medicNumber(i);
            q.prepare("INSERT INTO Medics (MedicNum, FIRSTNAME, LASTNAME, email) VALUES (?, 'John', ?, ?)");
            q.addBindValue(number);
            q.addBindValue(QStringLiteral("Smith ") + number);
            q.addBindValue(number.toLower() + QStringLiteral("@example.org"));
            q.exec();
            for (const int site : {1, 2}) {
                q.prepare("INSERT INTO MedicXSite (MedicNum, SiteID, main) VALUES (?, ?, ?)");
                q.addBindValue(number);
                q.addBindValue(site);
                q.addBindValue(site == 1);
                q.exec();
            }
            rows.append({.medicNum = number,
                         .firstName = QStringLiteral("John"),
                         .fullName = QStringLiteral("John Smith ") + number,
                         .email = number.toLower() + QStringLiteral("@example.org"),
                         .supervisorEmail = QStringLiteral("north@example.org"),
                         .certOD = QStringLiteral("ACLS\t\t1/2/2026\r\nCPR\t\t1/5/2026\r\n"),
                         .cert30 = i % 2 ? QStringLiteral("PALS\t\t2/1/2026\r\n") : QString(),
                         .cert60 = QStringLiteral("EMT-B\t\t3/1/2026\r\n")});
        }
        q.exec("COMMIT");
        ini.setFirstName("Mary");
        ini.setMidName("T");
        ini.setLastName("Office");
        ini.setTitle("Training Coordinator");
        ini.setEmail("mary@example.org");
        ini.setMedicOverDue("Our records indicate that the following certifications have expired.");
        ini.setMedicMsg30("The following certifications expire within 30 days:");
        ini.setMedicMsg60("The following certifications expire within 60 days:");
        ini.setMedicMsg90("The following certifications expire within 90 days:");
        ini.setMedicSalutation("Sincerely,");
        ini.setUseOutlook(false);
        ini.setSmtpServer("127.0.0.1");
        ini.setSmtpPort(server.port());
        ini.setSmtpUser("bench");
        ok = true;
    }
};

std::unique_ptr<Scene> g_scene;

Scene &scene()
{
    if (!g_scene)
        g_scene = std::make_unique<Scene>();
    return *g_scene;
}

void BM_ReminderEmailStep(benchmark::State &state)
{
    Scene &s = scene();
    if (!s.ok) {
        state.SkipWithError(qPrintable(QStringLiteral("no scene: ") + s.server.error()));
        return;
    }
    FixedClock clock;
    CountingBoxes boxes;
    SmtpClient smtp;
    NoReview review;
    AppContext context;
    context.setIni(s.ini);
    context.setClock(clock);
    context.setBoxes(boxes);
    context.setSmtp(smtp);
    context.setDm(s.dm);
    EmailStep step(context, s.dm.ADOConnection(), review);
    for (auto _ : state) {
        const int before = s.server.count();
        const QString line = step.run(s.rows, true);
        if (line != EmailStep::sentLine() || s.server.count() - before != Messages) {
            state.SkipWithError(qPrintable(QStringLiteral("not all delivered: ") + line));
            break;
        }
    }
    state.counters["messages"] = Messages;
    state.counters["msg/s"] = benchmark::Counter(double(Messages), benchmark::Counter::kIsIterationInvariantRate);
}

struct Prepared
{
    QByteArray wire;
    QByteArray from;
    QList<QByteArray> recipients;
};

size_t readPrepared(char *buffer, size_t size, size_t count, void *data)
{
    auto *cursor = static_cast<std::pair<const QByteArray *, qsizetype> *>(data);
    const qsizetype chunk = std::min<qsizetype>(qsizetype(size * count), cursor->first->size() - cursor->second);
    memcpy(buffer, cursor->first->constData() + cursor->second, size_t(chunk));
    cursor->second += chunk;
    return size_t(chunk);
}

size_t discard(char *, size_t size, size_t count, void *)
{
    return size * count;
}

void BM_BareLibcurlLoop(benchmark::State &state)
{
    Scene &s = scene();
    if (!s.ok) {
        state.SkipWithError("no scene");
        return;
    }
    // The same messages, composed and encoded before the clock runs.
    MedicSiteQuery sites(s.dm.ADOConnection());
    sites.reopen();
    const ReminderMail::Texts texts = ReminderMail::Texts::fromSettings(s.ini);
    QList<Prepared> prepared;
    for (const ReminderRow &row : s.rows) {
        const MailMessage m = ReminderMail::smtpMessage(row, texts, sites.supervisorCopies(row.medicNum), QDateTime());
        Prepared p{m.wireForm(), m.envelopeSender().toUtf8(), {}};
        for (const QString &r : m.recipients())
            p.recipients << r.toUtf8();
        prepared << p;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const QByteArray url = "smtp://127.0.0.1:" + QByteArray::number(s.server.port()) + "/bench";
    for (auto _ : state) {
        const int before = s.server.count();
        CURL *curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, readPrepared);
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        bool ok = true;
        for (const Prepared &p : prepared) {
            std::pair<const QByteArray *, qsizetype> cursor{&p.wire, 0};
            curl_slist *rcpt = nullptr;
            for (const QByteArray &r : p.recipients)
                rcpt = curl_slist_append(rcpt, r.constData());
            curl_easy_setopt(curl, CURLOPT_MAIL_FROM, p.from.constData());
            curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
            curl_easy_setopt(curl, CURLOPT_READDATA, &cursor);
            curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(p.wire.size()));
            ok = curl_easy_perform(curl) == CURLE_OK && ok;
            curl_slist_free_all(rcpt);
        }
        curl_easy_cleanup(curl);
        if (!ok || s.server.count() - before != Messages) {
            state.SkipWithError("not all delivered");
            break;
        }
    }
    curl_global_cleanup();
    state.counters["messages"] = Messages;
    state.counters["msg/s"] = benchmark::Counter(double(Messages), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(BM_BareLibcurlLoop)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ReminderEmailStep)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The server and the database go while the application is still there.
    g_scene.reset();
    return 0;
}
