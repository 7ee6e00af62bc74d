#pragma once

// Judging a focus mark by the pictures of a control with and without the focus, and whether the
// control is in sight at all.
#include <QImage>
#include <QScrollArea>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

//! Whether the control shows its focus plainly: between its picture with the focus and the one
//! without, at least a line of pixels (as many as the picture's shorter side) changes by more
//! than three eighths of a colour's range. A faint tint that the eye does not catch at a glance
//! does not count, nor does an equal picture.
inline bool ShowsFocusPlainly(const QImage &focused, const QImage &unfocused)
{
    if (focused.size() != unfocused.size() || focused.isNull())
        return false;
    const QImage a = focused.convertToFormat(QImage::Format_RGB32);
    const QImage b = unfocused.convertToFormat(QImage::Format_RGB32);
    constexpr int kPlain = 96;
    int changed = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int most = std::max({std::abs(qRed(p[x]) - qRed(q[x])), std::abs(qGreen(p[x]) - qGreen(q[x])),
                                       std::abs(qBlue(p[x]) - qBlue(q[x]))});
            changed += most > kPlain;
        }
    }
    return changed >= std::min(a.width(), a.height());
}

//! The scroll areas holding the control whose visible part shows it only in part, or not at all,
//! by their object names (empty when it is in sight in every one). On each axis the part of the
//! control its parents let show (an inner scroll area shows only its own visible part) either lies
//! inside the area's visible part or, larger than that part, fills it.
inline QStringList FocusOutOfSight(const QWidget *control)
{
    QStringList hidden;
    for (const QWidget *w = control ? control->parentWidget() : nullptr; w; w = w->parentWidget()) {
        const auto *area = qobject_cast<const QScrollArea *>(w);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(control))
            continue;
        QRect part = control->rect();
        for (const QWidget *a = control; a != area->widget(); a = a->parentWidget())
            part = part.translated(a->pos()) & a->parentWidget()->rect();
        const QRect port(-area->widget()->pos(), area->viewport()->size());
        const auto shows = [](int start, int length, int portStart, int portLength) {
            const int end = start + length;
            const int portEnd = portStart + portLength;
            return length <= portLength ? start >= portStart && end <= portEnd : start <= portStart && end >= portEnd;
        };
        if (part.isEmpty() || !shows(part.x(), part.width(), port.x(), port.width())
            || !shows(part.y(), part.height(), port.y(), port.height()))
            hidden << (area->objectName().isEmpty() ? QString::fromLatin1(area->metaObject()->className()) : area->objectName());
    }
    return hidden;
}
