#include "wTvxCurEdit.h"

#include "uTMessages.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

TvxCurEdit::TvxCurEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Copy and paste shortcuts are refused like any other control character; the menu would
    // otherwise be a way around that.
    setContextMenuPolicy(Qt::NoContextMenu);
    resize(80, sizeHint().height());
    connect(this, &QLineEdit::textChanged, this, Guarded(this, &TvxCurEdit::Change));
    setText(QStringLiteral("0"));
}

TCurrency TvxCurEdit::Value() const
{
    TCurrency v;
    if (!CurEdit::ReadValue(text(), m_sign, v))
        return TCurrency(); // cannot happen: Change refuses texts out of range
    return v;
}

void TvxCurEdit::SetValue(const TCurrency &value)
{
    setText(value.ToString());
    m_sign = value.IsNegative() ? -1 : 1;
    applyColors();
}

void TvxCurEdit::SetAsFloat(double value)
{
    SetValue(TCurrency::FromDouble(value));
}

void TvxCurEdit::SetDisplyFormat(const QString &format)
{
    m_displayFormat = format;
    Change();
}

void TvxCurEdit::keyPressEvent(QKeyEvent *event)
{
    m_selectOnPress = false;
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
        QLineEdit::keyPressEvent(event);
        return;
    default:
        break;
    }
    const QString typed = event->text();
    if (typed.isEmpty()) { // caret movement, function keys, modifiers
        QLineEdit::keyPressEvent(event);
        return;
    }
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const QChar c = typed.size() == 1 ? typed[0] : QChar();
    if (plain && ((c.isDigit() && c.unicode() < 128) || c == QLatin1Char('.') || c == QLatin1Char('-'))) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    Q_EMIT OnInputError(this);
}

void TvxCurEdit::Change()
{
    if (m_changing)
        return;
    m_changing = true;
    const int caret = cursorPosition();
    const int oldLength = int(text().size());
    const CurEdit::TNormalized n = CurEdit::Normalize(text(), m_displayFormat);
    TCurrency probe;
    if (!CurEdit::ReadValue(n.text, n.sign, probe)) {
        // Too many digits for the value to hold: the change is taken back.
        setText(m_lastGood);
        setCursorPosition(qMax(0, caret - 1));
        m_changing = false;
        Q_EMIT OnInputError(this);
        return;
    }
    m_sign = n.sign;
    if (n.text != text()) {
        setText(n.text);
        setCursorPosition(qBound(0, caret + int(n.text.size()) - oldLength, int(n.text.size())));
    }
    m_lastGood = n.text;
    applyColors();
    m_changing = false;
    Q_EMIT OnChange(this);
}

void TvxCurEdit::applyColors()
{
    const QPalette standard = QApplication::palette(this);
    // A dark red: plain red on the yellow of the focused edit reads at 3.7:1, below 4.5:1.
    const QColor text = m_sign < 0 ? QColor(0xC0, 0x00, 0x00) : standard.color(QPalette::Text);
    const bool highlight = m_focused && m_showFocus && !isReadOnly() && focusPolicy() != Qt::NoFocus;
    const QColor base = highlight ? QColor(Qt::yellow) : standard.color(QPalette::Base);
    QPalette p = palette();
    // Setting a palette resolves it again for the edit and its children: an edit whose colours
    // stay (every value a panel shows after a line changes) skips that.
    const auto holds = [&p](QPalette::ColorRole role, const QColor &color) {
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            const QBrush &brush = p.brush(group, role);
            if (!p.isBrushSet(group, role) || brush.style() != Qt::SolidPattern || brush.color() != color)
                return false;
        }
        return true;
    };
    if (testAttribute(Qt::WA_SetPalette) && holds(QPalette::Text, text) && holds(QPalette::Base, base))
        return;
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Base, base);
    setPalette(p);
}

void TvxCurEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    m_focused = true;
    applyColors();
    if (m_showFocus && !isReadOnly()) {
        selectAll();
        // Typing replaces the whole value however the edit was entered: a click would otherwise
        // put the caret beside the "0" and 8 would become 80. So does the first click into an
        // edit the focus was led to (by Tab, or on from a choice made by a click): the operator
        // clicks into the field that already holds the focus and types the value.
        m_selectOnPress = true;
    }
}

void TvxCurEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    m_focused = false;
    m_selectOnPress = false;
    m_holdingFocusClick = false;
    applyColors();
}

void TvxCurEdit::mousePressEvent(QMouseEvent *event)
{
    if (m_selectOnPress && event->button() == Qt::LeftButton) {
        // The click that gave the focus; the next ones place the caret as usual.
        m_selectOnPress = false;
        m_holdingFocusClick = true;
        selectAll();
        event->accept();
        return;
    }
    m_selectOnPress = false;
    QLineEdit::mousePressEvent(event);
}

void TvxCurEdit::mouseMoveEvent(QMouseEvent *event)
{
    if (m_holdingFocusClick) {
        event->accept();
        return;
    }
    QLineEdit::mouseMoveEvent(event);
}

void TvxCurEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_holdingFocusClick) {
        m_holdingFocusClick = false;
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}
