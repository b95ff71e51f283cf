#pragma once

#include "sending/NumberSet.h"

#include <QString>
#include <QStringList>

#include <vector>

// One recipient list of a send window: numbers without repeats, each with a
// check mark, and the count of ticked entries kept up to date. Sized for
// lists of a hundred thousand entries and more.
class RecipientList
{
public:
    int size() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    int tickedCount() const { return m_ticked; }

    const QString &number(int row) const { return m_entries[size_t(row)].number; }
    bool isTicked(int row) const { return m_entries[size_t(row)].ticked; }
    bool contains(const QString &number) const { return m_index.contains(number); }

    void clear();
    // Replaces the list; repeats and empty entries are dropped, the first
    // occurrence kept.
    void assign(const QStringList &numbers, bool ticked);
    // Adds a number at the end or at the top; false when it is there already.
    bool append(const QString &number, bool ticked);
    bool prepend(const QString &number, bool ticked);
    // Adds numbers picked for this send: new ones at the end, ticked; those
    // listed already are ticked where they stand. Nothing is taken away.
    void addTicked(const QStringList &numbers);

    // Takes out the ticked entries up to position (1-based), those a stopped
    // send reached; the others keep their order and their marks.
    void removeTickedThrough(int position);

    void setTicked(int row, bool ticked);
    void tickAll();
    void tickNone();
    void invert();

    QStringList numbers() const;
    QStringList tickedNumbers() const;

private:
    struct Entry {
        QString number;
        bool ticked;
    };
    std::vector<Entry> m_entries;
    NumberSet m_index;
    int m_ticked = 0;
};
