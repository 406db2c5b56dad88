#include "gui/settings/TfrmDocuments.h"

#include "core/common/AppContext.h"
#include "core/common/EditMasks.h"
#include "core/common/FileDialogs.h"
#include "core/common/MessageBoxes.h"
#include "core/common/TextRules.h"
#include "core/data/TDM.h"
#include "core/settings/DocumentsRules.h"
#include "core/settings/TIniParams.h"
#include "gui/common/MdiPlacement.h"
#include "gui/data/DataEntry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

template<class T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A label on the left of its field, naming it for screen readers.
QLabel *labelFor(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    buddy->setAccessibleName(QString(text).remove(QLatin1Char('&')));
    return label;
}

bool isEnter(const QKeyEvent &event)
{
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)
           && !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
}

// Another window or a popup taking the focus is not the user leaving the field.
bool isLeaving(const QFocusEvent &event)
{
    return event.reason() != Qt::ActiveWindowFocusReason && event.reason() != Qt::PopupFocusReason;
}

const char *const medicMessages[5] = {"mOverMsg", "m30Msg", "m60Msg", "m90Msg", "mSalutation"};
const char *const supervisorMessages[5] = {"sOverMsg", "s30Msg", "s60Msg", "s90Msg", "sSalutation"};
const char *const messageLabels[5] = {"Over message", "30 Msg", "60 Msg", "90 Msg", "Salutation"};

} // namespace

TfrmDocuments::TfrmDocuments(AppContext &context, PasswordDialog changePassword, QWidget *parent)
    : QWidget(parent), m_context(context), m_changePassword(std::move(changePassword))
{
    setObjectName(QStringLiteral("frmDocuments"));
    setWindowTitle(QStringLiteral("Utilities"));
    setAccessibleName(windowTitle());
    buildUi();
    fillFields();
}

TfrmDocuments::~TfrmDocuments() = default;

// --- Layout -------------------------------------------------------------------

void TfrmDocuments::buildUi()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->setSpacing(4);
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    PageControl1->setAccessibleName(QStringLiteral("Pages"));
    PageControl1->addTab(buildAdminPage(), QStringLiteral("Admin Info"));
    PageControl1->addTab(buildMessagesPage(medicMessages), QStringLiteral("Medic"));
    PageControl1->addTab(buildMessagesPage(supervisorMessages), QStringLiteral("Supervisor"));
    PageControl1->addTab(buildEmailPage(), QStringLiteral("Email"));
    PageControl1->widget(1)->setObjectName(QStringLiteral("tsMedic"));
    PageControl1->widget(2)->setObjectName(QStringLiteral("tsSupervisor"));
    outer->addWidget(PageControl1, 1);

    btnClose = named(new QPushButton(QStringLiteral("&Close"), this), "btnClose");
    btnClose->setAccessibleName(QStringLiteral("Close"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnClose);
    outer->addLayout(bottom);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);

    // Every edit and message box is stored as the user leaves it.
    for (const DocumentsRules::Binding &binding : DocumentsRules::textBindings()) {
        auto *field = findChild<QWidget *>(binding.component);
        Q_ASSERT(field);
        field->installEventFilter(this);
        m_boundFields << field;
    }
    for (QWidget *other : std::initializer_list<QWidget *>{leEmailAddress, cbRememberPassword, seSmtpPort})
        other->installEventFilter(this);

    // The contents decide the size once; the window cannot be resized.
    const QSize wanted = sizeHint().expandedTo(QSize(576, 288));
    setFixedSize(wanted);
}

