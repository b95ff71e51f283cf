#include "contacts/CustomFields.h"

#include "platform/db/Database.h"

#include <QDebug>

QString FieldKindCaption(int code)
{
    switch (code) {
    case int(FieldKind::Text):
        return QStringLiteral("文本");
    case int(FieldKind::Number):
        return QStringLiteral("数字");
    case int(FieldKind::Date):
        return QStringLiteral("日期");
    case int(FieldKind::YesNo):
        return QStringLiteral("是否");
    default:
        return QString();
    }
}

QStringList ClientColumns(Database &db)
{
    return db.columnNames(QString::fromLatin1(kClientTable));
}

QString ClientColumn(const QStringList &clientColumns, const QString &name)
{
    const QString wanted = name.trimmed();
    for (const QString &column : clientColumns)
        if (column.compare(wanted, Qt::CaseInsensitive) == 0)
            return column;
    return QString();
}

QList<FieldDef> ReadFieldRows(Database &db, Statement &statement)
{
    const QStringList columns = ClientColumns(db);
    QList<FieldDef> fields;
    while (statement.step()) {
        FieldDef field;
        field.id = int(statement.integer(0));
        field.name = ClientColumn(columns, statement.text(1));
        if (field.name.isEmpty()) {
            qDebug() << "field definition" << field.id << "names no contact column:" << statement.text(1);
            continue;
        }
        field.caption = statement.text(2).trimmed();
        field.kind = int(statement.integer(3));
        field.basic = statement.boolean(4);
        field.width = int(statement.integer(5));
        fields.append(field);
    }
    return fields;
}

QList<FieldDef> FieldDefinitions(Database &db)
{
    Statement statement = db.prepare(QStringLiteral("SELECT ID, AFieldName, AFieldCaption, AFieldType, BasicField, "
                                                    "ADisplayWidth FROM MYN_CustomFields ORDER BY ID"));
    return ReadFieldRows(db, statement);
}

QList<FieldDef> FieldsShownInAnyView(Database &db, bool customOnly)
{
    Statement statement = db.prepare(
        QStringLiteral("SELECT ID, AFieldName, AFieldCaption, AFieldType, BasicField, ADisplayWidth "
                       "FROM MYN_CustomFields f WHERE EXISTS (SELECT 1 FROM MYN_ViewInfo v "
                       "WHERE v.FieldID = f.ID AND v.Display <> 0)") +
        (customOnly ? QStringLiteral(" AND f.BasicField = 0") : QString()) + QStringLiteral(" ORDER BY f.ID"));
    return ReadFieldRows(db, statement);
}

QList<CustomFieldRow> LoadCustomFieldRows(Database &db)
{
    const QStringList columns = ClientColumns(db);
    Statement statement =
        db.prepare(QStringLiteral("SELECT v.ID, v.FieldID, f.AFieldName, f.AFieldCaption, f.AFieldType, v.Display "
                                  "FROM MYN_ViewInfo v INNER JOIN MYN_CustomFields f ON v.FieldID = f.ID "
                                  "WHERE f.BasicField = 0 ORDER BY v.DisplayOrder, v.ID"));
    QList<CustomFieldRow> rows;
    while (statement.step()) {
        CustomFieldRow row;
        row.viewRowId = int(statement.integer(0));
        row.fieldId = int(statement.integer(1));
        row.fieldName = ClientColumn(columns, statement.text(2));
        if (row.fieldName.isEmpty())
            continue;
        row.caption = statement.text(3).trimmed();
        row.kind = int(statement.integer(4));
        row.display = statement.boolean(5);
        rows.append(row);
    }
    return rows;
}

int SaveCustomFieldRows(Database &db, const QList<CustomFieldRow> &rows)
{
    Transaction transaction(db);
    Statement display = db.prepare(QStringLiteral("UPDATE MYN_ViewInfo SET Display = ? WHERE ID = ?"));
    Statement caption =
        db.prepare(QStringLiteral("UPDATE MYN_CustomFields SET AFieldCaption = ? WHERE ID = ? AND BasicField = 0"));
    int failed = 0;
    for (const CustomFieldRow &row : rows) {
        try {
            display.bind(1, row.display).bind(2, row.viewRowId).exec();
            display.reset();
            caption.bind(1, row.caption.trimmed()).bind(2, row.fieldId).exec();
            caption.reset();
        } catch (const DbError &e) {
            qDebug() << "custom field row" << row.viewRowId << "not saved:" << e.message();
            display.reset();
            caption.reset();
            ++failed;
        }
    }
    transaction.commit();
    return failed;
}
