#pragma once

#include "contacts/CustomFields.h"

#include <QList>
#include <QString>
#include <QStringList>

class Database;

// Display views: a view is the set of MYN_ViewInfo rows sharing one ViewName,
// one row per definition row; Display says whether the view shows the column
// and DisplayOrder orders the shown ones from 1. View names are compared
// without regard to the case of Latin letters, as the column is.

inline const QString kDefaultViewName = QStringLiteral("默认显示列表");
inline const QString kDefaultViewDeleteRefused = QStringLiteral("默认显示列表不允许删除！");

// One column of the contact grid.
struct ViewColumn {
    QString field;   // a real MYN_ClientInfo column
    QString caption; // trimmed
    int width = 100;
    int kind = 0; // FieldKind code
};

// The definitions a view shows, in DisplayOrder (then row order). Empty for
// a view without shown columns or a missing view. Throws DbError.
QList<FieldDef> ViewFields(Database &db, const QString &viewName);

// The grid's columns for a view: its shown fields, or, when it shows none
// (or does not exist), the single column ClientName "客户姓名" of width 100.
QList<ViewColumn> ViewColumns(Database &db, const QString &viewName);

// The distinct view names, trimmed, in the order the views were created.
QStringList ViewNames(Database &db);
bool ViewExists(Database &db, const QString &viewName);

// An item of the settings dialog's two lists.
struct ViewFieldItem {
    int viewRowId = 0; // MYN_ViewInfo.ID
    QString caption;   // trimmed
};
// The hidden (shown = false) or shown rows of a view, in DisplayOrder.
QList<ViewFieldItem> ViewFieldItems(Database &db, const QString &viewName, bool shown);

enum class CreateViewResult { Created, EmptyName, Exists };
// Creates a view (name trimmed) with one row per definition: basic columns
// shown, custom slots hidden, DisplayOrder 0. A name in use changes nothing.
// One transaction. Throws DbError.
CreateViewResult CreateView(Database &db, const QString &viewName);

enum class DeleteViewResult { Deleted, DefaultRefused, Missing };
// Deletes every row of the view (name trimmed); the default view is refused
// (kDefaultViewDeleteRefused). Throws DbError.
DeleteViewResult DeleteView(Database &db, const QString &viewName);

// Saves the settings dialog's lists for one view in one transaction: the
// hidden rows get Display false, the shown rows Display true and
// DisplayOrder 1..n in list order. Row IDs not belonging to the view are left
// alone. Throws DbError (nothing is written then).
void SaveViewOrder(Database &db, const QString &viewName, const QList<int> &hiddenRowIds,
                   const QList<int> &shownRowIds);

// The current view: Config.ini SysOption/ViewName (default kDefaultViewName).
QString ReadCurrentViewName();
// Writes the key and the session's CurrentViewName. False when Config.ini
// cannot be written (*error says why); the session value is set anyway.
bool WriteCurrentViewName(const QString &viewName, QString *error = nullptr);
