#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

class QStringDecoder;

// One row of a worksheet or text file: its cells as text, left to right.
// All cells share one buffer that keeps its capacity between rows, so a
// reader that refills the same row object allocates nothing per row.
//
// A row holds its cells as UTF-16 (appendCell(), openCell()) or, when a text
// reader hands over a line that is UTF-8 already, as those UTF-8 bytes
// (takeUtf8()): the sheet tables pass them to the engine as they are, and
// cell() decodes them only when it is asked for.
class SheetRow
{
public:
    int size() const { return int(m_ends.size()); }
    QStringView cell(int column) const;
    QString text(int column) const { return cell(column).toString(); }
    QStringList toStringList() const;
    // True when there is no cell or every cell is empty.
    bool isBlank() const { return m_ends.empty() || m_ends.back() == 0; }
    // Width up to the last non-empty cell.
    int usedWidth() const;

    // True when the cells are held as UTF-8 bytes; utf8Cell() then gives them.
    bool isUtf8() const { return m_utf8; }
    QByteArrayView utf8Cell(int column) const;

    void clear();
    void appendCell(QStringView text);
    void appendCell(QLatin1StringView text);
    // Decodes bytes straight into the next cell.
    void appendCell(QStringDecoder &decoder, const char *bytes, qsizetype length);
    // Makes the row the cells of valid UTF-8 `bytes`, the n-th ending at
    // ends[n], by swapping buffers with the caller (who gets back the row's
    // old ones, capacity included).
    void takeUtf8(QByteArray &bytes, std::vector<qsizetype> &ends);
    // Adds empty cells until the row is `width` cells wide.
    void padTo(int width);
    // Drops the cells from `width` on.
    void truncate(int width);

    // Building a cell in place: write into text(), then closeCell().
    QString &openCell() { return m_text; }
    void closeCell() { m_ends.push_back(m_utf8 ? m_bytes.size() : m_text.size()); }

private:
    qsizetype cellBegin(int column) const { return column == 0 ? 0 : m_ends[size_t(column) - 1]; }
    void decode() const;

    bool m_utf8 = false;
    QString m_text;                // the cells as UTF-16
    QByteArray m_bytes;            // the cells as UTF-8, when m_utf8
    std::vector<qsizetype> m_ends; // the end of each cell, in m_bytes when m_utf8, else in m_text
    // The UTF-16 text of a UTF-8 row, decoded when first asked for.
    mutable QString m_decoded;
    mutable std::vector<qsizetype> m_decodedEnds;
    mutable bool m_isDecoded = false;
};
