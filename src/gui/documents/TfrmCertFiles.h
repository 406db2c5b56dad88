#pragma once

#include "core/documents/CertFileStore.h"

#include <QDialog>

class AppContext;
class DataSet;
class QLabel;
class QPushButton;
class QTreeWidget;

// The documents of one certification or CE record: listed with their type,
// size and who added them when; added from a file dialog (several at once)
// or dropped onto the list; opened in the desktop's viewer from a private
// copy, saved elsewhere, or removed after a question.
class TfrmCertFiles : public QDialog
{
    Q_OBJECT

public:
    TfrmCertFiles(AppContext &context, const CertFileOwner &owner, const QString &recordText,
                  QWidget *parent = nullptr);

    // The documents of the current row of a medic's certifications (keyed
    // by CertID) or CE records (keyed by MedicCEUID): a row being edited is
    // saved first, since a document needs a stored record.
    static void showForRow(AppContext &context, DataSet &rows, const QString &keyField, const QString &recordText,
                           QWidget *parent);

    // Stores each file; the ones refused are named in one message.
    void addFiles(const QStringList &paths);
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void updateButtons();
    qint64 currentFileId() const;

    void btnAddClick();
    void btnOpenClick();
    void btnSaveAsClick();
    void btnRemoveClick();

    AppContext &m_context;
    CertFileOwner m_owner;
    CertFileStore m_store;

    QLabel *lblRecord = nullptr;
    QTreeWidget *lvDocuments = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnOpen = nullptr;
    QPushButton *btnSaveAs = nullptr;
    QPushButton *btnRemove = nullptr;
    QPushButton *btnClose = nullptr;
};
