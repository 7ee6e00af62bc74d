// Text helpers: splitting typed lists, separator detection, digests and GUID texts.
#include "uTStringUtils.h"

#include <QTest>

class tst_uTStringUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitAtDelimiter_data();
    void splitAtDelimiter();
    void splitString_data();
    void splitString();
    void detectSeparator_data();
    void detectSeparator();
    void md5Hex_data();
    void md5Hex();
    void guidText();
};

void tst_uTStringUtils::splitAtDelimiter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("pieces");
    QTest::newRow("trimmed pieces") << " 名称 =cName , 80" << QStringList{"名称 =cName", "80"};
    QTest::newRow("no delimiter") << "cName" << QStringList{"cName"};
    // Empty text still yields one empty piece, unlike SplitString.
    QTest::newRow("empty text") << "" << QStringList{""};
    // A trailing delimiter adds an empty last piece.
    QTest::newRow("trailing delimiter") << "a,b," << QStringList{"a", "b", ""};
}

void tst_uTStringUtils::splitAtDelimiter()
{
    QFETCH(QString, text);
    QFETCH(QStringList, pieces);
    // The entry already in the list must survive: SplitAtDelimiter appends rather than replaces.
    QStringList list{QStringLiteral("kept")};
    SplitAtDelimiter(text, QStringLiteral(","), list);
    QCOMPARE(list, QStringList{QStringLiteral("kept")} + pieces);
}

void tst_uTStringUtils::splitString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("pieces");
    // SplitString does not trim, so the blank after the full-width comma stays.
    QTest::newRow("untrimmed") << "糖尿病， 高血压" << QStringList{"糖尿病", " 高血压"};
    QTest::newRow("trailing delimiter adds nothing") << "糖尿病，" << QStringList{"糖尿病"};
    QTest::newRow("empty piece between") << "a，，b" << QStringList{"a", "", "b"};
    QTest::newRow("empty text") << "" << QStringList{};
}

void tst_uTStringUtils::splitString()
{
    QFETCH(QString, text);
    QFETCH(QStringList, pieces);
    // This entry must be gone afterwards: SplitString empties the list before it fills it.
    QStringList list{QStringLiteral("emptied first")};
    SplitString(text, QStringLiteral("，"), list);
    QCOMPARE(list, pieces);
}

void tst_uTStringUtils::detectSeparator_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    // The semicolon comes first in the text, but the comma is found; separators are tried in a
    // fixed order, not by position.
    QTest::newRow("list order, not text order") << "糖尿病；高血压,贫血" << ",";
    QTest::newRow("semicolon before blank") << "a b;c" << ";";
    QTest::newRow("blank") << "a b" << " ";
    QTest::newRow("full-width comma") << "a，b" << "，";
    QTest::newRow("full-width semicolon") << "a；b" << "；";
    // Text without any known separator gives an empty string.
    QTest::newRow("none") << "糖尿病" << "";
}

void tst_uTStringUtils::detectSeparator()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QCOMPARE(DetectSeparator(text), separator);
}

void tst_uTStringUtils::md5Hex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("digest");
    // The expected digests are uppercase hex.
    QTest::newRow("empty") << "" << "D41D8CD98F00B204E9800998ECF8427E";
    QTest::newRow("abc") << "abc" << "900150983CD24FB0D6963F7D28E17F72";
    // GBK bytes C4 E3 BA C3, not the UTF-8 bytes.
    QTest::newRow("你好 as GBK") << "你好" << "B94AE3C6D892B29CF48D9BEA819B27B9";
}

void tst_uTStringUtils::md5Hex()
{
    QFETCH(QString, text);
    QFETCH(QString, digest);
    QCOMPARE(MD5Hex(text), digest);
}

void tst_uTStringUtils::guidText()
{
    const QString a = NewGuidText();
    // The text is uppercase hex in 8-4-4-4-12 groups, without braces.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")).match(a).hasMatch());
    // Two calls must give different texts.
    QVERIFY(a != NewGuidText());
}

QTEST_GUILESS_MAIN(tst_uTStringUtils)
#include "tst_uTStringUtils.moc"
