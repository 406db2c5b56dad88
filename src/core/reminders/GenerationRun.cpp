#include "core/reminders/GenerationRun.h"

#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/common/MessageBoxes.h"
#include "core/common/Switchboard.h"
#include "core/reminders/EmailStep.h"
#include "core/reminders/GenerationUi.h"
#include "core/reminders/LetterReport.h"
#include "core/reminders/OutputSource.h"
#include "core/reminders/ReminderLog.h"
#include "core/reminders/ReminderQuery.h"
#include "core/reports/Printing.h"
#include "core/settings/TIniParams.h"

#include <memory>

namespace {

// Puts the window's filter back on every way out of a run.
class FilterRestorer
{
public:
    FilterRestorer(ReminderQuery &query, MessageBoxes &boxes) : m_query(query), m_boxes(boxes), m_filter(query.filter())
    {}
    ~FilterRestorer()
    {
        if (!m_query.setFilter(m_filter))
            m_boxes.error(m_query.lastError().description);
    }
    FilterRestorer(const FilterRestorer &) = delete;
    FilterRestorer &operator=(const FilterRestorer &) = delete;

private:
    ReminderQuery &m_query;
    MessageBoxes &m_boxes;
    ReminderQuery::Filter m_filter;
};

} // namespace

GenerationRun::GenerationRun(AppContext &context, ReminderQuery &query, OutputSource &output, GenerationUi &ui,
                             EmailStep &emails)
    : m_context(context), m_query(query), m_output(output), m_ui(ui), m_emails(emails)
{}

LetterReport &GenerationRun::letterForm()
{
    static const auto form = std::make_unique<LetterReport>();
    return *form;
}

LetterTexts GenerationRun::letterTexts(const TIniParams &ini, const QDate &today)
{
    LetterTexts texts;
    texts.medicOverDue = ini.medicOverDue();
    texts.medic30 = ini.medicMsg30();
    texts.medic60 = ini.medicMsg60();
    texts.medic90 = ini.medicMsg90();
    texts.medicSalutation = ini.medicSalutation();
    texts.supervisorOverDue = ini.supervisorOverDue();
    texts.supervisor30 = ini.supervisorMsg30();
    texts.supervisor60 = ini.supervisorMsg60();
    texts.supervisor90 = ini.supervisorMsg90();
    texts.supervisorSalutation = ini.supervisorSalutation();
    texts.userFullName = ini.userFullName();
    texts.userTitle = ini.title();
    texts.logoFileName = ini.cmpLogoFileName();
    texts.today = today;
    return texts;
}

GenerationRun::Outcome GenerationRun::run()
{
    const FilterRestorer restore(m_query, m_context.boxes());
    return generate();
}

bool GenerationRun::settingsComplete(bool *stop)
{
    QString missing;
    if (m_context.ini().checkParams(missing))
        return true;
    MessageBoxes &boxes = m_context.boxes();
    // The list and its frame are separated by LF CR, in that order.
    if (boxes.confirm(
            QStringLiteral("You have not specify the following parameters:") + QStringLiteral("\n\r") + missing
            + QStringLiteral("\n\r")
            + QStringLiteral("They are vital during document generation. Would you like to set them up now?"))) {
        m_context.switchboard().press(Switchboard::Window::Utilities);
        *stop = false;
        return false;
    }
    *stop = !boxes.confirm(QStringLiteral("Are you sure you would like to continue?"));
    return !*stop;
}

GenerationRun::Outcome GenerationRun::generate()
{
    MessageBoxes &boxes = m_context.boxes();
    if (!m_query.setFilter(ReminderQuery::Filter::All)) {
        boxes.error(m_query.lastError().description);
        return Outcome::DatabaseError;
    }

    bool stop = false;
    if (!settingsComplete(&stop))
        return stop ? Outcome::Stopped : Outcome::SettingsOpened;

    if (m_query.qReminder().isEmpty()) {
        boxes.inform(QStringLiteral("No documents to be created."));
        return Outcome::NothingToDo;
    }

    if (!fill(m_query.text()))
        return Outcome::DatabaseError;

    int numberOfLetters = 2 * m_output.countOutputSource(OutputSource::Split::Letters);
    int numberOfEmails = m_output.countOutputSource(OutputSource::Split::Emails);
    const std::optional<GenerationUi::Choice> choice = m_ui.chooseOutput(numberOfLetters, numberOfEmails);
    if (!choice)
        return Outcome::Cancelled;

    // The option is chosen after the counts were shown, so the table is
    // filled again without the certifications already reminded.
    ReminderSql selection = m_query.text();
    if (choice->skipReminded) {
        selection.setSkipReminded(true);
        if (!fill(selection))
            return Outcome::DatabaseError;
        numberOfLetters = 2 * m_output.countOutputSource(OutputSource::Split::Letters);
        numberOfEmails = m_output.countOutputSource(OutputSource::Split::Emails);
    }
    ReminderLog log(m_output.database(), selection, m_context.clock().today(), m_context.clock().now(),
                    m_context.ini().userFullName());

    m_ui.repaintWindow();
    QString lettersLine;
    if (!letters(choice->autoPrintLetters, numberOfLetters, log, &lettersLine))
        return Outcome::InternalError;

    QString emailsLine = EmailStep::noEmailsLine();
    if (numberOfEmails > 0) {
        const bool smtpNow = choice->autoSendEmails && EmailStep::goesBySmtp(m_context.ini(), true);
        if (smtpNow)
            m_ui.sendingBySmtp(true);
        emailsLine = m_emails.run(m_output.emailRows(), choice->autoSendEmails, &log);
        if (smtpNow)
            m_ui.sendingBySmtp(false);
    }

    m_ui.bringMainToFront();
    boxes.inform(lettersLine + QStringLiteral("\n\r\n\r") + emailsLine);
    return Outcome::Done;
}

bool GenerationRun::fill(const ReminderSql &selection)
{
    m_ui.setBusy(true);
    const bool filled = m_output.fillOutputSource(selection, m_context.clock().today());
    m_ui.setBusy(false);
    if (!filled)
        m_context.boxes().error(m_output.lastError().description);
    return filled;
}

bool GenerationRun::letters(bool autoPrint, int numberOfLetters, ReminderLog &log, QString *line)
{
    if (numberOfLetters <= 0) {
        *line = noLettersLine();
        return true;
    }
    MessageBoxes &boxes = m_context.boxes();
    const QList<ReminderRow> &rows = m_output.letterRows();
    if (2 * rows.size() != numberOfLetters) {
        boxes.error(QStringLiteral("Internal error during letter generation"));
        return false;
    }
    LetterReport &form = letterForm();
    const QString logoMessage = form.prepare(letterTexts(m_context.ini(), m_context.clock().today()));
    if (!logoMessage.isEmpty())
        boxes.warn(logoMessage);
    const ReportSource letters = form.source(rows);
    Printing &printing = m_context.printing();
    if (!autoPrint) {
        printing.preview(letters);
        *line = lettersCreatedLine();
        return true;
    }
    if (printing.print(letters)) {
        *line = lettersPrintedLine();
        // A preview cannot tell whether the user printed, so only
        // this way is recorded.
        if (!log.record(ReminderLog::letterNotices(rows), ReminderLog::Channel::LetterPrinted))
            *line += QStringLiteral("\n\r") + EmailStep::logFailedLine(log.lastError().description);
        return true;
    }
    // A printer that refused is not reported as success.
    boxes.error(printing.lastError());
    *line = QStringLiteral("Letters have not been printed: ") + printing.lastError();
    return true;
}