QWidget *TfrmDocuments::buildAdminPage()
{
    auto *page = named(new QWidget, "tsAdminInfo");
    leUserFirstName = named(new QLineEdit(page), "leUserFirstName");
    leUserMiddleName = named(new QLineEdit(page), "leUserMiddleName");
    leUserLastName = named(new QLineEdit(page), "leUserLastName");
    meEmail = named(new QLineEdit(page), "meEmail");
    leTitle = named(new QLineEdit(page), "leTitle");
    // Two letters wide: a middle name is mostly an initial.
    leUserMiddleName->setFixedWidth(
        std::max(25, leUserMiddleName->fontMetrics().horizontalAdvance(QStringLiteral("WW")) + 12));

    auto *form = new QGridLayout;
    form->setVerticalSpacing(4);
    int row = 0;
    for (auto [text, edit] :
         {std::pair{"First Name", leUserFirstName}, std::pair{"Middle Name", leUserMiddleName},
          std::pair{"Last Name", leUserLastName}, std::pair{"e-mail", meEmail}, std::pair{"Title", leTitle}}) {
        form->addWidget(labelFor(QString::fromLatin1(text), edit, page), row, 0);
        form->addWidget(edit, row++, 1, edit == leUserMiddleName ? Qt::AlignLeft : Qt::Alignment());
    }
    form->setRowStretch(row, 1);

    imgLogo = named(new QLabel(page), "imgLogo");
    imgLogo->setFixedSize(240, 120);
    imgLogo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    imgLogo->setFrameShape(QFrame::StyledPanel);
    imgLogo->setToolTip(QStringLiteral("This logo will appear on raports and letters."));
    imgLogo->setAccessibleName(QStringLiteral("Company logo"));
    btnImage = named(new QPushButton(QStringLiteral("&Load image"), page), "btnImage");
    btnImage->setAccessibleName(QStringLiteral("Load image"));
    btnImage->setFocusPolicy(Qt::ClickFocus);
    btnChangePassword = named(new QPushButton(DocumentsRules::passwordButtonCaption(false), page), "btnChangePassword");
    btnChangePassword->setFocusPolicy(Qt::ClickFocus);
    btnChangePassword->setToolTip(QStringLiteral("Sets program password. If left blank no password is needed."));

    auto *logo = new QVBoxLayout;
    logo->addWidget(imgLogo);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnImage);
    buttons->addStretch(1);
    buttons->addWidget(btnChangePassword);
    logo->addLayout(buttons);
    logo->addStretch(1);

    auto *layout = new QHBoxLayout(page);
    layout->addLayout(form, 1);
    layout->addSpacing(8);
    layout->addLayout(logo);

    QWidget::setTabOrder(leUserFirstName, leUserMiddleName);
    QWidget::setTabOrder(leUserMiddleName, leUserLastName);
    QWidget::setTabOrder(leUserLastName, meEmail);
    QWidget::setTabOrder(meEmail, leTitle);

    connect(btnImage, &QPushButton::clicked, this, &TfrmDocuments::btnImageClick);
    connect(btnChangePassword, &QPushButton::clicked, this, &TfrmDocuments::btnChangePasswordClick);
    return page;
}

QWidget *TfrmDocuments::buildMessagesPage(const char *const names[5])
{
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);
    layout->setVerticalSpacing(2);
    for (int i = 0; i < 5; ++i) {
        auto *box = named(new QPlainTextEdit(page), names[i]);
        box->setFixedWidth(457);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box->setTabChangesFocus(true);
        // Two lines each: five boxes share the page.
        const int margins = 2 * (box->frameWidth() + int(box->document()->documentMargin()));
        box->setFixedHeight(box->fontMetrics().lineSpacing() * 2 + margins);
        layout->addWidget(labelFor(QString::fromLatin1(messageLabels[i]), box, page), i, 0, Qt::AlignTop);
        layout->addWidget(box, i, 1);
    }
    return page;
}

