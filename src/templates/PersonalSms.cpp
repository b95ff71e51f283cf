#include "templates/PersonalSms.h"

#include "contacts/ClientQuery.h"
#include "contacts/DisplayViews.h"
#include "platform/TextCodec.h"
#include "platform/db/Database.h"
#include "sending/Numbers.h"
#include "sending/RecipientList.h"

#include <QSet>

namespace {

// Numbers looked up with one statement; well below the engine's cap on
// bound values.
constexpr int kLookupChunk = 500;
// Copies made between two looks at the events.
constexpr int kPumpEvery = 500;

QList<const FieldMenuItem *> menuOrder(const FieldMenus &menus)
{
    QList<const FieldMenuItem *> items;
    for (const FieldMenuItem &item : menus.basic)
        items.append(&item);
    for (const FieldMenuItem &item : menus.custom)
        items.append(&item);
    return items;
}

QString quoted(const QString &column)
{
    return QLatin1Char('"') + column + QLatin1Char('"');
}

void addLostChars(QStringList &all, const QStringList &found)
{
    for (const QString &c : found)
        if (!all.contains(c))
            all.append(c);
}

QString previewSendTime(const MessageOptions &options)
{
    return options.scheduled ? BoxScheduleTime(options.scheduleAt) : QString();
}

} // namespace

FieldMenus LoadFieldMenus(Database &db, const QString &viewName)
{
    FieldMenus menus;
    for (const FieldDef &field : ViewFields(db, viewName)) {
        if (field.kind == int(FieldKind::YesNo))
            continue;
        const FieldMenuItem item{field.caption, field.name, field.kind};
        (field.basic ? menus.basic : menus.custom).append(item);
    }
    return menus;
}

QString Placeholder(const QString &caption)
{
    return QStringLiteral("<%") + caption + QStringLiteral("%>");
}

QString ExpandPlaceholders(const QString &text, const FieldMenus &menus, const PersonalContact &contact)
{
    QString copy = text;
    for (const FieldMenuItem *item : menuOrder(menus))
        copy.replace(Placeholder(item->caption), contact.values.value(item->column));
    return copy.trimmed();
}

QHash<QString, PersonalContact> LookUpContacts(Database &db, const FieldMenus &menus, const QStringList &numbers,
                                               const std::function<void()> &pump)
{
    // The columns come from the definition rows (real columns only).
    QStringList columns;
    QList<int> kinds;
    for (const FieldMenuItem *item : menuOrder(menus))
        if (!columns.contains(item->column)) {
            columns.append(item->column);
            kinds.append(item->kind);
        }
    QString select = QStringLiteral("SELECT MobilePhone, ClientName");
    for (const QString &column : columns)
        select += QStringLiteral(", ") + quoted(column);
    select += QStringLiteral(" FROM MYN_ClientInfo WHERE ");

    QHash<QString, PersonalContact> found;
    // Files the statement's rows under the recipient number each stored
    // number gives; the first record of a number holds.
    const auto take = [&](Statement &statement, const QSet<QString> &wanted) {
        for (int row = 1; statement.step(); ++row) {
            if (pump && row % kPumpEvery == 0)
                pump();
            const QString number = EnteredNumber(statement.text(0));
            if (!wanted.contains(number) || found.contains(number))
                continue;
            PersonalContact contact;
            contact.mobilePhone = number;
            contact.clientName = statement.text(1).trimmed();
            for (int c = 0; c < columns.size(); ++c)
                contact.values.insert(
                    columns.at(c),
                    ClientValueText(statement.isNull(c + 2) ? QVariant() : QVariant(statement.text(c + 2)), kinds.at(c))
                        .trimmed());
            found.insert(number, contact);
        }
    };

    const QSet<QString> wanted(numbers.begin(), numbers.end());
    const QStringList list = wanted.values();
    for (qsizetype from = 0; from < list.size(); from += kLookupChunk) {
        if (pump)
            pump();
        const QStringList chunk = list.mid(from, kLookupChunk);
        QStringList marks(chunk.size(), QStringLiteral("?"));
        Statement statement = db.prepare(select + QStringLiteral("MobilePhone IN (") + marks.join(QLatin1Char(',')) +
                                         QStringLiteral(") ORDER BY ID"));
        for (int i = 0; i < chunk.size(); ++i)
            statement.bind(i + 1, chunk.at(i));
        take(statement, wanted);
    }
    if (found.size() == wanted.size())
        return found;
    // A contact may hold its number with blanks around it or broken into
    // groups ("138-0013-8002"); the recipient lists hold it plain. Only a
    // stored text with something besides digits can be such a spelling.
    QSet<QString> missing = wanted;
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        missing.remove(it.key());
    if (pump)
        pump();
    Statement spelled = db.prepare(select + QStringLiteral("MobilePhone GLOB '*[^0-9]*' ORDER BY ID"));
    take(spelled, missing);
    return found;
}

QStringList MobileCopyPages(const QString &copy, const MessageOptions &options, int mobilePageChars, bool forPreview)
{
    MessageOptions own = options;
    own.text = copy;
    return forPreview ? PreviewPages(own, mobilePageChars) : MobilePages(own, mobilePageChars);
}

QStringList PhsCopyPages(const QString &copy, const MessageOptions &options)
{
    MessageOptions own = options;
    own.text = copy;
    return PhsPages(own);
}

bool CopyTooLong(const QString &copy, const MessageOptions &options, const AccountLimits &limits)
{
    return options.longMode && copy.size() > limits.longSmsMaxChars;
}

