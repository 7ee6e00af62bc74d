#include "wWindowFit.h"

#include "wFocusMark.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QMargins>
#include <QScreen>
#include <QScrollArea>
#include <QSizeGrip>
#include <QVBoxLayout>
#include <QWindow>

namespace {

const char *const kScrollAreaName = "scrWindowFit";

bool isFitted(const QWidget *w)
{
    switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
        return false;
    default:
        return w->isWindow();
    }
}

//! The window manager's frame (title bar and borders) as the shown windows report it. Where none
//! does (nothing is shown yet, or the platform does not know the frame of a maximised window), a
//! title bar and a thin border are assumed, unless there is no window manager at all.
QMargins frameMargins(const QWidget *window)
{
    QMargins known;
    if (const QWindow *handle = window->windowHandle(); handle && window->isVisible())
        known = handle->frameMargins();
    for (const QWidget *w : QApplication::topLevelWidgets())
        if (known.isNull() && w != window && w->isVisible() && w->windowHandle() && isFitted(w))
            known = w->windowHandle()->frameMargins();
    if (!known.isNull())
        return known;
    const QString platform = QGuiApplication::platformName();
    const bool managed = platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
    return managed ? QMargins(4, 30, 4, 4) : QMargins();
}

} // namespace

QScrollArea *TWindowFit::ScrollContent(QWidget *window)
{
    if (QScrollArea *area = ScrollArea(window))
        return area;
    QLayout *layout = window->layout();
    if (layout)
        layout->activate(); // the minimum as the controls need it now
    const QSize minimum = window->minimumSize();
    const QSize maximum = window->maximumSize();
    const QSize size = window->size();
    // Made inside the window, so that moving the controls keeps the window's tab order.
    auto *content = new QWidget(window);
    content->setObjectName(QStringLiteral("pnlWindowFit"));
    if (layout)
        content->setLayout(layout); // takes the widgets the layout manages along
    const QObjectList children = window->children();
    for (QObject *o : children) {
        auto *child = qobject_cast<QWidget *>(o);
        if (!child || child == content || child->isWindow() || qobject_cast<QSizeGrip *>(child))
            continue;
        const QRect geometry = child->geometry();
        const bool hidden = child->isHidden();
        child->setParent(content);
        child->setGeometry(geometry);
        child->setVisible(!hidden);
    }
    content->setMinimumSize(layout ? minimum : minimum.expandedTo(size));
    content->setMaximumSize(maximum);
    window->setMinimumSize(0, 0);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);

    auto *area = new QScrollArea(window);
    area->setObjectName(QLatin1String(kScrollAreaName));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(content);
    auto *outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(area);
    area->show();
    // A control the focus comes to scrolls into view, as in every scroll area.
    FocusMark::Install();
    return area;
}

TWindowFit::TWindowFit(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

TWindowFit::~TWindowFit()
{
    qApp->removeEventFilter(this);
}

QScrollArea *TWindowFit::ScrollArea(const QWidget *window)
{
    return window ? window->findChild<QScrollArea *>(QLatin1String(kScrollAreaName), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

void TWindowFit::Fit(QWidget *window)
{
    if (!window || !isFitted(window))
        return;
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = frameMargins(window);
    const QSize room = area.size().shrunkBy(frame);
    if (room.isEmpty())
        return;

    // The controls shown with the window may have changed their needs since its layout last ran
    // (the recipe editor's needed 1413 pixels before they showed, 1269 after): the layout runs
    // again before the minimum is read.
    if (window->layout())
        window->layout()->activate();
    QSize minimum = window->minimumSize();
    if (window->layout())
        minimum = minimum.expandedTo(window->layout()->totalMinimumSize());
    if (minimum.width() > room.width() || minimum.height() > room.height())
        ScrollContent(window);
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return; // the window manager sizes it to the screen
    if (window->width() > room.width() || window->height() > room.height())
        window->resize(window->size().boundedTo(room));
    // A window placed by the program stays on the screen; the others are placed when they show (a
    // dialog over its owner, inside the screen).
    if (window->testAttribute(Qt::WA_Moved)) {
        const QRect outer(window->pos(), window->size().grownBy(frame));
        const int x = qBound(area.left(), outer.left(), area.right() + 1 - outer.width());
        const int y = qBound(area.top(), outer.top(), area.bottom() + 1 - outer.height());
        if (QPoint(x, y) != outer.topLeft())
            window->move(x, y);
    }
}

bool TWindowFit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType())
        Fit(static_cast<QWidget *>(watched));
    return false;
}
