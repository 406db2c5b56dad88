#include "gui/shell/TAboutBox.h"

#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/common/Desktop.h"
#include "core/shell/WVerInfo.h"

#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

TAboutBox::TAboutBox(AppContext &context, const WVerInfo &verInfo, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_context(context)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    buildUi();
    const QDate today = m_context.clock().today();
    ProductName->setText(verInfo.productName());
    Version->setText(verInfo.shortVersion());
    Copyright->setText(WVerInfo::withYear(verInfo.legalCopyright(), today));
}

QString TAboutBox::webAddress()
{
    return QStringLiteral("https://www.vantrel.example/");
}

QPixmap TAboutBox::logo()
{
    // The star of life: three crossed bars with the staff and serpent.
    QPixmap pixmap(361, 57);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(180.5, 28.5);
    p.translate(centre);
    const QColor blue(0x1f, 0x4e, 0x9a);
    for (int angle : {0, 60, 120}) {
        p.save();
        p.rotate(angle);
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(blue);
        p.drawRect(QRectF(-7, -26, 14, 52));
        p.restore();
    }
    p.setPen(Qt::NoPen);
    p.setBrush(blue);
    for (int angle : {0, 60, 120}) {
        p.save();
        p.rotate(angle);
        p.drawRect(QRectF(-6.2, -25.2, 12.4, 50.4));
        p.restore();
    }
    p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0, -18), QPointF(0, 19));
    QPainterPath snake;
    snake.moveTo(-3, 15);
    snake.cubicTo(6, 11, 6, 7, 0, 5);
    snake.cubicTo(-6, 3, -6, -1, 0, -3);
    snake.cubicTo(6, -5, 6, -9, 0, -11);
    snake.cubicTo(-4, -12, -4, -15, 2, -16);
    p.setPen(QPen(Qt::white, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(snake);
    return pixmap;
}

void TAboutBox::buildUi()
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    Panel1->setLineWidth(2);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setAccessibleName(QStringLiteral("Product logo"));
    ProgramIcon->setFixedSize(361, 57);
    ProgramIcon->setAlignment(Qt::AlignCenter);
    ProgramIcon->setPixmap(logo());

    // The labels have no accessible names of their own: a screen reader reads what they show.
    const auto centred = [this](const QString &name) {
        auto *label = new QLabel(Panel1);
        label->setObjectName(name);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return label;
    };
    ProductName = centred(QStringLiteral("ProductName"));
    QFont big = ProductName->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    ProductName->setFont(big);
    Version = centred(QStringLiteral("Version"));
    Copyright = centred(QStringLiteral("Copyright"));
    Comments = centred(QStringLiteral("Comments"));
    Comments->setText(
        QStringLiteral("Warning: this computer program is protected by copyright law and international treaties. "
                       "Unauthorized reproduction or distribution of this program, or any portion of it, may "
                       "result in severe civil and criminal penalties."));

    Link = new QLabel(Panel1);
    Link->setObjectName(QStringLiteral("Link"));
    Link->setAlignment(Qt::AlignCenter);
    Link->setText(webAddress());
    QFont underlined = Link->font();
    underlined.setUnderline(true);
    Link->setFont(underlined);
    QPalette highlight = Link->palette();
    highlight.setColor(QPalette::WindowText, highlight.color(QPalette::Highlight));
    Link->setPalette(highlight);
    Link->setCursor(Qt::PointingHandCursor);
    Link->setFocusPolicy(Qt::TabFocus);
    Link->installEventFilter(this);

    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(8, 12, 8, 12);
    panelLayout->setSpacing(8);
    panelLayout->addWidget(ProgramIcon, 0, Qt::AlignHCenter);
    panelLayout->addWidget(ProductName);
    panelLayout->addWidget(Version);
    panelLayout->addWidget(Copyright);
    panelLayout->addWidget(Comments);
    panelLayout->addStretch();
    panelLayout->addWidget(Link);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setAccessibleName(QStringLiteral("OK"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Panel1, 1);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);
    setFixedSize(393, 372);

    // OK has the focus when the box opens, so Return closes it instead of opening the link; Tab reaches the link.
    QWidget::setTabOrder(OKButton, Link);
    OKButton->setFocus(Qt::OtherFocusReason);
}

bool TAboutBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Link) {
        const bool clicked = event->type() == QEvent::MouseButtonRelease
                             && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        const int key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent *>(event)->key() : 0;
        const bool keyed = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
        if (clicked || keyed) {
            LinkClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutBox::LinkClick()
{
    m_context.desktop().openUrl(QUrl(Link->text()));
}
