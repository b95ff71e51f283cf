#include "platform/sheets/SheetRow.h"

#include <QStringDecoder>

QStringView SheetRow::cell(int column) const
{
    if (column < 0 || column >= size())
        return {};
    const qsizetype begin = column == 0 ? 0 : m_ends[size_t(column) - 1];
    return QStringView(m_text).mid(begin, m_ends[size_t(column)] - begin);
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
    while (width > 0 && cell(width - 1).isEmpty())
        --width;
    return width;
}

void SheetRow::clear()
{
    m_text.truncate(0);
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

void SheetRow::padTo(int width)
{
    while (size() < width)
        closeCell();
}

void SheetRow::truncate(int width)
{
    if (width < 0 || width >= size())
        return;
    m_ends.resize(size_t(width));
    m_text.truncate(width == 0 ? 0 : m_ends.back());
}
