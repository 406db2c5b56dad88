#include "gui/records/TfrmCERequirement.h"

#include "core/common/AppContext.h"
#include "core/common/MessageBoxes.h"
#include "core/compliance/CERequirementStore.h"
#include "core/data/TDM.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

template<typename W> W *named(W *widget, const char *name, const QString &accessible)
{
    widget->setObjectName(QLatin1String(name));
    widget->setAccessibleName(accessible);
    return widget;
}

enum CategoryColumn { CategoryName, CategoryPart, CategoryCap };

} // namespace

TfrmCERequirement::TfrmCERequirement(AppContext &context, int certId, const QString &certName, int cycleYears,
                                     QWidget *parent)
    : QDialog(parent), m_context(context), m_certId(certId)
{
    setObjectName(QStringLiteral("TfrmCERequirement"));
    setWindowTitle(QStringLiteral("CE Requirement"));
    QString error;
    if (!CERequirementStore::categories(m_context.dm().ADOConnection(), &m_categories, &error))
        m_context.boxes().error(error);
    buildUi(certName, cycleYears);
    load();
}

void TfrmCERequirement::buildUi(const QString &certName, int cycleYears)
{
    auto *outer = new QVBoxLayout(this);
    auto *title = named(
        new QLabel(QStringLiteral("%1: hours per renewal cycle of %2 years").arg(certName).arg(cycleYears), this),
        "lblCert", QString());
    title->setAccessibleName(title->text());
    outer->addWidget(title);

    auto *form = new QFormLayout;
    cbPreset = named(new QComboBox(this), "cbPreset", QStringLiteral("Start from"));
    cbPreset->addItem(QStringLiteral("(keep the form)"));
    for (const CEPreset &preset : CEPreset::all())
        cbPreset->addItem(QStringLiteral("%1: %2 h over %3 years")
                              .arg(preset.name, CEHours::text(preset.totalTenths))
                              .arg(preset.cycleYears));
    form->addRow(QStringLiteral("Start from"), cbPreset);
    eTotalHours = named(new QLineEdit(this), "eTotalHours", QStringLiteral("Total hours"));
    eTotalHours->setMaximumWidth(80);
    form->addRow(QStringLiteral("Total hours"), eTotalHours);
    outer->addLayout(form);

    gridParts = named(new QTableWidget(0, 2, this), "gridParts", QStringLiteral("Parts"));
    gridParts->setHorizontalHeaderLabels({QStringLiteral("Part"), QStringLiteral("Hours")});
    gridParts->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    gridParts->setMaximumHeight(140);
    outer->addWidget(new QLabel(QStringLiteral("Parts (each counted from its categories):"), this));
    outer->addWidget(gridParts);
    auto *partButtons = new QHBoxLayout;
    ButtonAddPart
        = named(new QPushButton(QStringLiteral("Add Part"), this), "ButtonAddPart", QStringLiteral("Add Part"));
    ButtonRemovePart = named(new QPushButton(QStringLiteral("Remove Part"), this), "ButtonRemovePart",
                             QStringLiteral("Remove Part"));
    partButtons->addWidget(ButtonAddPart);
    partButtons->addWidget(ButtonRemovePart);
    partButtons->addStretch(1);
    outer->addLayout(partButtons);

    gridCategories
        = named(new QTableWidget(int(m_categories.size()), 3, this), "gridCategories", QStringLiteral("Categories"));
    gridCategories->setHorizontalHeaderLabels(
        {QStringLiteral("Category"), QStringLiteral("Counts towards"), QStringLiteral("Cap [h]")});
    gridCategories->horizontalHeader()->setSectionResizeMode(CategoryName, QHeaderView::Stretch);
    for (int row = 0; row < m_categories.size(); ++row) {
        auto *name = new QTableWidgetItem(m_categories.at(row).second);
        name->setFlags(Qt::ItemIsEnabled);
        gridCategories->setItem(row, CategoryName, name);
        auto *part = new QComboBox(gridCategories);
        part->setAccessibleName(QStringLiteral("Part of %1").arg(m_categories.at(row).second));
        gridCategories->setCellWidget(row, CategoryPart, part);
        gridCategories->setItem(row, CategoryCap, new QTableWidgetItem);
    }
    outer->addWidget(new QLabel(QStringLiteral("Categories (a cap limits the hours counted, empty: no cap):"), this));
    outer->addWidget(gridCategories, 1);

    auto *buttons = new QHBoxLayout;
    ButtonSave = named(new QPushButton(QStringLiteral("&Save"), this), "ButtonSave", QStringLiteral("Save"));
    ButtonRemove = named(new QPushButton(QStringLiteral("No Requirement"), this), "ButtonRemove",
                         QStringLiteral("No Requirement"));
    ButtonCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "ButtonCancel", QStringLiteral("Cancel"));
    buttons->addStretch(1);
    buttons->addWidget(ButtonSave);
    buttons->addWidget(ButtonRemove);
    buttons->addWidget(ButtonCancel);
    outer->addLayout(buttons);
    ButtonSave->setDefault(true);
    resize(520, 520);

    connect(cbPreset, &QComboBox::activated, this, [this](int index) {
        if (index > 0)
            applyPreset(index - 1);
    });
    connect(ButtonAddPart, &QPushButton::clicked, this, [this] { addPart(QString(), 0); });
    connect(ButtonRemovePart, &QPushButton::clicked, this, [this] {
        if (gridParts->currentRow() >= 0)
            gridParts->removeRow(gridParts->currentRow());
        refreshPartChoices();
    });
    connect(gridParts, &QTableWidget::itemChanged, this, &TfrmCERequirement::refreshPartChoices);
    connect(ButtonSave, &QPushButton::clicked, this, &TfrmCERequirement::save);
    connect(ButtonRemove, &QPushButton::clicked, this, &TfrmCERequirement::removeRequirement);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmCERequirement::load()
{
    CERequirement requirement;
    bool found = false;
    QString error;
    if (!CERequirementStore::load(m_context.dm().ADOConnection(), m_certId, &requirement, &found, &error))
        m_context.boxes().error(error);
    fill(requirement);
    ButtonRemove->setEnabled(found);
}

