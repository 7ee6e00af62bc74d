#include "wFocusMark.h"

#include "wBaseForm.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace {

//! The colour of the program's own focus frames (the module window's function bar).
const QColor kRingColour(0x1f, 0x6f, 0xb2);
constexpr int kRingWidth = 2;
//! The lines on either side of the ring. The program's bars are painted in the ring's own blue,
//! and a style sheet may give a control, or what lies around it, any colour: a ring of one colour
//! vanishes where it meets that colour. No colour is near both a dark blue and white, so a dark
//! fill or bar shows a white line and a light one shows the blue, inside and outside the edge.
const QColor kRingEdgeColour(Qt::white);
constexpr int kRingEdgeWidth = 1;

//! The ring: a child laid over the whole control, painting only its edge, above the control's
//! own children (a list's rows, its scroll bars), so that it shows in every paint of the control
//! and in its grab. It takes no mouse and no focus.
class TFocusRing : public QWidget
{
public:
    explicit TFocusRing(QWidget *control) : QWidget(control), m_control(control)
    {
        setObjectName(QStringLiteral("kvsFocusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        if (auto *bar = qobject_cast<QTabBar *>(control))
            connect(bar, &QTabBar::currentChanged, this, qOverload<>(&QWidget::update));
        control->installEventFilter(this);
        Follow();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_control && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded))
            Follow();
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        QRect ring = rect();
        if (auto *bar = qobject_cast<QTabBar *>(m_control.data()); bar && bar->currentIndex() >= 0)
            ring = bar->tabRect(bar->currentIndex()) & rect();
        QPainter p(this);
        drawLine(p, ring, kRingEdgeColour, kRingEdgeWidth, 0);
        drawLine(p, ring, kRingColour, kRingWidth, kRingEdgeWidth);
        drawLine(p, ring, kRingEdgeColour, kRingEdgeWidth, kRingEdgeWidth + kRingWidth);
    }

public:
    //! Covers the control and stays above the children it gains.
    void Follow()
    {
        if (!m_control)
            return;
        setGeometry(m_control->rect());
        raise();
    }

private:
    //! A frame of the given width just inside `inset` pixels from the rectangle's edge. The ring
    //! is painted with every paint of the control under it (a scroll bar that moves, rows that
    //! come in): a frame of four filled bands costs a fraction of a stroked rectangle, which the
    //! raster engine outlines as a path, and lays the same pixels wherever the frame's inside is
    //! not empty. A smaller rectangle is stroked as before.
    static void drawLine(QPainter &p, const QRect &rect, const QColor &colour, int width, int inset)
    {
        const QRect outer = rect.adjusted(inset, inset, -inset, -inset);
        if (outer.width() > 2 * width && outer.height() > 2 * width) {
            p.fillRect(QRect(outer.left(), outer.top(), outer.width(), width), colour);
            p.fillRect(QRect(outer.left(), outer.bottom() - width + 1, outer.width(), width), colour);
            p.fillRect(QRect(outer.left(), outer.top() + width, width, outer.height() - 2 * width), colour);
            p.fillRect(QRect(outer.right() - width + 1, outer.top() + width, width, outer.height() - 2 * width), colour);
            return;
        }
        QPen pen(colour, width);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        const qreal in = inset + width / 2.0;
        p.drawRect(QRectF(rect).adjusted(in, in, -in, -in));
    }

    QPointer<QWidget> m_control;
};

//! Whether the control gets the ring while it holds the focus.
bool marks(const QWidget *control)
{
    if (!control || control->property(FocusMark::kDrawsOwnFocus).toBool())
        return false;
    // A list that drops down from a combo box is the combo's, which shows its own choice.
    if (control->window()->windowType() == Qt::Popup)
        return false;
    if (qobject_cast<const QAbstractItemView *>(control) || qobject_cast<const QTabBar *>(control))
        return true;
    // A push button's own focus look is not drawn by every style, nor in every state of a
    // dialog's default button.
    if (qobject_cast<const QPushButton *>(control))
        return true;
    // A text that is only read (a wizard's welcome, an article shown) has no caret to show the
    // focus, and neither has a scroll area; a memo's caret is a thin line that blinks, which the
    // eye does not find in a form full of fields.
    if (qobject_cast<const QTextEdit *>(control) || qobject_cast<const QPlainTextEdit *>(control))
        return true;
    if (qobject_cast<const QScrollArea *>(control))
        return true;
    // A drop-down list and a choice (check or radio box) get only a faint dotted frame from the
    // style, and only once Tab has been pressed in the window: led there by an Alt letter, a
    // refusal or as the window's first focus, they showed nothing.
    if (const auto *combo = qobject_cast<const QComboBox *>(control))
        return !combo->isEditable();
    if (qobject_cast<const QCheckBox *>(control) || qobject_cast<const QRadioButton *>(control))
        return true;
    // A tool button's own focus look is as faint as a push button's, raised or flat.
    return qobject_cast<const QToolButton *>(control);
}

