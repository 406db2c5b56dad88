#include "installer/wizard/SetupFrm.h"

#include "core/common/Desktop.h"
#include "core/common/FileDialogs.h"
#include "core/common/MessageBoxes.h"
#include "installer/core/CopyRun.h"
#include "vantrel_version.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>

namespace {
const QString kInstall = QStringLiteral("&Install");
const QString kUpgrade = QStringLiteral("&Upgrade");
const QString kFinish = QStringLiteral("&Finish");
const QString kInstruction = QStringLiteral("Click Install to begin copying files to your system.");

QLabel *wrapped(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}
} // namespace

QString SetupFrm::productText()
{
    return QStringLiteral("Vantrel ver. %1.%2").arg(VANTREL_VERSION_MAJOR).arg(VANTREL_VERSION_MINOR);
}

SetupFrm::SetupFrm(MessageBoxes &boxes, FileDialogs &files, Desktop &desktop, const QString &packageFolder,
                   const InstallPlaces &places, QWidget *parent)
    : QDialog(parent), m_boxes(boxes), m_files(files), m_desktop(desktop), m_packageFolder(packageFolder),
      m_places(places)
{
    Q_INIT_RESOURCE(installer);
    setObjectName(QStringLiteral("SetupFrm"));
    setWindowTitle(QStringLiteral("%1 setup").arg(productText()));
    // A fixed dialog frame without the caption bar's buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    buildUi();
    setFixedSize(482, 257);
    DestFolder->setText(m_places.defaultFolder());
    m_nextCaption = btnGoForward->text();
    showPage(Welcome);
    btnGoBack->setEnabled(false);
}

SetupFrm::~SetupFrm()
{
    if (m_worker) {
        m_worker->quit();
        m_worker->wait();
    }
}

QLabel *SetupFrm::heading(const QString &text)
{
    auto *label = wrapped(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QWidget *SetupFrm::buildWelcome()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsWelcome"));
    auto *picture = new QLabel;
    picture->setObjectName(QStringLiteral("imgWelcome"));
    picture->setPixmap(QPixmap(QStringLiteral(":/installer/vantrel.png")));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    picture->setAccessibleName(QStringLiteral("Vantrel"));
    auto *texts = new QVBoxLayout;
    texts->addWidget(heading(QStringLiteral("Welcome to the Install Wizard for %1").arg(productText())));
    texts->addWidget(wrapped(
        QStringLiteral("This wizard will guide you through the process of installation of %1.").arg(productText())));
    texts->addStretch();
    texts->addWidget(wrapped(QStringLiteral("Click Next  to continue.")));
    auto *row = new QHBoxLayout(page);
    row->addWidget(picture);
    row->addLayout(texts, 1);
    return page;
}

QWidget *SetupFrm::buildLicense()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsLicense"));
    memLicense = new QPlainTextEdit;
    memLicense->setObjectName(QStringLiteral("memLicense"));
    memLicense->setReadOnly(true);
    memLicense->setAccessibleName(QStringLiteral("License Agreement"));
    cbAccept = new QCheckBox(QStringLiteral("I &accept the terms of the License Agreement"));
    cbAccept->setObjectName(QStringLiteral("cbAccept"));
    connect(cbAccept, &QCheckBox::toggled, this, &SetupFrm::acceptToggled);
    auto *column = new QVBoxLayout(page);
    column->addWidget(heading(QStringLiteral("License Agreement")));
    column->addWidget(wrapped(QStringLiteral("Please read the following license agreement carefully.")));
    column->addWidget(memLicense, 1);
    column->addWidget(cbAccept);
    return page;
}

QWidget *SetupFrm::buildDestination()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsDestination"));
    gbDestination = new QGroupBox(QStringLiteral("Destination Folder"));
    gbDestination->setObjectName(QStringLiteral("gbDestination"));
    DestFolder = new QLineEdit;
    DestFolder->setObjectName(QStringLiteral("DestFolder"));
    DestFolder->setAccessibleName(gbDestination->title());
    btnBrowse = new QPushButton(QStringLiteral("Browse"));
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    btnBrowse->setAutoDefault(false);
    connect(btnBrowse, &QPushButton::clicked, this, &SetupFrm::browse);
    auto *row = new QHBoxLayout(gbDestination);
    row->addWidget(DestFolder, 1);
    row->addWidget(btnBrowse);
    auto *column = new QVBoxLayout(page);
    column->addWidget(heading(QStringLiteral("Choose a destination folder")));
    column->addWidget(wrapped(QStringLiteral("Setup will install %1 in the following folder.").arg(productText())));
    column->addWidget(wrapped(QStringLiteral(
        "To install in this folder click Next. To choose different folder, click Browse and choose other folder.")));
    column->addStretch();
    column->addWidget(gbDestination);
    return page;
}

