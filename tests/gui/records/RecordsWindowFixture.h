#pragma once

#include "MedicWindowFixture.h"
#include "ModalSteps.h"
#include "gui/data/DBGrid.h"
#include "gui/data/DataSetModel.h"
#include "gui/records/TfrmCerts.h"
#include "gui/records/TfrmSites.h"

#include <QComboBox>
#include <QLineEdit>

#include <memory>

// The certification types and sites windows on the medic window's database;
// the medic window itself is opened only where a test needs it.
class RecordsWindowFixture : public MedicWindowFixture
{
public:
    explicit RecordsWindowFixture(MedicFixture::Engine engine) : MedicWindowFixture(engine), modal(boxes) {}
    ~RecordsWindowFixture()
    {
        certs.reset();
        sites.reset();
    }

    bool openCerts()
    {
        certs = std::make_unique<TfrmCerts>(context);
        return showActive(certs.get());
    }
    bool openSites()
    {
        sites = std::make_unique<TfrmSites>(context);
        return showActive(sites.get());
    }
    static bool showActive(QWidget *window)
    {
        window->show();
        QApplication::setActiveWindow(window);
        return QTest::qWaitForWindowActive(window);
    }

    // A type with every field filled in.
    int addType(const QString &name, int cycle = 2, bool required = true) const
    {
        db.run(QStringLiteral("INSERT INTO Certs (CertName, CertFull, RenewalCycle, Required, reminder) "
                              "VALUES (?, ?, ?, ?, 30)"),
               {name, name + QStringLiteral(" full"), cycle, db.yes(required)});
        return db.value(QStringLiteral("SELECT CertID FROM Certs WHERE CertName = ?"), {name}).toInt();
    }
    // A site with every mandatory field filled in.
    int addFullSite(const QString &code) const
    {
        db.run(QStringLiteral("INSERT INTO Sites (Site, SiteName, SupervisorFirst, SupervisorLast, SiteAddress, "
                              "SiteCity, SiteState, SiteZip) VALUES (?, ?, 'Sue', 'Visor', '1 Main St', 'Camden', "
                              "'NJ', '08102')"),
               {code, code + QStringLiteral(" base")});
        return db.value(QStringLiteral("SELECT SiteID FROM Sites WHERE Site = ?"), {code}).toInt();
    }

    template<class T = QWidget> static T *in(const QWidget *window, const char *name)
    {
        T *w = window->findChild<T *>(QString::fromLatin1(name));
        if (!w)
            QTest::qFail(qPrintable(QStringLiteral("no control %1").arg(QString::fromLatin1(name))), __FILE__,
                         __LINE__);
        return w;
    }

    // Types into a control as the user would, after giving it the focus.
    static void typeInto(QWidget *control, const QString &text)
    {
        control->setFocus(Qt::TabFocusReason);
        QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(control, Qt::Key_Backspace);
        else
            QTest::keyClicks(control, text);
    }

    // Opens the cell editor of `field` on the grid's current row, replaces its
    // text with `text` and leaves the cell with `leave`.
    static void typeCell(DBGrid *grid, const QString &field, const QString &text, Qt::Key leave = Qt::Key_Tab)
    {
        const int column = grid->dataModel()->columnOf(field);
        const int row = grid->dataSet()->recNo() - 1;
        QVERIFY2(column >= 0 && row >= 0, qPrintable(field));
        QApplication::setActiveWindow(grid->window());
        grid->setFocus(Qt::OtherFocusReason);
        grid->setCurrentIndex(grid->model()->index(row, column));
        QTest::keyClick(grid, Qt::Key_F2);
        QVERIFY2(grid->isEditorOpen(), qPrintable(field));
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(editor);
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->selectAll();
        else if (auto *combo = qobject_cast<QComboBox *>(editor); combo && combo->lineEdit())
            combo->lineEdit()->selectAll();
        if (text.isEmpty())
            QTest::keyClick(editor, Qt::Key_Backspace);
        else
            QTest::keyClicks(editor, text);
        QTest::keyClick(editor, leave);
    }

    // The text of the grid's cell of `field` on 0-based `row`.
    static QString cell(const DBGrid *grid, int row, const QString &field)
    {
        return grid->model()->index(row, grid->dataModel()->columnOf(field)).data().toString();
    }

    ModalSteps modal;
    std::unique_ptr<TfrmCerts> certs;
    std::unique_ptr<TfrmSites> sites;
};
