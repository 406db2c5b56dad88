#include "gui/reminders/TEmailFrame.h"

#include <QGridLayout>
#include <QLabel>
#include <QTextBrowser>

TEmailFrame::TEmailFrame(QWidget *parent) : QWidget(parent)
{
    buildUi();
}

void TEmailFrame::buildUi()
{
    setObjectName(QStringLiteral("TEmailFrame"));
    resize(600, 400);

    const auto caption = [this](const QString &text, Qt::Alignment alignment) {
        auto *label = new QLabel(text, this);
        label->setAlignment(alignment | Qt::AlignTop);
        return label;
    };
    // Names and subjects come from the database: shown as text, never as markup.
    const auto value = [this](const char *name) {
        auto *label = new QLabel(this);
        label->setObjectName(QLatin1String(name));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return label;
    };
    QLabel *toCaption = caption(QStringLiteral("To:"), Qt::AlignRight);
    QLabel *ccCaption = caption(QStringLiteral("Cc:"), Qt::AlignRight);
    QLabel *subjectCaption = caption(QStringLiteral("Subject:"), Qt::AlignLeft);
    lTo = value("lTo");
    lCc = value("lCc");
    lSubject = value("lSubject");

    lBody = new QTextBrowser(this);
    lBody->setObjectName(QStringLiteral("lBody"));
    lBody->setAccessibleName(QStringLiteral("Message"));
    lBody->setMinimumSize(590, 340);
    // A click on a link in a message goes nowhere.
    lBody->setOpenLinks(false);
    lBody->setOpenExternalLinks(false);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(toCaption, 0, 0);
    layout->addWidget(lTo, 0, 1);
    layout->addWidget(ccCaption, 1, 0);
    layout->addWidget(lCc, 1, 1);
    layout->addWidget(subjectCaption, 2, 0);
    layout->addWidget(lSubject, 2, 1);
    layout->addWidget(lBody, 3, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(3, 1);
}

QString TEmailFrame::addressList(const QList<MailMessage::Address> &addresses)
{
    QStringList shown;
    for (const MailMessage::Address &a : addresses)
        shown << a.displayForm();
    return shown.join(QStringLiteral(", "));
}

void TEmailFrame::setEmailMsg(const MailMessage &message)
{
    m_message = message;
    lTo->setText(addressList(message.to));
    lCc->setText(addressList(message.cc));
    lSubject->setText(message.subject);
    lBody->setHtml(message.body);
}
