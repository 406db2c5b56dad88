#include "gui/documents/TfrmCertFiles.h"

#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/common/Desktop.h"
#include "core/common/FileDialogs.h"
#include "core/common/MessageBoxes.h"
#include "core/data/DataSet.h"
#include "core/data/Field.h"
#include "core/data/TDM.h"
#include "core/documents/DocumentCopies.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kFilter = QStringLiteral("Documents (*.pdf *.jpg *.jpeg *.png *.tif *.tiff);;All files (*)");

template<class T> T *named(T *widget, const char *name, const QString &accessibleName)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setAccessibleName(accessibleName);
    return widget;
}

QStringList localFiles(const QMimeData *mime)
{
    QStringList paths;
    if (!mime || !mime->hasUrls())
        return paths;
    for (const QUrl &url : mime->urls())
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile())
            paths << url.toLocalFile();
    return paths;
}

} // namespace

TfrmCertFiles::TfrmCertFiles(AppContext &context, const CertFileOwner &owner, const QString &recordText,
                             QWidget *parent)
    : QDialog(parent), m_context(context), m_owner(owner), m_store(context.dm().ADOConnection(), context.clock())
{
    setObjectName(QStringLiteral("frmCertFiles"));
    setWindowTitle(QStringLiteral("Documents"));
    setAccessibleName(QStringLiteral("Documents"));
    setModal(true);
    buildUi();
    lblRecord->setText(recordText);
    lblRecord->setAccessibleName(recordText);
    refresh();
}

void TfrmCertFiles::showForRow(AppContext &context, DataSet &rows, const QString &keyField, const QString &recordText,
                               QWidget *parent)
{
    if (rows.isEditing() && !rows.post())
        return;
    if (!rows.isActive() || rows.isEmpty()) {
        context.boxes().inform(QStringLiteral("There is no record to keep documents with."));
        return;
    }
    const QString medicNum = rows.fieldByName(QStringLiteral("MedicNum")).asString();
    const qint64 key = rows.value(keyField).toLongLong();
    const bool cert = keyField.compare(QStringLiteral("CertID"), Qt::CaseInsensitive) == 0;
    TfrmCertFiles window(context, cert ? CertFileOwner::cert(medicNum, key) : CertFileOwner::ceu(medicNum, key),
                         recordText, parent);
    window.exec();
}

void TfrmCertFiles::buildUi()
{
    auto *outer = new QVBoxLayout(this);
    lblRecord = named(new QLabel(this), "lblRecord", QString());
    lblRecord->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    outer->addWidget(lblRecord);

    lvDocuments = named(new QTreeWidget(this), "lvDocuments", QStringLiteral("Documents"));
    lvDocuments->setRootIsDecorated(false);
    lvDocuments->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvDocuments->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Size"),
                                  QStringLiteral("Added"), QStringLiteral("Added by")});
    lvDocuments->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lvDocuments->setMinimumSize(560, 220);
    // Files dropped from the file manager are added like chosen ones.
    lvDocuments->viewport()->setAcceptDrops(true);
    lvDocuments->viewport()->installEventFilter(this);
    outer->addWidget(lvDocuments, 1);

    auto *buttons = new QHBoxLayout;
    btnAdd = named(new QPushButton(QStringLiteral("&Add..."), this), "btnAdd", QStringLiteral("Add"));
    btnOpen = named(new QPushButton(QStringLiteral("&Open"), this), "btnOpen", QStringLiteral("Open"));
    btnSaveAs = named(new QPushButton(QStringLiteral("&Save as..."), this), "btnSaveAs", QStringLiteral("Save as"));
    btnRemove = named(new QPushButton(QStringLiteral("&Remove"), this), "btnRemove", QStringLiteral("Remove"));
    btnClose = named(new QPushButton(QStringLiteral("&Close"), this), "btnClose", QStringLiteral("Close"));
    for (QPushButton *b : {btnAdd, btnOpen, btnSaveAs, btnRemove})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    outer->addLayout(buttons);

    connect(btnAdd, &QPushButton::clicked, this, &TfrmCertFiles::btnAddClick);
    connect(btnOpen, &QPushButton::clicked, this, &TfrmCertFiles::btnOpenClick);
    connect(btnSaveAs, &QPushButton::clicked, this, &TfrmCertFiles::btnSaveAsClick);
    connect(btnRemove, &QPushButton::clicked, this, &TfrmCertFiles::btnRemoveClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(lvDocuments, &QTreeWidget::itemSelectionChanged, this, &TfrmCertFiles::updateButtons);
    connect(lvDocuments, &QTreeWidget::itemActivated, this, &TfrmCertFiles::btnOpenClick);
}

