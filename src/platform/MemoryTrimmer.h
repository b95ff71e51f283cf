#pragma once

#include <QObject>
#include <QTimer>

// Gives freed heap memory back to the system every few seconds, so a program
// that sits in the tray all day keeps a small footprint.
class MemoryTrimmer : public QObject
{
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 5000;

    explicit MemoryTrimmer(QObject *parent = nullptr);

    int trimCount() const { return m_trims; }

private:
    void trim();

    QTimer m_timer;
    bool m_running = false;
    int m_trims = 0;
};