QWidget *SetupFrm::buildShortcuts()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsShortcuts"));
    cbDesktopShortcut = new QCheckBox(QStringLiteral("Create shortcut on Desktop"));
    cbDesktopShortcut->setObjectName(QStringLiteral("cbDesktopShortcut"));
    cbDesktopShortcut->setChecked(true);
    cbMenustart = new QCheckBox(QStringLiteral("Create entry in Start Menu"));
    cbMenustart->setObjectName(QStringLiteral("cbMenustart"));
    cbMenustart->setChecked(true);
    auto *column = new QVBoxLayout(page);
    column->addWidget(heading(QStringLiteral("Create shortcuts")));
    column->addSpacing(12);
    column->addWidget(cbDesktopShortcut);
    column->addWidget(cbMenustart);
    column->addStretch();
    return page;
}

QWidget *SetupFrm::buildCopying()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsCopying"));
    lblCopyHeading = heading(QStringLiteral("Copying files"));
    lblCopyHeading->setObjectName(QStringLiteral("lblCopyHeading"));
    lblCopyInstruction = wrapped(kInstruction);
    lblCopyInstruction->setObjectName(QStringLiteral("lblCopyInstruction"));
    lbLog = new QListWidget;
    lbLog->setObjectName(QStringLiteral("lbLog"));
    lbLog->setAccessibleName(QStringLiteral("Installation log"));
    lbLog->setFrameShape(QFrame::Box);
    lbLog->setFrameShadow(QFrame::Plain);
    QPalette silver = lbLog->palette();
    silver.setColor(QPalette::Base, QColor(0xc0, 0xc0, 0xc0));
    lbLog->setPalette(silver);
    ProgressBar = new QProgressBar;
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setAccessibleName(QStringLiteral("Progress"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    auto *column = new QVBoxLayout(page);
    column->addWidget(lblCopyHeading);
    column->addWidget(lblCopyInstruction);
    column->addWidget(lbLog, 1);
    column->addWidget(ProgressBar);
    return page;
}

void SetupFrm::buildUi()
{
    PageControl = new QStackedWidget;
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->addWidget(buildWelcome());
    PageControl->addWidget(buildLicense());
    PageControl->addWidget(buildDestination());
    PageControl->addWidget(buildShortcuts());
    PageControl->addWidget(buildCopying());

    btnCancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    btnGoBack = new QPushButton(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("&Back"));
    btnGoBack->setObjectName(QStringLiteral("btnGoBack"));
    btnGoBack->setAutoDefault(false);
    btnGoForward = new QPushButton(style()->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("&Next"));
    btnGoForward->setObjectName(QStringLiteral("btnGoForward"));
    // The forward button's picture stands right of its caption; Enter presses it.
    btnGoForward->setLayoutDirection(Qt::RightToLeft);
    btnGoForward->setDefault(true);
    connect(btnCancel, &QPushButton::clicked, this, &SetupFrm::cancel);
    connect(btnGoBack, &QPushButton::clicked, this, &SetupFrm::goBack);
    connect(btnGoForward, &QPushButton::clicked, this, &SetupFrm::goForward);

    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnGoBack);
    buttons->addWidget(btnGoForward);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->addWidget(PageControl, 1);
    column->addWidget(line);
    column->addLayout(buttons);
}

