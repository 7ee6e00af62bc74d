#pragma once

// Judging a focus mark by the pictures of a control with and without the focus.
#include <QImage>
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
