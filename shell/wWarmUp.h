#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QWidget;

//! Makes ready, while the operator looks at the home window after a login, what the first module
//! window of the process would otherwise make while the operator waits for it: the layout helper
//! that checks rich text (started, in a process of its own), the button sounds with the audio
//! backend they start, the fonts of Chinese text with their fallback fonts, the glyphs of the common characters in the window
//! font, plain and bold, and the style's drawing of the controls the module windows are made of.
//! It works in short steps, one a turn of the event loop, each drawn in an image nobody sees, so
//! that a key or click that came during a step is served before the next one; it begins once the
//! home window has painted, and waits while a window is open over it or it is hidden.
class TWarmUp : public QObject
{
public:
    //! One step, small enough that a click waits for it unnoticed; it answers whether it is done,
    //! or is run again at the next turn.
    using TStep = std::function<bool()>;

    //! Starts the steps over the home window (a warm-up begun already goes on).
    static void Start(QWidget *home);
    //! The warm-up of the home window, or nullptr.
    static TWarmUp *Of(QWidget *home);
    //! Whether every step is done.
    bool Done() const { return m_next >= m_steps.size(); }
    int StepsDone() const { return m_next; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TWarmUp(QWidget *home);
    void pass();

    QPointer<QWidget> m_home;
    //! A child, so that what watches the event loop can tell a step's turn from the rest.
    QTimer m_timer{this};
    QList<TStep> m_steps;
    int m_next = 0;
};