//! The room kept beside a control the keyboard brings into view, where the area has it: the
//! caption of a question above its first choice, a line of the next field below.
constexpr int kRoom = 40;

//! Where the visible stretch of an area (from portStart, portLength long) starts, along one axis,
//! once it shows a stretch of the control (from start, length long): where it is when it shows it
//! already; else moved just enough to show it with up to `room` beside it. A control longer than
//! the visible stretch fills it, showing the control's own focus (a list's current row) where it
//! has one (focusLength above 0).
int portStartShowing(int start, int length, int focusStart, int focusLength, int portStart, int portLength, int room)
{
    const int end = start + length;
    if (length <= portLength) {
        if (start >= portStart && end <= portStart + portLength)
            return portStart;
        room = std::min(room, (portLength - length) / 2);
        return std::clamp(portStart, end + room - portLength, start - room);
    }
    int first = start;
    int last = end - portLength;
    if (focusLength > 0 && focusLength <= portLength) {
        first = std::max(first, focusStart + focusLength - portLength);
        last = std::min(last, focusStart);
        if (first > last) {
            first = start;
            last = end - portLength;
        }
    }
    return std::clamp(portStart, first, last);
}

//! Scrolls the area so that the control, somewhere inside its content, shows.
void showIn(QScrollArea *area, QWidget *control, int room)
{
    QWidget *content = area->widget();
    // What shows of the control is what its parents let show: an area nearer to it has shown it
    // in its own visible part already, and only that part has to show in this one.
    QRect part = control->rect();
    for (QWidget *w = control; w != content; w = w->parentWidget())
        part = part.translated(w->pos()) & w->parentWidget()->rect();
    if (part.isEmpty())
        return;
    // A list's current row is where its keys act: its own scrolling shows it in the list, and a
    // list larger than the area shows the stretch that holds it. Qt's own Tab through a scroll
    // area then shows the control's input-method cursor rectangle, a list's current cell measured
    // from the list's corner instead of from its rows: kept in sight too, it leaves Qt nothing to
    // undo.
    QRect focus;
    if (auto *view = qobject_cast<QAbstractItemView *>(control); view && view->currentIndex().isValid()) {
        const QRect row = view->visualRect(view->currentIndex()) & view->viewport()->rect();
        if (!row.isEmpty())
            focus = QRect(view->viewport()->mapTo(content, row.topLeft()), row.size());
    }
    const QRect cursor = control->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    if (cursor.isValid() && cursor != control->QWidget::inputMethodQuery(Qt::ImCursorRectangle).toRect())
        focus |= QRect(control->mapTo(content, cursor.topLeft()), cursor.size());
    focus &= part;
    const QRect port(-content->pos(), area->viewport()->size());
    const int x = portStartShowing(part.x(), part.width(), focus.x(), focus.width(), port.x(), port.width(), room);
    const int y = portStartShowing(part.y(), part.height(), focus.y(), focus.height(), port.y(), port.height(), room);
    if (const int dx = x - port.x()) {
        QScrollBar *bar = area->horizontalScrollBar();
        bar->setValue(bar->value() + (area->isRightToLeft() ? -dx : dx));
    }
    if (const int dy = y - port.y())
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + dy);
}

void bringIntoView(QWidget *control, int room)
{
    if (!control || control->isWindow() || control->window()->windowType() == Qt::Popup)
        return;
    // From the innermost out; an item view on the way is a scroll area of its own items, which
    // it scrolls itself, and is no QScrollArea.
    bool laidOut = false;
    for (QWidget *w = control->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(w);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(control))
            continue;
        // The controls just shown (the assessment of a questionnaire, opened by the answer before)
        // are placed when the layouts run: before that the control lies where it lay hidden.
        if (!std::exchange(laidOut, true))
            QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        showIn(area, control, room);
    }
}

