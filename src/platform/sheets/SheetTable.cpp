#include "platform/sheets/SheetTable.h"

#include <QSet>

#include <algorithm>

QString SheetTable::positionalName(int index)
{
    return QLatin1Char('F') + QString::number(index + 1);
}

std::unique_ptr<SheetTable> SheetTable::open(const QString &path, const QString &sheet, bool header, QString *error)
{
    std::shared_ptr<const SheetWorkbook> workbook = SheetWorkbook::open(path, error);
    if (!workbook)
        return nullptr;
    return open(std::move(workbook), sheet, header, error);
}

std::unique_ptr<SheetTable> SheetTable::open(std::shared_ptr<const SheetWorkbook> workbook, const QString &sheet,
                                             bool header, QString *error)
{
    int index = 0;
    if (!sheet.isEmpty()) {
        index = workbook->sheetIndex(sheet);
        if (index < 0) {
            *error = SheetWorkbook::fileError(workbook->path(), QStringLiteral("中没有名为“%1”的工作表。").arg(sheet));
            return nullptr;
        }
    } else if (workbook->sheetNames().isEmpty()) {
        *error = SheetWorkbook::fileError(workbook->path(), QStringLiteral("中没有工作表。"));
        return nullptr;
    }

    std::unique_ptr<SheetRowReader> reader = workbook->rows(index, error);
    if (!reader)
        return nullptr;
    SheetRow row;
    QStringList headerTexts;
    int width = 0;
    bool headerSeen = false;
    for (int sampled = 0; sampled < kSampleRows && reader->next(&row);) {
        if (row.isBlank())
            continue;
        if (header && !headerSeen) {
            headerSeen = true;
            headerTexts = row.toStringList();
            width = row.usedWidth();
            continue;
        }
        width = std::max(width, row.usedWidth());
        ++sampled;
    }
    if (reader->failed()) {
        *error = reader->error();
        return nullptr;
    }

    std::unique_ptr<SheetTable> table(new SheetTable);
    table->m_workbook = std::move(workbook);
    table->m_sheetName = table->m_workbook->sheetNames().at(index);
    table->m_sheetIndex = index;
    table->m_header = header;
    width = std::max(width, 1);
    QSet<QString> taken; // column names are matched without regard to case
    for (int column = 0; column < width; ++column) {
        QString name = column < headerTexts.size() ? headerTexts.at(column).trimmed() : QString();
        if (name.isEmpty() || taken.contains(name.toCaseFolded()))
            name = positionalName(column);
        for (int suffix = 2; taken.contains(name.toCaseFolded()); ++suffix)
            name = positionalName(column) + QLatin1Char('_') + QString::number(suffix);
        taken.insert(name.toCaseFolded());
        table->m_columns.append(name);
    }
    return table;
}

std::unique_ptr<SheetTableCursor> SheetTable::rows(QString *error) const
{
    std::unique_ptr<SheetRowReader> reader = m_workbook->rows(m_sheetIndex, error);
    if (!reader)
        return nullptr;
    return std::make_unique<SheetTableCursor>(std::move(reader), columnCount(), m_header,
                                              m_workbook->kind() == SheetWorkbook::Kind::Text);
}

SheetTableCursor::SheetTableCursor(std::unique_ptr<SheetRowReader> reader, int width, bool skipHeader,
                                   bool keepEmptyFields)
    : m_reader(std::move(reader)), m_width(width), m_skipHeader(skipHeader), m_keepEmptyFields(keepEmptyFields)
{}

bool SheetTableCursor::next(SheetRow *row)
{
    while (m_reader->next(row)) {
        // The header is the first row with text, as open() found it.
        if (row->isBlank() && (m_skipHeader || !m_keepEmptyFields || row->size() < 2))
            continue;
        if (m_skipHeader) {
            m_skipHeader = false;
            continue;
        }
        row->truncate(m_width);
        row->padTo(m_width);
        return true;
    }
    return false;
}
