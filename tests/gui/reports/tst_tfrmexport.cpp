#include "../../core/reminders/ReminderFixture.h"
#include "Recorders.h"
#include "ScriptedMessageBoxes.h"
#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "gui/reports/TfrmExport.h"

#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestTfrmExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void startsEmptyWithNamedControls();
    void listMoves();
    void noFieldTicked();
    void cancelledDialogWritesNothing();
    void exportWritesTheFile();
    void openErrorNamesTheFile();
    void replaceQuestionNamesTheFinalFile_data();
    void replaceQuestionNamesTheFinalFile();

private:
    QStringList items(QListWidget *list) const;

    std::unique_ptr<ReminderFixture> m_fx;
    std::unique_ptr<TDM> m_dm;
    QTemporaryDir m_dir;
    FixedClock m_clock{QDate(2026, 3, 10)};
    ScriptedMessageBoxes m_boxes;
    ScriptedFileDialogs m_files;
    AppContext m_context;
    std::unique_ptr<QMdiArea> m_area;
    TfrmExport *m_window = nullptr;
};

void TestTfrmExport::init()
{
    m_fx = std::make_unique<ReminderFixture>(ReminderFixture::Engine::SQLite);
    m_dm = m_fx->openTdm();
    const int acls = m_fx->addCert("ACLS");
    m_fx->addCert("PALS");
    m_fx->addCert("CPR");
    m_fx->addMedic("1001", "Ann", QVariant(), "Example");
    m_fx->holds("1001", acls, QDateTime(QDate(2026, 6, 30), QTime(0, 0)));
    m_fx->addMedic("1002", "Bob", QVariant(), "Sample");
    m_boxes.clear();
    m_files.answers.clear();
    m_files.asked.clear();
    m_files.replaceAsked.clear();
    m_context = AppContext();
    m_context.setDm(*m_dm);
    m_context.setClock(m_clock);
    m_context.setBoxes(m_boxes);
    m_context.setFiles(m_files);
    m_area = std::make_unique<QMdiArea>();
    m_area->resize(900, 700);
    m_area->show();
    m_window = new TfrmExport(m_context);
    m_area->addSubWindow(m_window)->show();
}

void TestTfrmExport::cleanup()
{
    QCOMPARE(m_boxes.pendingAnswers(), 0);
    m_area.reset();
    m_dm.reset();
    m_fx.reset();
}

QStringList TestTfrmExport::items(QListWidget *list) const
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}

void TestTfrmExport::startsEmptyWithNamedControls()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Export"));
    QCOMPARE(items(m_window->lstCertSrc), (QStringList{"ACLS", "CPR", "PALS"}));
    QVERIFY(items(m_window->lstCertDest).isEmpty());
    const QList<QCheckBox *> boxes = m_window->findChildren<QCheckBox *>();
    int fieldBoxes = 0;
    for (QCheckBox *box : boxes) {
        QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
        QVERIFY2(!box->accessibleName().isEmpty() || !box->text().isEmpty(), qPrintable(box->objectName()));
        fieldBoxes += box->objectName().startsWith(QLatin1String("CheckBox"));
    }
    QCOMPARE(fieldBoxes, 19);
    QVERIFY(m_window->findChild<QCheckBox *>("CheckBoxStatus"));
    QCOMPARE(m_window->fieldBox("theStatus")->accessibleName(), QStringLiteral("Status"));
    QCOMPARE(m_window->fieldBox("MedicNum")->accessibleName(), QStringLiteral("Id"));
}

void TestTfrmExport::listMoves()
{
    m_window->lstCertSrc->item(0)->setSelected(true); // ACLS
    m_window->lstCertSrc->item(2)->setSelected(true); // PALS
    m_window->btnToDest->click();
    QCOMPARE(items(m_window->lstCertSrc), QStringList{"CPR"});
    QCOMPARE(items(m_window->lstCertDest), (QStringList{"ACLS", "PALS"}));

    // A double click moves the list's selection, sorted into the other list.
    QListWidget *dest = m_window->lstCertDest;
    const QRect r = dest->visualItemRect(dest->item(1));
    QTest::mouseClick(dest->viewport(), Qt::LeftButton, Qt::KeyboardModifiers(), r.center());
    QTest::mouseDClick(dest->viewport(), Qt::LeftButton, Qt::KeyboardModifiers(), r.center());
    QCOMPARE(items(m_window->lstCertSrc), (QStringList{"CPR", "PALS"}));
    QCOMPARE(items(dest), QStringList{"ACLS"});

    m_window->btnAllToDest->click();
    QCOMPARE(items(dest), (QStringList{"ACLS", "CPR", "PALS"}));
    m_window->btnAllToSrc->click();
    QCOMPARE(items(m_window->lstCertSrc), (QStringList{"ACLS", "CPR", "PALS"}));
    QVERIFY(items(dest).isEmpty());
}

