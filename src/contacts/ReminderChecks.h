#pragma once

#include "contacts/WakeDefinitions.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

class Database;

// The birthday and custom date checks: which contacts a day announces, and
// what their popup says. The contacts' dates are compared by the parts of
// their stored text ("1990-03-07", also "1990-3-7" and "1990/3/7" as older
// files hold them, a time after the date allowed), in plain SQL that the
// engine's own shell runs as well.

inline constexpr const char *kBirthdayNoticeTitle = "生日提醒";

// One popup a check raises.
struct ReminderNotice {
    QString title;
    QString text;
    QStringList mobiles; // without repeats, in the order found
    QStringList phones;  // PHS numbers, the same
    bool withLink = false;
    int contactsFound = 0; // rows found, with those without a usable number and repeated numbers
    int definitionId = 0;  // the custom definition; 0 for the birthday check
};

// The link target of a popup: "Tels:=" + mobiles + ";Phones:=" + PHS
// numbers, each list comma-joined; empty for a popup without a link.
QString ReminderLinkTarget(const ReminderNotice &notice);

// What a click on a popup's link asks for. "sendsms" (a festival popup)
// opens the send window empty; a target of ReminderLinkTarget's form opens
// it with its lists (both empty: nothing); anything else asks for nothing.
struct PopupLink {
    bool opensSendWindow = false;
    bool closesPopups = false; // the reminder links close every open popup
    QString mobiles;
    QString phones;
};
PopupLink ParsePopupLink(const QString &target);

// A statement with its values in the order of its '?' placeholders.
struct CheckStatement {
    QString sql;
    QVariantList values;
    // The statement with its values written in as literals (the debug
    // output, the shell).
    QString withValues() const;
};

// "通讯录中有N个人过生日，需要发送生日祝福吗？"
QString BirthdayNoticeText(int contacts);

// The statements of the two checks for a day.
CheckStatement BirthdayStatement(const QDate &day);
CheckStatement CustomDateStatement(const WakeDefinition &definition, const QDate &day);

// The birthday check: Gregorian birthdays whose month and day are the day's
// (29 February also on 28 February of a common year), lunar birthdays whose
// CnCalendar is one of LunarBirthdayTexts(day). Nothing when no contact found
// has a usable number. Throws DbError.
std::optional<ReminderNotice> CheckBirthdays(Database &db, const QDate &day);

// One custom definition, by its ignore flags: the whole date, month and day
// (29 February also on 28 February of a common year), year and day, or the
// day alone. Nothing when no contact found has a usable number. Throws DbError.
std::optional<ReminderNotice> CheckCustomDate(Database &db, const WakeDefinition &definition, const QDate &day);

// Every popup the checks raise for the day, in the order the program shows
// them: the birthdays (unless birthdayRemindOn is false), then each usable
// definition in ID order. *skipped receives the definitions left out.
// Throws DbError.
QList<ReminderNotice> RunReminderChecks(Database &db, const QDate &day, bool birthdayRemindOn,
                                        QList<WakeDefinition> *skipped = nullptr);
