#include "templates/SheetSms.h"

#include "app/BoxGuard.h"
#include "platform/TextCodec.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/sheets/SheetRow.h"
#include "platform/sheets/SheetTable.h"
#include "sending/ForbiddenWords.h"
#include "sending/Mailboxes.h"
#include "sending/OptOut.h"
#include "sending/RecipientList.h"
#include "sending/SendPlan.h"
#include "sending/SplitPages.h"

#include <QDebug>
#include <QHash>
#include <QSet>

namespace {

// Rows between two progress reports (and cancel checks) of a long loop.
constexpr int kRowsPerReport = 64;

bool findColumn(const QStringList &columns, const QString &name, const char *what, int *index, QString *error)
{
    *index = SheetColumnIndex(columns, name);
    if (*index >= 0)
        return true;
    *error = QStringLiteral("工作表中没有%1列“%2”（有：%3）")
                 .arg(QString::fromUtf8(what), name, columns.join(QStringLiteral("、")));
    return false;
}

} // namespace

int SheetColumnIndex(const QStringList &columns, const QString &name)
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return -1;
    const int named = int(columns.indexOf(wanted));
    if (named >= 0)
        return named;
    for (int i = 0; i < columns.size(); ++i)
        if (SheetTable::positionalName(i).compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool ReadSheetSmsRows(const SheetSmsSource &source, int maxRows, SheetSmsRows &out, QString *error,
                      const SheetProgressFn &progress)
{
    out = {};
    error->clear();
    const std::unique_ptr<SheetTable> table = SheetTable::open(source.path, source.sheet, source.header, error);
    if (!table)
        return false;
    int number = -1, text = -1, time = -1;
    if (!findColumn(table->columnNames(), source.numberColumn, "号码", &number, error) ||
        !findColumn(table->columnNames(), source.textColumn, "短信内容", &text, error) ||
        (!source.timeColumn.trimmed().isEmpty() &&
         !findColumn(table->columnNames(), source.timeColumn, "发送时间", &time, error)))
        return false;
    const std::unique_ptr<SheetTableCursor> cursor = table->rows(error);
    if (!cursor)
        return false;

    SheetRow row;
    int read = 0;
    while (maxRows <= 0 || read < maxRows) {
        if (!cursor->next(&row))
            break;
        ++read;
        if (progress && read % kRowsPerReport == 0 && !progress(cursor->fractionRead()))
            return false;
        SheetSmsRow message;
        message.number = row.cell(number).trimmed().toString();
        if (message.number.isEmpty()) {
            ++out.emptyNumbers;
            continue;
        }
        message.text = row.cell(text).trimmed().toString();
        if (time >= 0)
            message.timeText = row.cell(time).trimmed().toString();
        out.rows.push_back(std::move(message));
    }
    if (cursor->failed()) {
        *error = cursor->error();
        return false;
    }
    out.cut = maxRows > 0 && read == maxRows && cursor->next(&row);
    if (progress)
        progress(1.0);
    return true;
}

SheetNumberKind SheetNumberKindOf(const QString &number)
{
    if (number.startsWith(QLatin1Char('1')))
        return SheetNumberKind::Mobile;
    if (number.startsWith(QLatin1Char('0')))
        return SheetNumberKind::Phs;
    return SheetNumberKind::Other;
}

QStringList SheetRowPages(const QString &number, const QString &text, int mobilePageChars)
{
    switch (SheetNumberKindOf(number)) {
    case SheetNumberKind::Mobile:
        // Without a page length from the gateway, as every send does.
        return SplitPages(text, MobilePageLength(mobilePageChars), QString(), false);
    case SheetNumberKind::Phs:
        return SplitPages(text, kPhsPageChars, QString(), false);
    case SheetNumberKind::Other:
        break;
    }
    return {};
}

QStringList SheetPreviewPages(const QString &number, const QString &text, int mobilePageChars)
{
    if (SheetNumberKindOf(number) == SheetNumberKind::Mobile)
        return SheetRowPages(number, text, mobilePageChars);
    return SplitPages(text, kPhsPageChars, QString(), false);
}

QDateTime SheetRowTime(const QString &timeText, const QDateTime &now)
{
    const QString text = timeText.trimmed();
    for (const char *format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd H:mm:ss", "yyyy-MM-dd H:mm", "yyyy/M/d H:mm:ss",
                               "yyyy/M/d H:mm", "yyyy-M-d H:mm:ss", "yyyy-M-d H:mm"}) {
        const QDateTime at = QDateTime::fromString(text, QString::fromLatin1(format));
        if (at.isValid())
            return at;
    }
    return now;
}

