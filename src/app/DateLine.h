#pragma once

#include <QDate>
#include <QLocale>
#include <QSize>
#include <QString>
#include <QStringList>

// The main window's date line for one day: the date, the lunar date, the
// year's animal, the lunar festival, the star sign, the holiday, the
// observance day and the short weekday name, four spaces apart.
struct DateLine {
    QString text;
    // The day's lunar festival, holiday and observance day, in that order,
    // trimmed; empty entries stay in place (they raise no popup).
    QStringList festivals;
};

DateLine BuildDateLine(const QDate &day, const QLocale &locale = QLocale::system());

// What one festival popup shows; empty when the name is empty.
struct HolidayPopupContent {
    static constexpr int PixelsPerCharacter = 12;
    static constexpr int Height = 99;
    static constexpr const char *LinkTarget = "sendsms";

    QString title;
    QString text;
    QSize size;
    QString linkTarget;
    bool isEmpty() const { return text.isEmpty(); }
};

// The title the main window passes for every festival popup.
inline constexpr const char *kHolidayPopupTitle = "节日提醒 ";

HolidayPopupContent MakeHolidayPopup(const QString &title, const QString &festivalName);
