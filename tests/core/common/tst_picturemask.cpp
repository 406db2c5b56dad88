#include "core/common/EditMasks.h"
#include "core/common/PictureMask.h"
#include "core/common/TextRules.h"

#include <QTest>

using EditMasks::MaskKind;

Q_DECLARE_METATYPE(MaskKind)

class TestPictureMask : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void syntax_data();
    void syntax();
    void invalidPicture_data();
    void invalidPicture();
    void emptyAndDegeneratePictures();
    void pathologicalInputStaysLinear();

    void editMasks_data();
    void editMasks();
    void allStateCodes();
    void messages_data();
    void messages();
    void sampleAddressFitsItsOwnChecks();
};

void TestPictureMask::syntax_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fits");

    QTest::newRow("digit") << "#"
                           << "7" << true;
    QTest::newRow("digit refuses letter") << "#"
                                          << "a" << false;
    QTest::newRow("digit refuses other scripts' digits") << "#" << QString(QChar(0x0663)) << false;
    QTest::newRow("letter") << "?"
                            << "Q" << true;
    QTest::newRow("letter of another script") << "?" << QStringLiteral("\u00e9") << true;
    QTest::newRow("letter refuses digit") << "?"
                                          << "1" << false;
    QTest::newRow("any") << "@"
                         << " " << true;
    QTest::newRow("any takes one code point") << "@" << QStringLiteral("\U0001F600") << true;
    QTest::newRow("any is one character") << "@"
                                          << "ab" << false;
    QTest::newRow("literal") << "a-b"
                             << "a-b" << true;
    QTest::newRow("literal is case-sensitive") << "NJ"
                                               << "nj" << false;
    QTest::newRow("semicolon escapes") << ";#;*;;"
                                       << "#*;" << true;
    QTest::newRow("escaped hash is not a digit") << ";#"
                                                 << "1" << false;
    QTest::newRow("comma outside a group") << "#,#"
                                           << "1,2" << true;
    QTest::newRow("whole text only") << "##"
                                     << "123" << false;
    QTest::newRow("too short") << "##"
                               << "1" << false;
    QTest::newRow("count of group") << "*3{#}"
                                    << "123" << true;
    QTest::newRow("count of group, short") << "*3{#}"
                                           << "12" << false;
    QTest::newRow("count of single char") << "*4#"
                                          << "1234" << true;
    QTest::newRow("count of single char, long") << "*4#"
                                                << "12345" << false;
    QTest::newRow("count of a sequence") << "*2{ab}"
                                         << "abab" << true;
    QTest::newRow("count then escaped digit") << "*2;5"
                                              << "55" << true;
    QTest::newRow("multi-digit count") << "*12#"
                                       << "123456789012" << true;
    QTest::newRow("count zero") << "a*0{#}b"
                                << "ab" << true;
    QTest::newRow("star none") << "a*#"
                               << "a" << true;
    QTest::newRow("star many") << "a*#"
                               << "a0123" << true;
    QTest::newRow("star refuses other") << "a*#"
                                        << "a01x" << false;
    QTest::newRow("star of alternatives") << "*{ab,c}"
                                          << "abcab" << true;
    QTest::newRow("star of alternatives, broken") << "*{ab,c}"
                                                  << "abca" << false;
    QTest::newRow("star must give back") << "*#5"
                                         << "12345" << true;
    QTest::newRow("star of any must give back") << "*@x*@x"
                                                << "axbxcx" << true;
    QTest::newRow("optional absent") << "#[x]"
                                     << "1" << true;
    QTest::newRow("optional present") << "#[x]"
                                      << "1x" << true;
    QTest::newRow("optional must give back") << "[#]#"
                                             << "1" << true;
    QTest::newRow("optional alternatives") << "[a,b]c"
                                           << "bc" << true;
    QTest::newRow("alternative needs the longer branch") << "{a,ab}c"
                                                         << "abc" << true;
    QTest::newRow("alternative that is empty") << "{,x}y"
                                               << "y" << true;
    QTest::newRow("nested groups") << "{a{1,2},b[c]}"
                                   << "a2" << true;
    QTest::newRow("nested groups, b") << "{a{1,2},b[c]}"
                                      << "bc" << true;
    QTest::newRow("nested groups, wrong") << "{a{1,2},b[c]}"
                                          << "a3" << false;
    QTest::newRow("repetition of repetition") << "*2*3#"
                                              << "123456" << true;
    QTest::newRow("repetition of repetition, short") << "*2*3#"
                                                     << "12345" << false;
    QTest::newRow("star of optional") << "*[#]x"
                                      << "12x" << true;
    QTest::newRow("star of empty group") << "*{}a"
                                         << "a" << true;
}

