#pragma once

#include <QDialog>
#include <QVariant>

#include <optional>

class AppContext;
class DBGrid;
class DBNavigator;
class Field;
class MedicCertData;
class QGroupBox;
class QLabel;
class QPushButton;
class QStatusBar;
class TfrmMedic;
struct DbError;

// The certification editor: every certification of the medic the medic
// window is on, edited in one grid. A typed date proposes the other one
// through the type's renewal cycle; a name that is no type yet can be added
// on the spot. Opened modally by the medic window only, with its medic in edit.
class TfrmMedic_Cert : public QDialog
{
    Q_OBJECT

public:
    static constexpr int HelpContext = 1100;

    TfrmMedic_Cert(AppContext &context, TfrmMedic &medicWindow, QWidget *parent = nullptr);
    ~TfrmMedic_Cert() override;

    MedicCertData &data() const { return *m_data; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildUi();
    void bindControls();
    void wireCertifications();
    void showMedic();
    void showCounter();

    void fieldChanged(Field *field);
    bool certificationsBeforePost();
    void certificationsPostError(const DbError &error);
    std::optional<QVariant> certNotInList(const QString &name);

    void Button1Click();
    void btnEarlierCyclesClick();

    AppContext &m_context;
    TfrmMedic &m_medicWindow;
    MedicCertData *m_data;
    bool m_shown = false;
    bool m_closing = false;
    bool m_checking = false;

    QGroupBox *GroupBox1 = nullptr;
    QLabel *lblName = nullptr;
    QLabel *lblMedicNum = nullptr;
    DBGrid *wwDBGridCertifications = nullptr;
    DBNavigator *wwDBNavigator1 = nullptr;
    QPushButton *btnDocuments = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *btnEarlierCycles = nullptr;
    QStatusBar *StatusBar1 = nullptr;
};
