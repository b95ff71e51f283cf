/*
 * Keeps the list of numbers that no longer want messages, in the table MYN_OptOut. Entries arrive
 * from replies, by hand or from a file, and each path passes the number through OptOutNumber, so
 * one phone has one spelling in the table. For sending, LoadOptOutNumbers reads the list into a
 * NumberSet once, and the RecipientList functions test their rows against that set without going
 * back to the database.
 */
#include "sending/OptOut.h"

#include "platform/ConfigKeys.h"
#include "platform/TextCodec.h"
#include "platform/db/Database.h"
#include "sending/Numbers.h"
#include "sending/RecipientList.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

// Blanks, punctuation and symbols (emoji too) around a reply do not count.
bool isFiller(char32_t codePoint)
{
    // Works on whole code points, because an emoji outside the basic plane would otherwise arrive
    // as two surrogates, which are not in these categories. Letters and digits fall to the default
    // and end the trimming.
    switch (QChar::category(codePoint)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
        return true;
    default:
        return false;
    }
}

// The reply's core: full-width forms folded, upper case, filler cut off both ends.
QString replyCore(const QString &text)
{
    // Folding comes before the trimming and the comparison: " ｔｄ！" turns into " TD!" and then
    // "TD". Filler inside the text stays, so "T D" does not become "TD". A reply of nothing but
    // filler ends up empty.
    const std::u32string codePoints = text.normalized(QString::NormalizationForm_KC).toUpper().toStdU32String();
    size_t begin = 0;
    size_t end = codePoints.size();
    while (begin < end && isFiller(codePoints[begin]))
        ++begin;
    while (end > begin && isFiller(codePoints[end - 1]))
        --end;
    return QString::fromStdU32String(codePoints.substr(begin, end - begin));
}

// "20250301101500" as the boxes show times; any other text as it is.
QString readableTime(const QString &time)
{
    const QDateTime at = QDateTime::fromString(time.trimmed(), QStringLiteral("yyyyMMddHHmmss"));
    return at.isValid() ? at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : time.trimmed();
}

// A number already listed keeps its row with the first time and message; no row is inserted and
// the result is false.
bool insertNumber(Database &db, const QString &number, const QString &time, const QString &message)
{
    return db.execute(QStringLiteral("INSERT OR IGNORE INTO MYN_OptOut(MobilePhone,OptOutTime,SmsContent) "
                                     "VALUES(?,?,?)"),
                      number, time, message) > 0;
}

bool isNumber(const QString &number)
{
    return IsMobileNumber(number) || IsPhsNumber(number);
}

} // namespace

ReplyIntent ClassifyReply(const QString &text)
{
    // The whole core must equal one of these words; a sentence that merely contains one is no
    // command. The core is folded and in upper case, so a new word has to be written that way here
    // to match.
    static const QStringList optOut{QStringLiteral("TD"), QStringLiteral("T"), QStringLiteral("退订"),
                                    QStringLiteral("取消订阅")};
    static const QStringList optIn{QStringLiteral("订阅"), QStringLiteral("恢复")};
    const QString core = replyCore(text);
    if (optOut.contains(core))
        return ReplyIntent::OptOut;
    if (optIn.contains(core))
        return ReplyIntent::OptIn;
    return ReplyIntent::None;
}

// "+8613800138002", "008613800138002" and "8613800138002" all give "13800138002". The rest after
// the prefix must be 1 and ten more digits, so a 12-digit number with an area code passes through
// unchanged.
QString OptOutNumber(const QString &number)
{
    static const QRegularExpression prefixed(QStringLiteral("^(?:\\+86|0086|86)(1\\d{10})$"));
    const QString trimmed = EnteredNumber(number);
    if (trimmed.size() <= 11)
        return trimmed; // no room for a prefix: the common case, without the expression
    const QRegularExpressionMatch match = prefixed.match(trimmed);
    return match.hasMatch() ? match.captured(1) : trimmed;
}

ReplyIntent ApplyReply(Database &db, const QString &from, const QString &text, const QString &time)
{
    const ReplyIntent intent = ClassifyReply(text);
    const QString number = OptOutNumber(from);
    if (intent == ReplyIntent::None || number.isEmpty())
        return ReplyIntent::None;
    // The intent is returned when the table changed. A second "TD" from a listed number, or an
    // opt-in from one not listed, gives None.
    if (intent == ReplyIntent::OptOut)
        return insertNumber(db, number, readableTime(time), text.trimmed()) ? intent : ReplyIntent::None;
    return RemoveOptOut(db, number) ? intent : ReplyIntent::None;
}

std::vector<OptOutEntry> OptOutEntries(Database &db)
{
    std::vector<OptOutEntry> entries;
    // The time is sorted as text; for yyyy-MM-dd HH:mm:ss that is also the order in time. The
    // number settles ties.
    Statement query = db.prepare(QStringLiteral(
        "SELECT MobilePhone, OptOutTime, SmsContent FROM MYN_OptOut ORDER BY OptOutTime DESC, MobilePhone"));
    while (query.step())
        entries.push_back({query.text(0), query.text(1), query.text(2)});
    return entries;
}

NumberSet LoadOptOutNumbers(Database &db)
{
    NumberSet numbers;
    // Reserving for the row count spares the set from rehashing while it fills.
    numbers.reserve(db.queryValue(QStringLiteral("SELECT count(*) FROM MYN_OptOut")).toLongLong());
    // In the order of the key, from its index alone: fewer pages to read than the whole rows.
    Statement query = db.prepare(QStringLiteral("SELECT MobilePhone FROM MYN_OptOut ORDER BY MobilePhone"));
    while (query.step())
        numbers.insertUtf8(query.utf8(0));
    return numbers;
}

