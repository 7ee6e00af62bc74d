#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

//! A day of the Chinese lunar calendar.
struct TLunarDate
{
    int month = 0; // 1 to 12
    bool leapMonth = false;
    int day = 0; // 1 to 30
};

//! The lunar date of a day (ICU's Chinese calendar, computed for China's time zone); false when
//! the date cannot be converted.
bool GetLunarDate(const QDate &date, TLunarDate &lunar);
//! "正月", "二月", ... "十二月", with "闰" in front for a leap month.
QString LunarMonthName(int month, bool leapMonth);
//! "初一" ... "初十", "十一" ... "十九", "二十", "廿一" ... "廿九", "三十".
QString LunarDayName(int day);
//! "农历" + month name + day name, e.g. "农历正月初一"; empty when the date cannot be converted.
QString LunarDateText(const QDate &date);

//! The date in the system's short date format, a blank, "星期" and the weekday's character
//! (日, 一 ... 六); with the lunar date asked for and convertible, " 农历" + month + day follows.
QString FormatDateWithWeekday(bool withLunarDate, const QDate &date);

//! The current local time to the second, as the database keeps it, so that a record holds the
//! same time as its stored row and a reload finds nothing changed.
QDateTime NowToSecond();
//! The date and time as the lists and the database show them, "2024-05-18 09:30:00": the text of
//! QDateTime::toString("yyyy-MM-dd HH:mm:ss"), without reading the format anew for every value
//! (a list of a hundred thousand rows shows as many).
QString DateTimeText(const QDateTime &time);
//! Who stamped a record and when, as the editors show it: "王营养师 2024-05-18 09:30:00".
QString StampText(const QString &name, const QDateTime &time);