QWidget *TfrmDocuments::buildEmailPage()
{
    auto *page = named(new QWidget, "tsEmail");
    cbOutlook = named(new QCheckBox(QStringLiteral("Use outlook to send Emails"), page), "cbOutlook");
    leSmtpServer = named(new QLineEdit(page), "leSmtpServer");
    seSmtpPort = named(new QSpinBox(page), "seSmtpPort");
    seSmtpPort->setRange(1, 65535);
    cbSmtpSecurity = named(new QComboBox(page), "cbSmtpSecurity");
    cbSmtpSecurity->addItems(DocumentsRules::smtpSecurityChoices());
    leSmtpUser = named(new QLineEdit(page), "leSmtpUser");
    lePassword = named(new QLineEdit(page), "lePassword");
    lePassword->setEchoMode(QLineEdit::Password);
    // Asterisks, as the program has always shown, not the style's dots.
    lePassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    cbRememberPassword = named(new QCheckBox(QStringLiteral("&Remember Password"), page), "cbRememberPassword");
    leEmailAddress = named(new QLineEdit(page), "leEmailAddress");
    btnSendTestEmail = named(new QPushButton(QStringLiteral("&Send Test Email"), page), "btnSendTestEmail");
    btnSendTestEmail->setAccessibleName(QStringLiteral("Send Test Email"));

    auto *form = new QGridLayout;
    form->setVerticalSpacing(4);
    form->addWidget(cbOutlook, 0, 0, 1, 4);
    form->addWidget(labelFor(QStringLiteral("Smtp server"), leSmtpServer, page), 1, 0);
    form->addWidget(leSmtpServer, 1, 1);
    form->addWidget(labelFor(QStringLiteral("Port"), seSmtpPort, page), 1, 2);
    form->addWidget(seSmtpPort, 1, 3);
    form->addWidget(labelFor(QStringLiteral("User id"), leSmtpUser, page), 2, 0);
    form->addWidget(leSmtpUser, 2, 1);
    form->addWidget(labelFor(QStringLiteral("Security"), cbSmtpSecurity, page), 2, 2);
    form->addWidget(cbSmtpSecurity, 2, 3);
    form->addWidget(labelFor(QStringLiteral("User password"), lePassword, page), 3, 0);
    form->addWidget(lePassword, 3, 1);
    form->addWidget(cbRememberPassword, 3, 2, 1, 2);
    form->addWidget(labelFor(QStringLiteral("Email address"), leEmailAddress, page), 4, 0);
    form->addWidget(leEmailAddress, 4, 1);
    form->addWidget(btnSendTestEmail, 4, 2, 1, 2);
    form->setRowStretch(5, 1);
    form->setColumnStretch(1, 1);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(form);

    QWidget::setTabOrder(cbOutlook, leSmtpServer);
    QWidget::setTabOrder(leSmtpServer, seSmtpPort);
    QWidget::setTabOrder(seSmtpPort, leSmtpUser);
    QWidget::setTabOrder(leSmtpUser, cbSmtpSecurity);
    QWidget::setTabOrder(cbSmtpSecurity, lePassword);
    QWidget::setTabOrder(lePassword, cbRememberPassword);
    QWidget::setTabOrder(cbRememberPassword, leEmailAddress);
    QWidget::setTabOrder(leEmailAddress, btnSendTestEmail);

    connect(cbOutlook, &QCheckBox::toggled, this, &TfrmDocuments::cbOutlookClick);
    connect(cbRememberPassword, &QCheckBox::toggled, this,
            [this](bool ticked) { m_context.ini().setRememberPassword(ticked); });
    connect(cbSmtpSecurity, &QComboBox::activated, this, &TfrmDocuments::securityChosen);
    connect(btnSendTestEmail, &QPushButton::clicked, this, &TfrmDocuments::btnSendTestEmailClick);
    return page;
}

// --- Opening --------------------------------------------------------------------