QString OptOutRefusalMessage(const QString &typed, OptOutRefusal refusal)
{
    if (refusal == OptOutRefusal::None)
        return {};
    // The opening quotation mark stands here and the closing one begins each of the two endings,
    // so a new ending needs it as well.
    return QStringLiteral("“") + typed.trimmed() +
           (refusal == OptOutRefusal::Listed ? QStringLiteral("”已在退订名单中。")
                                             : QStringLiteral("”不是手机或小灵通号码。"));
}

bool AddOptOut(Database &db, const QString &number, const QString &time, OptOutRefusal *why, const QString &message)
{
    const QString entry = OptOutNumber(number);
    OptOutRefusal refusal = OptOutRefusal::None;
    // The check comes before the insert, so text that is no number does not reach the table. why
    // is written on success too, as None, and the caller need not reset it.
    if (!isNumber(entry))
        refusal = OptOutRefusal::NotANumber;
    else if (!insertNumber(db, entry, time, message))
        refusal = OptOutRefusal::Listed;
    if (why)
        *why = refusal;
    return refusal == OptOutRefusal::None;
}

bool RemoveOptOut(Database &db, const QString &number)
{
    // Normalised like the stored numbers, so "+86 138 0013 8002" removes the entry 13800138002.
    return db.execute(QStringLiteral("DELETE FROM MYN_OptOut WHERE MobilePhone = ?"), OptOutNumber(number)) > 0;
}

OptOutImportResult ImportOptOutFile(Database &db, const QString &file, const QString &time)
{
    OptOutImportResult result;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        result.error = in.errorString();
        return result;
    }
    static const QRegularExpression fieldEnd(QStringLiteral("[;,\\t]"));
    const QStringList lines =
        TextCodec::decodeUtf8OrGbk(in.readAll()).split(QRegularExpression(QStringLiteral("\\r?\\n|\\r")));
    // One transaction spans all lines, so the file is not committed row by row. DbError is not
    // caught here and reaches the caller before ok is set.
    Transaction transaction(db);
    for (const QString &line : lines) {
        // The first field alone is read, so a file from ExportOptOutFile can be imported again;
        // its times and messages are replaced by the given time and a fixed note. A number that
        // occurs twice in the file counts once as added and once as listed.
        const QString number = OptOutNumber(line.section(fieldEnd, 0, 0));
        if (number.isEmpty())
            continue;
        if (!isNumber(number))
            ++result.notNumbers;
        else if (insertNumber(db, number, time, QStringLiteral("文件导入")))
            ++result.added;
        else
            ++result.listed;
    }
    transaction.commit();
    result.ok = true;
    return result;
}

int ExportOptOutFile(Database &db, const QString &file, QString *error)
{
    QString text;
    int count = 0;
    for (const OptOutEntry &entry : OptOutEntries(db)) {
        QString message = entry.message;
        // A line break inside a message would split the entry into two lines of the file. A
        // semicolon may stay, since the message is the last field.
        message.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        text += entry.number + QLatin1Char(';') + entry.time + QLatin1Char(';') + message + QStringLiteral("\r\n");
        ++count;
    }
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed export
    // leaves an existing file as it was. Failure is -1, because 0 is the valid count of an empty
    // list.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(TextCodec::toGbk(text)) < 0 || !out.commit()) {
        if (error)
            *error = out.errorString();
        return -1;
    }
    return count;
}

QString OptOutHint()
{
    return Config::flag(ConfigKey::OptOutHint) ? Config::text(ConfigKey::OptOutHintText).trimmed() : QString();
}

QString WithOptOutHint(const QString &text, const QString &hint)
{
    // The endsWith test keeps the hint from being added twice when the text has already been
    // through here. An empty text stays empty and does not become a message made of the hint
    // alone.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || hint.isEmpty() || trimmed.endsWith(hint))
        return trimmed;
    return trimmed + hint;
}

bool IsOptedOut(const QString &number, const NumberSet &optedOut)
{
    // The plain lookup settles the usual case. The second is for longer forms such as
    // "8613800138002", which are stored without their prefix; up to 11 characters there is no
    // prefix to remove.
    return optedOut.contains(number) || (number.size() > 11 && optedOut.contains(OptOutNumber(number)));
}

int TickedOptedOut(const RecipientList &list, const NumberSet &optedOut)
{
    if (optedOut.size() == 0)
        return 0;
    int listed = 0;
    // The bool adds 0 or 1 per row. The condition is the same as in LeaveOutOptedOut, so this
    // count tells beforehand how many rows that call would untick.
    for (int row = 0; row < list.size(); ++row)
        listed += list.isTicked(row) && IsOptedOut(list.number(row), optedOut);
    return listed;
}

int LeaveOutOptedOut(RecipientList &list, const NumberSet &optedOut)
{
    if (optedOut.size() == 0)
        return 0;
    int left = 0;
    for (int row = 0; row < list.size(); ++row)
        if (list.isTicked(row) && IsOptedOut(list.number(row), optedOut)) {
            // The row is unticked and stays in the list, so the indexes of the loop remain valid.
            // A second call with the same set finds nothing left and returns 0.
            list.setTicked(row, false);
            ++left;
        }
    return left;
}