QStringList SheetRowsLossyCharacters(const std::vector<SheetSmsRow> &rows)
{
    QStringList characters;
    QSet<QString> seen;
    for (const SheetSmsRow &row : rows)
        for (const QString &character : TextCodec::charactersGbkLacks(row.text))
            if (!seen.contains(character)) {
                seen.insert(character);
                characters.append(character);
            }
    return characters;
}

SheetDraftsResult SaveSheetDrafts(Database &db, const std::vector<SheetSmsRow> &rows, const SheetProgressFn &progress)
{
    SheetDraftsResult result;
    // Sharing the box with other savers; never while it is being cleared.
    const BoxClaim claim =
        BoxClaim::take(db.fileName(), boxBit(Box::Draft), QStringLiteral("保存草稿"), BoxClaim::Mode::Shared);
    if (!claim.held()) {
        result.busy = true;
        result.error = claim.refusal();
        return result;
    }
    try {
        Transaction transaction(db, Transaction::Start::Immediate);
        Statement timed =
            db.prepare(QStringLiteral("INSERT INTO MYN_DraftBox(MobilePhone, SmsContent, SendTime) VALUES(?, ?, ?)"));
        Statement untimed =
            db.prepare(QStringLiteral("INSERT INTO MYN_DraftBox(MobilePhone, SmsContent) VALUES(?, ?)"));
        for (size_t i = 0; i < rows.size(); ++i) {
            if (progress && i % kRowsPerReport == 0 && !progress(double(i) / double(rows.size()))) {
                transaction.rollback();
                result.saved = 0;
                result.cancelled = true;
                return result;
            }
            const SheetSmsRow &row = rows[i];
            Statement &insert = row.timeText.isEmpty() ? untimed : timed;
            insert.reset();
            insert.bind(1, row.number).bind(2, row.text);
            if (!row.timeText.isEmpty())
                insert.bind(3, row.timeText);
            try {
                insert.exec();
                ++result.saved;
            } catch (const DbError &e) {
                // One row refused (a constraint, a trigger) leaves the others.
                if (e.isBusy())
                    throw;
                if (result.error.isEmpty())
                    result.error = e.message();
                ++result.failed;
            }
        }
        transaction.commit();
    } catch (const DbError &e) {
        result.failed = int(rows.size());
        result.saved = 0;
        result.error = e.message();
    }
    if (progress)
        progress(1.0);
    return result;
}

namespace {

// The rows of one list of the send: its numbers once each, and the rows
// with the position of their number.
struct SheetList {
    RecipientList numbers;
    std::vector<const SheetSmsRow *> rows;
    std::vector<int> positions;

    void add(const SheetSmsRow &row, QHash<QString, int> &seen)
    {
        auto at = seen.constFind(row.number);
        if (at == seen.constEnd()) {
            numbers.append(row.number, true);
            at = seen.insert(row.number, numbers.size());
        }
        rows.push_back(&row);
        positions.push_back(*at);
    }
    std::vector<OwnCopy> copies(const AccountLimits &online, const QDateTime &now, const QString &hint) const
    {
        std::vector<OwnCopy> list;
        list.reserve(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const SheetSmsRow &row = *rows[i];
            list.push_back({positions[i], QString(),
                            SheetRowPages(row.number, WithOptOutHint(row.text, hint), online.mobilePageChars),
                            row.timeText.isEmpty() ? QDateTime() : SheetRowTime(row.timeText, now)});
        }
        return list;
    }
};

// Files the rows with a forbidden word in the failed box, whole; a row the
// database refuses is left (it was never sent either).
void FileForbiddenRows(Database &db, const std::vector<const SheetSmsRow *> &rows, const QDateTime &now)
{
    if (rows.empty())
        return;
    const BoxClaim claim =
        BoxClaim::take(db.fileName(), kSendBoxes, QStringLiteral("发送短信"), BoxClaim::Mode::Shared);
    try {
        Transaction transaction(db, Transaction::Start::Immediate);
        Statement timed =
            db.prepare(QStringLiteral("INSERT INTO MYN_FailedBox(MobilePhone, SmsContent, SendTime) VALUES(?, ?, ?)"));
        Statement untimed =
            db.prepare(QStringLiteral("INSERT INTO MYN_FailedBox(MobilePhone, SmsContent) VALUES(?, ?)"));
        for (const SheetSmsRow *row : rows) {
            Statement &insert = row->timeText.isEmpty() ? untimed : timed;
            insert.reset();
            insert.bind(1, row->number).bind(2, row->text);
            if (!row->timeText.isEmpty())
                insert.bind(3, BoxScheduleTime(SheetRowTime(row->timeText, now)));
            try {
                insert.exec();
            } catch (const DbError &e) {
                if (e.isBusy())
                    throw;
                qWarning() << "a row with a forbidden word could not be filed in the failed box:" << e.message();
            }
        }
        transaction.commit();
    } catch (const DbError &e) {
        qWarning() << "the rows with a forbidden word could not be filed in the failed box:" << e.message();
    }
}

} // namespace

