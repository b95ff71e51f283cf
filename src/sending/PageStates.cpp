/*
 * Keeps the MYN_PageState rows that mark a page as not yet submitted (0) or of unknown result (1),
 * and joins them to a box table by ViceTableSign to count or test unknown rows. A page without a
 * row here counts as settled, so settling is a plain delete. No transaction is opened here: the
 * caller's own keeps the states in step with the boxes.
 */
#include "sending/PageStates.h"

#include "gateway/ResultCodes.h"
#include "platform/db/Database.h"

namespace {

// The rows of a box with an unknown result; the table name is one of ours.
QString unknownRowsSql(Box box, const QString &what)
{
    return QStringLiteral("SELECT ") + what + QStringLiteral(" FROM ") + boxInfo(box).table +
           QStringLiteral(" b JOIN MYN_PageState s ON s.ViceTableSign = b.ViceTableSign WHERE s.State = 1");
}

} // namespace

bool IsUnreadableResult(int result)
{
    // A non-zero code is unreadable just when ResultMessageFor has no message for it; 0 is the
    // accepted result.
    return result != 0 && !ResultMessageFor(result);
}

void FilePageState(Database &db, const QString &sign, PageState state, const QString &sendSign)
{
    db.execute(QStringLiteral("INSERT OR REPLACE INTO MYN_PageState(ViceTableSign,State,SendSign) VALUES(?,?,?)"), sign,
               int(state), sendSign);
}

void SetPageState(Database &db, const QString &sign, PageState state)
{
    // The UPDATE leaves SendSign as it was, which filing anew would overwrite. A row is inserted,
    // without a send, when none matched.
    if (db.execute(QStringLiteral("UPDATE MYN_PageState SET State=? WHERE ViceTableSign=?"), int(state), sign) == 0)
        FilePageState(db, sign, state, QString());
}

void SettlePage(Database &db, const QString &sign)
{
    db.execute(QStringLiteral("DELETE FROM MYN_PageState WHERE ViceTableSign=?"), sign);
}

int WithdrawUnsubmitted(Database &db, const QString &sendSign)
{
    const QString pages = QStringLiteral("(SELECT ViceTableSign FROM MYN_PageState WHERE SendSign=? AND State=0)");
    db.execute(QStringLiteral("DELETE FROM MYN_ViceTableRecord WHERE ViceTableSign IN ") + pages, sendSign);
    const int rows = db.execute(QStringLiteral("DELETE FROM MYN_OutBox WHERE ViceTableSign IN ") + pages, sendSign);
    // The states go last: both deletes above find their pages through them.
    db.execute(QStringLiteral("DELETE FROM MYN_PageState WHERE SendSign=? AND State=0"), sendSign);
    return rows;
}

void DetachFromSend(Database &db, const QString &sign)
{
    // A NULL SendSign matches no SendSign=? test, while State stays as it was.
    db.execute(QStringLiteral("UPDATE MYN_PageState SET SendSign=NULL WHERE ViceTableSign=?"), sign);
}

UnknownPages CountUnknown(Database &db, Box box)
{
    UnknownPages pages;
    // Most of the time no page is unknown; the join would still read the
    // whole box (a sent box of a million pages on every count) for nothing.
    if (!boxInfo(box).hasSign ||
        db.queryValue(QStringLiteral("SELECT EXISTS (SELECT 1 FROM MYN_PageState WHERE State = 1)")).toInt() == 0)
        return pages;
    Statement query = db.prepare(unknownRowsSql(box, QStringLiteral("count(*), coalesce(sum(b.ArticleCount),0)")));
    if (query.step()) {
        pages.rows = query.integer(0);
        pages.numbers = query.integer(1);
    }
    return pages;
}

bool IsUnknownRow(Database &db, Box box, qint64 id)
{
    if (!boxInfo(box).hasSign)
        return false;
    return db.queryValue(unknownRowsSql(box, QStringLiteral("count(*)")) + QStringLiteral(" AND b.ID=?"), id)
               .toLongLong() > 0;
}
