#pragma once

#include <QApplication>
#include <QInputMethodEvent>
#include <QString>
#include <QTest>
#include <QWidget>

//! Types text into the widget one character at a time, as a keyboard with an input method sends
//! Chinese text (QTest::keyClicks takes only what a Latin keyboard has).
inline void TypeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

//! Chinese text as the operator's input method hands it to the control: one committed string.
inline void CommitText(QWidget *widget, const QString &text)
{
    QInputMethodEvent typed;
    typed.setCommitString(text);
    QApplication::sendEvent(widget, &typed);
}
