#pragma once

#include "sending/Mailboxes.h"

#include <QString>

class Database;

// Where an unsettled page of the outbox or the failed box stands
// (MYN_PageState, one row per sign). A page whose request was answered
// readably has no state: it is settled in the sent or the failed box.
enum class PageState {
    NeverSubmitted = 0, // filed, its request not yet sent: a resend sends it
    Unknown = 1,        // its request went out without a readable answer ("结果未知")
};

// A submit's Result that no gateway answer defines: the answer was garbled,
// and the request may have been accepted.
bool IsUnreadableResult(int result);

// The statements below run inside the caller's transaction.

// Files a page's state under its send.
void FilePageState(Database &db, const QString &sign, PageState state, const QString &sendSign);
// Sets the state of a page (filing it when it has none).
void SetPageState(Database &db, const QString &sign, PageState state);
// The page was answered readably: it has no state any more.
void SettlePage(Database &db, const QString &sign);

// Takes the never-submitted pages of one send out of the outbox again (box
// rows, recipient rows, states); returns how many pages. Pages of the send
// already submitted stay where they are.
int WithdrawUnsubmitted(Database &db, const QString &sendSign);

// Takes a page out of its send: WithdrawUnsubmitted leaves it where it is.
void DetachFromSend(Database &db, const QString &sign);

// Rows of a box whose result is unknown, and their numbers (ArticleCount).
struct UnknownPages {
    qint64 rows = 0;
    qint64 numbers = 0;
};
UnknownPages CountUnknown(Database &db, Box box);
// True when the row ID of the box is a page whose result is unknown.
bool IsUnknownRow(Database &db, Box box, qint64 id);
