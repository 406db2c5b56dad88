#pragma once

#include "installer/core/InstallPlaces.h"

#include <QDialog>

class Desktop;
class FileDialogs;
class MessageBoxes;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QThread;

// The installation wizard: welcome, licence, destination folder, shortcuts and
// copying pages; the copy run goes on a worker thread while the window stays live.
class SetupFrm : public QDialog
{
    Q_OBJECT
public:
    enum Page { Welcome, License, Destination, Shortcuts, Copying };

    static QString productText();

    // `packageFolder` is the installer's own folder: the package it copies from.
    SetupFrm(MessageBoxes &boxes, FileDialogs &files, Desktop &desktop, const QString &packageFolder,
             const InstallPlaces &places, QWidget *parent = nullptr);
    ~SetupFrm() override;

    // Loads license.txt from the package; reports and answers false when it cannot.
    bool loadLicense();

    Page page() const;
    bool isUpgrade() const { return m_upgrade; }
    bool isCopying() const { return m_copying; }

    void reject() override;

private:
    void buildUi();
    QWidget *buildWelcome();
    QWidget *buildLicense();
    QWidget *buildDestination();
    QWidget *buildShortcuts();
    QWidget *buildCopying();
    QLabel *heading(const QString &text);

    void showPage(Page page);
    void goForward();
    void goBack();
    void cancel();
    void browse();
    void acceptToggled(bool checked);
    bool leaveDestination();
    void startCopy();
    void addLogLine(const QString &line);
    void copyFinished(bool success);
    QString destination() const;

    MessageBoxes &m_boxes;
    FileDialogs &m_files;
    Desktop &m_desktop;
    const QString m_packageFolder;
    const InstallPlaces m_places;
    QString m_nextCaption;
    bool m_upgrade = false;
    bool m_copying = false;
    QThread *m_worker = nullptr;

    QStackedWidget *PageControl = nullptr;
    QPlainTextEdit *memLicense = nullptr;
    QCheckBox *cbAccept = nullptr;
    QGroupBox *gbDestination = nullptr;
    QLineEdit *DestFolder = nullptr;
    QPushButton *btnBrowse = nullptr;
    QCheckBox *cbDesktopShortcut = nullptr;
    QCheckBox *cbMenustart = nullptr;
    QLabel *lblCopyHeading = nullptr;
    QLabel *lblCopyInstruction = nullptr;
    QListWidget *lbLog = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnGoBack = nullptr;
    QPushButton *btnGoForward = nullptr;
};
