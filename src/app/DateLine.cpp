#include "app/DateLine.h"

#include "calendar/LunarCalendar.h"

DateLine BuildDateLine(const QDate &day, const QLocale &locale)
{
    const QString gap = QStringLiteral("    ");
    DateLine line;
    const QString festival = LunarFestivalName(day).trimmed();
    const QString holiday = HolidayName(day).trimmed();
    const QString observance = ObservanceDayName(day.month(), day.day()).trimmed();
    line.festivals = {festival, holiday, observance};
    line.text = QStringLiteral("%1年%2月%3日").arg(day.year()).arg(day.month()).arg(day.day()) +
                QStringLiteral("    农历 ") + LunarDateText(day) + QStringLiteral(" ") + gap + YearSignName(day) + gap +
                festival + gap + ConstellationName(day) + gap + holiday + gap + observance + gap +
                locale.toString(day, QStringLiteral("ddd"));
    return line;
}

HolidayPopupContent MakeHolidayPopup(const QString &title, const QString &festivalName)
{
    HolidayPopupContent popup;
    if (festivalName.isEmpty())
        return popup;
    popup.title = title + QStringLiteral("  ");
    popup.text = QStringLiteral("  今天是 ") + festivalName + QStringLiteral(" 是否发短信提醒？  ");
    popup.size = QSize(int(popup.text.size()) * HolidayPopupContent::PixelsPerCharacter, HolidayPopupContent::Height);
    popup.linkTarget = QString::fromLatin1(HolidayPopupContent::LinkTarget);
    return popup;
}
