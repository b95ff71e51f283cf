/*
 * Maps the five boxes to their tables and builds the texts and SQL that the tree, the grid and the
 * export use for them. A lookup through boxInfo turns a Box into its table, name and sign flag.
 * The statement builders return SQL for the caller to run, while ClearBox, BoxRowCount and the
 * move functions work directly on the Database they are given. ClearBox claims its box before it
 * touches a row; the move functions take no claim themselves.
 */
#include "sending/Mailboxes.h"

#include "app/Schema.h"
#include "platform/db/Database.h"

#include <QDateTime>
#include <QDebug>
#include <QRegularExpression>

namespace {

// Indexed by the value of Box, so the rows must stay in the order of the enum: Box::Sent is 3 and
// finds the fourth row.
const BoxInfo kBoxes[kBoxCount] = {
    {Box::In, QStringLiteral("MYN_InBox"), QStringLiteral("收信箱"), false},
    {Box::Draft, QStringLiteral("MYN_DraftBox"), QStringLiteral("草稿箱"), true},
    {Box::Out, QStringLiteral("MYN_OutBox"), QStringLiteral("发信箱"), true},
    {Box::Sent, QStringLiteral("MYN_SentBox"), QStringLiteral("已发送"), true},
    {Box::Failed, QStringLiteral("MYN_FailedBox"), QStringLiteral("失败箱"), true},
};

// Serves as both the INSERT list and the SELECT list in MoveBoxRowsIn, so the values line up by
// position. ID is left out: a moved row does not carry its old one along.
const QString kBoxColumns = QStringLiteral("ArticleCount,MobilePhone,ClientName,SmsContent,SendTime,ViceTableSign");

} // namespace

const BoxInfo &boxInfo(Box box)
{
    return kBoxes[int(box)];
}

bool boxFromIndex(int index, Box *box)
{
    if (index < 0 || index >= kBoxCount)
        return false;
    *box = Box(index);
    return true;
}

QString ClearCommandName(Box box)
{
    return box == Box::Sent ? QStringLiteral("清空已发信息") : QStringLiteral("清空") + boxInfo(box).name;
}

QString BoxNodeText(Box box, qint64 rows, qint64 unknownRows)
{
    QString text = boxInfo(box).name + QStringLiteral("【") + QString::number(rows);
    if (unknownRows > 0)
        text += QStringLiteral("，其中结果未知") + QString::number(unknownRows);
    return text + QStringLiteral("】");
}

qint64 BoxRowCount(Database &db, Box box)
{
    return db.queryValue(QStringLiteral("select count(*) from ") + boxInfo(box).table).toLongLong();
}

QString BoxTimeText(const QString &stored)
{
    const QString text = stored.trimmed();
    static const QRegularExpression gatewayForm(QStringLiteral("^\\d{14}$"));
    const QDateTime at = gatewayForm.match(text).hasMatch()
                             ? QDateTime::fromString(text, QStringLiteral("yyyyMMddHHmmss"))
                             : ParseDbDateTime(text);
    // Fourteen digits can still be no date, for example with month 13; such a text comes back
    // trimmed but otherwise as stored.
    return at.isValid() ? DbDateTimeText(at) : text;
}

QString ShowBoxSql(Box box)
{
    return QStringLiteral("select * from ") + boxInfo(box).table + QStringLiteral(" order by SendTime DESC, ID");
}

QString NoBoxSql()
{
    return QStringLiteral("select * from MYN_InBox where 0");
}

QString ExportBoxSql(Box box)
{
    return QStringLiteral("select ArticleCount,MobilePhone,ClientName,SmsContent,SendTime from ") + boxInfo(box).table +
           QStringLiteral(" order by SendTime DESC, ID");
}

bool ClearBox(Database &db, Box box, QString *error)
{
    const QString table = boxInfo(box).table;
    // The claim is a local of the whole function, so it also spans the reset of the recipient
    // table further down.
    const BoxClaim claim = BoxClaim::take(db.fileName(), boxBit(box), ClearCommandName(box));
    if (!claim.held()) {
        if (error)
            *error = claim.refusal();
        return false;
    }
    try {
        Transaction transaction(db);
        if (boxInfo(box).hasSign) {
            // Recipient and page-state rows go first, because both subqueries read the signs from
            // the box's own rows. Once those are deleted, nothing would tell which recipients
            // belonged to them.
            db.exec(QStringLiteral("DELETE FROM MYN_ViceTableRecord WHERE ViceTableSign IN "
                                   "(SELECT trim(ViceTableSign) FROM ") +
                    table + QStringLiteral(" WHERE ViceTableSign IS NOT NULL)"));
            db.exec(QStringLiteral("DELETE FROM MYN_PageState WHERE ViceTableSign IN (SELECT ViceTableSign FROM ") +
                    table + QStringLiteral(")"));
        }
        db.exec(QStringLiteral("DELETE FROM ") + table);
        transaction.commit();
    } catch (const DbError &e) {
        if (error)
            *error = e.message();
        return false;
    }
    // The boxes with signs share MYN_ViceTableRecord, so it is reset just when no row is left in
    // it at all. The box is already emptied and committed here, so a failed count skips the reset
    // and the result is still true.
    if (boxInfo(box).hasSign) {
        bool empty = false;
        try {
            empty = db.queryValue(QStringLiteral("select Count(*) from MYN_ViceTableRecord")).toLongLong() == 0;
        } catch (const DbError &) {
            empty = false; // an error counts as not empty
        }
        if (empty)
            ResetViceTable(db);
    }
    return true;
}

void MoveBoxRowsIn(Database &db, Box from, Box to, const QString &column, const QVariant &value)
{
    const QString source = boxInfo(from).table;
    // The value is bound, but SQL takes no bound parameter for a column name, so column is joined
    // into the statement as text.
    db.execute(QStringLiteral("INSERT INTO ") + boxInfo(to).table + QLatin1Char('(') + kBoxColumns +
                   QStringLiteral(") SELECT ") + kBoxColumns + QStringLiteral(" FROM ") + source +
                   QStringLiteral(" WHERE ") + column + QStringLiteral("=?"),
               value);
    db.execute(QStringLiteral("DELETE FROM ") + source + QStringLiteral(" WHERE ") + column + QStringLiteral("=?"),
               value);
}

bool MoveBoxRows(Database &db, Box from, Box to, const QString &column, const QVariant &value, QString *error)
{
    try {
        Transaction transaction(db);
        MoveBoxRowsIn(db, from, to, column, value);
        transaction.commit();
    } catch (const DbError &e) {
        qWarning() << "moving" << column << value << "from" << boxInfo(from).table << "to" << boxInfo(to).table
                   << "failed:" << e.message();
        if (error)
            *error = e.message();
        return false;
    }
    return true;
}
