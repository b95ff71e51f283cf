#include "platform/MemoryTrimmer.h"

#include <malloc.h>

MemoryTrimmer::MemoryTrimmer(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &MemoryTrimmer::trim);
    m_timer.start();
}

void MemoryTrimmer::trim()
{
    if (m_running)
        return;
    m_running = true;
    malloc_trim(0);
    ++m_trims;
    m_running = false;
}
