#pragma once

#include <QString>

class AppContext;
struct LetterTexts;
class EmailStep;
class GenerationUi;
class LetterReport;
class OutputSource;
class ReminderLog;
class ReminderQuery;
class ReminderSql;
class TIniParams;

// One press of "Generate Letters": checks the settings, rebuilds the work
// table, asks how to produce the documents, prints or previews the letters,
// hands the e-mail rows on and shows the summary. The filter the window showed
// is put back however the run ends.
class GenerationRun
{
public:
    enum class Outcome { SettingsOpened, Stopped, NothingToDo, DatabaseError, Cancelled, InternalError, Done };

    GenerationRun(AppContext &context, ReminderQuery &query, OutputSource &output, GenerationUi &ui, EmailStep &emails);

    Outcome run();

    // The letter report is made once and kept for the program's life, so a
    // logo loaded by an earlier run stays when a later load fails.
    static LetterReport &letterForm();
    static LetterTexts letterTexts(const TIniParams &ini, const class QDate &today);

    static QString lettersPrintedLine() { return QStringLiteral("Letters have been printed successfully."); }
    static QString lettersCreatedLine() { return QStringLiteral("Letters have been created successfully."); }
    static QString noLettersLine() { return QStringLiteral("No letters have been created."); }

private:
    Outcome generate();
    bool settingsComplete(bool *stop);
    bool fill(const ReminderSql &selection);
    bool letters(bool autoPrint, int numberOfLetters, ReminderLog &log, QString *line);

    AppContext &m_context;
    ReminderQuery &m_query;
    OutputSource &m_output;
    GenerationUi &m_ui;
    EmailStep &m_emails;
};
