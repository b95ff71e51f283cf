#include "calendar/LunarCalendar.h"

#include <cstdlib>

namespace {

// One entry per Gregorian year from 1901, four bytes b0 b1 b2 b3:
//   b0 bit 7     the lunar month in progress on 1 January is the 12th (set)
//                or the 11th (clear);
//   b0 bits 0-6  the lunar day of 1 January;
//   b1 b2        bit 15 - k of this word is set when the k-th month of the
//                year's sequence (k = 0 is the month in progress on 1 January)
//                has 30 days, clear when it has 29;
//   b3           0, or the month m after which a leap month m follows.
// A leap 11th or 12th month that is in progress on 1 January is carried over
// from the year before (see LunarDateCode()).
// 1989 (0x18A55D00: the 6th month has 30 days, 七月初一 is 2 August) and 2013
// (0x14AB5500: the 4th month has 29 days, 五月初一 is 8 June) follow the
// calendar as published; an older copy of this table had 0x18A4DD00 and
// 0x14AD5500 there, one day off for a month each. tests/calendar checks every
// day of the table against an independent calendar library.
const quint32 kLunarYears[kLunarLastYear - kLunarFirstYear + 1] = {
    0x0B52BA00, 0x16A95D00, 0x83A93705, 0x0E749B00, 0x1AB65500, // 1901-1905
    0x87B55504, 0x1155AA00, 0x1CA6B500, 0x8AA57502, 0x1452BA00, // 1906-1910
    0x81526E06, 0x0DE93700, 0x18749700, 0x86EA9605, 0x106D5500, // 1911-1915
    0x1A35AA00, 0x884B6A02, 0x13A56D00, 0x1ED26E07, 0x0BD25E00, // 1916-1920
    0x17E92E00, 0x84D92D05, 0x0FDA9500, 0x195B5200, 0x8756D404, // 1921-1925
    0x114ADA00, 0x1CA55D00, 0x89A4BD02, 0x15D25D00, 0x82B25B06, // 1926-1930
    0x0DB52B00, 0x18BA9500, 0x86B6A505, 0x1056B400, 0x1A4ADA00, // 1931-1935
    0x8749BA03, 0x13A4BB00, 0x1EB25B07, 0x0B725700, 0x16752B00, // 1936-1940
    0x846D2A06, 0x0FAD5500, 0x1955AA00, 0x86556C04, 0x12C97600, // 1941-1945
    0x1C64B700, 0x8AE4AE02, 0x15EA5600, 0x83DA5507, 0x0D5B2A00, // 1946-1950
    0x18AD5500, 0x85AAD505, 0x10536A00, 0x1BA96D00, 0x88A95D03, // 1951-1955
    0x13D4AE00, 0x81D4AB08, 0x0CBA5500, 0x165AAA00, 0x8356AA06, // 1956-1960
    0x0FAAD500, 0x1952DA00, 0x8652BA04, 0x11A95D00, 0x1DD49B00, // 1961-1965
    0x8A749B03, 0x15B65500, 0x82AD5507, 0x0D55AA00, 0x18A5B500, // 1966-1970
    0x85A57505, 0x0F52B600, 0x1B693700, 0x89E93704, 0x13749700, // 1971-1975
    0x81EA9608, 0x0C6D5200, 0x162DAA00, 0x834B6A06, 0x0EA56D00, // 1976-1980
    0x1AD26E00, 0x87D25E04, 0x12E92E00, 0x1DEC960A, 0x0BDA9500, // 1981-1985
    0x155B5200, 0x8256D206, 0x0C2ADA00, 0x18A55D00, 0x85A4BD05, // 1986-1990
    0x10D25D00, 0x1BD92D00, 0x89B52B03, 0x14BA9500, 0x81B59508, // 1991-1995
    0x0B56B200, 0x162ADA00, 0x8349B605, 0x0E64BB00, 0x19B25B00, // 1996-2000
    0x876A5704, 0x12752B00, 0x1DB69500, 0x8AAD5502, 0x1555AA00, // 2001-2005
    0x82556C07, 0x0DC97600, 0x1764B700, 0x86E4AE05, 0x11EA5600, // 2006-2010
    0x1B6D2A00, 0x885AAA04, 0x14AB5500, 0x81AAD509, 0x0B52EA00, // 2011-2015
    0x16A96D00, 0x84A95D06, 0x0FD4AE00, 0x1AEA4D00, 0x87BA5504, // 2016-2020
    0x125AAA00, 0x1DAB5500, 0x8AA6D502, 0x1452DA00, 0x8252BA06, // 2021-2025
    0x0DA93B00, 0x18B49B00, 0x85749B05, 0x11B54D00, 0x1CD6A900, // 2026-2030
    0x8835AA03, 0x13A5B500, 0x81A5750B, 0x0B52B600, 0x16693700, // 2031-2035
    0x84E92F06, 0x10F49700, 0x1A754B00, 0x876D5205, 0x112D6900, // 2036-2040
    0x1D95B500, 0x8AA56D02, 0x15D26E00, 0x82D25E07, 0x0EE92E00, // 2041-2045
    0x19EA9600, 0x86DA9505, 0x105B4A00, 0x1CAB6900, 0x882AD803, // 2046-2050
};

const char16_t *const kMonthNames[13] = {u"",   u"正", u"二", u"三", u"四", u"五", u"六",
                                         u"七", u"八", u"九", u"十", u"冬", u"腊"};

const char16_t *const kDayNames[31] = {u"",     u"初一", u"初二", u"初三", u"初四", u"初五", u"初六", u"初七",
                                       u"初八", u"初九", u"初十", u"十一", u"十二", u"十三", u"十四", u"十五",
                                       u"十六", u"十七", u"十八", u"十九", u"二十", u"廿一", u"廿二", u"廿三",
                                       u"廿四", u"廿五", u"廿六", u"廿七", u"廿八", u"廿九", u"三十"};

// Counted from 1972, a 子 (rat) year.
const char16_t *const kYearSigns[12] = {u"子鼠", u"丑牛", u"寅虎", u"卯兔", u"辰龙", u"巳蛇",
                                        u"午马", u"未羊", u"申猴", u"酉鸡", u"戌狗", u"亥猪"};

QString text(const char16_t *value)
{
    return QString::fromUtf16(value);
}

// The lunar code of day dayIndex (0 for 1 January) of a year inside the table,
// taking the month in progress on 1 January as an ordinary month; *inFirstMonth
// tells whether the day still lies in that month.
int lunarCode(int year, int dayIndex, bool *inFirstMonth)
{
    const quint32 entry = kLunarYears[year - kLunarFirstYear];
    const int b0 = int(entry >> 24);
    const quint32 lengths = (entry >> 8) & 0xFFFF;
    const int leapAfter = int(entry & 0xFF);

    int months[17];
    int days[16];
    months[0] = (b0 & 0x80) ? 12 : 11;
    for (int k = 0; k < 16; ++k) {
        days[k] = (lengths >> (15 - k)) & 1 ? 30 : 29;
        if (leapAfter != 0 && months[k] == leapAfter)
            months[k + 1] = -leapAfter;
        else
            months[k + 1] = std::abs(months[k]) % 12 + 1;
    }

    const int firstDay = b0 & 0x7F;
    const int leftInFirst = days[0] - firstDay;
    int month = 0;
    int day = 0;
    *inFirstMonth = dayIndex <= leftInFirst;
    if (*inFirstMonth) {
        month = months[0];
        day = firstDay + dayIndex;
    } else {
        int i = 1;
        int consumed = leftInFirst;
        while (i < 15 && dayIndex > consumed + days[i]) {
            consumed += days[i];
            ++i;
        }
        month = months[i];
        day = dayIndex - consumed;
    }
    return month > 0 ? month * 100 + day : month * 100 - day;
}

} // namespace