void TestPictureMask::syntax()
{
    QFETCH(QString, picture);
    QFETCH(QString, text);
    QFETCH(bool, fits);
    const PictureMask mask(picture);
    QVERIFY2(mask.isValid(), qPrintable(mask.errorString()));
    QCOMPARE(mask.matches(text), fits);
}

void TestPictureMask::invalidPicture_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("where");

    QTest::newRow("unclosed brace") << "ab{c"
                                    << "character 3";
    QTest::newRow("unclosed bracket") << "[#"
                                      << "character 1";
    QTest::newRow("stray brace") << "a}"
                                 << "character 2";
    QTest::newRow("stray bracket") << "]"
                                   << "character 1";
    QTest::newRow("mismatched close") << "{a]"
                                      << "character 3";
    QTest::newRow("star at end") << "#*"
                                 << "character 2";
    QTest::newRow("count at end") << "*3"
                                  << "character 1";
    QTest::newRow("star before comma") << "{*,a}"
                                       << "character 2";
    QTest::newRow("star before close") << "[*]"
                                       << "character 2";
    QTest::newRow("semicolon at end") << "a;"
                                      << "character 2";
    QTest::newRow("deep nesting") << QString(500, u'{') + QString(500, u'}') << "character";
    QTest::newRow("deep stars") << QString(500, u'*') + u'#' << "character";
    QTest::newRow("huge count") << "*99999999999{#}"
                                << "places";
    QTest::newRow("huge nested counts") << "*1000{*1000{#}}"
                                        << "places";
}

void TestPictureMask::invalidPicture()
{
    QFETCH(QString, picture);
    QFETCH(QString, where);
    const PictureMask mask(picture);
    QVERIFY(!mask.isValid());
    QVERIFY2(mask.errorString().contains(where), qPrintable(mask.errorString()));
    QCOMPARE(mask.picture(), picture);
    QVERIFY(!mask.matches(QString()));
    QVERIFY(!mask.matches(QStringLiteral("a")));
}

void TestPictureMask::emptyAndDegeneratePictures()
{
    const PictureMask none;
    QVERIFY(none.isValid());
    QVERIFY(none.matches(QString()));
    QVERIFY(!none.matches(QStringLiteral(" ")));

    // Repeating something that is empty must neither loop nor count against the size limit.
    const PictureMask emptyRepeated(QStringLiteral("*99999999{}x"));
    QVERIFY2(emptyRepeated.isValid(), qPrintable(emptyRepeated.errorString()));
    QVERIFY(emptyRepeated.matches(QStringLiteral("x")));

    const PictureMask upToThree(QStringLiteral("*3{[#]}"));
    QVERIFY(upToThree.matches(QString()));
    QVERIFY(upToThree.matches(QStringLiteral("123")));
    QVERIFY(!upToThree.matches(QStringLiteral("1234")));
}

void TestPictureMask::pathologicalInputStaysLinear()
{
    // Masks that make a naive backtracking matcher take exponential time on a text that almost fits.
    const QString digits(3000, u'1');
    QVERIFY(!PictureMask(QStringLiteral("*{*{*{#}}}")).matches(digits + u'x'));
    QVERIFY(PictureMask(QStringLiteral("*{#,##,*#}")).matches(digits));
    QVERIFY(!PictureMask(QStringLiteral("*{[#][#]}x")).matches(digits));
    QVERIFY(!PictureMask(QStringLiteral("*@*@*@*@*@y")).matches(digits));

    const QString pasted = QStringLiteral("609-123-1234 ") + QString(200000, u'z');
    QVERIFY(EditMasks::mask(MaskKind::Pager).matches(pasted));
    QVERIFY(!EditMasks::mask(MaskKind::Email).matches(QString(200000, u'a')));
}

