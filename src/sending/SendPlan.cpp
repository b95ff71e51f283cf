/*
 * Does the arithmetic and the wording around a send. Text is trimmed and cut into pages, ticked
 * rows are cut into batches, and the checks run in two steps: CheckBeforeOnline with the limits
 * held so far, then the balance check once the account is online. A failed check comes back as a
 * CheckOutcome with its message, a default-constructed one means passed. SendTally gathers the
 * gateway's answers page by page and SendSummary words the totals. The functions keep no state
 * between calls; the tally belongs to the caller.
 */
#include "sending/SendPlan.h"

#include "sending/RecipientList.h"
#include "sending/SplitPages.h"

#include "gateway/ResultCodes.h"

namespace {

// Rounds up: at 70 characters a page, 70 give (70 + 69) / 70 = 1, 71 give 2 and an empty text
// gives 0. pageChars must be above zero; the callers see to that with a default, a constant or an
// early return.
int pagesFor(qsizetype length, int pageChars)
{
    return int((length + pageChars - 1) / pageChars);
}

CheckOutcome refuse(SendCheck check, const QString &message, int kind)
{
    return {check, message, kind};
}

constexpr int kWarning = 0;
constexpr int kInformation = 2;
constexpr int kConfirmation = 3;

} // namespace

int MobilePageLength(int mobilePageChars)
{
    return mobilePageChars > 0 ? mobilePageChars : kDefaultMobilePageChars;
}

PageCounts CountPages(const QString &text, bool online, int mobilePageChars)
{
    if (!online)
        return {};
    const qsizetype length = CharacterCount(text.trimmed());
    return {pagesFor(length, MobilePageLength(mobilePageChars)), pagesFor(length, kPhsPageChars)};
}

QStringList PreviewPages(const MessageOptions &options, int mobilePageChars)
{
    return SplitPages(options.text.trimmed(), MobilePageLength(mobilePageChars), options.pattern.trimmed(),
                      options.numbering);
}

QStringList MobilePages(const MessageOptions &options, int mobilePageChars)
{
    // A long message is one page whatever its length, without pattern or numbering;
    // ChargedMessages works out its cost later. An empty text gives no page at all, not one empty
    // page.
    if (options.longMode) {
        const QString text = options.text.trimmed();
        return text.isEmpty() ? QStringList() : QStringList{text};
    }
    return PreviewPages(options, mobilePageChars);
}

QStringList PhsPages(const MessageOptions &options)
{
    return SplitPages(options.text.trimmed(), kPhsPageChars, options.pattern.trimmed(), options.numbering);
}

bool ScheduleInWindow(const QDateTime &at, const QDateTime &now)
{
    if (!at.isValid())
        return false;
    // Whole seconds: a schedule for the current second is not in the past.
    const QDateTime from = now.addMSecs(-now.time().msec());
    const qint64 seconds = from.secsTo(at);
    // Must come before the division: that truncates towards zero, so one second in the past would
    // count as day 0 and pass.
    if (seconds < 0)
        return false;
    // Counts whole days: 365 days 23:59:59 ahead is 31622399 / 86400 = 365 and passes, one second
    // more gives 366 and is refused.
    return seconds / 86400 < 366;
}