QString CopyTooLongMessage(const AccountLimits &limits)
{
    return QStringLiteral("长短信模式发送 总长度不能大于") + QString::number(limits.longSmsMaxChars) +
           QStringLiteral("字！");
}

QString PersonalResult::summary() const
{
    QString text;
    if (tooLong) {
        text = tooLongMessage;
        if (send.numbers > 0)
            text += QStringLiteral("\n在此之前已发送的短信已存入已发送或失败箱：") + send.summary();
    } else {
        text = send.summary();
    }
    if (noContact > 0)
        text +=
            QStringLiteral("\n没有联系人记录的 ") + QString::number(noContact) + QStringLiteral(" 个号码没有发送。");
    return text;
}

PersonalResult SendPersonal(SmsSender &sender, Database &db, const FieldMenus &menus, const RecipientList &mobiles,
                            const RecipientList &phones, const MessageOptions &options, const AccountLimits &current,
                            const ForbiddenWords &words, const SmsSender::GoOnline &goOnline)
{
    PersonalResult result;
    const QString templateText = options.text.trimmed();
    // The copies are made once online, with the account's page length.
    const SmsSender::MakeCopies makeCopies = [&](const AccountLimits &online, const std::function<void()> &pump) {
        OwnCopies copies;
        const QHash<QString, PersonalContact> contacts =
            LookUpContacts(db, menus, mobiles.tickedNumbers() + phones.tickedNumbers(), pump);
        auto walk = [&](const RecipientList &list, std::vector<OwnCopy> &into, bool mobile) {
            for (int row = 0; row < list.size(); ++row) {
                if (!list.isTicked(row))
                    continue;
                if (row % kPumpEvery == 0)
                    pump();
                const auto contact = contacts.constFind(list.number(row));
                if (contact == contacts.constEnd()) {
                    ++result.noContact;
                    continue;
                }
                const QString copy = ExpandPlaceholders(templateText, menus, *contact);
                if (mobile && CopyTooLong(copy, options, online)) {
                    result.tooLong = true;
                    result.tooLongMessage = CopyTooLongMessage(online);
                    return false;
                }
                into.push_back(
                    {row + 1, contact->clientName,
                     mobile ? MobileCopyPages(copy, options, online.mobilePageChars) : PhsCopyPages(copy, options),
                     QDateTime()});
            }
            return true;
        };
        if (walk(mobiles, copies.mobiles, true))
            walk(phones, copies.phones, false);
        return copies;
    };
    result.send = sender.sendOwnCopies(mobiles, phones, makeCopies, options, current, words, goOnline);
    return result;
}

QString PersonalPreview::countsText() const
{
    QString text = QStringLiteral("共") + QString::number(copies) + QStringLiteral("个号码");
    if (noContact > 0)
        text += QStringLiteral("（另有") + QString::number(noContact) + QStringLiteral("个号码没有联系人，不发送）");
    text += QStringLiteral("，实际发送手机") + QString::number(mobilePages) + QStringLiteral("条、小灵通") +
            QString::number(phsPages) + QStringLiteral("条，计费") + QString::number(charged) +
            QStringLiteral("条，约扣") + QString::number(costPoints()) + QStringLiteral("点。");
    if (!lostChars.isEmpty())
        text += QStringLiteral("\n标红的短信中有无法发送的字符【") + lostChars.join(QStringLiteral("】【")) +
                QStringLiteral("】，手机上会显示为“?”。");
    return text;
}

PersonalPreview PreviewPersonal(Database &db, const FieldMenus &menus, const RecipientList &mobiles,
                                const RecipientList &phones, const MessageOptions &options, const AccountLimits &limits)
{
    PersonalPreview preview;
    const QString templateText = options.text.trimmed();
    const QString sendTime = previewSendTime(options);
    const QHash<QString, PersonalContact> contacts =
        LookUpContacts(db, menus, mobiles.tickedNumbers() + phones.tickedNumbers());
    auto addRows = [&](const QString &number, const QStringList &pages) {
        for (const QString &page : pages) {
            PersonalPreviewRow row{number, page, sendTime, TextCodec::charactersGbkLacks(page)};
            addLostChars(preview.lostChars, row.lostChars);
            preview.rows.push_back(std::move(row));
        }
    };
    auto charge = [&](const QStringList &pages) {
        for (const QString &page : pages)
            preview.charged += ChargedMessages(page, options.longMode, limits.longSmsFeeChars);
    };
    for (const RecipientList *list : {&mobiles, &phones}) {
        const bool mobile = list == &mobiles;
        for (int row = 0; row < list->size(); ++row) {
            if (!list->isTicked(row))
                continue;
            const auto contact = contacts.constFind(list->number(row));
            if (contact == contacts.constEnd()) {
                ++preview.noContact;
                continue;
            }
            ++preview.copies;
            const QString copy = ExpandPlaceholders(templateText, menus, *contact);
            if (mobile) {
                addRows(contact->mobilePhone, MobileCopyPages(copy, options, limits.mobilePageChars, true));
                preview.tooLong = preview.tooLong || CopyTooLong(copy, options, limits);
                const QStringList sent = MobileCopyPages(copy, options, limits.mobilePageChars);
                preview.mobilePages += int(sent.size());
                charge(sent);
            } else {
                const QStringList pages = PhsCopyPages(copy, options);
                addRows(contact->mobilePhone, pages);
                preview.phsPages += int(pages.size());
                charge(pages);
            }
        }
    }
    return preview;
}
