#pragma once

#include <QDate>
#include <QList>
#include <QStringList>

// Which stored dates a reminder announces on a given day. A birthday comes
// round every year, so the rules also announce the birthdays whose own day
// the year lacks: 29 February on 28 February of a common year, a lunar 三十
// on the 廿九 of a 29-day month, and a leap-month birthday on the same day of
// the ordinary month in a lunar year without that leap month.

// Month * 100 + day of the Gregorian dates whose anniversary falls on the
// day: the day's own, and 229 as well on 28 February of a common year.
QList<int> AnniversaryKeys(const QDate &day);

// The lunar texts (as LunarDateText writes them, e.g. "四月初一", "闰四初一")
// of the lunar birthdays that fall on the day; empty outside 1901-2050.
QStringList LunarBirthdayTexts(const QDate &day);

// True when the lunar year the day belongs to (from its 正月初一 to the day
// before the next one) has the leap month of that number (1-12).
bool LunarYearHasLeapMonth(const QDate &day, int month);
