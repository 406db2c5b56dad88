#include "gui/reports/TfrmExport.h"

#include "core/common/AppContext.h"
#include "core/common/FileDialogs.h"
#include "core/common/MessageBoxes.h"
#include "core/data/TDM.h"
#include "core/reports/CertificateExport.h"
#include "core/reports/ReportSql.h"
#include "gui/common/MdiPlacement.h"
#include "gui/data/DataEntry.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

TfrmExport::TfrmExport(AppContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    buildUi();
    loadCerts();
}

QCheckBox *TfrmExport::fieldBox(const QString &field) const
{
    return findChild<QCheckBox *>(QStringLiteral("CheckBox")
                                  + (field == QLatin1String("theStatus") ? QStringLiteral("Status") : field));
}

void TfrmExport::buildUi()
{
    setObjectName(QStringLiteral("TfrmExport"));
    setWindowTitle(QStringLiteral("Export"));
    resize(471, 283);

    auto *medicTitle = new QLabel(QStringLiteral("Medic information"), this);
    QFont bold = medicTitle->font();
    bold.setBold(true);
    medicTitle->setFont(bold);
    auto *fieldGrid = new QGridLayout;
    fieldGrid->setVerticalSpacing(1);
    const QStringList names = CertificateExport::fieldNames();
    const int perColumn = int((names.size() + 1) / 2);
    for (int i = 0; i < names.size(); ++i) {
        const QString &name = names[i];
        auto *box = new QCheckBox(this);
        box->setObjectName(QStringLiteral("CheckBox")
                           + (name == QLatin1String("theStatus") ? QStringLiteral("Status") : name));
        // The caption is the field name the export reads; the label beside it is what the user sees.
        box->setProperty("caption", name);
        const QString label = CertificateExport::fieldLabel(name);
        box->setAccessibleName(label);
        auto *text = new QLabel(label, this);
        text->setBuddy(box);
        const int row = i % perColumn;
        const int column = (i / perColumn) * 2;
        fieldGrid->addWidget(box, row, column);
        fieldGrid->addWidget(text, row, column + 1);
        m_fieldBoxes.append(box);
    }
    auto *medicPart = new QVBoxLayout;
    medicPart->addWidget(medicTitle);
    medicPart->addLayout(fieldGrid);
    medicPart->addStretch();

    auto *certBox = new QGroupBox(QStringLiteral("Certification Information"), this);
    certBox->setObjectName(QStringLiteral("GroupBoxCerts"));
    certBox->setFont(bold);
    certBox->setAutoFillBackground(true);
    QPalette palette = certBox->palette();
    palette.setColor(QPalette::Window, QColor(117, 148, 198));
    certBox->setPalette(palette);
    QFont normal = bold;
    normal.setBold(false);
    chkCertExpires = new QCheckBox(QStringLiteral("Expires"), certBox);
    chkCertExpires->setObjectName(QStringLiteral("chkCertExpires"));
    chkCertNum = new QCheckBox(QStringLiteral("CertNum"), certBox);
    chkCertNum->setObjectName(QStringLiteral("chkCertNum"));
    const auto makeList = [certBox, &normal](const char *name, const QString &title) {
        auto *list = new QListWidget(certBox);
        list->setObjectName(QLatin1String(name));
        list->setAccessibleName(title);
        list->setSortingEnabled(true);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setFont(normal);
        return list;
    };
    lstCertSrc = makeList("lstCertSrc", QStringLiteral("Excluded"));
    lstCertDest = makeList("lstCertDest", QStringLiteral("Included"));
    const auto makeButton = [certBox, &normal](const char *name, const QString &text, const QString &accessible) {
        auto *b = new QPushButton(text, certBox);
        b->setObjectName(QLatin1String(name));
        b->setAccessibleName(accessible);
        b->setFont(normal);
        b->setFixedWidth(32);
        return b;
    };
    btnToDest = makeButton("btnToDest", QStringLiteral(">"), QStringLiteral("Include selected"));
    btnToSrc = makeButton("btnToSrc", QStringLiteral("<"), QStringLiteral("Exclude selected"));
    btnAllToDest = makeButton("btnAllToDest", QStringLiteral(">>"), QStringLiteral("Include all"));
    btnAllToSrc = makeButton("btnAllToSrc", QStringLiteral("<<"), QStringLiteral("Exclude all"));

    auto *certGrid = new QGridLayout(certBox);
    auto *checks = new QHBoxLayout;
    checks->addWidget(chkCertExpires);
    checks->addWidget(chkCertNum);
    certGrid->addLayout(checks, 0, 0, 1, 3);
    auto *excluded = new QLabel(QStringLiteral("Excluded"), certBox);
    excluded->setBuddy(lstCertSrc);
    auto *included = new QLabel(QStringLiteral("Included"), certBox);
    included->setBuddy(lstCertDest);
    certGrid->addWidget(excluded, 1, 0);
    certGrid->addWidget(included, 1, 2);
    certGrid->addWidget(lstCertSrc, 2, 0);
    auto *moves = new QVBoxLayout;
    moves->addStretch();
    for (QPushButton *b : {btnToDest, btnToSrc, btnAllToDest, btnAllToSrc})
        moves->addWidget(b);
    moves->addStretch();
    certGrid->addLayout(moves, 2, 1);
    certGrid->addWidget(lstCertDest, 2, 2);

    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnExport = new QPushButton(QStringLiteral("Export"), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnClose);
    bottom->addWidget(btnExport);

    auto *top = new QHBoxLayout;
    top->addLayout(medicPart);
    top->addWidget(certBox, 1);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(top, 1);
    outer->addLayout(bottom);

    connect(btnToDest, &QPushButton::clicked, this, [this]() { move(lstCertSrc, lstCertDest, false); });
    connect(btnToSrc, &QPushButton::clicked, this, [this]() { move(lstCertDest, lstCertSrc, false); });
    connect(btnAllToDest, &QPushButton::clicked, this, [this]() { move(lstCertSrc, lstCertDest, true); });
    connect(btnAllToSrc, &QPushButton::clicked, this, [this]() { move(lstCertDest, lstCertSrc, true); });
    connect(lstCertSrc, &QListWidget::itemDoubleClicked, this, [this]() { move(lstCertSrc, lstCertDest, false); });
    connect(lstCertDest, &QListWidget::itemDoubleClicked, this, [this]() { move(lstCertDest, lstCertSrc, false); });
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(btnExport, &QPushButton::clicked, this, &TfrmExport::btnExportClick);
}

