#pragma once

#include "cli/CliCommand.h"
#include "contacts/DisplayViews.h"

#include <QList>
#include <QStringList>

class Statement;

// Pieces the contact book's commands share.

// The contact rows of a statement as the grid shows them: a title line of
// the columns' captions, then one tab-separated line per row (the statement
// selects the columns' fields in order).
void PrintClientRows(CliContext &context, const QList<ViewColumn> &columns, Statement &statement);
// The fields of the columns, in order.
QStringList ColumnFields(const QList<ViewColumn> &columns);

// The handler of "contacts ACTION ..." for the quick search and the bulk
// edits (search, replace, dedupe); null for another word.
CliHandler ContactToolAction(const QString &action);
// The handler of "contacts ACTION ..." for the contact editor (add, edit;
// ContactEditCommands.cpp); null for another word.
CliHandler ContactEditAction(const QString &action);
// The handler of "contacts import ..." (ImportCommands.cpp); null for another word.
CliHandler ContactImportAction(const QString &action);
