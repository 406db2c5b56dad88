#include "gui/reminders/TfrmReminderWarning.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

constexpr QSize PictureSize(361, 193);

void button(QPainter &p, const QRect &r, const QString &text, bool focused = false)
{
    p.setPen(QColor(112, 112, 112));
    p.setBrush(QColor(225, 225, 225));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    if (focused) {
        p.setPen(QPen(QColor(0, 120, 215), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(1, 1, -2, -2));
    }
    p.setPen(Qt::black);
    p.drawText(r, Qt::AlignCenter, text);
}

// A plain drawing of a question box of the mail program: title, warning
// sign, question, the time choice of the address form, and the buttons.
QPixmap prompt(const QString &question, bool withCheckBox)
{
    QPixmap picture(PictureSize);
    picture.fill(QColor(240, 240, 240));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);

    p.fillRect(QRect(0, 0, PictureSize.width(), 22), QColor(0, 84, 166));
    p.setPen(Qt::white);
    p.drawText(QRect(8, 0, 300, 22), Qt::AlignVCenter, QStringLiteral("Microsoft Outlook"));
    p.drawText(QRect(PictureSize.width() - 22, 0, 22, 22), Qt::AlignCenter, QStringLiteral("x"));

    const QPolygon sign({QPoint(30, 34), QPoint(50, 70), QPoint(10, 70)});
    p.setPen(QColor(160, 120, 0));
    p.setBrush(QColor(255, 200, 0));
    p.drawPolygon(sign);
    p.setPen(Qt::black);
    QFont bold = font;
    bold.setBold(true);
    bold.setPixelSize(16);
    p.setFont(bold);
    p.drawText(QRect(10, 40, 40, 30), Qt::AlignCenter, QStringLiteral("!"));
    p.setFont(font);
    p.drawText(QRect(62, 32, 290, 70), Qt::TextWordWrap, question);

    if (withCheckBox) {
        p.setPen(QColor(80, 80, 80));
        p.setBrush(Qt::white);
        p.drawRect(QRect(62, 112, 12, 12));
        p.setPen(Qt::black);
        p.drawText(QRect(80, 108, 110, 20), Qt::AlignVCenter, QStringLiteral("Allow access for"));
        p.setBrush(Qt::white);
        p.drawRect(QRect(190, 108, 90, 20));
        p.drawText(QRect(195, 108, 70, 20), Qt::AlignVCenter, QStringLiteral("1 minute"));
        p.drawText(QRect(265, 108, 14, 20), Qt::AlignCenter, QStringLiteral("v"));
    }
    button(p, QRect(62, 152, 80, 24), QStringLiteral("Yes"), true);
    p.setPen(QColor(112, 112, 112));
    p.setBrush(Qt::NoBrush);
    p.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    button(p, QRect(152, 152, 80, 24), QStringLiteral("No"));
    button(p, QRect(242, 152, 80, 24), QStringLiteral("Help"));
    return picture;
}

QLabel *pictureLabel(const char *name, const QPixmap &picture, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setPixmap(picture);
    label->setFixedSize(PictureSize);
    return label;
}

} // namespace

TfrmReminderWarning &TfrmReminderWarning::instance(QWidget *mainWindow)
{
    static QPointer<TfrmReminderWarning> dialog;
    if (!dialog)
        dialog = new TfrmReminderWarning(mainWindow);
    return *dialog;
}

TfrmReminderWarning::TfrmReminderWarning(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    buildUi();
    OutlookAutoSend(false);
}

QPixmap TfrmReminderWarning::accessPrompt()
{
    return prompt(QStringLiteral("A program is trying to access e-mail addresses you have stored in Outlook. "
                                 "Do you want to allow this?"),
                  true);
}

QPixmap TfrmReminderWarning::sendPrompt()
{
    return prompt(QStringLiteral("A program is trying to automatically send e-mail on your behalf. "
                                 "Do you want to allow this?"),
                  false);
}

void TfrmReminderWarning::buildUi()
{
    setObjectName(QStringLiteral("TfrmReminderWarning"));
    setWindowTitle(QStringLiteral("Warning"));
    setModal(true);
    setFixedSize(429, 325);

    Heading = new QLabel(QStringLiteral("Microsoft Outlook will show you a message: "), this);
    Heading->setObjectName(QStringLiteral("Heading"));
    Heading->setAlignment(Qt::AlignCenter);
    Heading->setWordWrap(true);
    QFont large = Heading->font();
    large.setBold(true);
    large.setPointSizeF(large.pointSizeF() * 1.25);
    Heading->setFont(large);

    Image1 = pictureLabel("Image1", accessPrompt(), this);
    Image1->setAccessibleName(QStringLiteral("Prompt about access to the stored e-mail addresses"));
    Image2 = pictureLabel("Image2", sendPrompt(), this);
    Image2->setAccessibleName(QStringLiteral("Prompt about sending e-mail automatically"));
    auto *pictures = new QWidget(this);
    pictures->setFixedSize(PictureSize);
    auto *stack = new QStackedLayout(pictures);
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->addWidget(Image1);
    stack->addWidget(Image2);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);

    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Heading);
    layout->addWidget(pictures, 0, Qt::AlignHCenter);
    layout->addWidget(Label1);
    layout->addWidget(btnOk, 0, Qt::AlignHCenter);

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmReminderWarning::OutlookAutoSend(bool flag)
{
    Image1->setVisible(!flag);
    Image2->setVisible(flag);
    Label1->setText(flag ? QStringLiteral("You should press \"Yes\" button.")
                         : QStringLiteral("Check \"Allow access for\" check box and press \"Yes\" button."));
    Label1->setAccessibleName(Label1->text());
}
