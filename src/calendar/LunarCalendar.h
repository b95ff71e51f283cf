#pragma once

#include <QDate>
#include <QString>

// The Chinese lunar calendar of the years 1901-2050 and the festivals and
// observance days of a date. Every function is a pure function of its
// arguments; any date outside 1901-2050 converts to 0 and names to "".

// The lunar date of a Gregorian date: month * 100 + day (1207 is day 7 of
// the 12th month), negated in a leap month (-401 is day 1 of the leap 4th
// month); 0 outside 1901-2050 or for an invalid date.
int LunarDateCode(const QDate &date);

// "正月" ... "腊月" for an ordinary month, "闰四", "闰冬" ... (without "月")
// for a leap month.
QString LunarMonthName(const QDate &date);

// "初一" ... "三十".
QString LunarDayName(const QDate &date);

// LunarMonthName followed by LunarDayName, e.g. "腊月初七", "闰四初一": the
// text stored with a lunar birthday and compared by the birthday reminder.
QString LunarDateText(const QDate &date);

// The same text for a lunar date code (1207 "腊月初七", -401 "闰四初一"); ""
// for 0 or a code that names no month and day.
QString LunarCodeText(int code);

// The lunar festival of the date ("春节", "元宵节", ..., "除夕"), or "".
QString LunarFestivalName(const QDate &date);

// The earthly branch and animal of the lunar year the date belongs to
// ("子鼠" ... "亥猪").
QString YearSignName(const QDate &date);

// The Gregorian holiday of the date, fixed or weekday-based ("元旦节",
// "母亲节", "感恩节", ...), or "".
QString HolidayName(const QDate &date);

// The observance day of a Gregorian month and day ("植树节", "平安夜", ...),
// or "".
QString ObservanceDayName(int month, int day);

// The Western zodiac sign of the date ("摩羯座" ... "射手座"); "" for an
// invalid date.
QString ConstellationName(const QDate &date);

// The years the lunar table covers.
constexpr int kLunarFirstYear = 1901;
constexpr int kLunarLastYear = 2050;
