#pragma once

#include <QGroupBox>

class DBGrid;
class DBRadioGroup;
class MedicData;
class MessageBoxes;
class QPushButton;

// The "Certifications" page of the medic window: the medic's current and
// overdue certifications side by side, required ones only or all.
class MedicCertsPage : public QGroupBox
{
    Q_OBJECT

public:
    MedicCertsPage(MessageBoxes &boxes, MedicData &data, QWidget *parent = nullptr);

    DBRadioGroup *showChoice() const { return RadioGroup2; }
    // The lists were re-queried: the grids show the new rows at once.
    void repaintLists();

Q_SIGNALS:
    // "Manage Certs", or a double click on either list (an empty one too).
    void certEditorRequested();
    void historyRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void RadioGroup2Click(int index);

    MedicData &m_data;

    QPushButton *BtnManageCerts = nullptr;
    QPushButton *BtnReminderHistory = nullptr;
    DBRadioGroup *RadioGroup2 = nullptr;
    DBGrid *DBGrid2 = nullptr;
    DBGrid *DBGrid3 = nullptr;
};
