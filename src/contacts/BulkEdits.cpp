#include "contacts/BulkEdits.h"

#include "contacts/CustomFields.h"
#include "contacts/DisplayViews.h"
#include "platform/db/Database.h"

namespace {

QString withoutBlanks(QString text)
{
    text.remove(QLatin1Char(' '));
    return text;
}

// The column as MYN_ClientInfo spells it, or empty: no other text is ever
// written into a statement as a column name.
QString checkedColumn(Database &db, const QString &column)
{
    return ClientColumn(ClientColumns(db), column);
}

bool isSex(const QString &column)
{
    return column.trimmed().toUpper() == QLatin1String("SEX");
}

// Rows whose value of the column counts: not null, and not empty or blanks
// only (spaces, tabs, line breaks, no-break and ideographic spaces).
QString valued(const QString &column)
{
    return QStringLiteral("%1 IS NOT NULL AND trim(%1, ' ' || char(9, 10, 11, 12, 13, 160, 12288)) <> ''").arg(column);
}

// The contacts the filter deletes: those sharing a counted value with
// another, except the one kept of each value.
QString duplicateCondition(const QString &column, KeepRecord keep)
{
    const QString groups = QStringLiteral(" FROM MYN_ClientInfo WHERE ") + valued(column) +
                           QStringLiteral(" GROUP BY ") + column + QStringLiteral(" HAVING count(") + column +
                           QStringLiteral(") > 1");
    return column + QStringLiteral(" IN (SELECT ") + column + groups + QStringLiteral(") AND ID NOT IN (SELECT ") +
           (keep == KeepRecord::Last ? QStringLiteral("max(ID)") : QStringLiteral("min(ID)")) + groups +
           QLatin1Char(')');
}

} // namespace

const QList<EditField> &ReplaceFields()
{
    static const QList<EditField> fields{{QStringLiteral("客户姓名"), QStringLiteral("ClientName")},
                                         {QStringLiteral("身份证号"), QStringLiteral("ClientNationalID")},
                                         {QStringLiteral("手机号码"), QStringLiteral("MobilePhone")},
                                         {QStringLiteral("私人电话"), QStringLiteral("TelPhone")},
                                         {QStringLiteral("QQ  号码"), QStringLiteral("ClientQQ")},
                                         {QStringLiteral("私人MSN"), QStringLiteral("ClientMSN")},
                                         {QStringLiteral("电子邮箱"), QStringLiteral("ClientEmail")},
                                         {QStringLiteral("家庭地址"), QStringLiteral("ClientAddress")},
                                         {QStringLiteral("公司名称"), QStringLiteral("CompanyName")}};
    return fields;
}

QString ReplaceColumn(const QString &nameOrCaption)
{
    const QString wanted = nameOrCaption.trimmed();
    for (const EditField &field : ReplaceFields())
        if (field.column.compare(wanted, Qt::CaseInsensitive) == 0 ||
            withoutBlanks(field.caption) == withoutBlanks(wanted))
            return field.column;
    return QString();
}

ReplaceResult ReplaceClientValues(Database &db, const QString &column, const QString &findText,
                                  const QString &replaceText, int *changed)
{
    if (changed)
        *changed = 0;
    const QString listed = ReplaceColumn(column);
    const QString checked = listed.isEmpty() ? QString() : checkedColumn(db, listed);
    if (checked.isEmpty())
        return ReplaceResult::NoSuchField;
    if (findText.isEmpty())
        return ReplaceResult::EmptyFind;
    const int rows = db.execute(QStringLiteral("UPDATE MYN_ClientInfo SET ") + checked + QStringLiteral(" = ? WHERE ") +
                                    checked + QStringLiteral(" = ?"),
                                replaceText.trimmed(), findText.trimmed());
    if (changed)
        *changed = rows;
    return ReplaceResult::Done;
}

QList<EditField> FilterFields(Database &db, const QString &viewName)
{
    QList<EditField> fields;
    for (const FieldDef &field : ViewFields(db, viewName))
        if (!isSex(field.name))
            fields.append({field.caption, field.name});
    return fields;
}

QString FilterColumn(Database &db, const QString &nameOrCaption)
{
    const QString wanted = nameOrCaption.trimmed();
    const QList<FieldDef> fields = FieldDefinitions(db);
    // A column name first: a caption may be any text, also another column's name.
    for (const FieldDef &field : fields)
        if (!isSex(field.name) && field.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return field.name;
    for (const FieldDef &field : fields)
        if (!isSex(field.name) && field.caption == wanted)
            return field.name;
    return QString();
}

QString DuplicateCountSql(const QString &column, KeepRecord keep)
{
    return QStringLiteral("SELECT count(*) FROM MYN_ClientInfo WHERE ") + duplicateCondition(column, keep);
}

QString DuplicateDeleteSql(const QString &column, KeepRecord keep)
{
    return QStringLiteral("DELETE FROM MYN_ClientInfo WHERE ") + duplicateCondition(column, keep);
}

qint64 CountDuplicates(Database &db, const QString &column, KeepRecord keep)
{
    const QString checked = checkedColumn(db, column);
    if (checked.isEmpty())
        throw DbError(1, QStringLiteral("联系人表没有字段 %1").arg(column));
    return db.queryValue(DuplicateCountSql(checked, keep)).toLongLong();
}

int DeleteDuplicates(Database &db, const QString &column, KeepRecord keep)
{
    const QString checked = checkedColumn(db, column);
    if (checked.isEmpty())
        throw DbError(1, QStringLiteral("联系人表没有字段 %1").arg(column));
    return db.execute(DuplicateDeleteSql(checked, keep));
}

QString DuplicateQuestion(const QString &caption, qint64 count)
{
    return QStringLiteral("按【%1】过滤将删除%2个重复的联系人，删除后不能恢复。是否继续？").arg(caption).arg(count);
}

QString NoDuplicatesMessage(const QString &caption)
{
    return QStringLiteral("【%1】没有重复的联系人，未删除任何记录。").arg(caption);
}