int LunarDateCode(const QDate &date)
{
    if (!date.isValid())
        return 0;
    const int year = date.year();
    if (year < kLunarFirstYear || year > kLunarLastYear)
        return 0;
    bool inFirstMonth = false;
    const int code = lunarCode(year, date.dayOfYear() - 1, &inFirstMonth);
    // A day still in the month of 1 January may lie in a leap 11th or 12th
    // month carried over from the year before; 1901 has no year before it.
    if (inFirstMonth && year > kLunarFirstYear) {
        bool unused = false;
        if (lunarCode(year - 1, QDate(year - 1, 12, 31).dayOfYear() - 1, &unused) < 0)
            return -code;
    }
    return code;
}

QString LunarMonthName(const QDate &date)
{
    const int month = LunarDateCode(date) / 100;
    if (month > 0)
        return text(kMonthNames[month]) + u'月';
    if (month < 0)
        return u'闰' + text(kMonthNames[-month]);
    return {};
}

QString LunarDayName(const QDate &date)
{
    const int code = LunarDateCode(date);
    if (code == 0)
        return {};
    return text(kDayNames[std::abs(code) % 100]);
}

QString LunarDateText(const QDate &date)
{
    return LunarMonthName(date) + LunarDayName(date);
}

QString LunarCodeText(int code)
{
    const int month = std::abs(code) / 100;
    const int day = std::abs(code) % 100;
    if (month < 1 || month > 12 || day < 1 || day > 30)
        return {};
    const QString monthText =
        code > 0 ? QString(text(kMonthNames[month]) + u'月') : QString(u'闰' + text(kMonthNames[month]));
    return monthText + text(kDayNames[day]);
}

