// Report expressions and value formats: what a text object prints for a row. A wrong
// operator precedence, a format that rounds the wrong way or a date printed in the wrong
// form would end up on a patient's printed record.
#include "uTReportExpr.h"
#include "uTReportTemplate.h"

#include <QDate>
#include <QTest>

namespace {

// One row of fields and a few variables.
class Row : public TReportExprResolver, public TReportExprContext
{
public:
    // The position of a name in this list is the column number ResolveField hands out, and values
    // holds that column's value at the same position, so cName is column 0 and cCode is column 7.
    QStringList fields = {QStringLiteral("cName"), QStringLiteral("cWeight"), QStringLiteral("cHeight"), QStringLiteral("cBirth"),
                          QStringLiteral("cVisit"), QStringLiteral("cNote"), QStringLiteral("cZero"), QStringLiteral("cCode")};
    // Each value covers one case: cNote is a null QVariant, cZero is 0 for the division case,
    // cCode is text with leading zeros, cBirth is a date held as text and cVisit is a real
    // QDateTime.
    QVariantList values = {QStringLiteral("张三"), 65.25, 170, QStringLiteral("1980-06-15"),
                           QDateTime(QDate(2024, 6, 14), QTime(9, 30)), QVariant(), 0, QStringLiteral("0012")};

    // Accepts an empty dataset name or ReportNames::Master and maps every field to dataset 0. An
    // unknown field returns false, which is what makes the "unknown qualified field" case refuse
    // to parse.
    bool ResolveField(const QString &dataSet, const QString &field, int *ds, int *column) override
    {
        if (!dataSet.isEmpty() && dataSet != ReportNames::Master)
            return false;
        const int i = int(fields.indexOf(field));
        if (i < 0)
            return false;
        *ds = 0;
        *column = i;
        return true;
    }
    // Returns -1 and registers nothing, so no expression in these rows can use an aggregate;
    // AggregateValue matches this by giving null for any index.
    int AddAggregate(int, const TReportExpr &, int, int) override { return -1; }
    // QList::value returns a default, null QVariant for a column outside the list.
    QVariant FieldValue(int, int column) const override { return values.value(column); }
    // Only these two names give a value; any other variable evaluates to null and prints nothing.
    QVariant Variable(const QString &name) const override
    {
        if (name == QLatin1String("@REPORT_COMPANYNAME"))
            return QStringLiteral("第一医院");
        if (name == QLatin1String("PAGE#"))
            return 3;
        return QVariant();
    }
    QVariant AggregateValue(int) const override { return QVariant(); }
};

} // namespace

class tst_uTReportExpr : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textsPrintTheirRow_data();
    void textsPrintTheirRow();
    void formats_data();
    void formats();
    void badExpressionsAreRefused_data();
    void badExpressionsAreRefused();
};

// Each row gives the text, the format applied to every bracketed value in it, and the exact string
// expected for the row above.
void tst_uTReportExpr::textsPrintTheirRow_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("literal only") << "姓名" << "" << "姓名";
    QTest::newRow("field in text") << "姓名：[cName]" << "" << "姓名：张三";
    QTest::newRow("qualified and quoted field") << "[frDBDataSetMaster.\"cName\"]" << "" << "张三";
    QTest::newRow("variable") << "[@REPORT_COMPANYNAME]营养科 第[PAGE#]页" << "" << "第一医院营养科 第3页";
    QTest::newRow("double without noise") << "[cWeight]" << "" << "65.25";
    // One format serves both brackets: 65.25 becomes "65.3" and the integer 170 becomes "170.0".
    QTest::newRow("format applies to every value") << "[cWeight] / [cHeight]" << "0.0" << "65.3 / 170.0";
    // Multiplication and division first, left to right: 100 * 2 = 200, 200 / 4 = 50, then 170 - 50
    // = 120.
    QTest::newRow("precedence") << "[cHeight - 100 * 2 / 4]" << "" << "120";
    QTest::newRow("parentheses") << "[(cHeight - 100) * 2]" << "" << "140";
    // 170 / 100 = 1.7, 1.7 * 1.7 = 2.89, and 65.25 / 2.89 = 22.578…, printed as "22.6" with the
    // "0.0" format.
    QTest::newRow("BMI") << "[cWeight / ((cHeight / 100) * (cHeight / 100))]" << "0.0" << "22.6";
    QTest::newRow("text plus number joins") << "[cName + cHeight]" << "" << "张三170";
    // "0012" + 1 gives "00121" and not 13: text joined with a number stays text, so codes keep
    // their leading zeros.
    QTest::newRow("code stays text") << "[cCode + 1]" << "" << "00121";
    QTest::newRow("division by zero prints nothing") << "<[cWeight / cZero]>" << "" << "<>";
    QTest::newRow("null prints nothing") << "<[cNote]>" << "" << "<>";
    QTest::newRow("IF with comparison") << "[IF(cWeight > 60, '超重', '正常')]" << "" << "超重";
    QTest::newRow("IF compares text") << "[IF(cName = '张三' AND NOT cZero, 'y', 'n')]" << "" << "y";
    // The double nearest 2.675 lies just below it, yet "2.68" is expected, so rounding works on
    // the decimal value; -2.5 rounds away from zero to -3.
    QTest::newRow("ROUND half away from zero") << "[ROUND(2.675, 2)] [ROUND(-2.5)]" << "" << "2.68 -3";
    // The visit on 2024-06-14 is one day before the 2024 birthday on 06-15, so the age is 43 and
    // not 44.
    QTest::newRow("AGE at a date") << "[AGE(cBirth, cVisit)]" << "" << "43";
    QTest::newRow("AGE of no date") << "<[AGE(cNote)]>" << "" << "<>";
    QTest::newRow("FORMAT inside") << "[FORMAT(cVisit, 'yyyy年M月d日')]" << "" << "2024年6月14日";
    QTest::newRow("TRIM and ABS") << "[TRIM('  a  ')][ABS(0 - 3)]" << "" << "a3";
    // Only the opening "[[" collapses to one "["; the "]]" after it is outside any expression and
    // is printed as it stands.
    QTest::newRow("doubled bracket is literal") << "[[注]] [cName]" << "" << "[注]] 张三";
    QTest::newRow("bracket in quotes") << "[IF(1, 'a]b', '')]" << "" << "a]b";
}