void TfrmDocuments::fillFields()
{
    const TIniParams &ini = m_context.ini();
    for (const DocumentsRules::Binding &binding : DocumentsRules::textBindings()) {
        QWidget *field = findChild<QWidget *>(binding.component);
        const QString text = field == lePassword && !ini.rememberPassword() ? QString() : binding.read(ini);
        if (auto *line = qobject_cast<QLineEdit *>(field)) {
            line->setText(text);
        } else if (auto *box = qobject_cast<QPlainTextEdit *>(field)) {
            box->setPlainText(text);
            box->document()->setModified(false);
        }
    }
    seSmtpPort->setValue(ini.smtpPort());
    // A port outside the box's range is stored only when the user changes it.
    m_shownPort = seSmtpPort->value();
    // A word the list does not know is shown as the file has it.
    if (cbSmtpSecurity->findText(ini.smtpSecurity()) < 0)
        cbSmtpSecurity->addItem(ini.smtpSecurity());
    cbSmtpSecurity->setCurrentIndex(cbSmtpSecurity->findText(ini.smtpSecurity()));
    cbOutlook->setChecked(ini.useOutlook());
    cbRememberPassword->setChecked(ini.rememberPassword());
    updateEmailControls();
    PageControl1->setCurrentIndex(0);
    if (!loadLogo(ini.cmpLogoFileName()))
        m_context.boxes().inform(DocumentsRules::logoLoadFailure(ini.cmpLogoFileName()));
    // Reading the password field was the first ask of the keyring.
    if (const QString notice = m_context.ini().takeNotice(); !notice.isEmpty())
        m_context.boxes().inform(notice);
    // The Email page is shown: a server that wants a login needs a place to type the password.
}

void TfrmDocuments::setTestEmailSender(TestEmailSender sender)
{
    m_sendTestEmail = std::move(sender);
    updateEmailControls();
}

void TfrmDocuments::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updatePasswordCaption();
    placeInWorkArea();
}

void TfrmDocuments::placeInWorkArea()
{
    auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (m_placed || !frame)
        return;
    m_placed = true;
    // Fixed border, closed with its own button only.
    frame->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    frame->show();
    const QMargins border = frame->contentsMargins();
    frame->setFixedSize(width() + border.left() + border.right(), height() + border.top() + border.bottom());
    MdiPlacement::centreInClientArea(*frame);
    DataEntry::keepInClientArea(frame);
    connect(frame, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
        if ((before & Qt::WindowActive) && !(now & Qt::WindowActive))
            deactivated();
    });
}

// --- Fields ---------------------------------------------------------------------

bool TfrmDocuments::storeField(QWidget *field)
{
    const DocumentsRules::Binding *binding = DocumentsRules::binding(field->objectName());
    if (!binding)
        return true;
    if (auto *line = qobject_cast<QLineEdit *>(field)) {
        if (!line->isModified())
            return true;
        if (line == meEmail && !line->text().isEmpty() && !TextRules::isValidEmail(line->text()))
            return false;
        binding->write(m_context.ini(), line->text());
        line->setModified(false);
    } else if (auto *box = qobject_cast<QPlainTextEdit *>(field)) {
        if (!box->document()->isModified())
            return true;
        binding->write(m_context.ini(), box->toPlainText());
        box->document()->setModified(false);
    }
    return true;
}

bool TfrmDocuments::storeChangedFields()
{
    bool all = true;
    for (QWidget *field : std::as_const(m_boundFields))
        all = storeField(field) && all;
    portChanged();
    return all;
}

void TfrmDocuments::emailLeft()
{
    if (storeField(meEmail))
        return;
    m_refusing = true;
    m_context.boxes().error(EditMasks::maskMessage(EditMasks::MaskKind::Email));
    m_refusing = false;
    QTimer::singleShot(0, meEmail, [this] { meEmail->setFocus(Qt::OtherFocusReason); });
}

void TfrmDocuments::portChanged()
{
    if (seSmtpPort->value() == m_shownPort)
        return;
    m_shownPort = seSmtpPort->value();
    m_context.ini().setSmtpPort(m_shownPort);
}

void TfrmDocuments::securityChosen(int index)
{
    if (index >= 0)
        m_context.ini().setSmtpSecurity(cbSmtpSecurity->itemText(index));
}