QString LunarFestivalName(const QDate &date)
{
    const int code = LunarDateCode(date);
    if (code == 0)
        return {};
    const int day = std::abs(code) % 100;
    const QString month = LunarMonthName(date);
    const QString first = QStringLiteral("正月");
    if (day == 1 && month == first)
        return QStringLiteral("春节");
    if (day == 2 && month == QStringLiteral("二月"))
        return QStringLiteral("春龙节");
    if (day == 5 && month == QStringLiteral("五月"))
        return QStringLiteral("端午节");
    if (day == 7 && month == QStringLiteral("七月"))
        return QStringLiteral("七夕节");
    if (day == 8 && month == QStringLiteral("腊月"))
        return QStringLiteral("腊八节");
    if (day == 9 && month == QStringLiteral("九月"))
        return QStringLiteral("重阳节");
    if (day == 15 && month == QStringLiteral("八月"))
        return QStringLiteral("中秋节");
    if (day == 15 && month == first)
        return QStringLiteral("元宵节");
    switch (day) {
    case 1:
    case 2:
    case 5:
    case 7:
    case 8:
    case 9:
    case 15:
        return {};
    default:
        break;
    }
    // The last day of the lunar year: tomorrow is in the first month. For
    // 31 December 2050 tomorrow lies outside the table and has no month.
    if (month != first && LunarMonthName(date.addDays(1)) == first)
        return QStringLiteral("除夕");
    return {};
}

QString YearSignName(const QDate &date)
{
    if (LunarDateCode(date) == 0)
        return {};
    int sign = ((date.year() - 1972) % 12 + 12) % 12;
    // January to March in the 11th or 12th month (leap or not) still belong
    // to the lunar year that began in the Gregorian year before.
    const QString month = LunarMonthName(date);
    if (date.month() < 4 && (month.contains(u'冬') || month.contains(u'腊')))
        sign = (sign + 11) % 12;
    return text(kYearSigns[sign]);
}

