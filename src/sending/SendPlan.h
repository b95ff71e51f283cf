#pragma once

#include "sending/ForbiddenWords.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

class RecipientList;

// What a send needs to know of the account (the answers of the start-up
// queries held for the run).
struct AccountLimits {
    qint64 balancePoints = 0; // balance x 100; one page costs 10 points
    int mobilePageChars = 0;  // characters of one mobile page
    int longSmsMaxChars = 0;  // longest long message; 0 when the account has none
    int longSmsFeeChars = 0;  // characters charged as one page of a long message
};

// The PHS page length is fixed.
constexpr int kPhsPageChars = 58;
// The mobile page length when the gateway gave none (0, or a failed fee
// query): what one plain request's content field holds, so no page is cut
// on the wire.
constexpr int kDefaultMobilePageChars = 70;
// The gateway's page length, or the default when it gave none.
int MobilePageLength(int mobilePageChars);
// Points one page costs.
constexpr int kPointsPerPage = 10;
// Most numbers in one request.
constexpr int kBatchSize = 1000;

// The message options of one send.
struct MessageOptions {
    QString text; // as typed; trimmed before use
    bool numbering = false;
    QString pattern; // page-number pattern, trimmed before use
    bool longMode = false;
    bool scheduled = false;
    QDateTime scheduleAt; // local date and time of a scheduled send
};

// Pages one number needs, as the window's counter shows them (page-number
// prefixes and long-message mode not counted); both 0 offline. Without a
// mobile page length from the gateway, mobile pages are counted by the
// default length.
struct PageCounts {
    int mobilePages = 0;
    int phsPages = 0;
};
PageCounts CountPages(const QString &text, bool online, int mobilePageChars);

// The page texts of each list for a send; mobile pages are cut by
// MobilePageLength.
QStringList MobilePages(const MessageOptions &options, int mobilePageChars);
QStringList PhsPages(const MessageOptions &options);
// What the preview shows for mobile numbers (long-message mode not considered).
QStringList PreviewPages(const MessageOptions &options, int mobilePageChars);

// The checks before a send, in their order.
enum class SendCheck {
    Passed,
    NoNumbers,  // both lists empty
    NoneTicked, // nothing ticked
    EmptyText,
    LongTooLong,    // long-message mode and the text over the limit
    ScheduleWindow, // the schedule lies in the past or a year or more ahead
    ForbiddenWord,
    Offline, // still offline after the login offer (no message)
    Balance,
    BoxesBusy,        // another command is changing the outbox, the sent or the failed box
    LossyText,        // characters GBK cannot carry, and the user (or the caller) did not allow them
    AllOptedOut,      // every ticked number is on the opt-out list
    OptOutUnreadable, // the opt-out list could not be read: nothing is sent
};

// What the user is told when a check fails: the message, and the message
// box kind (0 warning, 2 information, 3 confirmation).
struct CheckOutcome {
    SendCheck check = SendCheck::Passed;
    QString message;
    int kind = 0;
    bool passed() const { return check == SendCheck::Passed; }
};

struct ListCounts {
    int mobileTotal = 0;
    int mobileTicked = 0;
    int phsTotal = 0;
    int phsTicked = 0;
    int optedOut = 0; // ticked entries left out (unticked) because they opted out
};

// The checks that come before going online (numbers, text, long-message
// limit, schedule window, forbidden words).
CheckOutcome CheckBeforeOnline(const ListCounts &lists, const MessageOptions &options, const AccountLimits &limits,
                               const ForbiddenWords &words, const QDateTime &now);
// Characters the gateway's GBK cannot carry arrive as "?" on the phone: the
// question the windows ask before such a text is sent, and the refusal when
// nobody was asked.
QString LossyTextQuestion(const QStringList &characters);
QString LossyTextRefusal(const QStringList &characters);

// The balance check, with the page counts of the online state.
CheckOutcome CheckBalance(const ListCounts &lists, const MessageOptions &options, const AccountLimits &limits);
// The same for a send of pages counted already (numbers x pages).
CheckOutcome CheckBalanceForPages(qint64 pages, const AccountLimits &limits);

// A schedule is accepted from now on, up to (not including) 366 whole days ahead.
bool ScheduleInWindow(const QDateTime &at, const QDateTime &now);
// "yyyymmddhhmmss" of the gateway's schedule field.
QString WireScheduleTime(const QDateTime &at);
// "yyyy-mm-dd hh:mm:ss" of the boxes' SendTime.
QString BoxScheduleTime(const QDateTime &at);
// Reads "yyyy-mm-dd hh:mm:ss" (or the date and the time text apart); invalid
// when they do not form a date and time.
QDateTime ParseScheduleTime(const QString &date, const QString &time);

// One batch of ticked numbers, with the list position of its last entry.
struct Batch {
    QStringList numbers;
    int lastPosition = 0; // 1-based
};
// Cuts the ticked numbers of a list into batches of at most size numbers, in
// list order.
std::vector<Batch> PlanBatches(const RecipientList &list, int size = kBatchSize);

// Messages the gateway charges one number for an accepted page: one for a
// plain page; a long message one for every longSmsFeeChars characters begun
// (one when the gateway gave no such length).
int ChargedMessages(const QString &page, bool longMessage, int longSmsFeeChars);

// What the gateway made of the pages of a send or a resend, counted in
// numbers x pages (one number receiving one page counts 1).
struct SendTally {
    int numbers = 0;              // recipients reached (ticked numbers; after a stop, those reached)
    int sent = 0;                 // numbers x pages accepted by the gateway
    int failed = 0;               // numbers x pages refused or not answered
    int unknown = 0;              // of failed: requests that went out without a readable answer ("结果未知")
    qint64 charged = 0;           // messages charged, as the gateway counts them
    std::map<int, int> refusedBy; // failed numbers x pages by result code (1: no answer)
    // One answered page to count numbers: result 0 accepted, charging
    // chargePerNumber messages each.
    void add(int result, int count, int chargePerNumber, bool noAnswer);
};

// The closing message of a send and of a resend: the sentence of the boxes
// ("本次共发送短信 N 条，成功 S 条，失败 F 条。扣费C条。", the charge as the
// gateway counts it), then, with pagesApart, the numbers and the pages
// apart, and for failed pages each result code with its text and how many
// it refused. The unknown ones may have arrived, and the message says so.
QString SendSummary(const SendTally &tally, bool pagesApart = true);
