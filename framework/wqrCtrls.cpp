#include "wqrCtrls.h"

#include "uTControls.h"
#include "uTMessages.h"
#include "wFormEntry.h"

#include <QPainter>
#include <QPainterPath>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace {

constexpr int kButtonWidth = 18;
constexpr int kBorder = 1; // the system's thin border

//! The 16 x 16 glyph of a tag's delete button: a small cross.
QIcon deleteGlyph()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(160, 40, 40), 2));
    p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
    p.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
    return QIcon(pm);
}

//! The 16 x 16 glyph of the add button: a tag with a plus.
QIcon tagGlyph()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tag;
    tag.moveTo(1.5, 4.5);
    tag.lineTo(10.5, 4.5);
    tag.lineTo(14.5, 8.5);
    tag.lineTo(10.5, 12.5);
    tag.lineTo(1.5, 12.5);
    tag.closeSubpath();
    p.setPen(QPen(QColor(40, 90, 160), 1.2));
    p.setBrush(QColor(220, 235, 250));
    p.drawPath(tag);
    p.setPen(QPen(QColor(40, 90, 160), 1.5));
    p.drawLine(QPointF(6, 6.5), QPointF(6, 10.5));
    p.drawLine(QPointF(4, 8.5), QPointF(8, 8.5));
    return QIcon(pm);
}

} // namespace

// ---------------------------------------------------------------- TqrCustomTagLabel

TqrCustomTagLabel::TqrCustomTagLabel(QWidget *parent) : QLabel(parent), m_button(new QToolButton(this))
{
    setTextFormat(Qt::PlainText); // a tag's name as typed, never markup
    m_button->setObjectName(QStringLiteral("SubButton"));
    m_button->setAutoRaise(true);
    m_button->setIcon(deleteGlyph());
    m_button->setIconSize(QSize(16, 16));
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->resize(kButtonWidth, 20);
    setAutoFillBackground(true);
    // A light chip with a thin border, so that neighbouring tags read apart.
    setStyleSheet(QStringLiteral("TqrCustomTagLabel, TqrTagLabel { background: #eef5fb; border: 1px solid #b8cfe6; "
                                 "border-radius: 3px; padding-left: 2px; }"));
    setContentsMargins(kBorder, 0, kButtonWidth, 0);
    // The tag itself is the stop for the keys: Delete removes it as its small button does, which
    // the mouse alone reaches.
    setFocusPolicy(Qt::StrongFocus);
    connect(m_button, &QToolButton::clicked, this, [this] { Q_EMIT OnButtonClick(this); });
    AdjustBounds();
}

void TqrCustomTagLabel::SetTagSpacing(int spacing)
{
    m_tagSpacing = spacing;
    AdjustBounds();
}

void TqrCustomTagLabel::placeButton()
{
    m_button->setGeometry(width() - m_button->width() - 5, 0, m_button->width(), qMax(1, height() - 5));
}

void TqrCustomTagLabel::SetAutoSize(bool autoSize)
{
    m_autoSize = autoSize;
    if (autoSize)
        AdjustBounds();
}

void TqrCustomTagLabel::AdjustBounds()
{
    // However it is sized, the label keeps room for some text beside its button.
    setMinimumWidth(m_button->width() + m_tagSpacing + 15);
    if (!m_autoSize)
        return;
    const QRect extent = fontMetrics().boundingRect(text());
    const int w = 4 * kBorder + fontMetrics().horizontalAdvance(text()) + m_button->width() + m_tagSpacing;
    const int h = qMax(22, 4 * kBorder + extent.height());
    resize(w, h);
    placeButton();
}

void TqrCustomTagLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    placeButton();
}

void TqrCustomTagLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        AdjustBounds();
}

void TqrCustomTagLabel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        event->accept();
        Q_EMIT OnButtonClick(this);
        return;
    }
    QLabel::keyPressEvent(event);
}

void TqrCustomTagLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QStylePainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = rect().adjusted(1, 1, -1, -1);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

void TqrTagLabel::SetTagCaption(const QString &caption)
{
    setText(caption);
    AdjustBounds();
}

// ---------------------------------------------------------------- TqrCustomTagBox

TqrCustomTagBox::TqrCustomTagBox(QWidget *parent) : QGroupBox(parent), m_addButton(new QToolButton(this))
{
    m_addButton->setIcon(tagGlyph());
    m_addButton->setIconSize(QSize(16, 16));
    m_addButton->resize(23, 22);
    connect(m_addButton, &QToolButton::clicked, this, Guarded(this, &TqrCustomTagBox::OnAddButtonClick));
    // It opens the tag window: an Enter walk through the form passes over it.
    MarkOpensWindow(m_addButton);
    LayoutTags();
}

