/*
 * Looks up, creates, deletes and reorders the rows that decide which contact columns a display
 * view shows. Reading starts from a view name, joins its rows to the field definitions and ends in
 * grid columns or dialog items. View names are trimmed before they reach a query, so padded input
 * finds the same view. Changes to the rows run inside a transaction that is committed as the last
 * database step. The name of the current view is kept apart from these rows, in the configuration
 * and the session.
 */
#include "contacts/DisplayViews.h"

#include "app/Session.h"
#include "platform/ConfigKeys.h"
#include "platform/db/Database.h"

QList<FieldDef> ViewFields(Database &db, const QString &viewName)
{
    // ReadFieldRows takes these six columns by position, so their order must not change. Rows that
    // tie on DisplayOrder fall back to the row ID.
    Statement statement = db.prepare(
        QStringLiteral("SELECT f.ID, f.AFieldName, f.AFieldCaption, f.AFieldType, f.BasicField, f.ADisplayWidth "
                       "FROM MYN_ViewInfo v INNER JOIN MYN_CustomFields f ON v.FieldID = f.ID "
                       "WHERE v.Display <> 0 AND v.ViewName = ? ORDER BY v.DisplayOrder, v.ID"));
    statement.bind(1, viewName.trimmed());
    return ReadFieldRows(db, statement);
}

QList<ViewColumn> ViewColumns(Database &db, const QString &viewName)
{
    QList<ViewColumn> columns;
    // Width goes before kind here, the reverse of their order in FieldDef; both are int, so a swap
    // would still compile.
    for (const FieldDef &field : ViewFields(db, viewName))
        columns.append({field.name, field.caption, field.width, field.kind});
    if (columns.isEmpty())
        columns.append({QStringLiteral("ClientName"), QStringLiteral("客户姓名"), 100, int(FieldKind::Text)});
    return columns;
}

QStringList ViewNames(Database &db)
{
    Statement statement =
        db.prepare(QStringLiteral("SELECT ViewName FROM MYN_ViewInfo GROUP BY ViewName ORDER BY min(ID)"));
    QStringList names;
    while (statement.step()) {
        const QString name = statement.text(0).trimmed();
        // Trimming happens after the grouping, so "A" and "A " arrive as two groups. The one with
        // the lowest row ID comes first and keeps its spelling.
        if (!names.contains(name, Qt::CaseInsensitive))
            names.append(name);
    }
    return names;
}

bool ViewExists(Database &db, const QString &viewName)
{
    // The query selects the constant 1, so a null value can only mean that no row matched.
    return !db.queryValue(QStringLiteral("SELECT 1 FROM MYN_ViewInfo WHERE ViewName = ? LIMIT 1"), viewName.trimmed())
                .isNull();
}

QList<ViewFieldItem> ViewFieldItems(Database &db, const QString &viewName, bool shown)
{
    // The inner comparison gives 0 or 1 and is matched with the bound flag. A Display of -1
    // therefore counts as shown, and a null Display appears in neither list.
    Statement statement = db.prepare(QStringLiteral("SELECT v.ID, f.AFieldCaption FROM MYN_ViewInfo v "
                                                    "INNER JOIN MYN_CustomFields f ON v.FieldID = f.ID "
                                                    "WHERE (v.Display <> 0) = ? AND v.ViewName = ? "
                                                    "ORDER BY v.DisplayOrder, v.ID"));
    statement.bind(1, shown).bind(2, viewName.trimmed());
    QList<ViewFieldItem> items;
    while (statement.step())
        items.append({int(statement.integer(0)), statement.text(1).trimmed()});
    return items;
}

CreateViewResult CreateView(Database &db, const QString &viewName)
{
    const QString name = viewName.trimmed();
    if (name.isEmpty())
        return CreateViewResult::EmptyName;
    Transaction transaction(db);
    if (ViewExists(db, name))
        return CreateViewResult::Exists;
    // Inserting in definition ID order lets the row IDs follow the definitions, which is what the
    // queries sort by while every DisplayOrder is still equal.
    db.execute(QStringLiteral("INSERT INTO MYN_ViewInfo (FieldID, ViewName, Display) "
                              "SELECT ID, ?, CASE WHEN BasicField <> 0 THEN 1 ELSE 0 END FROM MYN_CustomFields "
                              "ORDER BY ID"),
               name);
    transaction.commit();
    return CreateViewResult::Created;
}

DeleteViewResult DeleteView(Database &db, const QString &viewName)
{
    const QString name = viewName.trimmed();
    if (name.compare(kDefaultViewName, Qt::CaseInsensitive) == 0)
        return DeleteViewResult::DefaultRefused;
    Transaction transaction(db);
    const int deleted = db.execute(QStringLiteral("DELETE FROM MYN_ViewInfo WHERE ViewName = ?"), name);
    transaction.commit();
    return deleted > 0 ? DeleteViewResult::Deleted : DeleteViewResult::Missing;
}

void SaveViewOrder(Database &db, const QString &viewName, const QList<int> &hiddenRowIds, const QList<int> &shownRowIds)
{
    const QString name = viewName.trimmed();
    Transaction transaction(db);
    Statement hide = db.prepare(QStringLiteral("UPDATE MYN_ViewInfo SET Display = 0 WHERE ID = ? AND ViewName = ?"));
    for (const int id : hiddenRowIds) {
        hide.bind(1, id).bind(2, name).exec();
        // The statement is prepared once and must be reset before the next ID can be bound.
        hide.reset();
    }
    Statement show = db.prepare(
        QStringLiteral("UPDATE MYN_ViewInfo SET Display = 1, DisplayOrder = ? WHERE ID = ? AND ViewName = ?"));
    int order = 0;
    for (const int id : shownRowIds) {
        // For the list 12, 7, 9 the rows get orders 1, 2, 3. This pass runs after the hiding one,
        // so an ID in both lists ends up shown.
        show.bind(1, ++order).bind(2, id).bind(3, name).exec();
        show.reset();
    }
    transaction.commit();
}

QString ReadCurrentViewName()
{
    return Config::text(ConfigKey::ViewName);
}

bool WriteCurrentViewName(const QString &viewName, QString *error)
{
    Session::CurrentViewName = viewName;
    return Config::setText(ConfigKey::ViewName, viewName, error);
}
