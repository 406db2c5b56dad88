#pragma once

#include <QDialog>

class AppContext;
class DBGrid;
class DBNavigator;
class ManageCEUsData;
class QGroupBox;
class QLabel;
class QPushButton;
class QStatusBar;
class TfrmMedic;
struct DbError;

// The CEU records of the medic that is current in the medic window, shown
// modally from it. "Close" saves the row without asking and brings the
// medic window's CEU lists and total up to date; the close box asks and
// leaves them as they were.
class TFormManageCEUs : public QDialog
{
    Q_OBJECT

public:
    TFormManageCEUs(AppContext &context, TfrmMedic &medic, QWidget *parent = nullptr);
    ~TFormManageCEUs() override;

    ManageCEUsData &data() const { return *m_data; }

    // The close box and Esc.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void wireData();
    void ButtonCloseClick();
    void showDbError(const DbError &error);
    void showCounter();

    AppContext &m_context;
    TfrmMedic &m_medic;
    ManageCEUsData *m_data;

    QGroupBox *GroupBox1 = nullptr;
    QLabel *lblMedicName = nullptr;
    QLabel *lblMedicNumCaption = nullptr;
    QLabel *lblMedicNum = nullptr;
    DBGrid *wwDBGrid1 = nullptr;
    DBNavigator *wwDBNavigator1 = nullptr;
    QPushButton *ButtonDocuments = nullptr;
    QPushButton *ButtonClose = nullptr;
    QStatusBar *StatusBar1 = nullptr;
};
