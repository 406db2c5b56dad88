#include "gui/reminders/TfrmReminders_GenLetters.h"

#include "core/common/MessageBoxes.h"
#include "core/reminders/EmailStep.h"
#include "gui/data/DBRadioGroup.h"
#include "gui/reminders/TfrmReminderWarning.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The captions as designed are the patterns; read from the first dialog made
// and kept, so setting a number again always starts from the pattern.
struct Patterns
{
    QString letters;
    QString emails;
};

Patterns &patterns(const DBRadioGroup &letters, const DBRadioGroup &emails)
{
    static Patterns kept{letters.title(), emails.title()};
    return kept;
}

} // namespace

TfrmReminders_GenLetters::TfrmReminders_GenLetters(MessageBoxes &boxes, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_boxes(boxes)
{
    buildUi();
    patterns(*rgLetters, *rgEmails);
    setNumberOfLetters(0);
    setNumberOfEmails(0);
}

void TfrmReminders_GenLetters::buildUi()
{
    setObjectName(QStringLiteral("TfrmReminders_GenLetters"));
    setWindowTitle(QStringLiteral("Genrate Letters"));
    // Taller than the two groups need by the row of the skip option.
    setFixedSize(280, 219 + 38);

    rgLetters = new DBRadioGroup(QStringLiteral("This will generate %d letters"), this);
    rgLetters->setObjectName(QStringLiteral("rgLetters"));
    rgLetters->setItems({QStringLiteral("Print them on the default printer"), QStringLiteral("Let me print them")});
    rgEmails = new DBRadioGroup(QStringLiteral("This will generate %d emails"), this);
    rgEmails->setObjectName(QStringLiteral("rgEmails"));
    rgEmails->setItems({QStringLiteral("Send them automaticly"), QStringLiteral("Let me send them")});

    // The dialog's width holds the text on two lines only.
    cbSkipReminded = new QCheckBox(
        QString(skipRemindedText()).replace(QStringLiteral(" reminded "), QStringLiteral(" reminded\n")), this);
    cbSkipReminded->setObjectName(QStringLiteral("cbSkipReminded"));
    cbSkipReminded->setAccessibleName(skipRemindedText());
    cbSkipReminded->setChecked(false);

    btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnOk->setAutoDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(rgLetters);
    layout->addWidget(rgEmails);
    layout->addWidget(cbSkipReminded);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, &TfrmReminders_GenLetters::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmReminders_GenLetters::setNumberOfLetters(int number)
{
    m_numberOfLetters = number;
    const QString title = patterns(*rgLetters, *rgEmails).letters;
    rgLetters->setTitle(QString(title).replace(QStringLiteral("%d"), QString::number(number)));
    rgLetters->setAccessibleName(rgLetters->title());
    rgLetters->setEnabled(number > 0);
}

void TfrmReminders_GenLetters::setNumberOfEmails(int number)
{
    m_numberOfEmails = number;
    const QString title = patterns(*rgLetters, *rgEmails).emails;
    rgEmails->setTitle(QString(title).replace(QStringLiteral("%d"), QString::number(number)));
    rgEmails->setAccessibleName(rgEmails->title());
    rgEmails->setEnabled(number > 0);
}

void TfrmReminders_GenLetters::setMailTransport(bool useMailProgram, bool canSendAutomatically)
{
    m_useMailProgram = useMailProgram;
    QRadioButton *automatic = rgEmails->button(0);
    automatic->setEnabled(canSendAutomatically);
    automatic->setToolTip(canSendAutomatically ? QString() : EmailStep::noAutomaticSendText());
    if (!canSendAutomatically && rgEmails->itemIndex() == 0)
        rgEmails->setItemIndex(-1);
}

bool TfrmReminders_GenLetters::autoPrintLetters() const
{
    return rgLetters->itemIndex() == 0;
}

bool TfrmReminders_GenLetters::autoSendEmails() const
{
    return rgEmails->itemIndex() == 0;
}

bool TfrmReminders_GenLetters::skipReminded() const
{
    return cbSkipReminded->isChecked();
}

void TfrmReminders_GenLetters::btnOkClick()
{
    QStringList lacking;
    if (rgLetters->isEnabled() && rgLetters->itemIndex() < 0)
        lacking << QStringLiteral("letters");
    if (rgEmails->isEnabled() && rgEmails->itemIndex() < 0)
        lacking << QStringLiteral("emails");
    if (!lacking.isEmpty()) {
        m_boxes.inform(QStringLiteral("Please select how to generate ") + lacking.join(QStringLiteral(" and "))
                       + QLatin1Char('.'));
        return;
    }
    // Sending at once goes by SMTP, where no mail program opens anything.
    if (m_useMailProgram && m_numberOfEmails > 0 && !autoSendEmails())
        TfrmReminderWarning::instance(parentWidget()).exec();
    accept();
}
