// Four-decimal amounts, number pictures and the numeric edit's typing rules, without widgets.
#include "uTCurrency.h"

#include <QTest>

// Groups four test pairs: four-decimal amounts, number pictures, and the edit's typing rules. Each
// _data slot fills the rows that the slot of the same name reads through QFETCH.
class tst_uTCurrency : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void fromDoubleKeepsWrittenValue();
    void format_data();
    void format();
    void normalize_data();
    void normalize();
    void readValue_data();
    void readValue();
};

// Units are the amount times 10000. So "1234" gives 12340000, and "-2.71828" gives -27182.8, which
// rounds away from zero to -27183. "922337203685477.5807" is exactly the largest qint64 in units,
// so one more ten-thousandth overflows and must be refused.
void tst_uTCurrency::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("units");
    QTest::addColumn<QString>("shown");
    QTest::newRow("whole") << "1234" << true << qint64(12340000) << "1234";
    QTest::newRow("decimals") << " -1234.5 " << true << qint64(-12345000) << "-1234.5";
    QTest::newRow("round half away") << "0.00005" << true << qint64(1) << "0.0001";
    QTest::newRow("round negative") << "-2.71828" << true << qint64(-27183) << "-2.7183";
    QTest::newRow("leading point") << ".5" << true << qint64(5000) << "0.5";
    QTest::newRow("largest") << "922337203685477.5807" << true << qint64(Q_INT64_C(9223372036854775807)) << "922337203685477.5807";
    QTest::newRow("too large") << "922337203685477.5808" << false << qint64(0) << "";
    QTest::newRow("two points") << "1.2.3" << false << qint64(0) << "";
    QTest::newRow("empty") << "" << false << qint64(0) << "";
    QTest::newRow("letters") << "12a" << false << qint64(0) << "";
}

// A text that TryParse rejects must also make Parse throw, so both entry points refuse the same
// inputs. The units and shown columns are read only when ok is true.
void tst_uTCurrency::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, units);
    QFETCH(QString, shown);
    TCurrency c;
    QCOMPARE(TCurrency::TryParse(text, c), ok);
    if (ok) {
        QCOMPARE(c.Units(), units);
        QCOMPARE(c.ToString(), shown);
    } else {
        QVERIFY_THROWS_EXCEPTION(EConvertError, TCurrency::Parse(text));
    }
}

// 0.1 + 0.2 is slightly above 0.3 in binary, and 1.005 is slightly below it. These rows expect the
// written decimal, 0.3 and 10050 units, not the binary neighbour. 1e300 lies far past the qint64
// range of units and must throw.
void tst_uTCurrency::fromDoubleKeepsWrittenValue()
{
    // Binary neighbours of decimal values must not leak into stored amounts.
    QCOMPARE(TCurrency::FromDouble(0.1 + 0.2).ToString(), QStringLiteral("0.3"));
    QCOMPARE(TCurrency::FromDouble(1.005).Units(), qint64(10050));
    QCOMPARE(TCurrency::FromDouble(-1234.56789).ToString(), QStringLiteral("-1234.5679"));
    QVERIFY_THROWS_EXCEPTION(EConvertError, TCurrency::FromDouble(1e300));
}

// "#,##0.00######" always shows two decimals and at most eight. 2.675 is stored just below the
// half in binary, yet the row expects 2.68, like the written decimal. With sections, the negative
// part carries its own brackets and no minus. The third section is used for zero.
void tst_uTCurrency::format_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("money") << "#,##0.00######" << 1234.5 << "1,234.50";
    QTest::newRow("money many decimals") << "#,##0.00######" << 0.123456789 << "0.12345679";
    QTest::newRow("money negative") << "#,##0.00######" << -1234567.0 << "-1,234,567.00";
    QTest::newRow("number") << "###0.########" << 2.5 << "2.5";
    QTest::newRow("number whole") << "###0.########" << 12345.0 << "12345";
    QTest::newRow("round up carries") << "0.00" << 9.995 << "10.00";
    QTest::newRow("decimal half") << "0.00" << 2.675 << "2.68";
    QTest::newRow("negative rounds to zero") << "0.0" << -0.04 << "0.0";
    QTest::newRow("sections") << "0.0;(0.0);zero" << -3.25 << "(3.3)";
    QTest::newRow("zero section") << "0.0;(0.0);zero" << 0.0 << "zero";
    QTest::newRow("literal suffix") << "0.0 kg" << 65.5 << "65.5 kg";
}

void tst_uTCurrency::format()
{
    QFETCH(QString, picture);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(FormatFloat(picture, value), expected);
}

// Every row uses the picture "#,##0.########". A trailing minus toggles the sign and moves to the
// front: "123-" gives -1, and "-123-" gives back 1. A lone point becomes empty. Digits past double
// precision stay as text, so 17 digits are grouped whole.
void tst_uTCurrency::normalize_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("sign");
    QTest::newRow("grouping") << "1234" << "1,234" << 1;
    QTest::newRow("regrouping") << "1,2345" << "12,345" << 1;
    QTest::newRow("point alone") << "." << "" << 1;
    QTest::newRow("zero point") << "0." << "0." << 1;
    QTest::newRow("fraction kept as typed") << "1234.50" << "1,234.50" << 1;
    QTest::newRow("leading zeros") << "007" << "7" << 1;
    QTest::newRow("minus at end") << "123-" << "-123" << -1;
    QTest::newRow("minus toggles back") << "-123-" << "123" << 1;
    QTest::newRow("minus alone") << "-" << "-" << -1;
    QTest::newRow("second point stays") << "1.2.3" << "1.2.3" << 1;
    QTest::newRow("digits beyond double precision") << "12345678901234567" << "12,345,678,901,234,567" << 1;
}

void tst_uTCurrency::normalize()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, sign);
    const CurEdit::TNormalized n = CurEdit::Normalize(typed, QStringLiteral("#,##0.########"));
    QCOMPARE(n.text, shown);
    QCOMPARE(n.sign, sign);
}

// Grouping commas are dropped. Empty text and a lone minus read as zero. Reading stops at the
// second point, so "12.5.7" gives 12.5 and "1..5" gives 1. Seventeen integer digits exceed
// 922337203685477.5807, the largest amount, so ReadValue returns false.
void tst_uTCurrency::readValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("sign");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("value");
    QTest::newRow("grouped") << "1,234" << 1 << true << "1234";
    QTest::newRow("empty") << "" << 1 << true << "0";
    QTest::newRow("minus alone") << "-" << -1 << true << "0";
    QTest::newRow("negative") << "-1,234.5" << -1 << true << "-1234.5";
    QTest::newRow("second point ignored") << "12.5.7" << 1 << true << "12.5";
    QTest::newRow("point then point") << "1..5" << 1 << true << "1";
    QTest::newRow("out of range") << "99,999,999,999,999,999" << 1 << false << "";
}

// v is compared only on success; a failing row's value column is left unchecked.
void tst_uTCurrency::readValue()
{
    QFETCH(QString, text);
    QFETCH(int, sign);
    QFETCH(bool, ok);
    QFETCH(QString, value);
    TCurrency v;
    QCOMPARE(CurEdit::ReadValue(text, sign, v), ok);
    if (ok)
        QCOMPARE(v.ToString(), value);
}

QTEST_GUILESS_MAIN(tst_uTCurrency)
#include "tst_uTCurrency.moc"
