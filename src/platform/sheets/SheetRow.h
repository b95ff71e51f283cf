#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

class QStringDecoder;

// One row of a worksheet or text file: its cells as text, left to right.
// All cells share one buffer that keeps its capacity between rows, so a
// reader that refills the same row object allocates nothing per row.
class SheetRow
{
public:
    int size() const { return int(m_ends.size()); }
    QStringView cell(int column) const;
    QString text(int column) const { return cell(column).toString(); }
    QStringList toStringList() const;
    // True when there is no cell or every cell is empty.
    bool isBlank() const { return m_text.isEmpty(); }
    // Width up to the last non-empty cell.
    int usedWidth() const;

    void clear();
    void appendCell(QStringView text);
    void appendCell(QLatin1StringView text);
    // Decodes bytes straight into the next cell.
    void appendCell(QStringDecoder &decoder, const char *bytes, qsizetype length);
    // Adds empty cells until the row is `width` cells wide.
    void padTo(int width);
    // Drops the cells from `width` on.
    void truncate(int width);

    // Building a cell in place: write into text(), then closeCell().
    QString &openCell() { return m_text; }
    void closeCell() { m_ends.push_back(m_text.size()); }

private:
    QString m_text;
    std::vector<qsizetype> m_ends;
};
