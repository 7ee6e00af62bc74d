#include "wFocusMark.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>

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
    //! A frame of the given width just inside `inset` pixels from the rectangle's edge.
    static void drawLine(QPainter &p, const QRect &rect, const QColor &colour, int width, int inset)
    {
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

//! Puts the ring on the control that takes the focus, and takes it off the one that loses it.
class TFocusMarks : public QObject
{
public:
    explicit TFocusMarks(QObject *parent) : QObject(parent)
    {
        setObjectName(QStringLiteral("kvsFocusMarks"));
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { moveTo(now); });
    }

private:
    //! A control keeps its ring, hidden while it lacks the focus, for as long as it lives: code
    //! that walks a window's children while the focus moves never meets a deleted one.
    void moveTo(QWidget *control)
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
};

} // namespace

namespace FocusMark {

void Install()
{
    if (!qApp || qApp->findChild<QObject *>(QStringLiteral("kvsFocusMarks"), Qt::FindDirectChildrenOnly))
        return;
    new TFocusMarks(qApp);
}
} // namespace FocusMark
