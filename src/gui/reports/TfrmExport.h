#pragma once

#include <QWidget>

class AppContext;
class QCheckBox;
class QListWidget;
class QPushButton;

// The certificate export window: medic fields and certifications to a
// comma-separated file.
class TfrmExport : public QWidget
{
    Q_OBJECT

public:
    static constexpr int HelpContext = 1700;

    explicit TfrmExport(AppContext &context, QWidget *parent = nullptr);

    QCheckBox *fieldBox(const QString &field) const;

    QCheckBox *chkCertExpires = nullptr;
    QCheckBox *chkCertNum = nullptr;
    QListWidget *lstCertSrc = nullptr;
    QListWidget *lstCertDest = nullptr;
    QPushButton *btnToDest = nullptr;
    QPushButton *btnToSrc = nullptr;
    QPushButton *btnAllToDest = nullptr;
    QPushButton *btnAllToSrc = nullptr;
    QPushButton *btnClose = nullptr;
    QPushButton *btnExport = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    void loadCerts();
    static void move(QListWidget *from, QListWidget *to, bool all);
    void btnExportClick();

    AppContext &m_context;
    QList<QCheckBox *> m_fieldBoxes;
    bool m_placed = false;
};
