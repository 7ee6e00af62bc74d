#pragma once

// Watching a widget paint: what a test checks at the moment a window first shows its contents.
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <functional>
#include <utility>

//! Calls a function before each paint of the widget, for as long as the watch lives.
class TPaintWatch : public QObject
{
public:
    TPaintWatch(QWidget *widget, std::function<void()> beforePaint) : m_beforePaint(std::move(beforePaint))
    {
        widget->installEventFilter(this);
    }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            m_beforePaint();
        }
        return false;
    }

private:
    std::function<void()> m_beforePaint;
};
