#pragma once

#include "uTvxBaseObject.h"

#include <QDateTime>
#include <QTime>

// Helpers the clinical records share.

//! The current local time to the second, as the database keeps it, so that the object holds the
//! same time as its stored row.
inline QDateTime NowToSecond()
{
    QDateTime now = QDateTime::currentDateTime();
    const QTime t = now.time();
    now.setTime(QTime(t.hour(), t.minute(), t.second()));
    return now;
}