QString WireScheduleTime(const QDateTime &at)
{
    return at.toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString BoxScheduleTime(const QDateTime &at)
{
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime ParseScheduleTime(const QString &date, const QString &time)
{
    const QDate day = QDate::fromString(date.trimmed(), QStringLiteral("yyyy-MM-dd"));
    const QTime clock = QTime::fromString(time.trimmed(), QStringLiteral("HH:mm:ss"));
    // The invalid QDateTime returned here is refused by ScheduleInWindow, so callers may pass it
    // on unchecked.
    if (!day.isValid() || !clock.isValid())
        return {};
    return QDateTime(day, clock);
}

// The first check that fails decides the message, so the order of the tests is what the user sees.
// The balance is left out here because going online may bring newer limits.
CheckOutcome CheckBeforeOnline(const ListCounts &lists, const MessageOptions &options, const AccountLimits &limits,
                               const ForbiddenWords &words, const QDateTime &now)
{
    if (lists.mobileTotal == 0 && lists.phsTotal == 0)
        return refuse(SendCheck::NoNumbers, QStringLiteral("请导入手机号！"), kConfirmation);
    // Opted-out entries arrive already unticked, so this case also meets the next condition and
    // has to be tested first to get its own message.
    if (lists.mobileTicked == 0 && lists.phsTicked == 0 && lists.optedOut > 0)
        return refuse(SendCheck::AllOptedOut,
                      QStringLiteral("所选的 ") + QString::number(lists.optedOut) +
                          QStringLiteral(" 个号码都已退订，没有可发送的号码。"),
                      kInformation);
    if (lists.mobileTicked == 0 && lists.phsTicked == 0)
        return refuse(SendCheck::NoneTicked, QStringLiteral("请选择要发送的手机号！"), kConfirmation);
    const QString text = options.text.trimmed();
    if (text.isEmpty())
        return refuse(SendCheck::EmptyText, QStringLiteral("请输入短信内容！"), kConfirmation);
    // With a limit of 0 any text of one character or more is refused in long mode.
    if (options.longMode && CharacterCount(text) > limits.longSmsMaxChars)
        return refuse(SendCheck::LongTooLong,
                      QStringLiteral("长短信模式发送 总长度不能大于") + QString::number(limits.longSmsMaxChars) +
                          QStringLiteral("字！"),
                      kConfirmation);
    if (options.scheduled && !ScheduleInWindow(options.scheduleAt, now))
        return refuse(SendCheck::ScheduleWindow,
                      QStringLiteral("定时短信发送时间不得小于当前时间，并且时间不得大于一年！"), kConfirmation);
    const QString word = words.firstIn(text);
    if (!word.isEmpty())
        return refuse(SendCheck::ForbiddenWord, QStringLiteral("内容有非法字符【") + word + QStringLiteral("】"),
                      kWarning);
    return {};
}

namespace {
QString lossyTextStatement(const QStringList &characters)
{
    return QStringLiteral("短信内容中的字符【") + characters.join(QStringLiteral("】【")) +
           QStringLiteral("】无法通过短信发送，手机上会显示为“?”。");
}
} // namespace

QString LossyTextQuestion(const QStringList &characters)
{
    return lossyTextStatement(characters) + QStringLiteral("是否仍然发送？");
}

QString LossyTextRefusal(const QStringList &characters)
{
    return lossyTextStatement(characters) + QStringLiteral("请修改内容后再发送。");
}

CheckOutcome CheckBalance(const ListCounts &lists, const MessageOptions &options, const AccountLimits &limits)
{
    const PageCounts pages = CountPages(options.text, true, limits.mobilePageChars);
    // Widened before multiplying, so that a large list times many pages does not overflow int. For
    // example, 3 mobile numbers at 2 pages and 1 PHS number at 3 pages need 9 pages.
    return CheckBalanceForPages(
        qint64(lists.mobileTicked) * pages.mobilePages + qint64(lists.phsTicked) * pages.phsPages, limits);
}

CheckOutcome CheckBalanceForPages(qint64 pages, const AccountLimits &limits)
{
    // A balance that is just enough passes: 9 pages cost 90 points, so 90 is accepted and 89
    // refused.
    if (pages * kPointsPerPage > limits.balancePoints)
        return refuse(SendCheck::Balance, QStringLiteral("账号余额不足，请联系客服充值！"), kInformation);
    return {};
}

std::vector<Batch> PlanBatches(const RecipientList &list, int size)
{
    std::vector<Batch> batches;
    Batch current;
    for (int row = 0; row < list.size(); ++row) {
        if (!list.isTicked(row))
            continue;
        current.numbers.append(list.number(row));
        // Counts unticked rows too. With rows 1, 3 and 4 ticked and a size of 2, the batches are
        // {1, 3} ending at 3 and {4} ending at 4.
        current.lastPosition = row + 1;
        if (current.numbers.size() == size) {
            batches.push_back(std::move(current));
            // The moved-from batch has no dependable content, so a fresh one is started for the
            // next number.
            current = Batch();
        }
    }
    if (!current.numbers.isEmpty())
        batches.push_back(std::move(current));
    return batches;
}

int ChargedMessages(const QString &page, bool longMessage, int longSmsFeeChars)
{
    if (!longMessage || longSmsFeeChars < 1)
        return 1;
    // 130 characters at 60 a message are charged as (130 + 59) / 60 = 3. The lower bound of 1
    // covers an empty page.
    return qMax(1, pagesFor(CharacterCount(page), longSmsFeeChars));
}

void SendTally::add(int result, int count, int chargePerNumber, bool noAnswer)
{
    // An accepted page counts once per number in sent but chargePerNumber times in charged: 1000
    // numbers at 2 messages add 1000 and 2000. Anything else goes to failed, and unknown repeats
    // part of failed, so the two must not be added together.
    if (result == 0) {
        sent += count;
        charged += qint64(count) * chargePerNumber;
        return;
    }
    failed += count;
    refusedBy[result] += count;
    if (noAnswer)
        unknown += count;
}

namespace {

QString refusalText(int code)
{
    // A code without a known text is still shown by its number, so the user can quote it.
    const std::optional<ResultMessage> message = ResultMessageFor(code);
    if (message)
        return message->text + QStringLiteral("（代码 ") + QString::number(code) + QStringLiteral("）");
    return QStringLiteral("网关答复无法识别（代码 ") + QString::number(code) + QStringLiteral("）");
}

} // namespace

QString SendSummary(const SendTally &tally, bool pagesApart)
{
    QString text = QStringLiteral("本次共发送短信 ") + QString::number(tally.numbers) + QStringLiteral(" 条，成功 ") +
                   QString::number(tally.sent) + QStringLiteral(" 条，失败 ") + QString::number(tally.failed) +
                   QStringLiteral(" 条。扣费") + QString::number(tally.charged) + QStringLiteral("条。");
    if (pagesApart)
        text += QStringLiteral("\n发送号码 ") + QString::number(tally.numbers) + QStringLiteral(" 个，短信 ") +
                QString::number(tally.sent + tally.failed) + QStringLiteral(" 页：成功 ") +
                QString::number(tally.sent) + QStringLiteral(" 页，失败 ") + QString::number(tally.failed) +
                QStringLiteral(" 页。");
    // The two differ when an accepted page was charged as more than one message; otherwise this
    // line would only repeat the first sentence.
    if (tally.charged != tally.sent)
        text += QStringLiteral("\n长短信按字数计费：成功的 ") + QString::number(tally.sent) +
                QStringLiteral(" 页共扣费 ") + QString::number(tally.charged) + QStringLiteral(" 条。");
    if (!tally.refusedBy.empty()) {
        QStringList reasons;
        for (const auto &[code, count] : tally.refusedBy)
            reasons << refusalText(code) + QLatin1Char(' ') + QString::number(count) + QStringLiteral(" 页");
        text += QStringLiteral("\n失败原因：") + reasons.join(QStringLiteral("；")) + QStringLiteral("。");
    }
    if (tally.unknown > 0)
        text += QStringLiteral("\n其中 ") + QString::number(tally.unknown) +
                QStringLiteral(" 条结果未知（网关未作答，可能已送达并扣费），留在失败箱中，重新发送前会先询问。");
    return text;
}
