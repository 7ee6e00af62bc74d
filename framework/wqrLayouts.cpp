/*
 * Builds a read-only sheet of caption and value lines, in groups with divider lines, on a board's
 * panel. A board holds groups and a group holds items. Refresh has each item make its labels once
 * and fetch its value text, noting any change; Layout then places the shown groups and items top
 * to bottom from the board's Origin, captions right-aligned against the value column. A text line
 * shows only when its value is not empty, a group only when one of its text lines does, and the
 * group's dividers follow it. RefreshAndLayout moves the controls only when some value changed.
 */
#include "wqrLayouts.h"

#include "uTCurrency.h"
#include "uTDateText.h"

#include <QDateTime>
#include <QFrame>
#include <QMetaProperty>

// ---------------------------------------------------------------- text lines

TqrLayoutItemText::~TqrLayoutItemText()
{
    // The labels are children of the panel; deleting them here takes them off it.
    delete m_caption;
    delete m_value;
}

int TqrLayoutItemText::GetHeight() const
{
    return m_value ? m_value->height() : 0;
}

void TqrLayoutItemText::UpdateVisible()
{
    // An empty value hides both labels of the line, so it takes no room in the layout.
    m_visible = m_value && !m_value->text().isEmpty();
    if (m_caption)
        m_caption->setVisible(m_visible);
    if (m_value)
        m_value->setVisible(m_visible);
}

void TqrLayoutItemText::CreateControls(QWidget *parent)
{
    // The labels are made on the first refresh only; the caption's text and colour are read then,
    // so a later CaptionColor does not reach them.
    if (!m_caption) {
        // Captions and values come from the database: shown as plain text, never as markup.
        m_caption = new QLabel(parent);
        m_caption->setTextFormat(Qt::PlainText);
        m_caption->setText(m_captionText);
        QPalette p = m_caption->palette();
        p.setColor(QPalette::WindowText, m_group->Board()->CaptionColor);
        m_caption->setPalette(p);
        QFont f = m_caption->font();
        f.setBold(true);
        m_caption->setFont(f);
        m_caption->adjustSize();
        // Both labels stay hidden until UpdateVisible finds a value to show.
        m_caption->hide();
        m_value = new QLabel(parent);
        m_value->setTextFormat(Qt::PlainText);
        m_value->hide();
    }
    m_changed = false;
    QString text;
    GetValueText(text);
    // The comparison ignores letter case: a value that changes only in case keeps its old text and
    // does not count as changed.
    if (text.compare(m_value->text(), Qt::CaseInsensitive) != 0) {
        m_value->setText(text);
        m_value->adjustSize();
        m_changed = true;
        UpdateVisible();
    }
}

void TqrLayoutItemText::PlaceAt(const QPoint &point)
{
    const int gap = m_group->Board()->Gap;
    // The caption ends Gap pixels left of the point and the value starts Gap pixels right of it:
    // at x 120 with Gap 4, a 60-pixel caption goes to 56 and the value to 124.
    m_caption->move(point.x() - m_caption->width() - gap, point.y());
    m_value->move(point.x() + gap, point.y());
}

TqrLayoutItemText_ObjectProperty::TqrLayoutItemText_ObjectProperty(TqrLayoutGroup *group, const QString &caption,
                                                                   const QObject *object, const QString &propertyName,
                                                                   int formatCode)
    : TqrLayoutItemText(group, caption), m_object(object), m_property(propertyName.toLatin1()), m_format(formatCode)
{
}

void TqrLayoutItemText_ObjectProperty::GetValueText(QString &text)
{
    text.clear();
    if (!m_object)
        return;
    const QMetaObject *meta = m_object->metaObject();
    // Declared properties come first, then dynamic ones; an enum property shows its key name, or
    // nothing for a value with no key.
    const int index = meta->indexOfProperty(m_property.constData());
    QVariant value;
    if (index >= 0) {
        const QMetaProperty prop = meta->property(index);
        value = prop.read(m_object);
        if (prop.isEnumType()) {
            const char *key = prop.enumerator().valueToKey(value.toInt());
            value = key ? QString::fromLatin1(key) : QString();
        }
    } else if (m_object->dynamicPropertyNames().contains(m_property)) {
        value = m_object->property(m_property.constData());
    } else {
        return; // not published: the line stays empty and hidden
    }
    // Code 5 shows a number, blank for zero; 7 a valid date as yyyy-MM-dd; 2049 goes through
    // DateTimeText; any other code shows the variant's own string.
    switch (m_format) {
    case 5: {
        const double v = value.toDouble();
        text = v == 0.0 ? QString() : FloatToText(v);
        break;
    }
    case 7:
        text = value.toDate().isValid() ? value.toDate().toString(QStringLiteral("yyyy-MM-dd")) : QString();
        break;
    case 2049:
        text = DateTimeText(value.toDateTime());
        break;
    default:
        text = value.toString();
    }
}

