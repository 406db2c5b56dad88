#include "core/common/RtfText.h"

#include <QTest>

class TestRtfText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void plainText_data();
    void plainText();
    void recognisesRtf_data();
    void recognisesRtf();
};

void TestRtfText::plainText_data()
{
    QTest::addColumn<QString>("rtf");
    QTest::addColumn<QString>("text");

    // What the older program's rich edit wrote for two lines of notes.
    QTest::newRow("rich edit document")
        << "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 MS Sans Serif;}}\r\n"
           "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
           "\\viewkind4\\uc1\\pard\\f0\\fs16 Passed ACLS \\cf1\\b refresher\\cf0\\b0 .\\par\r\n"
           "Call back in May.\\par\r\n}\r\n"
        << "Passed ACLS refresher.\nCall back in May.";
    QTest::newRow("hex escapes in code page 1252")
        << "{\\rtf1\\ansi Jos\\'e9 \\'93Pepe\\'94 \\'80 5}" << QString::fromUtf8("José “Pepe” € 5");
    QTest::newRow("escaped braces and backslash") << "{\\rtf1 a \\{b\\} c\\\\d}"
                                                  << "a {b} c\\d";
    QTest::newRow("tab and line") << "{\\rtf1 Name\\tab Value\\line next}"
                                  << "Name\tValue\nnext";
    QTest::newRow("unicode with fallback")
        << "{\\rtf1\\uc1 caf\\u233?s \\u8364\\'80!}" << QString::fromUtf8("cafés €!");
    QTest::newRow("unicode negative, two fallbacks") << "{\\rtf1\\uc2 x\\u-3913??y}" << QStringLiteral("x\uF0B7y");
    QTest::newRow("ignorable destination") << "{\\rtf1{\\*\\generator Riched20 10.0;}{\\*\\unknownthing keep out}Hello}"
                                           << "Hello";
    QTest::newRow("info and picture dropped") << "{\\rtf1{\\info{\\author Someone}}{\\pict\\wmetafile8 0102ab}Text}"
                                              << "Text";
    QTest::newRow("control word ends at one blank") << "{\\rtf1\\b  two}"
                                                    << " two";
    QTest::newRow("numeric parameter ends the word") << "{\\rtf1\\fs20x}"
                                                     << "x";
    QTest::newRow("non-breaking space and optional hyphen")
        << "{\\rtf1 a\\~b co\\-op}" << QStringLiteral("a\u00A0b coop");
    QTest::newRow("unbalanced closing brace") << "{\\rtf1 a}}b"
                                              << "ab";
    QTest::newRow("truncated at a backslash") << "{\\rtf1 abc\\"
                                              << "abc";
    QTest::newRow("truncated hex escape") << "{\\rtf1 abc\\'4"
                                          << "abc4";
}

void TestRtfText::plainText()
{
    QFETCH(QString, rtf);
    QFETCH(QString, text);
    QCOMPARE(RtfText::toPlainText(rtf), text);
}

void TestRtfText::recognisesRtf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("rtf");
    QTest::newRow("rtf") << "{\\rtf1\\ansi x}" << true;
    QTest::newRow("html") << "<!DOCTYPE HTML><html><body>x</body></html>" << false;
    QTest::newRow("plain") << "rtf notes" << false;
    QTest::newRow("leading blank") << " {\\rtf1 x}" << false;
    QTest::newRow("empty") << "" << false;
}

void TestRtfText::recognisesRtf()
{
    QFETCH(QString, text);
    QFETCH(bool, rtf);
    QCOMPARE(RtfText::isRtf(text), rtf);
}

QTEST_GUILESS_MAIN(TestRtfText)
#include "tst_rtftext.moc"
