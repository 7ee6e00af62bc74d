#pragma once

#include <QObject>

class QScrollArea;
class QWidget;

//! Keeps the program's windows inside the available area of their screen (the screen less the
//! desktop's panels). A window that fits keeps its own size. A larger one is made smaller when it
//! is shown; when its content cannot shrink that far, the content goes into a scroll area, so that
//! every control, the close button included, stays within reach. While it lives, every top-level
//! window of the application is fitted at each showing; the window service keeps one.
class TWindowFit : public QObject
{
    Q_OBJECT

public:
    explicit TWindowFit(QObject *parent = nullptr);
    ~TWindowFit() override;

    //! Fits one window now, as at its showing.
    static void Fit(QWidget *window);
    //! Puts the content of a window (or of a page that must fit its window) into a scroll area that
    //! fills it: its layout with the widgets the layout manages, and the widgets it places by hand.
    //! The content keeps the minimum and maximum size the widget had; the widget itself can then be
    //! as small as its screen allows, and a control reached by the keyboard scrolls into view. Done
    //! once; the scroll area.
    static QScrollArea *ScrollContent(QWidget *window);
    //! The scroll area that holds the content of a widget (ScrollContent), or nullptr.
    static QScrollArea *ScrollArea(const QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
