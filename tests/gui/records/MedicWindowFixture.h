#pragma once

#include "../../core/records/MedicFixture.h"
#include "Recorders.h"
#include "ScriptedMessageBoxes.h"
#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/common/Switchboard.h"
#include "core/data/DataSet.h"
#include "core/records/MedicData.h"
#include "gui/data/DBGrid.h"
#include "gui/data/DBNavigator.h"
#include "gui/records/TfrmMedic.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <memory>

// The main window as the record windows see it: the medic window, once open, is the open one.
class MedicSwitchboard final : public Switchboard
{
public:
    QPointer<QObject> medic;
    void press(Window) override {}
    QObject *instance(Window kind) const override { return kind == Window::Medic ? medic.data() : nullptr; }
};

// A medic window on a real database with scripted message boxes, a fixed
// "today" and a recording desktop. The database is filled before open().
class MedicWindowFixture
{
public:
    static inline const QDate today{2026, 3, 10};

    explicit MedicWindowFixture(MedicFixture::Engine engine) : db(engine), clock(QDateTime(today, QTime(10, 0)))
    {
        context.setDm(db.dm());
        context.setClock(clock);
        context.setBoxes(boxes);
        context.setDesktop(desktop);
        context.setSwitchboard(switchboard);
    }
    ~MedicWindowFixture() { window.reset(); }

    bool open()
    {
        window = std::make_unique<TfrmMedic>(context);
        switchboard.medic = window.get();
        window->show();
        QApplication::setActiveWindow(window.get());
        return QTest::qWaitForWindowActive(window.get());
    }

    template<class T = QWidget> T *find(const char *name) const
    {
        T *w = window->findChild<T *>(QString::fromLatin1(name));
        if (!w)
            QTest::qFail(qPrintable(QStringLiteral("no control %1").arg(QString::fromLatin1(name))), __FILE__,
                         __LINE__);
        return w;
    }

    DataSet *medic() const { return window->data().ADOQueryMedic; }
    DataSet *sites() const { return window->data().ADOTableMedicXSite; }
    void press(DBNavigator::Button button, const char *navigator = "wwDBNavigator1") const
    {
        find<DBNavigator>(navigator)->button(button)->click();
    }
    // Types into a control as the user would, after giving it the focus.
    void type(const char *name, const QString &text, bool replace = true) const
    {
        QWidget *w = find(name);
        w->setFocus(Qt::TabFocusReason);
        if (replace)
            QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(w, Qt::Key_Backspace);
        else
            QTest::keyClicks(w, text);
    }
    QWidget *focused() const { return QApplication::focusWidget(); }

    // Every entry a new medic needs, typed into its edit.
    void typeMandatory(const QString &number) const
    {
        type("eMedicNumber", number);
        type("wwDBEditFirstName", "Nina");
        type("eLastName", "Novak");
        type("eADDRESS", "5 Oak Rd");
        type("wwDBEditCity", "Camden");
        type("wwDBEditState", "NJ");
        type("wwDBEditZip", "08102");
    }

    int count(const QString &sql, const QVariantList &values = {}) const { return db.value(sql, values).toInt(); }

    MedicFixture db;
    FixedClock clock;
    ScriptedMessageBoxes boxes;
    RecordingDesktop desktop;
    MedicSwitchboard switchboard;
    AppContext context;
    std::unique_ptr<TfrmMedic> window;
};
