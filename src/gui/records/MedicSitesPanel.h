#pragma once

#include <QGroupBox>
#include <QVariant>

#include <optional>

class AppContext;
class DBGrid;
class DBNavigator;
class MedicData;
class MedicWorkflow;
struct DbError;

// The "Sites" group of the medic window: the current medic's sites, one of
// them the main site, in a small grid with a three-button navigator. It is
// editable while the medic record is edited or inserted.
class MedicSitesPanel : public QGroupBox
{
    Q_OBJECT

public:
    MedicSitesPanel(AppContext &context, MedicData &data, MedicWorkflow &workflow, QWidget *parent = nullptr);

    DBGrid *grid() const { return wwDBGridSites; }
    DBNavigator *navigator() const { return wwDBNavigatorSites; }

    // The medic record's state changed: the grid may be edited exactly while the record is.
    void followMedicState(bool editing);
    // Before the medic is saved: stores unsaved site changes; false when they were refused.
    bool saveChanges();
    // Before a medic edit is cancelled.
    void cancelChanges();
    // Sends the user into the grid, as when the user enters it.
    void focusGrid();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void wire();
    bool beforeEditOrInsert();
    bool beforePost();
    bool beforeDelete();
    void postError(const DbError &error);
    void deleteError(const DbError &error);
    void entered();
    void cellChanged();
    bool mainToggled();
    std::optional<QVariant> siteNotInList(const QString &code);
    bool saveInsertedMedic();

    AppContext &m_context;
    MedicData &m_data;
    MedicWorkflow &m_workflow;

    DBGrid *wwDBGridSites = nullptr;
    DBNavigator *wwDBNavigatorSites = nullptr;
};
