// The date line of the home window: date, weekday and the Chinese lunar date, in Chinese; the
// date and time as lists show them.
#include "uTDateText.h"

#include <QTest>

// Each *_data slot adds rows through QTest::newRow, and QTest runs the slot of the same name once
// for each row. QFETCH reads that row's columns by the names given in addColumn.
class tst_uTDateText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lunarDate_data();
    void lunarDate();
    void dateWithWeekday_data();
    void dateWithWeekday();
    void dateTimeText_data();
    void dateTimeText();
};

void tst_uTDateText::lunarDate_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("lunar");
    // The first day of the first lunar month is written 正月初一, not 一月初一, and every lunar text
    // starts with 农历.
    QTest::newRow("Spring Festival 2024") << QDate(2024, 2, 10) << "农历正月初一";
    QTest::newRow("Spring Festival 2025") << QDate(2025, 1, 29) << "农历正月初一";
    QTest::newRow("Spring Festival 2026") << QDate(2026, 2, 17) << "农历正月初一";
    // The last day of the year depends on the length of the twelfth month. With 30 days it is 三十,
    // and with 29 days it is 廿九, so no fixed "eve" text can pass both rows.
    QTest::newRow("eve 2024, a month of 30 days") << QDate(2024, 2, 9) << "农历十二月三十";
    QTest::newRow("eve 2025, a month of 29 days") << QDate(2025, 1, 28) << "农历十二月廿九";
    // A leap month takes 闰 before its month name and resets the day count to 初一.
    QTest::newRow("leap second month 2023") << QDate(2023, 3, 22) << "农历闰二月初一";
    QTest::newRow("leap sixth month 2025") << QDate(2025, 7, 25) << "农历闰六月初一";
    QTest::newRow("Mid-Autumn 2024") << QDate(2024, 9, 17) << "农历八月十五";
    QTest::newRow("Dragon Boat 2025") << QDate(2025, 5, 31) << "农历五月初五";
    // Day 20 is written 二十, while day 29 (row above) takes 廿, so days 20 and 21 to 29 follow
    // different prefixes.
    QTest::newRow("eleventh month, day 20") << QDate(2024, 12, 20) << "农历十一月二十";
}

void tst_uTDateText::lunarDate()
{
    QFETCH(QDate, date);
    QFETCH(QString, lunar);
    QCOMPARE(LunarDateText(date), lunar);
}

void tst_uTDateText::dateWithWeekday_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("withLunar");
    QTest::addColumn<QString>("text");
    // The Gregorian part has no zero padding (2/10, not 02/10). The lunar part follows a single
    // space only when withLunar is true.
    QTest::newRow("Saturday with lunar date") << QDate(2024, 2, 10) << true << "2024/2/10 星期六 农历正月初一";
    QTest::newRow("Sunday without") << QDate(2024, 2, 11) << false << "2024/2/11 星期日";
    QTest::newRow("Wednesday") << QDate(2025, 12, 31) << true << "2025/12/31 星期三 农历十一月十二";
}

void tst_uTDateText::dateWithWeekday()
{
    QFETCH(QDate, date);
    QFETCH(bool, withLunar);
    QFETCH(QString, text);
    // The same Chinese text under any desktop language (the test runs under the C locale too).
    QCOMPARE(FormatDateWithWeekday(withLunar, date), text);
}

void tst_uTDateText::dateTimeText_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("text");
    // The 891 milliseconds let each row check that the text stops at whole seconds.
    const QTime clock(9, 5, 7, 891);
    QTest::newRow("local time, milliseconds dropped") << QDateTime(QDate(2024, 5, 18), clock) << "2024-05-18 09:05:07";
    QTest::newRow("midnight") << QDateTime(QDate(2026, 1, 1), QTime(0, 0)) << "2026-01-01 00:00:00";
    QTest::newRow("last second of 9999") << QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)) << "9999-12-31 23:59:59";
    QTest::newRow("year 1, padded") << QDateTime(QDate(1, 2, 3), clock) << "0001-02-03 09:05:07";
    QTest::newRow("year 999, padded") << QDateTime(QDate(999, 12, 9), clock) << "0999-12-09 09:05:07";
    // The UTC row gives the same clock reading as the local row, so the text shows the value's own
    // time fields and is not converted to local time.
    QTest::newRow("UTC") << QDateTime(QDate(2024, 5, 18), clock, Qt::UTC) << "2024-05-18 09:05:07";
    // Years outside 1 to 9999 have no fixed expected text; the row expects whatever
    // QDateTime::toString gives for the same format.
    QTest::newRow("year 10000, as Qt writes it") << QDateTime(QDate(10000, 1, 1), clock)
                                                 << QDateTime(QDate(10000, 1, 1), clock).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QTest::newRow("before year 1, as Qt writes it") << QDateTime(QDate(-44, 3, 15), clock)
                                                    << QDateTime(QDate(-44, 3, 15), clock).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // An invalid QDateTime must give an empty string.
    QTest::newRow("invalid: empty") << QDateTime() << "";
}

void tst_uTDateText::dateTimeText()
{
    QFETCH(QDateTime, time);
    QFETCH(QString, text);
    QCOMPARE(DateTimeText(time), text);
    // Checking every row against toString as well ties DateTimeText to Qt's own "yyyy-MM-dd
    // HH:mm:ss" output, including the padded years 1 and 999.
    QCOMPARE(DateTimeText(time), time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

QTEST_GUILESS_MAIN(tst_uTDateText)
#include "tst_uTDateText.moc"
