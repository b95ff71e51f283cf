#pragma once

#include <QList>
#include <QString>

class Database;

// The two bulk edits of the contact page, each one statement over the whole
// contact table (whatever group is shown): the bulk replace ("替换") and the
// duplicate filter ("过滤"). Values reach the statements only as bound
// parameters; the column comes only from the replace's fixed list or from
// the definition rows, checked against MYN_ClientInfo's own columns.

// A column the user picks by its caption.
struct EditField {
    QString caption;
    QString column; // as MYN_ClientInfo spells it
};

// ---- bulk replace --------------------------------------------------------------

inline const QString kReplaceFindEmpty = QStringLiteral("请输入查找内容！");

// The replace's fixed field list ("客户姓名" ClientName ... "公司名称" CompanyName).
const QList<EditField> &ReplaceFields();
// The column of the fixed list named by a column name (case ignored) or a
// caption (blanks ignored, so "QQ号码" finds "QQ  号码"); empty when none.
QString ReplaceColumn(const QString &nameOrCaption);

enum class ReplaceResult { Done, NoSuchField, EmptyFind };

// Sets the column to the trimmed replace text in every contact whose value
// equals the trimmed find text (the column's comparison: Latin letters
// without regard to case). A find text that is exactly empty is refused; one
// of blanks only passes and matches the contacts whose value is empty text.
// The replacement may be empty. *changed gets the number of contacts
// changed. Throws DbError.
ReplaceResult ReplaceClientValues(Database &db, const QString &column, const QString &findText,
                                  const QString &replaceText, int *changed = nullptr);

// ---- duplicate filter ----------------------------------------------------------

// Which contact of a group of duplicates stays.
enum class KeepRecord {
    Last,  // "保留最后记录": the highest ID, the one added last
    First, // "保留最早记录": the lowest ID
};

// The filter's fields: the definition rows the view shows, in its order,
// except Sex. Throws DbError.
QList<EditField> FilterFields(Database &db, const QString &viewName);
// The column of a definition row (not Sex) named by a column name (case
// ignored) or a caption, whatever view shows it; empty when none.
QString FilterColumn(Database &db, const QString &nameOrCaption);

// The filter's statements for a column (a checked column name). A value
// that is null, empty or only blanks is no value: such contacts are never
// duplicates and never deleted.
QString DuplicateCountSql(const QString &column, KeepRecord keep);  // how many the filter deletes
QString DuplicateDeleteSql(const QString &column, KeepRecord keep); // the delete itself

// How many contacts the filter would delete. Throws DbError.
qint64 CountDuplicates(Database &db, const QString &column, KeepRecord keep);
// Deletes every contact that shares a value of the column with another,
// except the one kept; returns the number deleted. Throws DbError (nothing is
// deleted then).
int DeleteDuplicates(Database &db, const QString &column, KeepRecord keep);

// The question before a filter that deletes (OK and Cancel), and the answer
// for one that deletes nothing.
QString DuplicateQuestion(const QString &caption, qint64 count);
QString NoDuplicatesMessage(const QString &caption);