void TfrmCERequirement::fill(const CERequirement &requirement)
{
    eTotalHours->setText(requirement.totalTenths > 0 ? CEHours::text(requirement.totalTenths) : QString());
    gridParts->setRowCount(0);
    for (const CEPart &part : requirement.parts)
        addPart(part.name, part.tenths);
    for (int row = 0; row < m_categories.size(); ++row) {
        const int category = m_categories.at(row).first;
        auto *combo = qobject_cast<QComboBox *>(gridCategories->cellWidget(row, CategoryPart));
        combo->setCurrentIndex(0);
        for (int p = 0; p < requirement.parts.size(); ++p)
            if (requirement.parts.at(p).categoryIds.contains(category))
                combo->setCurrentIndex(p + 1);
        const auto cap = requirement.caps.constFind(category);
        gridCategories->item(row, CategoryCap)
            ->setText(cap == requirement.caps.constEnd() ? QString() : CEHours::text(*cap));
    }
}

void TfrmCERequirement::applyPreset(int index)
{
    const CEPreset &preset = CEPreset::all().at(index);
    CERequirement current;
    QString why;
    const bool readable = readForm(&current, &why);
    eTotalHours->setText(CEHours::text(preset.totalTenths));
    // Categories the office had mapped to a part of the same name stay mapped.
    QHash<int, QString> partOfCategory;
    if (readable)
        for (const CEPart &part : std::as_const(current.parts))
            for (int category : part.categoryIds)
                partOfCategory.insert(category, part.name);
    gridParts->setRowCount(0);
    for (const CEPart &part : preset.parts)
        addPart(part.name, part.tenths);
    for (int row = 0; row < m_categories.size(); ++row) {
        auto *combo = qobject_cast<QComboBox *>(gridCategories->cellWidget(row, CategoryPart));
        const int at = combo->findText(partOfCategory.value(m_categories.at(row).first));
        combo->setCurrentIndex(std::max(0, at));
    }
}