QString HolidayName(const QDate &date)
{
    if (!date.isValid())
        return {};
    const int day = date.day();
    const int week = (day - 1) / 7;       // 0 for days 1-7, 1 for days 8-14, ...
    const int weekday = date.dayOfWeek(); // 1 Monday ... 7 Sunday
    switch (date.month()) {
    case 1:
        if (day == 1)
            return QStringLiteral("元旦节");
        break;
    case 2:
        if (day == 14)
            return QStringLiteral("情人节");
        break;
    case 3:
        if (day == 8)
            return QStringLiteral("妇女节");
        break;
    case 4:
        if (day == 1)
            return QStringLiteral("愚人节");
        break;
    case 5:
        if (day == 1)
            return QStringLiteral("劳动节");
        if (day == 4)
            return QStringLiteral("青年节");
        if (weekday == Qt::Sunday && week == 1)
            return QStringLiteral("母亲节");
        break;
    case 6:
        if (day == 1)
            return QStringLiteral("儿童节");
        if (weekday == Qt::Sunday && week == 2)
            return QStringLiteral("父亲节");
        break;
    case 7:
        if (day == 1)
            return QStringLiteral("建党节");
        break;
    case 8:
        if (day == 1)
            return QStringLiteral("建军节");
        break;
    case 9:
        if (day == 10)
            return QStringLiteral("教师节");
        break;
    case 10:
        if (day == 1)
            return QStringLiteral("国庆节");
        if (day == 31)
            return QStringLiteral("万圣节");
        break;
    case 11:
        if (weekday == Qt::Thursday && week == 3)
            return QStringLiteral("感恩节");
        break;
    case 12:
        if (day == 25)
            return QStringLiteral("圣诞节");
        break;
    default:
        break;
    }
    return {};
}

namespace {

struct Observance {
    int month;
    int day;
    const char16_t *name;
};

// Grouped by month.
// clang-format off
const Observance kObservances[] = {
    {2, 2, u"湿地日"},        {2, 10, u"气象节"},
    {3, 3, u"爱耳日"},        {3, 12, u"植树节"},   {3, 14, u"警察日"},   {3, 15, u"消费节"},
    {3, 21, u"森林日"},       {3, 22, u"水日"},     {3, 23, u"气象日"},
    {4, 7, u"卫生日"},        {4, 22, u"地球日"},
    {5, 8, u"世界红十字日"},  {5, 12, u"护士节"},   {5, 15, u"家庭日"},   {5, 17, u"电信日"},
    {5, 18, u"博物馆日"},     {5, 19, u"助残日"},   {5, 23, u"牛奶日"},   {5, 31, u"无烟日"},
    {6, 5, u"环境日"},        {6, 6, u"爱眼日"},    {6, 23, u"体育日"},   {6, 25, u"土地日"},
    {6, 26, u"反毒品日"},
    {7, 11, u"人口日"},
    {9, 8, u"扫盲日"},        {9, 17, u"和平日"},   {9, 20, u"爱牙日"},   {9, 22, u"聋人节"},
    {9, 27, u"旅游日"},
    {10, 1, u"国际老人日"},   {10, 4, u"动物日"},   {10, 7, u"住房日"},   {10, 9, u"邮政日"},
    {10, 15, u"盲人节"},      {10, 16, u"粮食日"},
    {11, 8, u"记者日"},       {11, 9, u"消防日"},   {11, 17, u"国际大学生日"},
    {12, 9, u"足球日"},       {12, 24, u"平安夜"},
};
// clang-format on

struct Sign {
    int lastDay; // the last day of the month that belongs to the first sign
    const char16_t *first;
    const char16_t *second;
};

const Sign kConstellations[12] = {
    {19, u"摩羯座", u"水瓶座"}, {18, u"水瓶座", u"双鱼座"}, {20, u"双鱼座", u"白羊座"}, {19, u"白羊座", u"金牛座"},
    {20, u"金牛座", u"双子座"}, {21, u"双子座", u"巨蟹座"}, {22, u"巨蟹座", u"狮子座"}, {22, u"狮子座", u"处女座"},
    {22, u"处女座", u"天秤座"}, {23, u"天秤座", u"天蝎座"}, {21, u"天蝎座", u"射手座"}, {21, u"射手座", u"摩羯座"},
};

} // namespace

QString ObservanceDayName(int month, int day)
{
    for (const Observance &observance : kObservances)
        if (observance.month == month && observance.day == day)
            return text(observance.name);
    return {};
}

QString ConstellationName(const QDate &date)
{
    if (!date.isValid())
        return {};
    const Sign &sign = kConstellations[date.month() - 1];
    return text(date.day() <= sign.lastDay ? sign.first : sign.second);
}