void TfrmExport::loadCerts()
{
    QString error;
    const QStringList names = ReportSql::certNames(m_context.dm().ADOConnection(), &error);
    if (!error.isEmpty())
        m_context.boxes().error(error);
    lstCertSrc->addItems(names);
}

void TfrmExport::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (m_placed || !frame)
        return;
    m_placed = true;
    frame->resize(frame->sizeHint().expandedTo(QSize(471, 283)));
    MdiPlacement::centreInClientArea(*frame);
    DataEntry::keepInClientArea(frame);
}

void TfrmExport::move(QListWidget *from, QListWidget *to, bool all)
{
    for (int row = from->count() - 1; row >= 0; --row) {
        if (all || from->item(row)->isSelected()) {
            QListWidgetItem *item = from->takeItem(row);
            item->setSelected(false);
            to->addItem(item);
        }
    }
}

void TfrmExport::btnExportClick()
{
    QStringList chosen;
    // Found by their name prefix, as the boxes are the window's own record of the fields.
    for (QCheckBox *box : findChildren<QCheckBox *>()) {
        if (box->objectName().startsWith(QLatin1String("CheckBox")) && box->isChecked())
            chosen.append(box->property("caption").toString());
    }
    if (chosen.isEmpty()) {
        m_context.boxes().showCaptioned(MessageBoxes::Icon::Warning, QStringLiteral("Field Error"),
                                        QStringLiteral("You must choose at least one field from the Medic fields"));
        return;
    }
    // The dialog would ask about the name as typed, before ".csv" is added; the question is about the file written.
    QString fileName = m_context.files().saveFile(QString(), QStringLiteral("medic.csv"),
                                                  QStringLiteral("Comma Seperated (*.csv)"), false);
    if (fileName.isEmpty())
        return;
    fileName = CertificateExport::withCsvExtension(fileName);
    if (QFileInfo::exists(fileName)
        && !m_context.boxes().confirm(QDir::toNativeSeparators(fileName)
                                      + QStringLiteral(" already exists.\r\nDo you want to replace it?")))
        return;

    CertificateExport exporter(m_context.dm().ADOConnection());
    exporter.setFields(chosen);
    QStringList included;
    for (int row = 0; row < lstCertDest->count(); ++row)
        included.append(lstCertDest->item(row)->text());
    exporter.setCertifications(included);
    exporter.setExpires(chkCertExpires->isChecked());
    exporter.setCertNum(chkCertNum->isChecked());

    QProgressDialog progress(QStringLiteral("Exporting medics..."), QStringLiteral("Cancel"), 0, 0, this);
    progress.setObjectName(QStringLiteral("ExportProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const CertificateExport::Result result = exporter.write(fileName, [&progress](int done, int total) {
        progress.setMaximum(total);
        progress.setValue(done);
        QApplication::processEvents();
        return !progress.wasCanceled();
    });
    QApplication::restoreOverrideCursor();
    progress.reset();

    switch (result) {
    case CertificateExport::Result::Written:
        m_context.boxes().showCaptioned(MessageBoxes::Icon::None, QStringLiteral("File Created"),
                                        QStringLiteral("File Created as ") + fileName);
        break;
    case CertificateExport::Result::Cancelled:
        break;
    case CertificateExport::Result::OpenFailed:
        m_context.boxes().showCaptioned(MessageBoxes::Icon::Error, QStringLiteral("File Error"), exporter.errorText());
        break;
    case CertificateExport::Result::WriteFailed:
    case CertificateExport::Result::QueryFailed:
        m_context.boxes().error(exporter.errorText());
        break;
    }
}
