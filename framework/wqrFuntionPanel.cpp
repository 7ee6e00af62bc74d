/*
 * Builds a module window's left column of function buttons. The panel owns the button list, the
 * picture list and a button group: AddButton makes each button as wide as the panel, Layout stacks
 * the shown ones, and resizing the panel re-widens them all. Each button places a sunken line just
 * under itself on the panel and moves, shows and enables that line along with itself. A button
 * takes its picture by index when it is made, so SetImages must come before the buttons that use
 * it. Group 0 leaves the buttons plain; any other value makes them checkable, one pressed at a
 * time.
 */
#include "wqrFuntionPanel.h"

#include "uTMessages.h"
#include "wFocusMark.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>

namespace {
// When the button is wider than this, its line starts this many pixels in from the button's left
// edge.
constexpr int kBevelInset = 33;
}

// The line's parent is the panel, not the button, so it can sit below the button's own rectangle.
TqrFuntionSpeedButton::TqrFuntionSpeedButton(TqrFuntionPanel *panel, const QString &caption, int imageIndex,
                                             std::function<void()> onClick)
    : QToolButton(panel), m_panel(panel), m_bevel(new QFrame(panel))
{
    setAutoRaise(true);
    setText(caption);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setFocusPolicy(Qt::TabFocus);
    // The module window's style sheet gives the focused function its own frame and fill.
    setProperty(FocusMark::kDrawsOwnFocus, true);
    m_bevel->setObjectName(QStringLiteral("FuntionBevel"));
    m_bevel->setFrameShape(QFrame::HLine);
    m_bevel->setFrameShadow(QFrame::Sunken);
    m_bevel->setFixedHeight(10);
    SetImgIndex(imageIndex);
    if (onClick)
        connect(this, &QToolButton::clicked, this, Guarded(this, [onClick = std::move(onClick)] { onClick(); }));
}

TqrFuntionSpeedButton::~TqrFuntionSpeedButton() = default;

void TqrFuntionSpeedButton::SetImgIndex(int value)
{
    m_imgIndex = value;
    // A negative index or one past the image list is still stored but leaves the icon as it was:
    // with two images, 3 keeps ImgIndex 3 and sets no picture.
    if (value < 0 || !m_panel || value >= m_panel->Images().size())
        return;
    const QPixmap &pm = m_panel->Images().at(value);
    setIcon(QIcon(pm));
    setIconSize(pm.size());
}

void TqrFuntionSpeedButton::setVisible(bool visible)
{
    // Hiding the button reaches this override too, so the line, a sibling on the panel, goes with
    // it.
    QToolButton::setVisible(visible);
    m_bevel->setVisible(visible);
}

void TqrFuntionSpeedButton::moveEvent(QMoveEvent *event)
{
    QToolButton::moveEvent(event);
    placeBevel();
}

void TqrFuntionSpeedButton::resizeEvent(QResizeEvent *event)
{
    QToolButton::resizeEvent(event);
    placeBevel();
}

void TqrFuntionSpeedButton::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        m_bevel->setEnabled(isEnabled());
}

void TqrFuntionSpeedButton::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Up and Left step -1, Down and Right +1; any other key, or an arrow with a modifier, goes to
    // the base class.
    const int step = key == Qt::Key_Up || key == Qt::Key_Left ? -1 : key == Qt::Key_Down || key == Qt::Key_Right ? 1 : 0;
    if (step == 0 || !m_panel || event->modifiers() != Qt::NoModifier) {
        QToolButton::keyPressEvent(event);
        return;
    }
    event->accept();
    // A button not found in its panel keeps index -1, and the walk below does nothing, though the
    // key is still taken.
    int index = -1;
    for (int i = 0; i < m_panel->GetButtonCount(); ++i)
        if (m_panel->GetButton(i) == this)
            index = i;
    // Walks away from this button, skipping hidden or disabled ones; at either end of the list the
    // focus stays where it is, with no wrap.
    for (int i = index + step; index >= 0 && i >= 0 && i < m_panel->GetButtonCount(); i += step) {
        TqrFuntionSpeedButton *next = m_panel->GetButton(i);
        if (next->isVisible() && next->isEnabled()) {
            next->setFocus(step < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return;
        }
    }
}

void TqrFuntionSpeedButton::placeBevel()
{
    // A 200-pixel button gets a 167-pixel line starting 33 pixels in, 1 pixel below the button's
    // bottom.
    const int w = width() > kBevelInset ? width() - kBevelInset : width();
    m_bevel->setGeometry(x() + width() - w, y() + height() + 1, w, m_bevel->height());
}