void TfrmCertFiles::refresh()
{
    const qint64 current = currentFileId();
    lvDocuments->clear();
    QList<CertFileInfo> files;
    QString error;
    if (!m_store.list(m_owner, &files, &error))
        m_context.boxes().error(error);
    const QLocale locale;
    for (const CertFileInfo &f : std::as_const(files)) {
        auto *item
            = new QTreeWidgetItem(lvDocuments, {f.fileName, f.mimeType,
                                                locale.formattedDataSize(f.size, 1, QLocale::DataSizeTraditionalFormat),
                                                locale.toString(f.addedAt, QLocale::ShortFormat), f.addedBy});
        item->setData(0, Qt::UserRole, f.fileId);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        if (f.fileId == current)
            lvDocuments->setCurrentItem(item);
    }
    if (!lvDocuments->currentItem() && lvDocuments->topLevelItemCount() > 0)
        lvDocuments->setCurrentItem(lvDocuments->topLevelItem(0));
    updateButtons();
}

void TfrmCertFiles::updateButtons()
{
    const bool one = currentFileId() != 0;
    btnOpen->setEnabled(one);
    btnSaveAs->setEnabled(one);
    btnRemove->setEnabled(one);
}

qint64 TfrmCertFiles::currentFileId() const
{
    const QTreeWidgetItem *item = lvDocuments ? lvDocuments->currentItem() : nullptr;
    return item ? item->data(0, Qt::UserRole).toLongLong() : 0;
}

void TfrmCertFiles::addFiles(const QStringList &paths)
{
    QStringList refused;
    const QString who = CertFileStore::currentUser();
    for (const QString &path : paths) {
        QString error;
        if (!m_store.add(m_owner, path, who, nullptr, &error))
            refused << error;
    }
    refresh();
    if (!refused.isEmpty())
        m_context.boxes().error((refused.size() == 1
                                     ? QStringLiteral("A file was not added:\n\n")
                                     : QStringLiteral("%1 files were not added:\n\n").arg(refused.size()))
                                + refused.join(QLatin1Char('\n')));
}

bool TfrmCertFiles::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lvDocuments->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *drag = static_cast<QDragMoveEvent *>(event);
            if (!localFiles(drag->mimeData()).isEmpty()) {
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
                return true;
            }
            break;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            const QStringList paths = localFiles(drop->mimeData());
            if (!paths.isEmpty()) {
                drop->setDropAction(Qt::CopyAction);
                drop->accept();
                addFiles(paths);
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmCertFiles::btnAddClick()
{
    const QStringList paths = m_context.files().openFiles(QStringLiteral("Add documents"), QDir::homePath(), kFilter);
    if (!paths.isEmpty())
        addFiles(paths);
}

void TfrmCertFiles::btnOpenClick()
{
    const qint64 id = currentFileId();
    if (id == 0)
        return;
    QString error;
    const QString copy = m_context.copies().open(m_store, id, &error);
    if (copy.isEmpty()) {
        m_context.boxes().error(error);
        return;
    }
    if (!m_context.desktop().startProgram(QStringLiteral("xdg-open"), {copy}, QFileInfo(copy).absolutePath()))
        m_context.boxes().error(QStringLiteral("No viewer could be started for %1.").arg(QFileInfo(copy).fileName()));
}

void TfrmCertFiles::btnSaveAsClick()
{
    const qint64 id = currentFileId();
    if (id == 0)
        return;
    const QString name = lvDocuments->currentItem()->text(0);
    const QString path = m_context.files().saveFile(QStringLiteral("Save document as"),
                                                    QDir(QDir::homePath()).filePath(name), kFilter);
    if (path.isEmpty())
        return;
    QString error;
    if (!m_store.saveAs(id, path, &error))
        m_context.boxes().error(error);
}

void TfrmCertFiles::btnRemoveClick()
{
    const qint64 id = currentFileId();
    if (id == 0)
        return;
    const QString name = lvDocuments->currentItem()->text(0);
    if (!m_context.boxes().confirm(
            QStringLiteral("Remove the document %1? It is deleted from the database.").arg(name)))
        return;
    QString error;
    if (!m_store.remove(id, &error))
        m_context.boxes().error(error);
    refresh();
}
