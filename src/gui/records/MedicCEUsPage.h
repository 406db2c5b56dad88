#pragma once

#include "gui/records/MedicHookedEdit.h"

#include <QWidget>

class DBDateEdit;
class DBGrid;
class MedicData;
class MessageBoxes;
class QLabel;
class QPushButton;

// The "CEUs" page of the medic window: the medic's CEU hours by category and
// by class since the last state recertification, with their total.
class MedicCEUsPage : public QWidget
{
    Q_OBJECT

public:
    MedicCEUsPage(MessageBoxes &boxes, MedicData &data, QWidget *parent = nullptr);

    // Bound to the medic record by the window, with its other edits.
    MedicHookedEdit<DBDateEdit> *lastStateRecertDate() const { return LastStateRecertDate; }
    QPushButton *manageButton() const { return ButtonManageCEU; }
    // Shows the total of the medic's CEU hours as it stands now.
    void updateTotal();
    // One line per certification with a CE requirement: hours done in its cycle against it.
    void updateCEProgress();

Q_SIGNALS:
    // "Manage CEUs", or a double click on either list (an empty one too).
    void ceuRecordsRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    MedicData &m_data;

    QPushButton *ButtonManageCEU = nullptr;
    MedicHookedEdit<DBDateEdit> *LastStateRecertDate = nullptr;
    DBGrid *DBCEUGrid = nullptr;
    DBGrid *DBCEUGridDetail = nullptr;
    QLabel *lblTotalCEUs = nullptr;
    QLabel *lblCEProgress = nullptr;
};
