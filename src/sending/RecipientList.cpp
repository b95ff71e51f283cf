/*
 * Holds an ordered list of unique numbers with check marks, plus a set for quick lookups and a
 * running count of the ticked entries. Each change has to keep three things in step: the entries,
 * the index holding the same numbers, and m_ticked.
 */
#include "sending/RecipientList.h"

void RecipientList::clear()
{
    m_entries.clear();
    m_index.clear();
    m_ticked = 0;
}

void RecipientList::assign(const QStringList &numbers, bool ticked)
{
    clear();
    m_entries.reserve(size_t(numbers.size()));
    m_index.reserve(numbers.size());
    for (const QString &number : numbers)
        append(number, ticked);
}

bool RecipientList::append(const QString &number, bool ticked)
{
    // The insert is lookup and addition in one; a repeat leaves the existing entry and its mark
    // alone.
    if (number.isEmpty() || !m_index.insert(number))
        return false;
    m_entries.push_back({number, ticked});
    m_ticked += ticked ? 1 : 0;
    return true;
}

bool RecipientList::prepend(const QString &number, bool ticked)
{
    if (number.isEmpty() || !m_index.insert(number))
        return false;
    // Every entry moves down one row, so the cost grows with the list and row numbers held
    // elsewhere shift.
    m_entries.insert(m_entries.begin(), Entry{number, ticked});
    m_ticked += ticked ? 1 : 0;
    return true;
}

void RecipientList::addTicked(const QStringList &numbers)
{
    NumberSet listed;
    // Repeats are gathered first and ticked in a single pass below, instead of searching the list
    // once for each.
    for (const QString &number : numbers)
        if (!append(number, true) && !number.isEmpty())
            listed.insert(number);
    if (listed.size() == 0)
        return;
    for (int row = 0; row < size(); ++row)
        if (!isTicked(row) && listed.contains(number(row)))
            setTicked(row, true);
}

void RecipientList::removeTickedThrough(int position)
{
    if (position <= 0)
        return;
    std::vector<Entry> kept;
    kept.reserve(m_entries.size());
    NumberSet index;
    index.reserve(size());
    m_ticked = 0;
    for (size_t row = 0; row < m_entries.size(); ++row) {
        Entry &entry = m_entries[row];
        // Rows count from 0 and position from 1: with position 3, rows 0 to 2 are examined and the
        // unticked ones among them stay.
        if (entry.ticked && int(row) < position)
            continue;
        // The index takes the number before the entry is moved from.
        index.insert(entry.number);
        m_ticked += entry.ticked ? 1 : 0;
        kept.push_back(std::move(entry));
    }
    m_entries = std::move(kept);
    m_index = std::move(index);
}

void RecipientList::setTicked(int row, bool ticked)
{
    Entry &entry = m_entries[size_t(row)];
    // Without this return, setting the same mark twice would shift m_ticked twice.
    if (entry.ticked == ticked)
        return;
    entry.ticked = ticked;
    m_ticked += ticked ? 1 : -1;
}

void RecipientList::tickAll()
{
    for (Entry &entry : m_entries)
        entry.ticked = true;
    m_ticked = size();
}

void RecipientList::tickNone()
{
    for (Entry &entry : m_entries)
        entry.ticked = false;
    m_ticked = 0;
}

void RecipientList::invert()
{
    for (Entry &entry : m_entries)
        entry.ticked = !entry.ticked;
    // With 10 entries and 3 ticked, 7 are ticked afterwards.
    m_ticked = size() - m_ticked;
}

QStringList RecipientList::numbers() const
{
    QStringList result;
    result.reserve(size());
    for (const Entry &entry : m_entries)
        result.append(entry.number);
    return result;
}

QStringList RecipientList::tickedNumbers() const
{
    QStringList result;
    result.reserve(m_ticked);
    for (const Entry &entry : m_entries)
        if (entry.ticked)
            result.append(entry.number);
    return result;
}
