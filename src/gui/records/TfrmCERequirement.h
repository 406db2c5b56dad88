#pragma once

#include "core/compliance/CERequirement.h"

#include <QDialog>

class AppContext;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "CE Requirement": the continuing-education hours a certification type asks
// for in one renewal cycle, its parts and the categories each part counts,
// and caps on a category's hours. A preset only fills the form.
class TfrmCERequirement : public QDialog
{
    Q_OBJECT

public:
    TfrmCERequirement(AppContext &context, int certId, const QString &certName, int cycleYears,
                      QWidget *parent = nullptr);

    // Fills the form from one of CEPreset::all(); the categories stay as they are.
    void applyPreset(int index);
    // The form as a requirement; false with *why when something cannot be read.
    bool readForm(CERequirement *out, QString *why) const;

private:
    void buildUi(const QString &certName, int cycleYears);
    void load();
    void fill(const CERequirement &requirement);
    void addPart(const QString &name, int tenths);
    void refreshPartChoices();
    void save();
    void removeRequirement();

    AppContext &m_context;
    int m_certId;
    QList<QPair<int, QString>> m_categories;

    QComboBox *cbPreset = nullptr;
    QLineEdit *eTotalHours = nullptr;
    QTableWidget *gridParts = nullptr;
    QPushButton *ButtonAddPart = nullptr;
    QPushButton *ButtonRemovePart = nullptr;
    QTableWidget *gridCategories = nullptr;
    QPushButton *ButtonSave = nullptr;
    QPushButton *ButtonRemove = nullptr;
    QPushButton *ButtonCancel = nullptr;
};
