#pragma once

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextEdit>
#include <QWheelEvent>

//! What a text view shows its text at: the font's pixel and point sizes and the height the text
//! is laid out to.
inline QString LaidOutScale(QTextEdit *view)
{
    const QFont f = view->document()->defaultFont();
    return QStringLiteral("%1 px, %2 pt, %3 high")
        .arg(f.pixelSize())
        .arg(f.pointSizeF())
        .arg(view->document()->documentLayout()->documentSize().height());
}

//! Turns the wheel over the view's text with Ctrl held, as Qt zooms a read-only view: one event
//! of two notches (angle delta 240), then one of one notch (120).
inline void TurnCtrlWheel(QTextEdit *view)
{
    QWidget *text = view->viewport();
    const QPointF at = text->rect().center();
    for (const int delta : {240, 120}) {
        QWheelEvent wheel(at, text->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::ControlModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(text, &wheel);
    }
}
