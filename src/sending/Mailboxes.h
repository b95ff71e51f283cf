#pragma once

#include "app/BoxGuard.h"

#include <QString>
#include <QVariant>

class Database;

// The five local boxes. The number of a box is its position under the tree's
// root and its image index.
enum class Box { In = 0, Draft = 1, Out = 2, Sent = 3, Failed = 4 };
constexpr int kBoxCount = 5;

struct BoxInfo {
    Box box;
    QString table; // MYN_InBox ...
    QString name;  // 收信箱 ...
    bool hasSign;  // rows may point to recipients in MYN_ViceTableRecord
};

const BoxInfo &boxInfo(Box box);
// The box of a tree position / image index; false for anything else.
bool boxFromIndex(int index, Box *box);

constexpr BoxSet boxBit(Box box)
{
    return 1u << unsigned(box);
}
// What a send or a resend changes: the box it takes its rows from, the sent
// box and the failed box.
constexpr BoxSet kSendBoxes = boxBit(Box::Out) | boxBit(Box::Sent) | boxBit(Box::Failed);
constexpr BoxSet ResendBoxes(Box from)
{
    return boxBit(from) | boxBit(Box::Sent) | boxBit(Box::Failed);
}
// The command that empties a box, as its menu item names it ("清空失败箱").
QString ClearCommandName(Box box);

// The tree node's text: the box name and its row count, 收信箱【12】; with
// rows whose result is unknown also their count, 失败箱【12，其中结果未知3】.
QString BoxNodeText(Box box, qint64 rows, qint64 unknownRows = 0);
qint64 BoxRowCount(Database &db, Box box);

// The one form every box shows its send times in, yyyy-mm-dd hh:mm:ss:
// sent pages are stored so, received messages as the gateway gives them
// (yyyymmddhhmmss). A text of neither form is shown as it is.
QString BoxTimeText(const QString &stored);

// The grid's statement for a box, newest first; pages filed in the same
// second (the pages of one send) in the order they were sent.
QString ShowBoxSql(Box box);
// The grid's statement when no box is chosen: a box's columns, no rows.
QString NoBoxSql();
// The statement of an export: the five columns the file holds, in the
// grid's order.
QString ExportBoxSql(Box box);

// Deletes every row of a box; for the boxes with signs also their recipient
// rows, in one transaction. When no recipient row is left afterwards, the
// recipient table is re-created empty. True when the box was emptied; false
// with the reason when the database refused or another command is changing
// the box (BoxGuard.h).
bool ClearBox(Database &db, Box box, QString *error = nullptr);

// Moves the rows of one box that match column = value into another, in one
// transaction (copy, then delete). False, with both boxes unchanged, when the
// database refuses.
bool MoveBoxRows(Database &db, Box from, Box to, const QString &column, const QVariant &value,
                 QString *error = nullptr);
// The same inside the caller's transaction; column is one of ours. Throws DbError.
void MoveBoxRowsIn(Database &db, Box from, Box to, const QString &column, const QVariant &value);