TqrCustomTagBox::~TqrCustomTagBox() = default;

int TqrCustomTagBox::AddTag(const QString &caption, int value)
{
    if (IndexOfTag(caption) >= 0)
        throw EControlError(QStringLiteral("TagCaption is Existed!"));
    auto *tag = new TqrTagLabel(this);
    tag->SetTagCaption(caption);
    SetControlTag(tag, value);
    tag->SetTagSpacing(5);
    connect(tag, &TqrCustomTagLabel::OnButtonClick, this, Guarded(this, &TqrCustomTagBox::OnTagDeleteButtonClick));
    // Tab reaches the tags in their row, after the add button.
    QWidget::setTabOrder(m_tags.isEmpty() ? static_cast<QWidget *>(m_addButton) : m_tags.last(), tag);
    tag->show();
    m_tags.append(tag);
    LayoutTags();
    return int(m_tags.size()) - 1;
}

int TqrCustomTagBox::IndexOfTag(const QString &caption) const
{
    for (int i = 0; i < m_tags.size(); ++i)
        if (m_tags[i]->TagCaption() == caption)
            return i;
    return -1;
}

TqrTagLabel *TqrCustomTagBox::GetTag(int index) const
{
    if (index < 0 || index >= m_tags.size())
        throw EControlError(QStringLiteral("列表索引越界 (%1)").arg(index));
    return m_tags[index];
}

void TqrCustomTagBox::DeleteTag(int index)
{
    TqrTagLabel *tag = GetTag(index);
    m_tags.removeAt(index);
    // A tag removed by its key hands the focus to the tag that takes its place, else to the one
    // before it, else to the add button: the operator stays in the box.
    if (tag->hasFocus()) {
        QWidget *heir = index < m_tags.size() ? m_tags[index] : index > 0 ? m_tags[index - 1] : nullptr;
        if (!heir && m_showAddButton)
            heir = m_addButton;
        if (heir)
            heir->setFocus(Qt::OtherFocusReason);
    }
    // The tag may be the sender of the click being handled: it goes once that click is over.
    tag->hide();
    tag->deleteLater();
    LayoutTags();
}

void TqrCustomTagBox::RemoveTag(const QString &caption)
{
    const int i = IndexOfTag(caption);
    if (i >= 0)
        DeleteTag(i);
}

void TqrCustomTagBox::LayoutTags()
{
    if (m_laying)
        return;
    m_laying = true;
    if (!title().isEmpty())
        setTitle(QString());
    int x = 5;
    int y = 5;
    m_addButton->setVisible(m_showAddButton);
    if (m_showAddButton) {
        m_addButton->move(5, 5);
        if (m_boxKind == tbHorizontal)
            x = m_addButton->width() + m_tagSpacing + 5;
        else
            y = m_addButton->height() + m_tagSpacing + 5;
    }
    for (TqrTagLabel *tag : std::as_const(m_tags)) {
        if (m_boxKind == tbHorizontal) {
            tag->move(x, 5);
            x += tag->width() + m_tagSpacing;
        } else {
            tag->move(5, y);
            y += tag->height() + m_tagSpacing;
        }
    }
    if (m_autoSize) {
        if (m_boxKind == tbHorizontal)
            resize(x < 30 ? 35 : x + 5, 30);
        else
            resize(30, y < 30 ? 35 : y + 5);
    }
    update();
    m_laying = false;
}

void TqrCustomTagBox::SetShowAddButton(bool show)
{
    m_showAddButton = show;
    LayoutTags();
}

void TqrCustomTagBox::SetAutoSize(bool autoSize)
{
    m_autoSize = autoSize;
    if (autoSize)
        LayoutTags();
}

void TqrCustomTagBox::SetBoxKind(TTagBoxKind kind)
{
    m_boxKind = kind;
    LayoutTags();
}

void TqrCustomTagBox::resizeEvent(QResizeEvent *event)
{
    QGroupBox::resizeEvent(event);
    LayoutTags();
}

void TqrCustomTagBox::paintEvent(QPaintEvent *)
{
    // Frameless and without a caption: only the background.
    QPainter p(this);
    p.fillRect(rect(), palette().color(backgroundRole()));
}
