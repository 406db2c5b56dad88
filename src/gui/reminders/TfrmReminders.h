#pragma once

#include "core/reminders/EmailReview.h"
#include "core/reminders/EmailStep.h"
#include "core/reminders/GenerationUi.h"
#include "core/reminders/OutputSource.h"

#include <QWidget>

#include <memory>

class AppContext;
class DBGrid;
class DBRadioGroup;
class QPushButton;
class ReminderQuery;
class SmtpWaitProgress;

// The Reminders window: every certification overdue or expiring within 90
// days, narrowed by category and sorted by a column title; "Generate Letters"
// starts a reminder run.
class TfrmReminders : public QWidget, private GenerationUi, private EmailReview
{
    Q_OBJECT

public:
    static constexpr int HelpContext = 1500;

    explicit TfrmReminders(AppContext &context, QWidget *parent = nullptr);
    ~TfrmReminders() override;

    ReminderQuery &query() { return *m_query; }

    DBGrid *wwDBGrid1 = nullptr;
    DBRadioGroup *RadioGroup1 = nullptr;
    QPushButton *btnClose = nullptr;
    QPushButton *btnGenDocs = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void placeInWorkArea();
    void fitColumns();
    void RadioGroup1Click(int index);
    void titleClick(const QString &fieldName);
    void gridDoubleClick();
    void btnGenDocsClick();
    void refresh();
    void showError();

    std::optional<Choice> chooseOutput(int numberOfLetters, int numberOfEmails) override;
    void setBusy(bool busy) override;
    void repaintWindow() override;
    void sendingBySmtp(bool begins) override;
    void bringMainToFront() override;
    void reviewEmails(const QList<Pending> &messages, const ReminderLog *log) override;

    AppContext &m_context;
    std::unique_ptr<ReminderQuery> m_query;
    OutputSource m_output;
    EmailStep m_emails;
    std::unique_ptr<SmtpWaitProgress> m_smtpWaits;
    bool m_placed = false;
};