void TestPictureMask::editMasks_data()
{
    QTest::addColumn<MaskKind>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fits");

    QTest::newRow("phone parentheses") << MaskKind::Phone << "(609) 123-1234" << true;
    QTest::newRow("phone dashes") << MaskKind::Phone << "609-123-1234" << true;
    QTest::newRow("phone ext 1") << MaskKind::Phone << "609-123-1234 x1" << true;
    QTest::newRow("phone ext 4") << MaskKind::Phone << "(609) 123-1234 x1234" << true;
    QTest::newRow("phone bare digits") << MaskKind::Phone << "6091231234" << false;
    QTest::newRow("phone ext 5") << MaskKind::Phone << "609-123-1234 x12345" << false;
    QTest::newRow("phone no blank after area") << MaskKind::Phone << "(609)123-1234" << false;
    QTest::newRow("phone x without digits") << MaskKind::Phone << "609-123-1234 x" << false;
    QTest::newRow("phone short line") << MaskKind::Phone << "609-123-123" << false;
    QTest::newRow("phone empty") << MaskKind::Phone << "" << false;

    QTest::newRow("pager dashes") << MaskKind::Pager << "609-123-1234" << true;
    QTest::newRow("pager parentheses") << MaskKind::Pager << "(609) 123-1234" << true;
    QTest::newRow("pager with text") << MaskKind::Pager << "(609) 123-1234 pin 77#" << true;
    QTest::newRow("pager blank only") << MaskKind::Pager << "609-123-1234 " << true;
    QTest::newRow("pager text without blank") << MaskKind::Pager << "609-123-1234pin" << false;
    QTest::newRow("pager short") << MaskKind::Pager << "609-123-12" << false;

    QTest::newRow("state NJ") << MaskKind::State << "NJ" << true;
    QTest::newRow("state PR") << MaskKind::State << "PR" << true;
    QTest::newRow("state HI") << MaskKind::State << "HI" << true;
    QTest::newRow("state NX") << MaskKind::State << "NX" << false;
    QTest::newRow("state lower case") << MaskKind::State << "nj" << false;
    QTest::newRow("state one letter") << MaskKind::State << "N" << false;
    QTest::newRow("state three letters") << MaskKind::State << "NJX" << false;
    QTest::newRow("state empty") << MaskKind::State << "" << false;

    QTest::newRow("zip five") << MaskKind::Zip << "08022" << true;
    QTest::newRow("zip nine") << MaskKind::Zip << "08022-1234" << true;
    QTest::newRow("zip four") << MaskKind::Zip << "0802" << false;
    QTest::newRow("zip short plus") << MaskKind::Zip << "08022-123" << false;
    QTest::newRow("zip dash only") << MaskKind::Zip << "08022-" << false;
    QTest::newRow("zip letters") << MaskKind::Zip << "0802a" << false;

    QTest::newRow("email plain") << MaskKind::Email << "john.smith@example.com" << true;
    QTest::newRow("email short") << MaskKind::Email << "a@b.c" << true;
    QTest::newRow("email subdomains") << MaskKind::Email << "j_s-1@mail.example.co.uk" << true;
    QTest::newRow("email leading dot") << MaskKind::Email << ".a@b.c" << true;
    QTest::newRow("email no dot after at") << MaskKind::Email << "a@b" << false;
    QTest::newRow("email empty label") << MaskKind::Email << "a@b..c" << false;
    QTest::newRow("email trailing dot") << MaskKind::Email << "a@b.c." << false;
    QTest::newRow("email nothing before at") << MaskKind::Email << "@b.c" << false;
    QTest::newRow("email two ats") << MaskKind::Email << "a@b@c.d" << false;
    QTest::newRow("email blank") << MaskKind::Email << "a b@c.d" << false;
    QTest::newRow("email plus") << MaskKind::Email << "a+b@c.d" << false;
    QTest::newRow("email dot right after at") << MaskKind::Email << "a@.b.c" << false;

    QTest::newRow("date short") << MaskKind::Date << "2/4/02" << true;
    QTest::newRow("date full") << MaskKind::Date << "02/04/2002" << true;
    QTest::newRow("date mixed") << MaskKind::Date << "12/4/2002" << true;
    QTest::newRow("date trailing letter") << MaskKind::Date << "2/4/2002x" << false;
    QTest::newRow("date three-digit year") << MaskKind::Date << "2/4/202" << false;
    QTest::newRow("date three-digit month") << MaskKind::Date << "123/4/02" << false;
    QTest::newRow("date dashes") << MaskKind::Date << "2-4-02" << false;
}