TqrFuntionPanel::TqrFuntionPanel(QWidget *parent) : QWidget(parent), m_buttonGroup(new QButtonGroup(this))
{
    m_buttonGroup->setExclusive(true);
}

TqrFuntionPanel::~TqrFuntionPanel() = default;

TqrFuntionSpeedButton *TqrFuntionPanel::AddButton(const QString &caption, int imageIndex, std::function<void()> onClick)
{
    auto *button = new TqrFuntionSpeedButton(this, caption, imageIndex, std::move(onClick));
    // The new button sits at the panel's top until Layout moves it.
    button->setGeometry(0, 0, width(), m_buttonHeight);
    m_buttons.append(button);
    // Matches SetGroup: only a nonzero group makes buttons checkable and exclusive.
    if (m_group != 0) {
        button->setCheckable(true);
        m_buttonGroup->addButton(button);
    }
    return button;
}

void TqrFuntionPanel::ClearButtons()
{
    for (TqrFuntionSpeedButton *b : std::as_const(m_buttons)) {
        m_buttonGroup->removeButton(b);
        // A button may be clearing the panel from its own click handler.
        b->hide();
        b->deleteLater();
    }
    // The list empties at once, so GetButton and Layout stop seeing the buttons before they are
    // freed.
    m_buttons.clear();
}

TqrFuntionSpeedButton *TqrFuntionPanel::CheckedButton() const
{
    for (TqrFuntionSpeedButton *b : m_buttons)
        if (b->isChecked())
            return b;
    return nullptr;
}

void TqrFuntionPanel::SetCheckedButton(TqrFuntionSpeedButton *button)
{
    // An exclusive group never lets its last pressed button go by itself.
    m_buttonGroup->setExclusive(false);
    // With exclusivity off, a null button leaves every button released.
    for (TqrFuntionSpeedButton *b : std::as_const(m_buttons))
        b->setChecked(b == button);
    m_buttonGroup->setExclusive(true);
}

void TqrFuntionPanel::SetGroup(int value)
{
    m_group = value;
    for (TqrFuntionSpeedButton *b : std::as_const(m_buttons)) {
        // Each button leaves the group first, so switching to 0 leaves none in it and none
        // checkable.
        m_buttonGroup->removeButton(b);
        b->setCheckable(value != 0);
        if (value != 0)
            m_buttonGroup->addButton(b);
    }
}

void TqrFuntionPanel::SetButtonHeight(int value)
{
    m_buttonHeight = value;
    Layout();
}

void TqrFuntionPanel::SetVSpace(int value)
{
    // An unchanged gap skips the layout, which SetButtonHeight always runs.
    if (value == m_vSpace)
        return;
    m_vSpace = value;
    Layout();
}

void TqrFuntionPanel::Layout()
{
    int i = 0;
    for (TqrFuntionSpeedButton *b : std::as_const(m_buttons)) {
        if (b->isHidden())
            continue;
        // Hidden buttons take no slot: with height 50 and gap 5, the third shown button goes to
        // 110.
        b->move(0, i * (m_buttonHeight + m_vSpace));
        ++i;
    }
    // The trailing gap counts: three shown buttons need 165 pixels.
    setMinimumHeight(i * (m_buttonHeight + m_vSpace));
}

int TqrFuntionPanel::CaptionWidth(const QString &caption)
{
    int n = 0;
    // Each UTF-16 unit under 0x80 counts 1 and any other 2, so "Ab中" counts 4.
    for (const QChar c : caption)
        n += c.unicode() < 0x80 ? 1 : 2;
    return n;
}

void TqrFuntionPanel::CenterCaptions()
{
    int widest = 0;
    for (TqrFuntionSpeedButton *b : std::as_const(m_buttons)) {
        if (!b->isHidden())
            widest = std::max(widest, CaptionWidth(b->text()));
    }
    for (TqrFuntionSpeedButton *b : std::as_const(m_buttons)) {
        if (b->isHidden())
            continue;
        // Halving rounds down: widest 8 and caption 3 give 2 blanks a side, and the caption ends
        // at 7. A second call counts the blanks already added and pads no further.
        const int pad = (widest - CaptionWidth(b->text())) / 2;
        if (pad > 0) {
            const QString blanks(pad, QLatin1Char(' '));
            b->setText(blanks + b->text() + blanks);
        }
    }
}

void TqrFuntionPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only the width follows the panel; each button keeps its height.
    for (TqrFuntionSpeedButton *b : std::as_const(m_buttons))
        b->resize(width(), b->height());
}