// The row serves twice: Parse uses it to resolve field names into dataset and column, and Evaluate
// reads the values and variables from it.
void tst_uTReportExpr::textsPrintTheirRow()
{
    QFETCH(QString, text);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    Row row;
    const TReportText t = TReportText::Parse(text, &row);
    QCOMPARE(t.Evaluate(row, format), expected);
}

void tst_uTReportExpr::formats_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    // The double nearest 1.005 lies just below it; "1.01" is expected, so this must not round down
    // to "1.00".
    QTest::newRow("two decimals") << QVariant(1.005) << "0.00" << "1.01";
    QTest::newRow("optional decimals") << QVariant(12.5) << "0.##" << "12.5";
    QTest::newRow("optional decimals of a whole number") << QVariant(12.0) << "0.##" << "12";
    QTest::newRow("thousands") << QVariant(1234567.891) << "#,##0.00" << "1,234,567.89";
    QTest::newRow("negative thousands") << QVariant(-1234.5) << "#,##0.0" << "-1,234.5";
    // A negative value that rounds to zero prints without a minus sign.
    QTest::newRow("negative that rounds to zero") << QVariant(-0.004) << "0.00" << "0.00";
    QTest::newRow("text around the pattern") << QVariant(65) << "体重 0.0 kg" << "体重 65.0 kg";
    // Surrounding spaces are allowed when text is read as a number.
    QTest::newRow("number held as text") << QVariant(QStringLiteral(" 3.14159 ")) << "0.00" << "3.14";
    QTest::newRow("text that is no number") << QVariant(QStringLiteral("阴性")) << "0.00" << "阴性";
    QTest::newRow("date type") << QVariant(QDate(2024, 1, 5)) << "yyyy-MM-dd" << "2024-01-05";
    QTest::newRow("date held as text") << QVariant(QStringLiteral("2024-01-05 08:09:10")) << "yyyy/MM/dd HH:mm" << "2024/01/05 08:09";
    // QDate(1899, 12, 30) counts as no date and prints as an empty string.
    QTest::newRow("the zero date is no date") << QVariant(QDate(1899, 12, 30)) << "yyyy-MM-dd" << "";
    QTest::newRow("date without format") << QVariant(QDate(2024, 1, 5)) << "" << "2024-01-05";
    QTest::newRow("date-time without format") << QVariant(QDateTime(QDate(2024, 1, 5), QTime(7, 0))) << "" << "2024-01-05 07:00:00";
    // 0.1 + 0.2 is 0.30000000000000004 as a double; without a format it must print "0.3".
    QTest::newRow("floating noise") << QVariant(0.1 + 0.2) << "" << "0.3";
    QTest::newRow("integer") << QVariant(42) << "" << "42";
    QTest::newRow("null") << QVariant() << "0.00" << "";
}

void tst_uTReportExpr::formats()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(FormatReportValue(value, format), expected);
}

void tst_uTReportExpr::badExpressionsAreRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("unclosed bracket") << "体重 [cWeight" << "没有对应的 ]";
    QTest::newRow("syntax") << "[cWeight +* 2]" << "语法错误";
    // The quote left open swallows the rest of the text, including the "]", so the error is an
    // unclosed bracket and not a bad string.
    QTest::newRow("unclosed quote") << "[IF(1, 'a, 'b')]" << "没有对应的 ]";
    QTest::newRow("unknown function") << "[SQRT(cWeight)]" << "未知的函数：SQRT";
    QTest::newRow("wrong argument count") << "[IF(1, 2)]" << "参数个数不对";
    QTest::newRow("unknown qualified field") << "[frDBDataSetMaster.cNothing]" << "不存在的字段";
}

// Parse must throw EReportError. Reaching QFAIL means the text was accepted, and the message is
// only checked for the expected fragment.
void tst_uTReportExpr::badExpressionsAreRefused()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    Row row;
    try {
        TReportText::Parse(text, &row);
        QFAIL("a bad expression was accepted");
    } catch (const EReportError &e) {
        QVERIFY2(e.Message().contains(message), qPrintable(e.Message()));
    }
}

QTEST_GUILESS_MAIN(tst_uTReportExpr)
#include "tst_uTReportExpr.moc"