void TestPictureMask::editMasks()
{
    QFETCH(MaskKind, kind);
    QFETCH(QString, text);
    QFETCH(bool, fits);
    const PictureMask &mask = EditMasks::mask(kind);
    QVERIFY2(mask.isValid(), qPrintable(mask.errorString()));
    QCOMPARE(mask.picture(), EditMasks::maskText(kind));
    QCOMPARE(mask.matches(text), fits);
}

void TestPictureMask::allStateCodes()
{
    const QStringList codes = QStringLiteral("AA AE AL AK AP AR AS AZ CA CO CT DC DE FL FM GA GU HI IA ID IL IN KS KY "
                                             "LA MA MD ME MH MI MN MO MP MS MT NC ND NE NH NJ NM NV NY OH OK OR PA PR "
                                             "PW RI SC SD TN TX UT VA VI VT WA WI WV WY")
                                  .split(u' ');
    const PictureMask &state = EditMasks::mask(MaskKind::State);
    int accepted = 0;
    for (QChar first = u'A'; first <= u'Z'; first = QChar(first.unicode() + 1)) {
        for (QChar second = u'A'; second <= u'Z'; second = QChar(second.unicode() + 1)) {
            const QString code = QString(first) + second;
            QVERIFY2(state.matches(code) == codes.contains(code), qPrintable(code));
            accepted += state.matches(code) ? 1 : 0;
        }
    }
    QCOMPARE(accepted, codes.size());
}

void TestPictureMask::messages_data()
{
    QTest::addColumn<MaskKind>("kind");
    QTest::addColumn<QString>("message");

    QTest::newRow("phone") << MaskKind::Phone
                           << "This field should constain a valid phone number.\r\n"
                              "You should enter it in one of the following foramts:\r\n"
                              "* (609) 123-1234 x1234\r\n"
                              "* 609-123-1234 x1234\r\n"
                              "Use Esc key to abadon changes.";
    QTest::newRow("pager") << MaskKind::Pager
                           << "This field should constain a valid pager number.\r\n"
                              "You should enter it in one of the following foramts:\r\n"
                              "* (609) 123-1234\r\n"
                              "* 609-123-1234\r\n"
                              "You can add additional info after the number.\r\n"
                              "Use Esc key to abadon changes.";
    QTest::newRow("email") << MaskKind::Email
                           << "This field should contain a valid email address.\r\n"
                              "* john.smith@example.com\r\n"
                              "Valid email consists of: letters, digits, \".\" , \"-\", \"_\" and only one \"@\"\r\n"
                              "Use Esc key to abadon changes.";
    QTest::newRow("state") << MaskKind::State << "This field should contain a valid state abreviation (i.e. NJ).";
    QTest::newRow("zip") << MaskKind::Zip
                         << "This field should contain a valid zip code.\r\n"
                            "The following formats are accepted:\r\n"
                            "* 08022\r\n"
                            "* 08022-1234\r\n"
                            "Use Esc key to abadon changes.";
    QTest::newRow("date") << MaskKind::Date
                          << "Date format is not valid! Enter dates in the following format \"02/04/2002\" or "
                             "\"2/4/02\"";
}

void TestPictureMask::messages()
{
    QFETCH(MaskKind, kind);
    QFETCH(QString, message);
    QCOMPARE(EditMasks::maskMessage(kind), message);
    QCOMPARE(EditMasks::standardMaskMessage(),
             QStringLiteral("Invalid input value.  Use escape key to abandon changes"));
}

void TestPictureMask::sampleAddressFitsItsOwnChecks()
{
    QVERIFY(EditMasks::mask(MaskKind::Email).matches(EditMasks::sampleEmail()));
    QVERIFY(TextRules::isValidEmail(EditMasks::sampleEmail()));
}

QTEST_GUILESS_MAIN(TestPictureMask)
#include "tst_picturemask.moc"
