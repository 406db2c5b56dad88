#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class WVerInfo;
class AppContext;

class TAboutBox : public QDialog
{
    Q_OBJECT
public:
    TAboutBox(AppContext &context, const WVerInfo &verInfo, QWidget *parent = nullptr);

    static QString webAddress();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void LinkClick();
    static QPixmap logo();

    AppContext &m_context;

    QFrame *Panel1 = nullptr;
    QLabel *ProgramIcon = nullptr;
    QLabel *ProductName = nullptr;
    QLabel *Version = nullptr;
    QLabel *Copyright = nullptr;
    QLabel *Comments = nullptr;
    QLabel *Link = nullptr;
    QPushButton *OKButton = nullptr;
};