void TestTfrmExport::noFieldTicked()
{
    m_window->btnExport->click();
    QCOMPARE(m_boxes.texts(), QStringList{"You must choose at least one field from the Medic fields"});
    QCOMPARE(m_boxes.shown().first().caption, QString("Field Error"));
    QVERIFY(m_files.asked.isEmpty());
}

void TestTfrmExport::cancelledDialogWritesNothing()
{
    m_window->fieldBox("MedicNum")->setChecked(true);
    m_window->btnExport->click();
    QCOMPARE(m_files.asked.size(), 1);
    QVERIFY(m_boxes.texts().isEmpty());
    QVERIFY(QDir(m_dir.path()).entryList(QDir::Files).isEmpty());
}

void TestTfrmExport::exportWritesTheFile()
{
    m_window->fieldBox("MedicNum")->setChecked(true);
    m_window->fieldBox("LASTNAME")->setChecked(true);
    m_window->chkCertExpires->setChecked(true);
    m_window->chkCertNum->setChecked(true);
    m_window->lstCertSrc->item(0)->setSelected(true);
    m_window->btnToDest->click();
    m_files.answers.enqueue(m_dir.filePath("out"));
    m_window->btnExport->click();
    const QString written = m_dir.filePath("out.csv");
    QCOMPARE(m_boxes.texts(), QStringList{"File Created as " + written});
    QCOMPARE(m_boxes.shown().first().caption, QString("File Created"));
    QFile f(written);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("\"MedicNum\",\"LASTNAME\",\"ACLS Expires\",\"ACLS Number\"\r\n"
                                     "\"1001\",\"Example\",\"6/30/2026\",\"\"\r\n"
                                     "\"1002\",\"Sample\",\"\",\"\"\r\n"));
}

void TestTfrmExport::openErrorNamesTheFile()
{
    m_window->fieldBox("email")->setChecked(true);
    const QString path = m_dir.filePath("missing/folder/medic.csv");
    m_files.answers.enqueue(path);
    m_window->btnExport->click();
    QCOMPARE(m_boxes.texts(), QStringList{"Error opening " + path});
    QCOMPARE(m_boxes.shown().first().caption, QString("File Error"));
    QCOMPARE(m_boxes.shown().first().kind, ScriptedMessageBoxes::Kind::Error);
}

void TestTfrmExport::replaceQuestionNamesTheFinalFile_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("replace");
    QTest::newRow("without extension, replaced") << "x" << true;
    QTest::newRow("without extension, kept") << "x" << false;
    QTest::newRow("with extension, kept") << "x.csv" << false;
    QTest::newRow("in capitals, kept") << "X.CSV" << false;
}

void TestTfrmExport::replaceQuestionNamesTheFinalFile()
{
    QFETCH(QString, typed);
    QFETCH(bool, replace);
    const QString existing = m_dir.filePath(typed.endsWith(".csv", Qt::CaseInsensitive) ? typed : typed + ".csv");
    {
        QFile f(existing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    m_window->fieldBox("MedicNum")->setChecked(true);
    m_files.answers.enqueue(m_dir.filePath(typed));
    m_boxes.answer(replace ? MessageBoxes::Answer::Yes : MessageBoxes::Answer::No);
    m_window->btnExport->click();
    // The dialog leaves the question to the window, which asks it once about the file it writes.
    QCOMPARE(m_files.replaceAsked, QList<bool>{false});
    const QString question = QDir::toNativeSeparators(existing) + " already exists.\r\nDo you want to replace it?";
    QFile f(existing);
    QVERIFY(f.open(QIODevice::ReadOnly));
    if (replace) {
        QCOMPARE(m_boxes.texts(), (QStringList{question, "File Created as " + existing}));
        QCOMPARE(f.readAll(), QByteArray("\"MedicNum\"\r\n\"1001\"\r\n\"1002\"\r\n"));
    } else {
        QCOMPARE(m_boxes.texts(), QStringList{question});
        QCOMPARE(f.readAll(), QByteArray("old"));
    }
}

QTEST_MAIN(TestTfrmExport)
#include "tst_tfrmexport.moc"
