#include "uTDateText.h"

#include <QLocale>
#include <QTimeZone>
#include <limits>
#include <memory>
#include <unicode/calendar.h>
#include <unicode/timezone.h>

namespace {

const QString kNumerals[] = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
                             QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("七"), QStringLiteral("八"),
                             QStringLiteral("九"), QStringLiteral("十")};

} // namespace

bool GetLunarDate(const QDate &date, TLunarDate &lunar)
{
    if (!date.isValid())
        return false;
    // One calendar per thread: creating one loads ICU data, and a calendar is not thread-safe.
    thread_local std::unique_ptr<icu::Calendar> calendar = [] {
        UErrorCode status = U_ZERO_ERROR;
        // The calendar works in GMT on the civil date given at noon; the lunar months themselves
        // are computed by ICU for China's time zone.
        std::unique_ptr<icu::Calendar> c(icu::Calendar::createInstance(
            icu::TimeZone::createTimeZone(icu::UnicodeString(u"GMT")), icu::Locale("zh_CN@calendar=chinese"), status));
        if (U_FAILURE(status))
            c.reset();
        return c;
    }();
    if (!calendar)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    const qint64 ms = QDateTime(date, QTime(12, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    calendar->setTime(static_cast<UDate>(ms), status);
    const int month = calendar->get(UCAL_MONTH, status) + 1;
    const int leap = calendar->get(UCAL_IS_LEAP_MONTH, status);
    const int day = calendar->get(UCAL_DATE, status);
    if (U_FAILURE(status) || month < 1 || month > 12 || day < 1 || day > 30)
        return false;
    lunar.month = month;
    lunar.leapMonth = leap != 0;
    lunar.day = day;
    return true;
}

QString LunarMonthName(int month, bool leapMonth)
{
    if (month < 1 || month > 12)
        return QString();
    QString name;
    if (month == 1)
        name = QStringLiteral("正");
    else if (month <= 10)
        name = kNumerals[month - 1];
    else
        name = kNumerals[9] + kNumerals[month - 11];
    return (leapMonth ? QStringLiteral("闰") : QString()) + name + QStringLiteral("月");
}

QString LunarDayName(int day)
{
    if (day < 1 || day > 30)
        return QString();
    if (day <= 10)
        return QStringLiteral("初") + kNumerals[day - 1];
    if (day < 20)
        return kNumerals[9] + kNumerals[day - 11];
    if (day == 20)
        return QStringLiteral("二十");
    if (day < 30)
        return QStringLiteral("廿") + kNumerals[day - 21];
    return QStringLiteral("三十");
}

QString LunarDateText(const QDate &date)
{
    TLunarDate lunar;
    if (!GetLunarDate(date, lunar))
        return QString();
    return QStringLiteral("农历") + LunarMonthName(lunar.month, lunar.leapMonth) + LunarDayName(lunar.day);
}

QString FormatDateWithWeekday(bool withLunarDate, const QDate &date)
{
    static const QString weekdays[] = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                       QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                                       QStringLiteral("日")};
    if (!date.isValid())
        return QString();
    // Chinese whatever the desktop's language: the line reads as one Chinese text.
    QString text = QLocale(QLocale::Chinese, QLocale::China).toString(date, QLocale::ShortFormat) + QStringLiteral(" 星期")
        + weekdays[date.dayOfWeek() - 1];
    if (withLunarDate) {
        const QString lunar = LunarDateText(date);
        if (!lunar.isEmpty())
            text += QLatin1Char(' ') + lunar;
    }
    return text;
}

QString DateTimeText(const QDateTime &time)
{
    const QDate date = time.date();
    const int year = date.year();
    if (!time.isValid() || year < 0 || year > 9999)
        return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QTime clock = time.time();
    const int fields[] = {year, date.month(), date.day(), clock.hour(), clock.minute(), clock.second()};
    QString text(19, Qt::Uninitialized);
    QChar *out = text.data();
    const auto put = [&out](int value, int digits) {
        for (int d = digits - 1; d >= 0; --d, value /= 10)
            out[d] = QChar(u'0' + value % 10);
        out += digits;
    };
    put(fields[0], 4);
    const char16_t separators[] = {u'-', u'-', u' ', u':', u':'};
    for (int i = 1; i < 6; ++i) {
        *out++ = QChar(separators[i - 1]);
        put(fields[i], 2);
    }
    return text;
}

QString StampText(const QString &name, const QDateTime &time)
{
    return name + QLatin1Char(' ') + DateTimeText(time);
}

QDateTime NowToSecond()
{
    // Turning the clock into local time consults the time zone, and the C library looks at the
    // zone file again on every call: dearer than a record's whole insert, where every record
    // takes the time when it is made, cleared and saved. The local time of one second is worked
    // out once and given out while the clock stays in that second.
    thread_local qint64 second = std::numeric_limits<qint64>::min();
    thread_local QDateTime now;
    const qint64 s = QDateTime::currentSecsSinceEpoch();
    if (s != second) {
        now = QDateTime::fromSecsSinceEpoch(s);
        second = s;
    }
    return now;
}
