#include "gui/reminders/TfrmReminderWarning.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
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

// A plain drawing of a mail program's composer: title, the Send button, the
// address and subject lines filled in, a few lines of text.
QPixmap composer()
{
    QPixmap picture(PictureSize);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);

    p.fillRect(QRect(0, 0, PictureSize.width(), 22), QColor(60, 60, 60));
    p.setPen(Qt::white);
    p.drawText(QRect(8, 0, 300, 22), Qt::AlignVCenter, QStringLiteral("Write: Medic Cert Status  1001 - ..."));
    p.drawText(QRect(PictureSize.width() - 22, 0, 22, 22), Qt::AlignCenter, QStringLiteral("x"));
    p.fillRect(QRect(0, 22, PictureSize.width(), 30), QColor(240, 240, 240));
    button(p, QRect(8, 26, 70, 22), QStringLiteral("Send"), true);

    const QStringList fields{QStringLiteral("To:"), QStringLiteral("Cc:"), QStringLiteral("Subject:")};
    const QStringList values{QStringLiteral("medic@example.org"), QStringLiteral("supervisor@example.org"),
                             QStringLiteral("Medic Cert Status  1001 - ...")};
    for (int i = 0; i < fields.size(); ++i) {
        const int y = 58 + i * 22;
        p.setPen(Qt::black);
        p.drawText(QRect(8, y, 52, 18), Qt::AlignRight | Qt::AlignVCenter, fields.at(i));
        p.setPen(QColor(160, 160, 160));
        p.setBrush(Qt::white);
        p.drawRect(QRect(66, y, PictureSize.width() - 76, 18));
        p.setPen(Qt::black);
        p.drawText(QRect(70, y, PictureSize.width() - 84, 18), Qt::AlignVCenter, values.at(i));
    }
    p.setPen(QColor(120, 120, 120));
    for (int i = 0; i < 4; ++i)
        p.drawLine(12, 136 + i * 14, i == 3 ? 180 : PictureSize.width() - 20, 136 + i * 14);
    p.setPen(QColor(112, 112, 112));
    p.setBrush(Qt::NoBrush);
    p.drawRect(picture.rect().adjusted(0, 0, -1, -1));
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
}

QPixmap TfrmReminderWarning::composerPicture()
{
    return composer();
}

void TfrmReminderWarning::buildUi()
{
    setObjectName(QStringLiteral("TfrmReminderWarning"));
    setWindowTitle(QStringLiteral("Warning"));
    setModal(true);
    setFixedSize(429, 325);

    Heading = new QLabel(QStringLiteral("Your mail program will open each message for you: "), this);
    Heading->setObjectName(QStringLiteral("Heading"));
    Heading->setAlignment(Qt::AlignCenter);
    Heading->setWordWrap(true);
    QFont large = Heading->font();
    large.setBold(true);
    large.setPointSizeF(large.pointSizeF() * 1.25);
    Heading->setFont(large);

    Image1 = pictureLabel("Image1", composerPicture(), this);
    Image1->setAccessibleName(QStringLiteral("A message opened in the mail program, with its Send button"));

    Label1 = new QLabel(QStringLiteral("Check each message and press its \"Send\" button."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->setAccessibleName(Label1->text());

    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Heading);
    layout->addWidget(Image1, 0, Qt::AlignHCenter);
    layout->addWidget(Label1);
    layout->addWidget(btnOk, 0, Qt::AlignHCenter);

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
}