void TfrmCERequirement::addPart(const QString &name, int tenths)
{
    const bool blocked = gridParts->blockSignals(true);
    const int row = gridParts->rowCount();
    gridParts->insertRow(row);
    gridParts->setItem(row, 0, new QTableWidgetItem(name));
    gridParts->setItem(row, 1, new QTableWidgetItem(tenths > 0 || !name.isEmpty() ? CEHours::text(tenths) : QString()));
    gridParts->blockSignals(blocked);
    refreshPartChoices();
}

void TfrmCERequirement::refreshPartChoices()
{
    QStringList names{QStringLiteral("(total only)")};
    for (int row = 0; row < gridParts->rowCount(); ++row)
        names << (gridParts->item(row, 0) ? gridParts->item(row, 0)->text() : QString());
    for (int row = 0; row < m_categories.size(); ++row) {
        auto *combo = qobject_cast<QComboBox *>(gridCategories->cellWidget(row, CategoryPart));
        const int was = combo->currentIndex();
        combo->clear();
        combo->addItems(names);
        combo->setCurrentIndex(was >= 0 && was < names.size() ? was : 0);
    }
}

bool TfrmCERequirement::readForm(CERequirement *out, QString *why) const
{
    *out = CERequirement();
    out->certId = m_certId;
    if (!CEHours::parse(eTotalHours->text(), &out->totalTenths) || out->totalTenths <= 0) {
        *why = QStringLiteral("Total hours must be a number of hours above 0, with at most one decimal.");
        return false;
    }
    int parts = 0;
    for (int row = 0; row < gridParts->rowCount(); ++row) {
        CEPart part;
        part.name = gridParts->item(row, 0) ? gridParts->item(row, 0)->text().trimmed() : QString();
        const QString hours = gridParts->item(row, 1) ? gridParts->item(row, 1)->text() : QString();
        if (part.name.isEmpty() || part.name.size() > 50 || !CEHours::parse(hours, &part.tenths)) {
            *why = QStringLiteral("Part %1 needs a name (up to 50 characters) and its hours.").arg(row + 1);
            return false;
        }
        parts += part.tenths;
        out->parts.append(part);
    }
    if (parts > out->totalTenths) {
        *why = QStringLiteral("The parts add up to %1 h, more than the total of %2 h.")
                   .arg(CEHours::text(parts), CEHours::text(out->totalTenths));
        return false;
    }
    for (int row = 0; row < m_categories.size(); ++row) {
        const int category = m_categories.at(row).first;
        const auto *combo = qobject_cast<QComboBox *>(gridCategories->cellWidget(row, CategoryPart));
        if (combo->currentIndex() > 0 && combo->currentIndex() <= out->parts.size())
            out->parts[combo->currentIndex() - 1].categoryIds.append(category);
        const QString cap = gridCategories->item(row, CategoryCap)->text();
        if (cap.trimmed().isEmpty())
            continue;
        int tenths = 0;
        if (!CEHours::parse(cap, &tenths)) {
            *why = QStringLiteral("The cap of %1 must be a number of hours.").arg(m_categories.at(row).second);
            return false;
        }
        out->caps.insert(category, tenths);
    }
    return true;
}

void TfrmCERequirement::save()
{
    CERequirement requirement;
    QString why;
    if (!readForm(&requirement, &why)) {
        m_context.boxes().inform(why);
        return;
    }
    if (!CERequirementStore::save(m_context.dm().ADOConnection(), requirement, &why)) {
        m_context.boxes().error(why);
        return;
    }
    accept();
}

void TfrmCERequirement::removeRequirement()
{
    QString why;
    if (!CERequirementStore::remove(m_context.dm().ADOConnection(), m_certId, &why)) {
        m_context.boxes().error(why);
        return;
    }
    accept();
}