SheetSendResult SendSheetRows(SmsSender &sender, Database &db, const std::vector<SheetSmsRow> &rows,
                              const ForbiddenWords &words, const AccountLimits &current,
                              const SmsSender::GoOnline &goOnline, const QDateTime &now, const QString &optOutHint)
{
    SheetSendResult result;
    SheetList mobiles, phones;
    QHash<QString, int> seenMobiles, seenPhones;
    std::vector<const SheetSmsRow *> forbidden;
    QString firstText;
    for (const SheetSmsRow &row : rows) {
        const QString word = words.firstIn(row.text);
        if (!word.isEmpty()) {
            result.forbiddenWord = word;
            forbidden.push_back(&row);
            continue;
        }
        const SheetNumberKind kind = SheetNumberKindOf(row.number);
        if (kind == SheetNumberKind::Other) {
            ++result.otherNumbers;
        } else if (row.text.isEmpty()) {
            ++result.noText;
        } else {
            (kind == SheetNumberKind::Mobile ? mobiles : phones)
                .add(row, kind == SheetNumberKind::Mobile ? seenMobiles : seenPhones);
            if (firstText.isEmpty())
                firstText = row.text;
        }
    }
    result.forbidden = int(forbidden.size());

    if (!mobiles.rows.empty() || !phones.rows.empty()) {
        // The rows' words are checked above; the checks before going online
        // see a row's text for the one on the text itself.
        MessageOptions options;
        options.text = firstText;
        const SmsSender::MakeCopies makeCopies = [&](const AccountLimits &online, const std::function<void()> &) {
            return OwnCopies{mobiles.copies(online, now, optOutHint), phones.copies(online, now, optOutHint)};
        };
        result.send = sender.sendOwnCopies(mobiles.numbers, phones.numbers, makeCopies, options, current,
                                           ForbiddenWords(), goOnline);
        if (!result.send.ran())
            return result; // nothing happened: the rows with a forbidden word stay for the next try
    }
    FileForbiddenRows(db, forbidden, now);
    return result;
}

QString SheetSendResult::summary() const
{
    // The first figure counts the pages: a row may have several, and a
    // number several rows.
    SendResult pages = send;
    pages.numbers = send.sent + send.failed;
    QString text = pages.summary(false);
    if (forbidden > 0)
        text += QStringLiteral("\n内容有非法字符（如【%1】）的 %2 行没有发送，已保存到失败箱。")
                    .arg(forbiddenWord)
                    .arg(forbidden);
    QStringList why;
    if (otherNumbers > 0)
        why << QStringLiteral("%1 行的号码既不以1也不以0开头").arg(otherNumbers);
    if (emptyNumbers > 0)
        why << QStringLiteral("%1 行没有号码").arg(emptyNumbers);
    if (noText > 0)
        why << QStringLiteral("%1 行没有短信内容").arg(noText);
    if (!why.isEmpty())
        text += QStringLiteral("\n另有 %1 行没有发送：").arg(otherNumbers + emptyNumbers + noText) +
                why.join(QStringLiteral("，")) + QStringLiteral("。");
    return text;
}
