#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QWidget;

//! Makes ready, while the operator looks at the home window after a login, what the first module
//! window of the process would otherwise make while the operator waits for it: the fonts of
//! Chinese text with their fallback fonts, the glyphs of the common characters in the window
//! font, plain and bold, and the style's drawing of the controls the module windows are made of.
//! It works in short steps between the events of the event loop, each drawn in an image nobody
//! sees, and waits while a window is open over the home window or the home window is hidden.
class TWarmUp : public QObject
{
public:
    //! The time the steps of one pass may take (ms): a click on the home window waits at most
    //! that long, and the longest single step.
    static constexpr int kPassMs = 8;
    //! One step, small enough for a pass; it answers whether it is done, or is run again.
    using TStep = std::function<bool()>;

    //! Starts the steps over the home window (a warm-up begun already goes on).
    static void Start(QWidget *home);
    //! The warm-up of the home window, or nullptr.
    static TWarmUp *Of(QWidget *home);
    //! Whether every step is done.
    bool Done() const { return m_next >= m_steps.size(); }
    int StepsDone() const { return m_next; }

private:
    explicit TWarmUp(QWidget *home);
    void pass();

    QPointer<QWidget> m_home;
    QTimer m_timer;
    QList<TStep> m_steps;
    int m_next = 0;
};
