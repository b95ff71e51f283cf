#include "platform/sheets/SheetRow.h"

#include <QStringDecoder>

QStringView SheetRow::cell(int column) const
{
    if (column < 0 || column >= size())
        return {};
    if (!m_utf8) {
        const qsizetype begin = cellBegin(column);
        return QStringView(m_text).mid(begin, m_ends[size_t(column)] - begin);
    }
    decode();
    const qsizetype begin = column == 0 ? 0 : m_decodedEnds[size_t(column) - 1];
    return QStringView(m_decoded).mid(begin, m_decodedEnds[size_t(column)] - begin);
}

QByteArrayView SheetRow::utf8Cell(int column) const
{
    if (!m_utf8 || column < 0 || column >= size())
        return {};
    const qsizetype begin = cellBegin(column);
    return QByteArrayView(m_bytes).sliced(begin, m_ends[size_t(column)] - begin);
}

void SheetRow::decode() const
{
    if (m_isDecoded)
        return;
    m_decoded.truncate(0);
    m_decodedEnds.clear();
    for (int column = 0; column < size(); ++column) {
        m_decoded.append(QString::fromUtf8(utf8Cell(column)));
        m_decodedEnds.push_back(m_decoded.size());
    }
    m_isDecoded = true;
}

QStringList SheetRow::toStringList() const
{
    QStringList cells;
    cells.reserve(size());
    for (int column = 0; column < size(); ++column)
        cells.append(text(column));
    return cells;
}

int SheetRow::usedWidth() const
{
    int width = size();
    while (width > 0 && cellBegin(width - 1) == m_ends[size_t(width) - 1])
        --width;
    return width;
}

void SheetRow::clear()
{
    m_utf8 = false;
    m_isDecoded = false;
    m_text.truncate(0);
    m_bytes.truncate(0);
    m_ends.clear();
}

void SheetRow::appendCell(QStringView text)
{
    m_text.append(text);
    closeCell();
}

void SheetRow::appendCell(QLatin1StringView text)
{
    m_text.append(text);
    closeCell();
}

void SheetRow::appendCell(QStringDecoder &decoder, const char *bytes, qsizetype length)
{
    if (length > 0) {
        const qsizetype start = m_text.size();
        m_text.resize(start + decoder.requiredSpace(length));
        QChar *end = decoder.appendToBuffer(m_text.data() + start, QByteArrayView(bytes, length));
        m_text.truncate(end - m_text.constData());
    }
    closeCell();
}

void SheetRow::takeUtf8(QByteArray &bytes, std::vector<qsizetype> &ends)
{
    clear();
    m_utf8 = true;
    m_bytes.swap(bytes);
    m_ends.swap(ends);
}

void SheetRow::padTo(int width)
{
    while (size() < width)
        closeCell();
    m_isDecoded = false;
}

void SheetRow::truncate(int width)
{
    if (width < 0 || width >= size())
        return;
    m_ends.resize(size_t(width));
    const qsizetype end = width == 0 ? 0 : m_ends.back();
    if (m_utf8)
        m_bytes.truncate(end);
    else
        m_text.truncate(end);
    m_isDecoded = false;
}
