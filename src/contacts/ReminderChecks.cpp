#include "contacts/ReminderChecks.h"

#include "app/DateParts.h"
#include "calendar/ReminderDates.h"
#include "platform/db/Database.h"
#include "sending/Numbers.h"

#include <QLoggingCategory>

// The statements of the checks go to the debug output when
// QT_LOGGING_RULES="moyun.reminders=true" asks for them (moyun-cli's stderr
// stays clean otherwise).
Q_LOGGING_CATEGORY(lcReminders, "moyun.reminders", QtInfoMsg)

namespace {

QString placeholders(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

QVariantList keyValues(const QList<int> &keys)
{
    QVariantList values;
    for (int key : keys)
        values << key;
    return values;
}

const QString kSelect = QStringLiteral("SELECT MobilePhone FROM MYN_ClientInfo WHERE ");

// Runs the statement and files the numbers it finds; nothing when no
// number is usable.
std::optional<ReminderNotice> gather(Database &db, const CheckStatement &check, ReminderNotice notice)
{
    qCDebug(lcReminders).noquote() << "reminder check:" << check.withValues();
    Statement statement = db.prepare(check.sql);
    for (int i = 0; i < check.values.size(); ++i)
        statement.bind(i + 1, check.values.at(i));
    NumberGatherer numbers;
    while (statement.step()) {
        ++notice.contactsFound;
        numbers.add(statement.text(0));
    }
    if (numbers.isEmpty())
        return std::nullopt;
    notice.mobiles = numbers.mobiles();
    notice.phones = numbers.phones();
    return notice;
}

} // namespace

QString CheckStatement::withValues() const
{
    QString out;
    qsizetype next = 0;
    for (const QChar c : sql) {
        if (c == QLatin1Char('?') && next < values.size()) {
            const QVariant &value = values.at(next++);
            out += value.typeId() == QMetaType::QString ? Database::quoteLiteral(value.toString()) : value.toString();
        } else {
            out += c;
        }
    }
    return out;
}

QString ReminderLinkTarget(const ReminderNotice &notice)
{
    if (!notice.withLink)
        return QString();
    return QStringLiteral("Tels:=") + JoinNumbers(notice.mobiles) + QStringLiteral(";Phones:=") +
           JoinNumbers(notice.phones);
}

PopupLink ParsePopupLink(const QString &target)
{
    PopupLink link;
    if (target == QLatin1String("sendsms")) {
        link.opensSendWindow = true;
        return link;
    }
    const QLatin1String tels("Tels:=");
    const QLatin1String phones(";Phones:=");
    const qsizetype split = target.indexOf(phones);
    if (!target.startsWith(tels) || split < 0)
        return link;
    link.closesPopups = true;
    link.mobiles = target.mid(tels.size(), split - tels.size());
    link.phones = target.mid(split + phones.size());
    link.opensSendWindow = !link.mobiles.isEmpty() || !link.phones.isEmpty();
    return link;
}

QString BirthdayNoticeText(int contacts)
{
    return QStringLiteral("通讯录中有%1个人过生日，需要发送生日祝福吗？").arg(contacts);
}

CheckStatement BirthdayStatement(const QDate &day)
{
    const QList<int> keys = AnniversaryKeys(day);
    const QStringList lunar = LunarBirthdayTexts(day);
    CheckStatement check;
    // The terms repeat those of the contact indexes (tables.sql) so that the
    // engine looks the contacts up instead of reading them all.
    check.sql = kSelect + QStringLiteral("(\"Birthday\" IS NOT NULL AND ifnull(IsCnCalendar, 0) = 0 AND ") +
                MonthDaySql(QStringLiteral("Birthday")) + QStringLiteral(" IN (") + placeholders(keys.size()) +
                QStringLiteral("))");
    check.values = keyValues(keys);
    if (!lunar.isEmpty()) {
        check.sql += QStringLiteral(" OR (ifnull(IsCnCalendar, 0) <> 0 AND trim(CnCalendar) IN (") +
                     placeholders(lunar.size()) + QStringLiteral("))");
        for (const QString &text : lunar)
            check.values << text;
    }
    return check;
}

CheckStatement CustomDateStatement(const WakeDefinition &definition, const QDate &day)
{
    const QString field = CustomDateSlot(definition.fieldName);
    CheckStatement check;
    if (field.isEmpty()) { // no column but the eight slots reaches the statement
        check.sql = kSelect + QStringLiteral("0");
        return check;
    }
    // Every rule is a list of month-and-day values, so that the day index
    // of the slot finds the contacts; the year is compared on those found.
    QList<int> keys;
    if (!definition.ignoreMonth) {
        keys = definition.ignoreYear ? AnniversaryKeys(day) : QList<int>{day.month() * 100 + day.day()};
    } else {
        for (int month = 1; month <= 12; ++month)
            keys << month * 100 + day.day();
    }
    check.sql = kSelect + Database::quoteIdentifier(field) + QStringLiteral(" IS NOT NULL AND ") + MonthDaySql(field) +
                QStringLiteral(" IN (") + placeholders(keys.size()) + QLatin1Char(')');
    check.values = keyValues(keys);
    if (!definition.ignoreYear) {
        check.sql += QStringLiteral(" AND ") + YearSql(field) + QStringLiteral(" = ?");
        check.values << day.year();
    }
    return check;
}

std::optional<ReminderNotice> CheckBirthdays(Database &db, const QDate &day)
{
    ReminderNotice notice;
    notice.title = QString::fromUtf8(kBirthdayNoticeTitle);
    notice.withLink = true;
    std::optional<ReminderNotice> found = gather(db, BirthdayStatement(day), notice);
    if (found)
        found->text = BirthdayNoticeText(found->contactsFound);
    return found;
}

std::optional<ReminderNotice> CheckCustomDate(Database &db, const WakeDefinition &definition, const QDate &day)
{
    if (CustomDateSlot(definition.fieldName).isEmpty())
        return std::nullopt;
    ReminderNotice notice;
    notice.title = definition.caption;
    notice.text = definition.content;
    notice.withLink = definition.showSendSms;
    notice.definitionId = definition.id;
    return gather(db, CustomDateStatement(definition, day), notice);
}

QList<ReminderNotice> RunReminderChecks(Database &db, const QDate &day, bool birthdayRemindOn,
                                        QList<WakeDefinition> *skipped)
{
    QList<ReminderNotice> notices;
    if (birthdayRemindOn) {
        if (std::optional<ReminderNotice> birthdays = CheckBirthdays(db, day))
            notices << *birthdays;
    }
    for (const WakeDefinition &definition : LoadWakeDefinitions(db, skipped)) {
        if (std::optional<ReminderNotice> found = CheckCustomDate(db, definition, day))
            notices << *found;
    }
    return notices;
}