TqrLayoutItemText_Custom::TqrLayoutItemText_Custom(TqrLayoutGroup *group, TTextMethod method, const QString &caption)
    : TqrLayoutItemText(group, caption), m_method(std::move(method))
{
}

void TqrLayoutItemText_Custom::GetValueText(QString &text)
{
    // With no method the text stays empty and the line is hidden.
    text.clear();
    if (m_method)
        m_method(text);
}

// ---------------------------------------------------------------- divider

TqrLayoutItemDivider::~TqrLayoutItemDivider()
{
    delete m_bevel;
}

int TqrLayoutItemDivider::GetHeight() const
{
    return m_bevel ? m_bevel->height() : 0;
}

void TqrLayoutItemDivider::CreateControls(QWidget *parent)
{
    if (!m_bevel) {
        m_bevel = new QFrame(parent);
        m_bevel->setFrameShape(QFrame::HLine);
        m_bevel->setFrameShadow(QFrame::Sunken);
        m_bevel->setFixedHeight(m_group->Board()->LineGap);
    }
    // A divider always counts as visible here; whether it shows is set by its group through
    // SetDividersVisible.
    m_visible = true;
}

void TqrLayoutItemDivider::PlaceAt(const QPoint &point)
{
    const int gap = m_group->Board()->Gap;
    const int left = point.x() + gap;
    QWidget *panel = m_group->Board()->Panel();
    // The line runs from Gap past the point to Gap short of the panel's content width, and never
    // gets a negative width.
    m_bevel->setGeometry(left, point.y(), qMax(0, panel->contentsRect().width() - left - gap), m_bevel->height());
}

// ---------------------------------------------------------------- group and board

TqrLayoutItem *TqrLayoutGroup::AddItem(TqrLayoutItem *item)
{
    m_items.emplace_back(item);
    return item;
}

TqrLayoutItemDivider *TqrLayoutGroup::AddDivider()
{
    auto *d = new TqrLayoutItemDivider(this);
    AddItem(d);
    return d;
}

TqrLayoutItemText_ObjectProperty *TqrLayoutGroup::AddProperty(const QString &caption, const QObject *object,
                                                             const QString &propertyName, int formatCode)
{
    auto *item = new TqrLayoutItemText_ObjectProperty(this, caption, object, propertyName, formatCode);
    AddItem(item);
    return item;
}

void TqrLayoutGroup::Refresh(QWidget *panel)
{
    m_visible = false;
    m_changed = false;
    // Every item refreshes, but only text lines decide whether the group shows or changed;
    // dividers never do.
    for (auto &item : m_items) {
        item->CreateControls(panel);
        if (dynamic_cast<TqrLayoutItemText *>(item.get())) {
            m_visible = m_visible || item->Visible();
            m_changed = m_changed || item->Changed();
        }
    }
    SetDividersVisible(m_visible);
}

void TqrLayoutGroup::SetDividersVisible(bool visible)
{
    for (auto &item : m_items)
        if (auto *d = dynamic_cast<TqrLayoutItemDivider *>(item.get()))
            if (d->Bevel())
                d->Bevel()->setVisible(visible);
}

void TqrLayoutGroup::Layout(const QPoint &point, QPoint &next)
{
    // Items are placed at the value column; captions then reach back to its left.
    const int x = point.x() + m_board->ValueColumn;
    int y = point.y();
    for (auto &item : m_items) {
        if (!item->Visible())
            continue;
        item->PlaceAt(QPoint(x, y));
        y += item->GetHeight();
        // Only text lines add LineGap below themselves; a divider adds its own height alone.
        if (dynamic_cast<TqrLayoutItemText *>(item.get()))
            y += m_board->LineGap;
    }
    next = QPoint(point.x(), y);
}

int TqrLayoutBoard::AddGroup(const QString &name, const QString &caption)
{
    m_groups.push_back(std::make_unique<TqrLayoutGroup>(this, name, caption));
    return int(m_groups.size()) - 1;
}

void TqrLayoutBoard::Refresh()
{
    Changed = false;
    for (auto &g : m_groups) {
        g->Refresh(m_panel);
        // Each group refreshes even once a change is found, since its Refresh runs before the
        // test.
        Changed = Changed || g->Changed();
    }
}

void TqrLayoutBoard::Layout()
{
    // The first shown group starts LineGap below the origin, each later one GroupGap below the
    // last item of the one before.
    QPoint p(Origin.x(), Origin.y() + LineGap);
    for (auto &g : m_groups) {
        if (!g->Visible())
            continue;
        QPoint next;
        g->Layout(p, next);
        p = next + QPoint(0, GroupGap);
    }
}

void TqrLayoutBoard::RefreshAndLayout()
{
    Refresh();
    // With no value changed, the controls stay where the last layout put them.
    if (Changed)
        Layout();
}
