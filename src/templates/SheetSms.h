#pragma once

#include "sending/SmsSender.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class Database;
class ForbiddenWords;

// Spreadsheet-driven sending: every row of a worksheet is one message (a
// number, its text, optionally a send time). The rows are read from the sheet
// readers, sent row by row through SmsSender or saved as drafts. No widgets;
// the windows and moyun-cli call it.

// The most rows the message list holds.
inline constexpr int kSheetSmsMaxRows = 500;

// A worksheet and the columns read as number, text and send time. A column is
// named as the table declares it (its header text, or F1, F2, ... without a
// header row); F1, F2, ... also name a column by position under a header.
struct SheetSmsSource {
    QString path;
    QString sheet; // empty: the first worksheet
    bool header = true;
    QString numberColumn;
    QString textColumn;
    QString timeColumn; // empty: no send times
};

// One message row, its cells trimmed as read.
struct SheetSmsRow {
    QString number;
    QString text;
    QString timeText;
};

struct SheetSmsRows {
    std::vector<SheetSmsRow> rows;
    int emptyNumbers = 0; // rows read whose number cell is empty: left out
    bool cut = false;     // the worksheet has more rows than were read
};

// fraction: how much of the work is done, 0 to 1. Returning false cancels.
using SheetProgressFn = std::function<bool(double fraction)>;

// The position of a column among the table's columns: its name, else F1,
// F2, ... by position; -1 when there is none.
int SheetColumnIndex(const QStringList &columns, const QString &name);

// Reads the rows of the source, streamed, at most maxRows data rows (0: all);
// rows whose number is empty are left out after that cut. False and *error
// when the workbook, the worksheet or a column cannot be read, or progress
// cancelled (*error then empty).
bool ReadSheetSmsRows(const SheetSmsSource &source, int maxRows, SheetSmsRows &out, QString *error,
                      const SheetProgressFn &progress = {});

// A number starting with 1 is a mobile number, one starting with 0 a PHS
// number; any other number is not sent.
enum class SheetNumberKind { Mobile, Phs, Other };
SheetNumberKind SheetNumberKindOf(const QString &number);

// The pages a row is sent as: a mobile number's text split at the account's
// mobile page length (70 when the gateway gave none), a PHS number's at 58
// characters, never numbered; no pages for any other number.
QStringList SheetRowPages(const QString &number, const QString &text, int mobilePageChars);
// The pages the preview shows: every number not starting with 1 as a PHS number.
QStringList SheetPreviewPages(const QString &number, const QString &text, int mobilePageChars);

// The send time of a row: its time text read as "yyyy-mm-dd hh:mm:ss" (or
// with "/" and without seconds), now when it cannot be read.
QDateTime SheetRowTime(const QString &timeText, const QDateTime &now);

// The characters of the rows' texts GBK cannot carry, each once, in order.
QStringList SheetRowsLossyCharacters(const std::vector<SheetSmsRow> &rows);

struct SheetDraftsResult {
    int saved = 0;
    int failed = 0;    // rows the database refused
    QString error;     // the first refusal, or why nothing was saved
    bool busy = false; // another command is changing the draft box: nothing saved
    bool cancelled = false;
};
// Saves every row into the draft box: its number, its whole text and its
// time text exactly as read (no send time when empty). A row the database
// refuses is counted and the others are saved.
SheetDraftsResult SaveSheetDrafts(Database &db, const std::vector<SheetSmsRow> &rows,
                                  const SheetProgressFn &progress = {});

// What a spreadsheet send did, row by row and page by page.
struct SheetSendResult {
    SendResult send;       // the pages (numbers x pages); its refusal when the send did not run
    int forbidden = 0;     // rows with a forbidden word: filed once in the failed box, not sent
    QString forbiddenWord; // the word of the last such row
    int otherNumbers = 0;  // rows whose number starts with neither 1 nor 0: not sent
    int noText = 0;        // rows without a text: not sent
    int emptyNumbers = 0;  // rows of the worksheet without a number (SheetSmsRows::emptyNumbers)
    bool ran() const { return send.ran(); }
    // The closing message: the pages, then the rows left out and why.
    QString summary() const;
};

// Sends the rows through the sender, each row a copy of its own for its
// number (a number on several rows gets each row): a mobile or PHS row's
// pages (SheetRowPages of its text with the opt-out hint, with the page
// length of the account once online), scheduled for its time when it has a
// time text. The rows with a forbidden
// word (the first in file order counts) are not sent: each is filed once,
// whole, in the failed box when the send ran (or had nothing to send). The
// sender's own checks apply (opt-out list, GBK, the balance with the rows'
// pages, going online); the progress, the cancel and the GBK question are
// the sender's, set by the caller.
SheetSendResult SendSheetRows(SmsSender &sender, Database &db, const std::vector<SheetSmsRow> &rows,
                              const ForbiddenWords &words, const AccountLimits &current,
                              const SmsSender::GoOnline &goOnline, const QDateTime &now,
                              const QString &optOutHint = QString());
