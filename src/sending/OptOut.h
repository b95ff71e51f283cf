#pragma once

#include "sending/NumberSet.h"

#include <QString>

#include <vector>

class Database;
class RecipientList;

// The opt-out list: numbers that replied "TD", "T", "退订" or "取消订阅"
// (or were entered by hand) are left out of every send until they reply
// "订阅" or "恢复". Kept in MYN_OptOut. Database failures throw DbError.

enum class ReplyIntent { None, OptOut, OptIn };

// What a received message asks for. Only a reply that is nothing but one of
// the words counts: case, full-width letters, blanks and punctuation around
// it do not matter ("td。", "ＴＤ", " 退订！"), anything more does ("T恤到货了").
ReplyIntent ClassifyReply(const QString &text);

// The number a reply or an entry stands for: as EnteredNumber gives it, with a country prefix
// (+86, 0086, 86) in front of an 11-digit mobile number taken off.
QString OptOutNumber(const QString &number);

// Acts on a received message inside the caller's transaction: an opt-out
// word lists its sender (with the time and the message), an opt-in word
// from a listed number takes it off. Returns what it did (None when the
// message was neither, or asked for what already held).
ReplyIntent ApplyReply(Database &db, const QString &from, const QString &text, const QString &time);

struct OptOutEntry {
    QString number;
    QString time;    // "yyyy-MM-dd hh:mm:ss" or the received message's own time
    QString message; // the reply, or "手工添加" / "文件导入"
};
std::vector<OptOutEntry> OptOutEntries(Database &db); // newest first
NumberSet LoadOptOutNumbers(Database &db);

// Adds a number by hand; false when it is no number or listed already.
// Why a number entered by hand was not added.
enum class OptOutRefusal { None, NotANumber, Listed };
// "“N”不是手机或小灵通号码。" or "“N”已在退订名单中。" for the number as typed.
QString OptOutRefusalMessage(const QString &typed, OptOutRefusal refusal);
bool AddOptOut(Database &db, const QString &number, const QString &time, OptOutRefusal *why = nullptr,
               const QString &message = QStringLiteral("手工添加"));
bool RemoveOptOut(Database &db, const QString &number);

struct OptOutImportResult {
    bool ok = false;
    QString error;
    int added = 0;
    int listed = 0;     // lines whose number was listed already (or came earlier in the file)
    int notNumbers = 0; // non-empty lines that hold no number
};
// One number a line (the first field of a line with ';', ',' or tabs), GBK
// or UTF-8; all in one transaction.
OptOutImportResult ImportOptOutFile(Database &db, const QString &file, const QString &time);
// One "number;time;message" line each, GBK, CR LF; -1 on failure.
int ExportOptOutFile(Database &db, const QString &file, QString *error = nullptr);

// The hint appended to every text sent when the system settings ask for it
// ("回T退订" unless edited); empty when they do not.
QString OptOutHint();
// The trimmed text with the hint after it (unless it ends with it already);
// an empty text stays empty. The pages and the charge count the hint too.
QString WithOptOutHint(const QString &text, const QString &hint);

// Whether a number (as a list holds it) is on the opt-out list.
bool IsOptedOut(const QString &number, const NumberSet &optedOut);
// How many ticked entries of a send's list are on the opt-out list.
int TickedOptedOut(const RecipientList &list, const NumberSet &optedOut);
// Unticks the listed numbers of a send's list; returns how many ticked
// entries it unticked.
int LeaveOutOptedOut(RecipientList &list, const NumberSet &optedOut);
