#include "templates/SheetSms.h"

#include "app/BoxGuard.h"
#include "platform/TextCodec.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/sheets/SheetRow.h"
#include "platform/sheets/SheetTable.h"
#include "sending/Mailboxes.h"
#include "sending/SendPlan.h"
#include "sending/SplitPages.h"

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