//! In a form of the framework Enter moves on and presses no default button, and a button framed
//! as the default one read as a second focus beside the ring: a dialog makes its first button the
//! default one as it shows, and again whenever the focus leaves a button for another control. In
//! a form's window only the button that holds the focus may look so. (Taking the buttons' auto
//! default away instead would lay the window out again at its first showing.)
void keepDefaultFrameToFocus(QWidget *window)
{
    if (!qobject_cast<TBaseForm *>(window))
        return;
    const QWidget *focus = QApplication::focusWidget();
    for (QPushButton *button : window->findChildren<QPushButton *>()) {
        // A message box or a window of Qt's over the form presses its default by Enter.
        if (button->isDefault() && button != focus && button->window() == window)
            button->setDefault(false);
    }
}

//! Follows the focus: puts the ring on the control that takes it and takes it off the one that
//! loses it, brings the control into view and keeps the default frame to it.
class TFocusMarks : public QObject
{
public:
    explicit TFocusMarks(QObject *parent) : QObject(parent)
    {
        setObjectName(QStringLiteral("kvsFocusMarks"));
        m_clickShows.setSingleShot(true);
        connect(&m_clickShows, &QTimer::timeout, this, [this] { showClicked(); });
        qApp->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) { focusMoved(old, now); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            m_pressed = true;
            m_clickShows.stop();
            break;
        case QEvent::MouseButtonRelease:
            m_pressed = false;
            if (!m_clicked)
                break;
            // A list waits as long as a double click may take, as it does to show the row
            // clicked: the second click of a double click must find the row the first one chose.
            // Anything else is shown before it hears of the release, which still counts as its
            // click there.
            if (qobject_cast<QAbstractItemView *>(m_clicked.data()))
                m_clickShows.start(QApplication::doubleClickInterval() + 100);
            else
                showClicked();
            break;
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
            // The key goes where the operator can see it.
            if (m_clicked && !m_pressed)
                showClicked();
            break;
        case QEvent::FocusIn:
            if (watched == QApplication::focusWidget())
                m_byMouse = static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason;
            break;
        case QEvent::Show:
            // The dialog makes its first button the default one once it is shown; the window is
            // painted after the events posted now.
            if (watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow() && qobject_cast<TBaseForm *>(watched))
                QTimer::singleShot(0, this, [window = QPointer<QWidget>(static_cast<QWidget *>(watched))] {
                    if (window)
                        keepDefaultFrameToFocus(window);
                });
            break;
        default:
            break;
        }
        return false;
    }

private:
    void focusMoved(QWidget *old, QWidget *now)
    {
        moveRing(now);
        const bool byMouse = std::exchange(m_byMouse, false);
        m_clicked = nullptr;
        m_clickShows.stop();
        // A control clicked shows once the click is done: moved under the pressed mouse, it
        // would lose the click. (The press gives the focus before anyone hears of the press.)
        if (now && byMouse)
            m_clicked = now;
        else if (now)
            bringIntoView(now, kRoom);
        // A button that lost the focus gave the dialog's first button its default frame back.
        if (qobject_cast<QPushButton *>(old))
            keepDefaultFrameToFocus(old->window());
    }

    //! The control a click gave the focus, shown as it is (the mouse is on it: no room around).
    void showClicked()
    {
        m_clickShows.stop();
        if (const QPointer<QWidget> clicked = std::exchange(m_clicked, nullptr); clicked && clicked->hasFocus())
            bringIntoView(clicked, 0);
    }

    //! A control keeps its ring, hidden while it lacks the focus, for as long as it lives: code
    //! that walks a window's children while the focus moves never meets a deleted one.
    void moveRing(QWidget *control)
    {
        if (m_ring && m_ring->parentWidget() == control)
            return;
        if (m_ring)
            m_ring->hide();
        m_ring = nullptr;
        if (!marks(control))
            return;
        m_ring = control->findChild<TFocusRing *>(QStringLiteral("kvsFocusRing"), Qt::FindDirectChildrenOnly);
        if (!m_ring)
            m_ring = new TFocusRing(control);
        else
            m_ring->Follow();
        m_ring->show();
    }

    QPointer<TFocusRing> m_ring;
    //! The control a mouse press gave the focus, shown when the button is released.
    QPointer<QWidget> m_clicked;
    QTimer m_clickShows;
    bool m_pressed = false;
    bool m_byMouse = false;
};

} // namespace

namespace FocusMark {

void Install()
{
    if (!qApp || qApp->findChild<QObject *>(QStringLiteral("kvsFocusMarks"), Qt::FindDirectChildrenOnly))
        return;
    new TFocusMarks(qApp);
}

void BringIntoView(QWidget *control)
{
    bringIntoView(control, kRoom);
}

} // namespace FocusMark