bool SetupFrm::loadLicense()
{
    QFile file(QDir(m_packageFolder).filePath(QStringLiteral("license.txt")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        m_boxes.inform(QStringLiteral("License file is missing. Installation is going to terminate."));
        return false;
    }
    memLicense->setPlainText(QString::fromUtf8(file.readAll()));
    return true;
}

SetupFrm::Page SetupFrm::page() const
{
    return Page(PageControl->currentIndex());
}

QString SetupFrm::destination() const
{
    const QString text = DestFolder->text().trimmed();
    return text.isEmpty() ? QString() : QDir::cleanPath(QDir(text).absolutePath());
}

void SetupFrm::showPage(Page page)
{
    PageControl->setCurrentIndex(page);
    if (page == License && !cbAccept->isChecked())
        cbAccept->setFocus();
}

void SetupFrm::acceptToggled(bool checked)
{
    btnGoForward->setEnabled(checked);
    if (checked)
        btnGoForward->setFocus();
}

void SetupFrm::goForward()
{
    switch (page()) {
    case Welcome:
        btnGoForward->setEnabled(cbAccept->isChecked());
        showPage(License);
        break;
    case License:
        btnGoForward->setFocus();
        showPage(Destination);
        break;
    case Destination:
        if (!leaveDestination())
            return;
        showPage(Shortcuts);
        break;
    case Shortcuts: {
        btnGoForward->setText(m_upgrade ? kUpgrade : kInstall);
        QString instruction = kInstruction;
        if (m_upgrade)
            instruction.replace(instruction.indexOf(QLatin1String("Install")), 7, QStringLiteral("Upgrade"));
        lblCopyInstruction->setText(instruction);
        showPage(Copying);
        break;
    }
    case Copying: {
        const QString caption = btnGoForward->text();
        if (caption == kInstall || caption == kUpgrade) {
            startCopy();
        } else {
            if (caption == kFinish && m_boxes.confirm(QStringLiteral("Would you like to start the program now?"))) {
                const QString folder = destination();
                m_desktop.startProgram(folder + QStringLiteral("/medic"), {}, folder);
            }
            done(QDialog::Accepted);
        }
        return;
    }
    }
    btnGoBack->setEnabled(true);
}

void SetupFrm::goBack()
{
    switch (page()) {
    case Welcome:
        return;
    case License:
        btnGoForward->setEnabled(true);
        break;
    case Destination:
        btnGoForward->setEnabled(cbAccept->isChecked());
        break;
    case Shortcuts:
        break;
    case Copying:
        btnGoForward->setText(m_nextCaption);
        break;
    }
    const Page previous = Page(page() - 1);
    showPage(previous);
    btnGoBack->setEnabled(previous != Welcome);
}

bool SetupFrm::leaveDestination()
{
    const QString folder = destination();
    if (!QFileInfo(folder).isDir()
        && m_boxes.confirm(QStringLiteral("Specified directory does not exist. Would you like to create it?")))
        QDir().mkpath(folder);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    m_upgrade = false;
    if (QFileInfo::exists(folder + QStringLiteral("/medic.mdb"))) {
        if (!m_boxes.confirm(
                productText()
                + QStringLiteral(" has already been installed on this computer. Would you like to upgrade/reinstall "
                                 "it now?"))) {
            done(QDialog::Rejected);
            return false;
        }
        m_upgrade = true;
    }
    return true;
}

void SetupFrm::cancel()
{
    if (m_boxes.confirm(QStringLiteral("Are you sure you want to abort installation?")))
        done(QDialog::Rejected);
}

void SetupFrm::reject()
{
    // Escape and the window manager's close: never while copying, and
    // through Cancel's question while Cancel is offered.
    if (m_copying)
        return;
    if (btnCancel->isVisible())
        cancel();
    else if (page() == Copying)
        // After the run the forward button is the way out, with its own question.
        goForward();
    else
        done(QDialog::Rejected);
}

void SetupFrm::browse()
{
    QString start = destination();
    while (!start.isEmpty() && !QFileInfo(start).isDir() && start != QLatin1String("/"))
        start = QFileInfo(start).path();
    const QString chosen = m_files.chooseFolder(QStringLiteral("Select destination folder"), start);
    if (!chosen.isEmpty())
        DestFolder->setText(QDir::cleanPath(chosen));
}

void SetupFrm::startCopy()
{
    btnGoBack->hide();
    btnCancel->hide();
    btnGoForward->setText(kFinish);
    btnGoForward->setEnabled(false);
    m_copying = true;

    CopyRun::Options options;
    options.packageFolder = m_packageFolder;
    options.destination = destination();
    options.upgrade = m_upgrade;
    options.desktopShortcut = cbDesktopShortcut->isChecked();
    options.menuEntry = cbMenustart->isChecked();
    options.places = m_places;

    m_worker = new QThread(this);
    auto *run = new CopyRun(options);
    run->moveToThread(m_worker);
    // Queued across the threads: the updates arrive in the order the run makes them.
    connect(m_worker, &QThread::started, run, &CopyRun::run);
    connect(run, &CopyRun::progressChanged, ProgressBar, &QProgressBar::setValue);
    connect(run, &CopyRun::logged, this, &SetupFrm::addLogLine);
    connect(run, &CopyRun::finished, this, &SetupFrm::copyFinished);
    connect(run, &CopyRun::finished, m_worker, &QThread::quit);
    connect(m_worker, &QThread::finished, run, &QObject::deleteLater);
    m_worker->start();
}

void SetupFrm::addLogLine(const QString &line)
{
    lbLog->addItem(line);
    lbLog->scrollToBottom();
}

void SetupFrm::copyFinished(bool success)
{
    m_copying = false;
    if (success) {
        lblCopyHeading->setText(QStringLiteral("Congratulations!"));
        lblCopyInstruction->setText(QStringLiteral("Installation has been completed successfully."));
    } else {
        btnGoForward->setText(QStringLiteral("Close"));
        lblCopyInstruction->setText(QStringLiteral("Click Close to exit installation program."));
    }
    ProgressBar->setValue(ProgressBar->maximum());
    btnGoForward->setEnabled(true);
    btnGoForward->setFocus();
}
