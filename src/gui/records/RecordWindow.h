#pragma once

#include "gui/records/AddNewLoop.h"

#include <QList>
#include <QMargins>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>

class AppContext;
class DBEdit;
class DBGrid;
class DBNavigator;
class DataSet;
class QGridLayout;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QVBoxLayout;
class TfrmMedic;
struct DbError;
namespace DataEntry {
class EnterReleasedOnClose;
}

// A window over one table: its rows one at a time on "Form View" or all of
// them on "Datasheet View", with a navigator, "&Close" and a record counter.
// An ordinary child window of the main window, or, after startAddNew(), a
// separate modal dialog that inserts exactly one row and closes with "&Ok" or
// "Cancel". What a window says about its own rows (checks before a save or a
// delete, what an open medic window is told) is left to the window.
class RecordWindow : public QWidget
{
    Q_OBJECT

public:
    ~RecordWindow() override;

    // Shows the add-new dialog modally: QDialog::Accepted once the row is saved.
    int exec();
    bool isAddNew() const { return m_addNew; }

protected:
    // `noun` names a row in the questions before typing edits or inserts one.
    RecordWindow(AppContext &context, const char *objectName, const QString &title, const QString &noun,
                 QWidget *parent);

    virtual QWidget *buildFormView() = 0;
    // The form's entry controls, in tab order; Enter moves on through them while a row is edited.
    virtual QList<QWidget *> formFields() const = 0;
    // Puts the navigator under the pages: by default on a line of its own, centred.
    virtual void placeNavigator(QVBoxLayout &outer);
    // Sizes the frame of the ordinary window around it; by default to the window's own size.
    virtual void fitToPage();
    // On activation and after an insert; nothing while the window is hidden.
    virtual void focusFirstField() = 0;
    // Where a refused save sends the user.
    virtual void focusField(const QString &fieldName) = 0;
    virtual bool beforePost() = 0;
    virtual bool beforeDelete() = 0;
    // By default the first field takes the focus, outside add-new mode.
    virtual void afterInsert();
    virtual void afterPost() = 0;
    virtual void afterDelete() = 0;
    // The window is closing with its row saved ("&Close" or "&Ok").
    virtual void closingSaved() {}

    // The edited rows and the data object that opens them (open() and lastError()).
    template<class Data> void useData(Data &data, DataSet &rows)
    {
        m_records = &rows;
        m_openData = [&data] {
            return data.open();
        };
        m_dataError = [&data] {
            return data.lastError().description;
        };
    }
    DataSet &records() const { return *m_records; }
    QString dataError() const { return m_dataError(); }

    // Lays out the pages (the grid named `gridName`), the navigator, the buttons
    // and the status bar; `rows` names the grid and the navigator for screen readers.
    void buildFrame(const QMargins &margins, const char *gridName, const QString &rows);
    // A "Form View" page for buildFormView(): a grid of labels (column 0) and controls (column 1).
    QGridLayout *newFormPage(const QMargins &margins, int rowSpacing);
    // Binds each edit to its field of records().
    void bindEdits(const QList<std::pair<DBEdit *, const char *>> &edits);
    // The navigator, the page keys, Enter on "&Close", the buttons and the handlers of records().
    void bindFrame();
    // Turns a fresh instance into the add-new dialog: `keyEdit` is disabled and
    // the new row's `keyField` is `key`; F1 in the dialog shows `helpContext`.
    void startAddNew(DBEdit *keyEdit, const QString &keyField, const QString &key, int helpContext);

    // False, after the message and with the focus on the first missing field, when one of `fields` is empty.
    bool mandatoryFilled(const QStringList &fields);
    // False, with the edit's own message, when a changed field holds a text its edit's mask refuses.
    bool typedTextsFit();
    // Before a delete of a row `linked` rows of other tables hang on (-1: the count failed).
    bool confirmDelete(int linked, const QString &question);
    // On "Datasheet View": selects the field's column and says so.
    bool selectInDatasheet(const QString &fieldName);
    bool isDatasheet() const;
    void showCounter();
    void fitFrameTo(QSize size);
    TfrmMedic *medicWindow() const;

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

    AppContext &m_context;
    QTabWidget *PageControl1 = nullptr;
    DBGrid *m_datasheet = nullptr;
    DBNavigator *wwDBNavigator1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QStatusBar *StatusBar1 = nullptr;

private:
    void wireRecords();
    bool openReported();
    void placeInMainWindow();
    void stateChanged();
    void refused(const DbError &error);
    void Button1Click();
    void Button2Click();
    void finish(int result);

    QString m_noun;
    DataSet *m_records = nullptr;
    std::function<bool()> m_openData;
    std::function<QString()> m_dataError;
    DataEntry::EnterReleasedOnClose *m_enterOnClose = nullptr;
    AddNewLoop m_addNewLoop;
    bool m_addNew = false;
    bool m_navigatorInitiated = false;
    bool m_shown = false;
    bool m_closing = false;
};