bool TfrmDocuments::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (widget && event->type() == QEvent::FocusOut && isLeaving(static_cast<QFocusEvent &>(*event)) && !m_refusing) {
        if (widget == meEmail)
            emailLeft();
        else if (widget == seSmtpPort)
            portChanged();
        else
            storeField(widget);
    } else if (event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent &>(*event))
               && (qobject_cast<QLineEdit *>(watched) || watched == cbRememberPassword || watched == seSmtpPort)) {
        // Tab itself, so the field's own leaving rules run.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(watched, &tab);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// --- Logo -----------------------------------------------------------------------

bool TfrmDocuments::loadLogo(const QString &fileName)
{
    QImageReader reader(fileName);
    // The kind of picture is told by its contents: a file named ".bmp" may hold a PNG.
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    imgLogo->setPixmap(QPixmap::fromImage(image));
    return true;
}

void TfrmDocuments::btnImageClick()
{
    const QString current = m_context.ini().cmpLogoFileName();
    const QString chosen = m_context.files().openPicture(QFileInfo(current).absolutePath());
    if (chosen.isEmpty())
        return;
    if (!loadLogo(chosen)) {
        m_context.boxes().inform(DocumentsRules::logoLoadFailure(chosen));
        return;
    }
    m_context.ini().setCmpLogoFileName(QFileInfo(chosen).absoluteFilePath());
}

// --- Password -------------------------------------------------------------------

void TfrmDocuments::updatePasswordCaption()
{
    const QString caption = DocumentsRules::passwordButtonCaption(m_context.dm().isPasswordSet());
    btnChangePassword->setText(caption);
    btnChangePassword->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
}

void TfrmDocuments::btnChangePasswordClick()
{
    m_changePassword(this);
    updatePasswordCaption();
}

// --- E-mail ---------------------------------------------------------------------

void TfrmDocuments::updateEmailControls()
{
    const bool smtp = !cbOutlook->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{leSmtpServer, seSmtpPort, cbSmtpSecurity, leSmtpUser,
                                                       leEmailAddress, lePassword, cbRememberPassword})
        w->setEnabled(smtp);
    btnSendTestEmail->setEnabled(smtp && bool(m_sendTestEmail));
}

void TfrmDocuments::cbOutlookClick(bool ticked)
{
    updateEmailControls();
    m_context.ini().setUseOutlook(ticked);
    if (!ticked && (leSmtpServer->text().isEmpty() || leSmtpUser->text().isEmpty()))
        leSmtpServer->setFocus(Qt::OtherFocusReason);
}

void TfrmDocuments::btnSendTestEmailClick()
{
    // A field still being typed in counts: the sender reads the settings.
    storeChangedFields();
    switch (m_sendTestEmail(leEmailAddress->text())) {
    case TestEmailOutcome::NeedAddress:
        leEmailAddress->setFocus(Qt::OtherFocusReason);
        break;
    case TestEmailOutcome::NeedServer:
        leSmtpServer->setFocus(Qt::OtherFocusReason);
        break;
    case TestEmailOutcome::NeedUser:
        leSmtpUser->setFocus(Qt::OtherFocusReason);
        break;
    case TestEmailOutcome::Sent:
    case TestEmailOutcome::NotConnected:
    case TestEmailOutcome::Failed:
        break;
    }
}

// --- Deactivation ---------------------------------------------------------------

void TfrmDocuments::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        deactivated();
}

void TfrmDocuments::deactivated()
{
    // The message boxes below take the activation themselves.
    if (m_saving)
        return;
    m_saving = true;
    storeChangedFields();
    QString error;
    if (!m_context.ini().save(&error))
        m_context.boxes().error(error);
    const QString notice = m_context.ini().takeNotice();
    if (!notice.isEmpty())
        m_context.boxes().inform(notice);
    m_saving = false;
}
