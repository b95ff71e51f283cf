// moyun-cli sheet: lists the worksheets of a workbook, or prints a worksheet
// or text file as the importer reads it.

#include "cli/CliCommand.h"

#include "platform/sheets/SheetTable.h"

namespace {

using CliOutput::appendCell;

int runSheet(CliContext &context, const QStringList &arguments)
{
    QStringList rest = arguments;
    const bool list = CliArgs::takeFlag(rest, QStringLiteral("--list"));
    QString sheet;
    QString header;
    bool missing = false;
    CliArgs::take(rest, QStringLiteral("--sheet"), &sheet, &missing);
    CliArgs::take(rest, QStringLiteral("--header"), &header, &missing);
    if (missing || rest.size() != 1 || rest.constFirst().startsWith(QLatin1String("--")) ||
        (!header.isEmpty() && header != QLatin1String("yes") && header != QLatin1String("no")) ||
        (list && (!sheet.isEmpty() || !header.isEmpty()))) {
        context.err << "usage: moyun-cli sheet FILE --list\n"
                       "       moyun-cli sheet FILE [--sheet NAME] [--header yes|no]\n";
        return kExitUsage;
    }

    QString error;
    std::shared_ptr<const SheetWorkbook> workbook = SheetWorkbook::open(rest.constFirst(), &error);
    if (!workbook) {
        context.err << "moyun-cli: " << error << '\n';
        return kExitFailure;
    }
    if (list) {
        for (const QString &name : workbook->sheetNames())
            context.out << name << '\n';
        context.out.flush();
        return kExitOk;
    }

    // Workbooks have a header row unless told otherwise; text files have none.
    const bool hasHeader =
        header.isEmpty() ? workbook->kind() != SheetWorkbook::Kind::Text : header == QLatin1String("yes");
    const std::unique_ptr<SheetTable> table = SheetTable::open(workbook, sheet, hasHeader, &error);
    const std::unique_ptr<SheetTableCursor> cursor = table ? table->rows(&error) : nullptr;
    if (!cursor) {
        context.err << "moyun-cli: " << error << '\n';
        return kExitFailure;
    }
    QString line;
    for (int i = 0; i < table->columnCount(); ++i) {
        if (i > 0)
            line += QLatin1Char('\t');
        appendCell(line, table->columnNames().at(i));
    }
    context.out << line << '\n';
    SheetRow row;
    while (cursor->next(&row)) {
        line.truncate(0);
        for (int i = 0; i < row.size(); ++i) {
            if (i > 0)
                line += QLatin1Char('\t');
            appendCell(line, row.cell(i));
        }
        context.out << line << '\n';
    }
    context.out.flush();
    if (cursor->failed()) {
        context.err << "moyun-cli: " << cursor->error() << '\n';
        return kExitFailure;
    }
    return kExitOk;
}

} // namespace

MOYUN_CLI_COMMAND(
    "sheet", "FILE --list | FILE [--sheet NAME] [--header yes|no]   worksheets and rows of a workbook or text file",
    runSheet);
