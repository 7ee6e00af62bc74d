#include "uTPartReader.h"

#include <QElapsedTimer>

#include <algorithm>

TPartReader::TPartReader(QObject *parent, TStep step) : QObject(parent), m_step(std::move(step))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &TPartReader::readPart);
}

void TPartReader::Start()
{
    ++m_started;
    m_rows = kStartRows;
    m_firstPart = true;
    m_waitingForPaint = true;
    m_timer.start(kUnpaintedFirstWait);
}

void TPartReader::Stop()
{
    m_timer.stop();
    m_waitingForPaint = false;
    m_firstPart = false;
}

void TPartReader::Painted()
{
    if (!m_waitingForPaint)
        return;
    m_waitingForPaint = false;
    m_timer.start(0);
}

void TPartReader::WaitForPaint()
{
    if (m_waitingForPaint && m_firstPart)
        m_timer.stop();
}

int TPartReader::NextRows(int rows, qint64 elapsedNs, int budgetMs)
{
    rows = std::max(1, rows);
    const double budgetNs = double(budgetMs) * 1e6;
    const double fits = elapsedNs > 0 ? budgetNs * rows / double(elapsedNs) : 2.0 * rows;
    const double next = std::min(fits, 2.0 * rows);
    return int(std::clamp(next, double(kMinRows), double(kMaxRows)));
}

void TPartReader::readPart()
{
    m_waitingForPaint = false;
    m_firstPart = false;
    QElapsedTimer part;
    part.start();
    const int rows = m_rows;
    const int started = m_started;
    const bool more = m_step(rows);
    // A step may have stopped the reader or started it anew (a list loaded again).
    if (started != m_started || m_timer.isActive() || m_waitingForPaint)
        return;
    m_rows = NextRows(rows, part.nsecsElapsed());
    if (!more)
        return;
    m_waitingForPaint = true;
    m_timer.start(kUnpaintedWait);
}
