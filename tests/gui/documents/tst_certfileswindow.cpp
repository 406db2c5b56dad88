#include "../../core/records/MedicFixture.h"
#include "EngineTest.h"
#include "Recorders.h"
#include "ScriptedMessageBoxes.h"
#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/documents/DocumentCopies.h"
#include "gui/documents/TfrmCertFiles.h"

#include <QMimeData>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>

#include <sys/stat.h>

namespace {

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() ? path : QString();
}

QStringList names(const QTreeWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(0);
    return out;
}

} // namespace

// The documents window as an office uses it: several files chosen or dropped
// (the refused one named, the others stored), opened in the viewer from a
// private copy, saved elsewhere, removed after a question.
class TestCertFilesWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init() { SKIP_UNAVAILABLE_ENGINE(); }
    void addOpenSaveRemove();
};

void TestCertFilesWindow::addOpenSaveRemove()
{
    MedicFixture fx(EngineTest::engine());
    fx.addMedic("M1", "Ann", "Adams");
    const int cert = fx.addCert("EMT", true);
    fx.holds("M1", cert, QDate(2027, 1, 1));
    FixedClock clock(QDateTime(QDate(2026, 2, 3), QTime(10, 0)));
    ScriptedMessageBoxes boxes;
    ScriptedFileDialogs files;
    RecordingDesktop desktop;
    DocumentCopies copies;
    AppContext context;
    context.setDm(fx.dm());
    context.setClock(clock);
    context.setBoxes(boxes);
    context.setFiles(files);
    context.setDesktop(desktop);
    context.setCopies(copies);
    QTemporaryDir dir;
    const QString card = writeFile(dir.filePath("card.pdf"), "%PDF-1.4 card");
    const QString big = writeFile(dir.filePath("big.tif"), QByteArray(CertFileStore::maxSize + 1, 'x'));
    const QString back = writeFile(dir.filePath("back.png"), QByteArray("\x89PNG\r\n\x1a\n", 8) + "back");

    TfrmCertFiles window(context, CertFileOwner::cert("M1", cert), "Adams, Ann: EMT");
    auto *list = window.findChild<QTreeWidget *>("lvDocuments");
    QVERIFY(list);
    QVERIFY(!window.findChild<QPushButton *>("btnOpen")->isEnabled());

    // Chosen in the dialog: the one too large is named, the other stored.
    files.answers.enqueue(card + "\n" + big);
    window.findChild<QPushButton *>("btnAdd")->click();
    QCOMPARE(names(list), QStringList{"card.pdf"});
    QCOMPARE(boxes.texts(),
             QStringList{"A file was not added:\n\nbig.tif is 20.0 MB; a document can be at most 20 MB."});
    QCOMPARE(list->topLevelItem(0)->text(1), QString("application/pdf"));

    // Dropped from the file manager.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(back)});
    // The drop goes where the drag entered.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &drop);
    QCOMPARE(names(list), (QStringList{"card.pdf", "back.png"}));

    // Opened: the viewer gets a private copy.
    list->setCurrentItem(list->topLevelItem(0));
    window.findChild<QPushButton *>("btnOpen")->click();
    QCOMPARE(desktop.started.size(), 1);
    QCOMPARE(desktop.started.at(0).program, QString("xdg-open"));
    const QString copy = desktop.started.at(0).arguments.value(0);
    QVERIFY(copy.startsWith(copies.folder() + "/"));
    QFile opened(copy);
    QVERIFY(opened.open(QIODevice::ReadOnly));
    QCOMPARE(opened.readAll(), QByteArray("%PDF-1.4 card"));
    struct stat st
    {
    };
    QCOMPARE(::stat(QFile::encodeName(copy).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0600));

    const QString saved = dir.filePath("saved.pdf");
    files.answers.enqueue(saved);
    window.findChild<QPushButton *>("btnSaveAs")->click();
    QFile savedFile(saved);
    QVERIFY(savedFile.open(QIODevice::ReadOnly));
    QCOMPARE(savedFile.readAll(), QByteArray("%PDF-1.4 card"));

    // Removed only once the question is answered yes.
    boxes.clear();
    boxes.answerNo();
    window.findChild<QPushButton *>("btnRemove")->click();
    QCOMPARE(names(list), (QStringList{"card.pdf", "back.png"}));
    boxes.answerYes();
    window.findChild<QPushButton *>("btnRemove")->click();
    QCOMPARE(names(list), QStringList{"back.png"});
    QCOMPARE(boxes.texts().last(), QString("Remove the document card.pdf? It is deleted from the database."));
    QCOMPARE(fx.value("SELECT count(*) FROM CertFiles").toInt(), 1);
}

QTEST_MAIN(TestCertFilesWindow)
#include "tst_certfileswindow.moc"
