/*
 * Implements a report template designer. A canvas widget draws a template's bands and objects,
 * measured in millimetres and scaled to pixels, and lets the mouse and keys move objects, resize
 * them, move them to another band and change band heights. A dialog wraps the canvas with a
 * structure tree, a stacked property editor, a field list, and preview and XML tabs. The dialog
 * works on its own copy of the engine's template (m_template), which the canvas edits through a
 * pointer. Every change ends in edited(), which pushes a whole-template before/after step onto a
 * QUndoStack whenever the template differs from m_undoBase; m_filling stops the dialog's own
 * widget updates from being read back as user edits.
 */
#include "wReportDesigner.h"

#include "uTMessages.h"
#include "uTSafeTextDocument.h"
#include "wFileDialog.h"
#include "wReportPreview.h"
#include "wTvxInputs.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QUndoStack>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr int kCaptionHeight = 18; // px, the strip above each band
constexpr int kBandGap = 4;        // px below each band
constexpr int kPageX = 12;         // px, where the paper starts
constexpr int kHandle = 6;         // px, the squares of the selected object
// Millimetres per typographic point (25.4 mm per inch over 72 points per inch). It turns a font
// size in points into canvas pixels: 10 pt at 4 px/mm is 10 × 0.3528 × 4 ≈ 14 px.
constexpr double kPointMm = 25.4 / 72.0;

// Position matters here, not just membership. This order fills the add-band menu and the band-type
// combo, and bandOrder uses it as the rank that decides where AddBand inserts a new band.
const TBandType kBandOrder[] = {TBandType::Title,        TBandType::PageHeader,  TBandType::MasterHeader, TBandType::GroupHeader,
                                TBandType::MasterData,   TBandType::DetailHeader, TBandType::DetailData,  TBandType::DetailFooter,
                                TBandType::GroupFooter,  TBandType::MasterFooter, TBandType::GatherHeader, TBandType::GatherData,
                                TBandType::GatherFooter, TBandType::Summary,      TBandType::PageFooter};

// A named paper size in millimetres, given upright (width not above height). paperChanged swaps
// the two values for landscape.
struct TPaper
{
    const char16_t *name;
    double width;
    double height;
};
// Each index here is also the item index in cboPaper. The item just after the last paper is the
// custom choice, which fillProperties falls back to when no size matches.
const TPaper kPapers[] = {{u"A4", 210, 297}, {u"A3", 297, 420}, {u"A5", 148, 210}, {u"B5", 176, 250}};

// Gives the caption for an object kind, as used in the tree, the property header and undo step
// names; a kind outside the switch gets an empty string.
QString objectKindCaption(TObjectKind kind)
{
    switch (kind) {
    case TObjectKind::Text:
        return QStringLiteral("文本");
    case TObjectKind::Field:
        return QStringLiteral("字段");
    case TObjectKind::Line:
        return QStringLiteral("直线");
    case TObjectKind::Rect:
        return QStringLiteral("矩形");
    case TObjectKind::Picture:
        return QStringLiteral("图片");
    case TObjectKind::RichText:
        return QStringLiteral("富文本");
    }
    return QString();
}

// Gives the rank of a band type in kBandOrder by linear search. A type absent from the table ranks
// 0, the same as Title, so AddBand would put it just after the leading titles.
int bandOrder(TBandType type)
{
    for (int i = 0; i < int(std::size(kBandOrder)); ++i)
        if (kBandOrder[i] == type)
            return i;
    return 0;
}

// The data set a new band of this type reads by default. A group header reads master rows like
// master data; every other type gets an empty name, which the data-set combo shows as its first
// item.
QString defaultDataSet(TBandType type)
{
    switch (type) {
    case TBandType::MasterData:
    case TBandType::GroupHeader:
        return ReportNames::Master;
    case TBandType::DetailData:
        return ReportNames::Detail;
    case TBandType::GatherData:
        return ReportNames::Gather;
    default:
        return QString();
    }
}

// Builds a millimetre spin box with two decimals and a step of 1 mm. Keyboard tracking is off, so
// valueChanged fires when the user finishes editing rather than on every keystroke; readProperties
// and the undo steps therefore never see half-typed numbers.
QDoubleSpinBox *mmSpin(QWidget *parent, const char *name, const QString &caption, double minimum, double maximum)
{
    auto *s = new TvxDecimalSpinEdit(parent);
    s->setObjectName(QLatin1String(name));
    s->SetCaption(caption, QStringLiteral("mm"));
    s->setRange(minimum, maximum);
    s->setDecimals(2);
    s->setSingleStep(1);
    s->setSuffix(QStringLiteral(" mm"));
    s->setKeyboardTracking(false);
    return s;
}

// These small factories create a control and give it its object name in one call, so the form
// builders stay one line per control.
QCheckBox *check(QWidget *parent, const char *name, const QString &caption)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

QLineEdit *edit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QComboBox *combo(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

} // namespace

// ================================================================ the canvas

TReportDesignCanvas::TReportDesignCanvas(QWidget *parent) : QWidget(parent)
{
    // Strong focus lets the canvas receive Delete and the arrow keys after a click. Mouse tracking
    // makes mouseMoveEvent run without a pressed button, so the cursor can show what a press would
    // do. The filled grey window colour is the area around the white paper.
    setObjectName(QStringLiteral("pbDesignCanvas"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xd8, 0xdc, 0xe2));
    setPalette(p);
}

// The canvas only points at the template; the dialog owns it. The selection is cleared because its
// band and object indices may not exist in the new template.
void TReportDesignCanvas::SetTemplate(TReportTemplate *report)
{
    m_template = report;
    m_selection = {};
    relayout();
}

void TReportDesignCanvas::SetSelection(const TDesignSelection &selection)
{
    m_selection = selection;
    update();
}

// Clamps the scale to 1–12 pixels per millimetre; the zoom combo's choices give 2 to 8. The layout
// depends on the scale, so it is rebuilt.
void TReportDesignCanvas::SetPixelsPerMm(double scale)
{
    m_scale = qBound(1.0, scale, 12.0);
    relayout();
}

// Must be called after any change to the number of bands or their heights, because band tops are
// cached in m_bandTops and are only recomputed by relayout.
void TReportDesignCanvas::TemplateChanged()
{
    relayout();
}

// Stacks the bands from y = 10 px. Each band takes its caption strip, its height in pixels rounded
// up, and a gap. For example, a 15 mm band at 3 px/mm takes 18 + 45 + 4 = 67 px, so the next
// band's caption starts at 77. The canvas is resized by hand because the scroll area does not
// resize its widget.
void TReportDesignCanvas::relayout()
{
    m_bandTops.clear();
    int y = 10;
    if (m_template) {
        for (const TReportBand &b : m_template->bands) {
            m_bandTops.push_back(y);
            y += kCaptionHeight + int(std::ceil(b.height * m_scale)) + kBandGap;
        }
    }
    m_height = y + 20;
    const QSize size = sizeHint();
    setMinimumSize(size);
    resize(size);
    updateGeometry();
    update();
}

// The width is the paper plus kPageX on both sides: A4 at 3 px/mm gives 24 + 630 = 654 px. The
// height is the stacked bands, but at least 100 px when there are no bands.
QSize TReportDesignCanvas::sizeHint() const
{
    const double width = m_template ? m_template->page.width : 210;
    return QSize(kPageX * 2 + int(width * m_scale), qMax(m_height, 100));
}

// The x pixel where the left margin ends. Object x coordinates in millimetres are measured from
// here, so an object at x = 0 sits on the margin line.
double TReportDesignCanvas::pageLeft() const
{
    return kPageX + (m_template ? m_template->page.leftMargin * m_scale : 0);
}

// Gives the y pixel of a band's drawing area, below its caption strip. Object y coordinates are
// measured from here. An out-of-range index gives 0.
int TReportDesignCanvas::BandTop(int band) const
{
    return band >= 0 && band < int(m_bandTops.size()) ? m_bandTops[size_t(band)] + kCaptionHeight : 0;
}

// Converts an object's millimetre rectangle, which is relative to its band's drawing area, into
// canvas pixels. At 4 px/mm, an object at (10, 2) in a band whose area starts at 100 px maps to x
// = pageLeft() + 40 and y = 108. Invalid indices give an empty rectangle.
QRectF TReportDesignCanvas::ObjectRect(int band, int object) const
{
    if (!m_template || band < 0 || band >= m_template->bands.size() || object < 0 || object >= m_template->bands[band].objects.size())
        return QRectF();
    const QRectF &r = m_template->bands[band].objects[object].rect;
    return QRectF(pageLeft() + r.x() * m_scale, BandTop(band) + r.y() * m_scale, r.width() * m_scale, r.height() * m_scale);
}

// A band's hit range runs from the top of its caption strip to the end of the gap below it, so a
// point in the gap belongs to the band above. It returns -1 above the first band, below the last
// band, or with no template.
int TReportDesignCanvas::BandAt(double y) const
{
    if (!m_template)
        return -1;
    for (int i = 0; i < int(m_bandTops.size()); ++i) {
        const double bottom = BandTop(i) + m_template->bands[i].height * m_scale + kBandGap;
        if (y >= m_bandTops[size_t(i)] && y < bottom)
            return i;
    }
    return -1;
}

double TReportDesignCanvas::snapped(double mm) const
{
    if (m_snap)
        return std::round(mm / m_grid) * m_grid;
    return std::round(mm * 10) / 10;
}

QList<QRectF> TReportDesignCanvas::handleRects(const QRectF &r) const
{
    // Corners and edge middles, in the order of the edge masks handleAt answers.
    const double h = kHandle;
    const auto at = [h](double x, double y) { return QRectF(x - h / 2, y - h / 2, h, h); };
    // Eight handles, clockwise from the top-left corner; handleAt indexes its edge masks in this
    // order.
    return {at(r.left(), r.top()),     at(r.center().x(), r.top()),   at(r.right(), r.top()),     at(r.right(), r.center().y()),
            at(r.right(), r.bottom()), at(r.center().x(), r.bottom()), at(r.left(), r.bottom()), at(r.left(), r.center().y())};
}

// Returns the edge mask of the selection handle under the point, or 0 when no object is selected
// or the point misses every handle. Each handle is grown by 1 px on each side for hit testing, so
// the target is 8 px wide.
int TReportDesignCanvas::handleAt(const QPointF &p) const
{
    if (m_selection.object < 0)
        return 0;
    static const int edges[] = {EdgeLeft | EdgeTop, EdgeTop, EdgeRight | EdgeTop, EdgeRight,
                                EdgeRight | EdgeBottom, EdgeBottom, EdgeLeft | EdgeBottom, EdgeLeft};
    const QList<QRectF> handles = handleRects(ObjectRect(m_selection.band, m_selection.object));
    for (int i = 0; i < handles.size(); ++i)
        if (handles[i].adjusted(-1, -1, 1, 1).contains(p))
            return edges[i];
    return 0;
}

// Paints the white paper column, then for each band its caption, label outline, grid, margin lines
// and objects in list order. The selection outline and handles come last, so they sit above every
// object.
void TReportDesignCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!m_template)
        return;
    const TReportTemplate &t = *m_template;
    const double s = m_scale;
    const QRectF paper(kPageX, 0, t.page.width * s, height());
    p.fillRect(paper, Qt::white);
    const double left = pageLeft();
    // The x pixel of the right margin, which bounds the grid and the right dashed margin line.
    const double right = kPageX + (t.page.width - t.page.rightMargin) * s;
    QFont captionFont = font();
    captionFont.setPixelSize(11);
    // -1 when the page is not a label sheet, so no band index matches it below.
    const int labelBand = t.page.IsLabelSheet() ? t.LabelBand() : -1;

    for (int bi = 0; bi < t.bands.size(); ++bi) {
        const TReportBand &b = t.bands[bi];
        const double top = m_bandTops[size_t(bi)];
        const double areaTop = BandTop(bi);
        const double areaHeight = b.height * s;
        const bool bandSelected = m_selection.band == bi && m_selection.object < 0;
        // The caption strip: what the band is and which rows it prints.
        QRectF strip(kPageX, top, t.page.width * s, kCaptionHeight - 2);
        p.fillRect(strip, bandSelected ? QColor(0x9c, 0xc3, 0xf0) : QColor(0xdd, 0xe8, 0xf5));
        p.setFont(captionFont);
        p.setPen(QColor(0x30, 0x40, 0x60));
        QString caption = BandTypeCaption(b.type);
        if (!b.name.isEmpty())
            caption += QStringLiteral("：") + b.name;
        if (!b.dataSet.isEmpty())
            caption += QStringLiteral("（%1）").arg(b.dataSet);
        if (b.type == TBandType::GroupHeader && !b.condition.isEmpty())
            caption += QStringLiteral(" 分组：") + b.condition;
        // The label band's caption adds the label size. On a label sheet, every other band except
        // Title and Summary is marked as not printed.
        if (bi == labelBand)
            caption += QStringLiteral("　每条记录一张标签 %1×%2 mm").arg(t.page.labels.width).arg(t.page.labels.height);
        else if (t.page.IsLabelSheet() && b.type != TBandType::Title && b.type != TBandType::Summary)
            caption += QStringLiteral("　（标签纸上不打印）");
        p.drawText(strip.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, caption);
        if (t.page.IsLabelSheet() && (bi == labelBand || b.type == TBandType::Title || b.type == TBandType::Summary)) {
            // The label these bands print into: what lies outside it prints over its edge.
            p.save();
            // The clip keeps a label taller than its band from drawing into the next band's strip.
            // The extra pixel keeps the band's bottom edge of the outline visible when the label
            // is exactly the band's height.
            p.setClipRect(QRectF(kPageX, areaTop, t.page.width * s, areaHeight + 1));
            p.setPen(QPen(QColor(0xe0, 0x80, 0x20), 1, Qt::DashLine));
            p.drawRect(QRectF(left, areaTop, t.page.labels.width * s, t.page.labels.height * s));
            p.restore();
        }
        // The grid, every 5 mm.
        p.setPen(QColor(0xc8, 0xcc, 0xd4));
        // Draws a grid dot every 5 mm, across up to the right margin and down from the band's top
        // to its height inclusive.
        for (double x = 0; left + x * s <= right; x += 5)
            for (double y = 0; y <= b.height; y += 5)
                p.drawPoint(QPointF(left + x * s, areaTop + y * s));
        // The margins and the band's bottom edge.
        p.setPen(QPen(QColor(0xb0, 0xb8, 0xc8), 1, Qt::DashLine));
        p.drawLine(QPointF(left, areaTop), QPointF(left, areaTop + areaHeight));
        p.drawLine(QPointF(right, areaTop), QPointF(right, areaTop + areaHeight));
        p.setPen(QPen(QColor(0x70, 0x80, 0xa0), 1));
        p.drawLine(QPointF(kPageX, areaTop + areaHeight), QPointF(kPageX + t.page.width * s, areaTop + areaHeight));

        // Objects are drawn in list order, so later objects paint over earlier ones. This is why
        // mousePressEvent searches each band from its last object back.
        for (int oi = 0; oi < b.objects.size(); ++oi) {
            const TReportObject &o = b.objects[oi];
            const QRectF r = ObjectRect(bi, oi);
            // An invalid fill colour means no fill, so the paper or grid shows through.
            if (o.fill.isValid())
                p.fillRect(r, o.fill);
            // The frame pen is at least 1 px, so thin lines stay visible when zoomed out: a 0.2 mm
            // line at 4 px/mm would be 0.8 px.
            QPen pen(o.color, qMax(1.0, o.frameWidth * s));
            switch (o.kind) {
            // A line object runs from the top-left to the bottom-right corner of its rectangle;
            // with a height of 0 it is horizontal.
            case TObjectKind::Line:
                p.setPen(pen);
                p.drawLine(r.topLeft(), r.bottomRight());
                break;
            case TObjectKind::Rect:
                p.setPen(pen);
                p.drawRect(r);
                break;
            case TObjectKind::Picture: {
                // The picture bytes are decoded on every paint. Data that does not decode leaves a
                // dotted box with the object's text, or the default caption when the text is
                // empty.
                const QImage image = QImage::fromData(o.picture);
                if (!image.isNull())
                    p.drawImage(r, image);
                p.setPen(QPen(Qt::gray, 1, Qt::DotLine));
                p.drawRect(r);
                if (image.isNull())
                    p.drawText(r, Qt::AlignCenter, o.text.isEmpty() ? QStringLiteral("图片") : o.text);
                break;
            }
            // Text, Field, RichText and any other kind land here. A light dotted outline always
            // shows the object's bounds, and only the sides whose frame bits are set get the real
            // pen.
            default: {
                p.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 1, Qt::DotLine));
                p.drawRect(r);
                p.setPen(pen);
                if (o.frame & FrameLeft)
                    p.drawLine(r.topLeft(), r.bottomLeft());
                if (o.frame & FrameTop)
                    p.drawLine(r.topLeft(), r.topRight());
                if (o.frame & FrameRight)
                    p.drawLine(r.topRight(), r.bottomRight());
                if (o.frame & FrameBottom)
                    p.drawLine(r.bottomLeft(), r.bottomRight());
                QFont f(o.font.family);
                // The font's pixel size follows the zoom: points × mm per point × px/mm, but at
                // least 6 px. At 3 px/mm, 9 pt gives 9 × 0.3528 × 3 ≈ 9.5, which truncates to 9
                // px.
                f.setPixelSize(qMax(6, int(o.font.size * kPointMm * s)));
                f.setBold(o.font.bold);
                f.setItalic(o.font.italic);
                f.setUnderline(o.font.underline);
                p.setFont(f);
                // A field is shown as its name in brackets in a fixed colour, so it reads
                // differently from literal text; Text uses the object's own colour.
                p.setPen(o.kind == TObjectKind::Field ? QColor(0x10, 0x40, 0x90) : o.color);
                const QString text = o.kind == TObjectKind::Field ? QStringLiteral("[%1]").arg(o.text) : o.text;
                // Padding is applied left and right only; vertical placement is left to the
                // alignment flags.
                const double pad = o.padding * s;
                p.save();
                p.setClipRect(r);
                // Wrapping is on when the object wraps words or stretches with its content. The
                // clip keeps overflowing text inside the object.
                p.drawText(r.adjusted(pad, 0, -pad, 0), o.align | (o.wordWrap || o.stretch ? Qt::TextWordWrap : 0), text);
                p.restore();
            }
            }
        }
    }

    // The selection overlay is drawn only when an object is selected. A selected band is shown by
    // its darker caption strip instead.
    if (m_selection.object >= 0) {
        const QRectF r = ObjectRect(m_selection.band, m_selection.object);
        p.setPen(QPen(QColor(0x20, 0x60, 0xd0), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        p.setPen(QColor(0x20, 0x60, 0xd0));
        p.setBrush(QColor(0x20, 0x60, 0xd0));
        for (const QRectF &h : handleRects(r))
            p.drawRect(h);
    }
}

// Decides what a left press starts, in this order: a handle of the selected object (resize), the
// topmost object under the mouse (move), a band's bottom edge within 3 px (band height), or only a
// selection. The caption stored in m_editCaption later names the undo step. SelectionChanged fires
// only when the selection really changed.
void TReportDesignCanvas::mousePressEvent(QMouseEvent *event)
{
    if (!m_template || event->button() != Qt::LeftButton)
        return;
    setFocus();
    const QPointF pos = event->position();
    m_pressPos = pos;
    m_moved = false;
    const TDesignSelection before = m_selection;
    if (const int edges = handleAt(pos)) {
        m_drag = Drag::Resize;
        m_editCaption = QStringLiteral("调整对象大小");
        m_dragEdges = edges;
        // Drags are computed from the rectangle at press time plus the total mouse offset, not
        // step by step, so snapping never builds up drift over a long drag.
        m_startRect = m_template->bands[m_selection.band].objects[m_selection.object].rect;
        return;
    }
    // The topmost object under the mouse (lines are hard to hit: they get a few pixels around).
    for (int bi = int(m_template->bands.size()) - 1; bi >= 0; --bi) {
        // Bands are searched from last to first and objects from last to first, so the object
        // painted on top wins when objects overlap.
        const auto &objects = m_template->bands[bi].objects;
        for (int oi = int(objects.size()) - 1; oi >= 0; --oi) {
            // The rectangle is normalised so a line with zero or negative height still has a hit
            // area; the 3 px margin makes flat lines clickable.
            if (ObjectRect(bi, oi).normalized().adjusted(-3, -3, 3, 3).contains(pos)) {
                m_selection = {bi, oi};
                m_drag = Drag::Move;
                m_editCaption = QStringLiteral("移动对象");
                m_startRect = objects[oi].rect;
                update();
                if (!(before == m_selection))
                    Q_EMIT SelectionChanged();
                return;
            }
        }
    }
    // A press within 3 px of a band's drawn bottom edge starts a height drag for that band.
    const int band = BandAt(pos.y());
    if (band >= 0 && std::abs(pos.y() - (BandTop(band) + m_template->bands[band].height * m_scale)) <= 3) {
        m_drag = Drag::BandHeight;
        m_editCaption = QStringLiteral("调整区域高度");
        m_dragBand = band;
        m_startHeight = m_template->bands[band].height;
    } else {
        m_drag = Drag::None;
    }
    // A press on empty paper selects the band under it. Outside every band it gives {-1, -1},
    // which shows the page properties.
    m_selection = {band, -1};
    update();
    if (!(before == m_selection))
        Q_EMIT SelectionChanged();
}

// Without an active drag, only the cursor changes to show what a press would do. During a drag,
// the template is changed live and Edited(false) is emitted, so no undo step is made until
// release.
void TReportDesignCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_template)
        return;
    const QPointF pos = event->position();
    if (m_drag == Drag::None || !(event->buttons() & Qt::LeftButton)) {
        // Show what a press would do.
        const int edges = handleAt(pos);
        // A corner handle gets a diagonal cursor: top-left and bottom-right share one direction,
        // the other two corners the other.
        if ((edges & (EdgeLeft | EdgeRight)) && (edges & (EdgeTop | EdgeBottom)))
            setCursor((edges == (EdgeLeft | EdgeTop) || edges == (EdgeRight | EdgeBottom)) ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
        else if (edges & (EdgeLeft | EdgeRight))
            setCursor(Qt::SizeHorCursor);
        else if (edges)
            setCursor(Qt::SizeVerCursor);
        else {
            const int band = BandAt(pos.y());
            const bool onEdge = band >= 0 && std::abs(pos.y() - (BandTop(band) + m_template->bands[band].height * m_scale)) <= 3;
            setCursor(onEdge ? Qt::SplitVCursor : Qt::ArrowCursor);
        }
        return;
    }
    // The mouse offset since the press, in millimetres.
    const double dx = (pos.x() - m_pressPos.x()) / m_scale;
    const double dy = (pos.y() - m_pressPos.y()) / m_scale;
    // A 2 px dead zone before the first movement keeps a plain click from nudging and re-snapping
    // the object. Once m_moved is set, every move counts.
    if (!m_moved && std::abs(pos.x() - m_pressPos.x()) < 2 && std::abs(pos.y() - m_pressPos.y()) < 2)
        return;
    m_moved = true;
    if (m_drag == Drag::BandHeight) {
        // The band height never drops below one grid step.
        m_template->bands[m_dragBand].height = qMax(m_grid, snapped(m_startHeight + dy));
        relayout();
        Q_EMIT Edited(false);
        return;
    }
    // From here the drag is a move or resize of the selected object, which mousePressEvent set
    // from the press.
    TReportObject &o = m_template->bands[m_selection.band].objects[m_selection.object];
    if (m_drag == Drag::Move) {
        // x stays at 0 or more, but y may go negative while dragging, so an object can be carried
        // up into the band above. mouseReleaseEvent either moves the object there or clamps y to
        // 0.
        o.rect.moveTo(qMax(0.0, snapped(m_startRect.x() + dx)), snapped(m_startRect.y() + dy));
    } else {
        // A line may be flat; anything else keeps a grid step of width and height.
        const double minimum = o.kind == TObjectKind::Line ? 0 : m_grid;
        // Each dragged edge is clamped so it keeps the minimum distance from the opposite edge.
        // With a 1 mm grid and the right edge at 40, dragging the left edge to 45 gives l =
        // min(45, 39) = 39.
        double l = m_startRect.left(), t = m_startRect.top(), r = m_startRect.right(), b = m_startRect.bottom();
        if (m_dragEdges & EdgeLeft)
            l = qMin(snapped(l + dx), r - minimum);
        if (m_dragEdges & EdgeRight)
            r = qMax(snapped(r + dx), l + minimum);
        if (m_dragEdges & EdgeTop)
            t = qMin(snapped(t + dy), b - minimum);
        if (m_dragEdges & EdgeBottom)
            b = qMax(snapped(b + dy), t + minimum);
        o.rect = QRectF(QPointF(l, t), QPointF(r, b));
    }
    update();
    Q_EMIT Edited(false);
}

// m_drag is cleared first, so any later mouse move only updates the cursor. A press without
// movement ends here with no edit and no undo step.
void TReportDesignCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_template || event->button() != Qt::LeftButton)
        return;
    const Drag drag = m_drag;
    m_drag = Drag::None;
    if (!m_moved)
        return;
    m_moved = false;
    if (drag == Drag::Move) {
        // Dropped over another band: the object goes into it, where it was dropped.
        const int target = BandAt(event->position().y());
        // The release y decides the target band, using the same hit ranges as BandAt, including
        // the gap below each band.
        auto &from = m_template->bands[m_selection.band].objects;
        TReportObject &o = from[m_selection.object];
        if (target >= 0 && target != m_selection.band) {
            // The object keeps its on-canvas height when it changes band. At 4 px/mm, an object at
            // y = 2 mm in a band whose area starts at 100 px is at 108 px. If the target band's
            // area starts at 40 px, the new y is (108 − 40) / 4 = 17 mm; x is unchanged.
            const double canvasTop = BandTop(m_selection.band) + o.rect.y() * m_scale;
            TReportObject moved = o;
            moved.rect.moveTop(qMax(0.0, snapped((canvasTop - BandTop(target)) / m_scale)));
            // The object is removed from its band and appended to the target, so it becomes the
            // topmost object there. The selection follows it. Only the source band's object list
            // shrinks, so the band indices are unchanged.
            from.removeAt(m_selection.object);
            m_template->bands[target].objects << moved;
            m_selection = {target, int(m_template->bands[target].objects.size()) - 1};
            m_editCaption = QStringLiteral("移到其他区域");
            Q_EMIT SelectionChanged();
        } else if (o.rect.y() < 0) {
            o.rect.moveTop(0);
        }
    }
    // Runs after every drag kind. A band-height drag selects a band with no object, so
    // growBandToHold returns at once.
    growBandToHold(m_selection);
    relayout();
    // Edited(true) marks the end of the drag, which lets the dialog push one undo step for the
    // whole drag.
    Q_EMIT Edited(true);
}

void TReportDesignCanvas::growBandToHold(const TDesignSelection &selection)
{
    // An object reaching below its band would print over the band that follows.
    if (selection.band < 0 || selection.object < 0)
        return;
    // Grows the band to the object's bottom, rounded up to a hundredth of a millimetre: a bottom
    // of 12.341 gives ceil(1234.1) / 100 = 12.35. A band is never shrunk here.
    TReportBand &band = m_template->bands[selection.band];
    band.height = qMax(band.height, std::ceil(band.objects[selection.object].rect.bottom() * 100) / 100);
}

// Delete is passed to the dialog even with nothing selected; the dialog ignores it then. Arrow
// keys move the selected object from its current position, without snapping to the grid, and each
// press is a final edit, so each becomes its own undo step.
void TReportDesignCanvas::keyPressEvent(QKeyEvent *event)
{
    if (!m_template)
        return;
    if (event->key() == Qt::Key_Delete) {
        Q_EMIT DeleteRequested();
        return;
    }
    if (m_selection.object < 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Arrows move by a grid step, with Ctrl by a tenth of a millimetre.
    const double step = (event->modifiers() & Qt::ControlModifier) ? 0.1 : m_grid;
    // Other keys fall through to QWidget so focus traversal and shortcuts still work.
    QPointF delta;
    switch (event->key()) {
    case Qt::Key_Left:
        delta = {-step, 0};
        break;
    case Qt::Key_Right:
        delta = {step, 0};
        break;
    case Qt::Key_Up:
        delta = {0, -step};
        break;
    case Qt::Key_Down:
        delta = {0, step};
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // The new position is rounded to 0.1 mm and kept at 0 or more on both axes, so objects cannot
    // be pushed off the band's top or left edge with the keys.
    QRectF &r = m_template->bands[m_selection.band].objects[m_selection.object].rect;
    r.moveTo(qMax(0.0, std::round((r.x() + delta.x()) * 10) / 10), qMax(0.0, std::round((r.y() + delta.y()) * 10) / 10));
    m_editCaption = QStringLiteral("移动对象");
    growBandToHold(m_selection);
    relayout();
    Q_EMIT Edited(true);
}

// ================================================================ the dialog

TfmReportDesigner::TfmReportDesigner(TReportEngine &engine, const QString &caption, TReportDesigner::SaveHandler save, QWidget *parent)
    : QDialog(parent), m_engine(engine), m_save(std::move(save)), m_template(engine.Template()), m_undoBase(engine.Template())
{
    // m_template and m_undoBase both start as copies of the engine's template. The canvas points
    // at m_template. Select({}) opens the page properties and records the selection that the first
    // undo step starts from.
    setObjectName(QStringLiteral("fmReportDesigner"));
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    buildUi();
    m_canvas->SetTemplate(&m_template);
    fillFieldList();
    rebuildTree();
    Select({});
    resize(1280, 800);
}

TfmReportDesigner::~TfmReportDesigner()
{
    // The prepared report is a member and is destroyed before QWidget's destructor deletes the
    // child widgets. Detaching the page view first stops it from holding a pointer into a
    // destroyed report.
    if (m_pageView)
        m_pageView->SetReport(nullptr);
}

void TfmReportDesigner::buildUi()
{
    // Builds the whole dialog: toolbar, tree, canvas and tab pages, property stack, field list and
    // status line. It also makes the connections that route every user action into the template.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbDesigner"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Adds a named text-only toolbar action whose trigger runs handler through Guarded; the lambda
    // returns the action so callers can set shortcuts.
    const auto action = [this, bar](const char *name, const QString &text, auto handler) {
        QAction *a = bar->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, Guarded(this, [handler](bool) { handler(); }));
        return a;
    };
    action("actSave", QStringLiteral("保存"), [this] { Save(); })->setShortcut(QKeySequence::Save);
    // The undo stack must exist before the undo and redo actions, whose handlers use it.
    m_undo = new QUndoStack(this);
    QAction *undo = action("actUndo", QStringLiteral("撤销"), [this] { m_undo->undo(); });
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Both actions start disabled. canUndoChanged and canRedoChanged turn them on when the stack
    // has steps.
    undo->setEnabled(false);
    QAction *redo = action("actRedo", QStringLiteral("重做"), [this] { m_undo->redo(); });
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    redo->setEnabled(false);
    connect(m_undo, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
    connect(m_undo, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
    // The list moves its index after the step has put its template back.
    connect(m_undo, &QUndoStack::cleanChanged, this, [this](bool clean) {
        // The clean state of the stack is the saved state, so undoing back to it clears the
        // modified notice.
        lblStatus->setText(clean ? QString() : QStringLiteral("已修改，尚未保存到数据库。"));
    });
    // The tips say which step the button takes back or does again.
    connect(m_undo, &QUndoStack::undoTextChanged, undo, [undo](const QString &text) {
        undo->setToolTip(PlainToolTip(text.isEmpty() ? QStringLiteral("撤销") : QStringLiteral("撤销：") + text));
    });
    connect(m_undo, &QUndoStack::redoTextChanged, redo, [redo](const QString &text) {
        redo->setToolTip(PlainToolTip(text.isEmpty() ? QStringLiteral("重做") : QStringLiteral("重做：") + text));
    });
    bar->addSeparator();
    // Runs the engine's expression check on the current template and shows the result; on failure,
    // CheckExpressions has already selected the offending object.
    action("actCheck", QStringLiteral("检查表达式"), [this] {
        const QString problem = CheckExpressions();
        if (problem.isEmpty())
            Messages().Show(TMessageSink::Kind::Information, windowTitle(), QStringLiteral("所有表达式都正确。"));
        else
            Messages().Show(TMessageSink::Kind::Warning, windowTitle(), problem);
    });
    bar->addSeparator();
    auto *bandMenu = new QMenu(this);
    bandMenu->setObjectName(QStringLiteral("mnuAddBand"));
    // One menu entry per band type, in kBandOrder order; AddBand inserts the band at its rank.
    for (const TBandType type : kBandOrder) {
        QAction *a = bandMenu->addAction(BandTypeCaption(type));
        connect(a, &QAction::triggered, this, Guarded(this, [this, type](bool) { AddBand(type); }));
    }
    auto *addBand = new QToolButton(bar);
    addBand->setObjectName(QStringLiteral("btnAddBand"));
    addBand->setText(QStringLiteral("添加区域"));
    addBand->setMenu(bandMenu);
    addBand->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(addBand);
    action("actAddText", QStringLiteral("文本"), [this] { AddObject(TObjectKind::Text); });
    action("actAddField", QStringLiteral("字段"), [this] { AddObject(TObjectKind::Field); });
    action("actAddLine", QStringLiteral("直线"), [this] { AddObject(TObjectKind::Line); });
    action("actAddRect", QStringLiteral("矩形"), [this] { AddObject(TObjectKind::Rect); });
    action("actAddPicture", QStringLiteral("图片"), [this] { AddObject(TObjectKind::Picture); });
    bar->addSeparator();
    action("actDelete", QStringLiteral("删除"), [this] { DeleteSelected(); });
    action("actUp", QStringLiteral("上移"), [this] { MoveSelected(-1); });
    action("actDown", QStringLiteral("下移"), [this] { MoveSelected(1); });
    bar->addSeparator();
    chkSnap = check(bar, "chkSnap", QStringLiteral("对齐网格"));
    chkSnap->setChecked(true);
    bar->addWidget(chkSnap);
    auto *zoom = combo(bar, "cboZoom");
    for (const int percent : {50, 75, 100, 150, 200})
        zoom->addItem(QStringLiteral("%1%").arg(percent), percent);
    // Index 1 is 75 %, which is 3 px/mm. The canvas scale changes only when the user picks an
    // entry, because activated is not emitted by setCurrentIndex.
    zoom->setCurrentIndex(1);
    bar->addWidget(zoom);
    // 100% is the paper's size on a common screen (4 pixels a millimetre).
    connect(zoom, &QComboBox::activated, this, Guarded(this, [this, zoom](int) {
                m_canvas->SetPixelsPerMm(4.0 * zoom->currentData().toInt() / 100.0);
            }));
    layout->addWidget(bar);

    // Three panes: the structure tree, the tab pages and the property/field column. Their stretch
    // factors and sizes are set below.
    auto *split = new QSplitter(Qt::Horizontal, this);
    tvObjects = new QTreeWidget(split);
    tvObjects->setObjectName(QStringLiteral("tvObjects"));
    tvObjects->setHeaderLabel(QStringLiteral("报表结构"));
    connect(tvObjects, &QTreeWidget::itemSelectionChanged, this, Guarded(this, [this] { treeSelectionChanged(); }));

    tabMain = new QTabWidget(split);
    tabMain->setObjectName(QStringLiteral("tabMain"));
    sbCanvas = new QScrollArea(tabMain);
    sbCanvas->setObjectName(QStringLiteral("sbCanvas"));
    m_canvas = new TReportDesignCanvas;
    sbCanvas->setWidget(m_canvas);
    // The scroll area does not resize the canvas; the canvas sets its own size in relayout, and
    // the area scrolls over it.
    sbCanvas->setWidgetResizable(false);
    tabMain->addTab(sbCanvas, QStringLiteral("设计"));

    auto *previewPage = new QWidget(tabMain);
    previewPage->setObjectName(QStringLiteral("tbPreview"));
    auto *previewLayout = new QVBoxLayout(previewPage);
    lblPreview = new QLabel(previewPage);
    lblPreview->setObjectName(QStringLiteral("lblPreview"));
    lblPreview->setWordWrap(true);
    previewLayout->addWidget(lblPreview);
    auto *previewScroll = new QScrollArea(previewPage);
    // The preview draws the prepared report at 75 % zoom inside its own scroll area.
    m_pageView = new TReportPageView;
    m_pageView->SetZoom(0.75);
    previewScroll->setWidget(m_pageView);
    previewLayout->addWidget(previewScroll, 1);
    tabMain->addTab(previewPage, QStringLiteral("预览"));

    auto *xmlPage = new QWidget(tabMain);
    xmlPage->setObjectName(QStringLiteral("tbXml"));
    auto *xmlLayout = new QVBoxLayout(xmlPage);
    edtXml = new QPlainTextEdit(xmlPage);
    edtXml->setObjectName(QStringLiteral("edtXml"));
    edtXml->setLineWrapMode(QPlainTextEdit::NoWrap);
    xmlLayout->addWidget(edtXml, 1);
    auto *applyXml = new QPushButton(QStringLiteral("应用XML"), xmlPage);
    applyXml->setObjectName(QStringLiteral("btnApplyXml"));
    connect(applyXml, &QPushButton::clicked, this, Guarded(this, [this] { ApplyXml(); }));
    xmlLayout->addWidget(applyXml, 0, Qt::AlignRight);
    tabMain->addTab(xmlPage, QStringLiteral("XML"));
    // The preview is rebuilt each time its tab is opened. The XML text is regenerated from the
    // template each time its tab is opened, so XML typed but not applied is replaced on return.
    connect(tabMain, &QTabWidget::currentChanged, this, Guarded(this, [this](int index) {
                if (tabMain->widget(index)->objectName() == QLatin1String("tbPreview"))
                    RefreshPreview();
                else if (tabMain->widget(index) == edtXml->parentWidget())
                    edtXml->setPlainText(QString::fromUtf8(m_template.ToXml()));
            }));

    // The order of the property pages fixes the stack indices: 0 page, 1 band, 2 object.
    // fillProperties and readProperties switch on these numbers.
    auto *right = new QSplitter(Qt::Vertical, split);
    auto *propertyScroll = new QScrollArea(right);
    propertyScroll->setWidgetResizable(true);
    stProperties = new QStackedWidget;
    stProperties->setObjectName(QStringLiteral("stProperties"));
    stProperties->addWidget(buildPageProperties());
    stProperties->addWidget(buildBandProperties());
    stProperties->addWidget(buildObjectProperties());
    propertyScroll->setWidget(stProperties);
    lvFields = new QTreeWidget(right);
    lvFields->setObjectName(QStringLiteral("lvFields"));
    lvFields->setHeaderLabel(QStringLiteral("字段和变量（双击插入）"));
    // Only leaf items carry a name in UserRole; a double-click on a data-set heading or the
    // variables heading does nothing.
    connect(lvFields, &QTreeWidget::itemDoubleClicked, this, Guarded(this, [this](QTreeWidgetItem *item, int) {
                const QString name = item->data(0, Qt::UserRole).toString();
                if (!name.isEmpty())
                    InsertField(name);
            }));
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 2);

    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 4);
    split->setStretchFactor(2, 2);
    split->setSizes({220, 760, 300});
    layout->addWidget(split, 1);

    auto *bottom = new QHBoxLayout;
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    bottom->addWidget(lblStatus, 1);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    bottom->addWidget(close);
    layout->addLayout(bottom);

    // A single-shot 300 ms timer that each final edit restarts while the preview tab is showing. A
    // burst of edits therefore produces one preview rebuild.
    m_previewTimer = new QTimer(this);
    m_previewTimer->setSingleShot(true);
    m_previewTimer->setInterval(300);
    connect(m_previewTimer, &QTimer::timeout, this, Guarded(this, [this] { RefreshPreview(); }));

    // The snap box drives the canvas directly; snapping applies to drags only, not arrow keys.
    connect(chkSnap, &QCheckBox::toggled, m_canvas, &TReportDesignCanvas::SetSnap);
    // A click on the canvas updates the tree selection and the property page. It updates the undo
    // selection only when no change is pending.
    connect(m_canvas, &TReportDesignCanvas::SelectionChanged, this, Guarded(this, [this] {
                // A click between steps is where the next step starts; an object dropped into
                // another band is part of its drag.
                if (m_template == m_undoBase)
                    m_undoSelection = Selection();
                // Syncs the tree and the property page with the canvas selection.
                selectInTree();
                fillProperties();
            }));
    // Live drag steps only refresh the property values. Final edits also rebuild the tree, since a
    // move can change an object's band, and pass the canvas's caption to edited for the undo step.
    connect(m_canvas, &TReportDesignCanvas::Edited, this, Guarded(this, [this](bool final) {
                fillProperties();
                if (final)
                    rebuildTree();
                edited(m_canvas->EditCaption(), final);
            }));
    connect(m_canvas, &TReportDesignCanvas::DeleteRequested, this, Guarded(this, [this] { DeleteSelected(); }));
}

QWidget *TfmReportDesigner::buildPageProperties()
{
    // Page setup: paper, orientation, size and margins, then the label-sheet fields. Every control
    // writes back through readProperties, and paper and orientation go through paperChanged first.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tbPageProperties"));
    auto *form = new QFormLayout(page);
    form->addRow(new QLabel(QStringLiteral("<b>页面设置</b>"), page));
    cboPaper = combo(page, "cboPaper");
    for (const TPaper &paper : kPapers)
        cboPaper->addItem(QString::fromUtf16(paper.name));
    // The custom entry sits at index std::size(kPapers), which fillProperties uses when the size
    // matches no named paper.
    cboPaper->addItem(QStringLiteral("自定义（标签）"));
    form->addRow(QStringLiteral("纸张"), cboPaper);
    cboOrientation = combo(page, "cboOrientation");
    cboOrientation->addItems({QStringLiteral("纵向"), QStringLiteral("横向")});
    form->addRow(QStringLiteral("方向"), cboOrientation);
    edtPageWidth = mmSpin(page, "edtPageWidth", QStringLiteral("页面宽度"), 10, 2000);
    edtPageHeight = mmSpin(page, "edtPageHeight", QStringLiteral("页面高度"), 10, 2000);
    form->addRow(QStringLiteral("宽度"), edtPageWidth);
    form->addRow(QStringLiteral("高度"), edtPageHeight);
    edtMarginLeft = mmSpin(page, "edtMarginLeft", QStringLiteral("左边距"), 0, 500);
    edtMarginTop = mmSpin(page, "edtMarginTop", QStringLiteral("上边距"), 0, 500);
    edtMarginRight = mmSpin(page, "edtMarginRight", QStringLiteral("右边距"), 0, 500);
    edtMarginBottom = mmSpin(page, "edtMarginBottom", QStringLiteral("下边距"), 0, 500);
    form->addRow(QStringLiteral("左边距"), edtMarginLeft);
    form->addRow(QStringLiteral("上边距"), edtMarginTop);
    form->addRow(QStringLiteral("右边距"), edtMarginRight);
    form->addRow(QStringLiteral("下边距"), edtMarginBottom);

    // A sheet of labels: the paper above is the sheet, the margins the sheet's.
    form->addRow(new QLabel(QStringLiteral("<b>标签纸</b>"), page));
    chkLabels = check(page, "chkLabels", QStringLiteral("按标签打印（每条记录一张标签）"));
    form->addRow(chkLabels);
    edtLabelWidth = mmSpin(page, "edtLabelWidth", QStringLiteral("标签宽度"), 1, 2000);
    edtLabelHeight = mmSpin(page, "edtLabelHeight", QStringLiteral("标签高度"), 1, 2000);
    form->addRow(QStringLiteral("标签宽度"), edtLabelWidth);
    form->addRow(QStringLiteral("标签高度"), edtLabelHeight);
    // Count fields for labels per row and per column; 0 shows a special text, meaning as many
    // labels as fit.
    const auto countSpin = [page](const char *name, const QString &caption) {
        auto *c = new TvxSpinEdit(page);
        c->setObjectName(QLatin1String(name));
        c->SetCaption(caption);
        c->setRange(0, 1000);
        c->setSpecialValueText(QStringLiteral("排满为止"));
        c->setKeyboardTracking(false);
        return c;
    };
    edtLabelColumns = countSpin("edtLabelColumns", QStringLiteral("每行张数"));
    edtLabelRows = countSpin("edtLabelRows", QStringLiteral("每列张数"));
    form->addRow(QStringLiteral("每行张数"), edtLabelColumns);
    form->addRow(QStringLiteral("每列张数"), edtLabelRows);
    edtLabelColumnGap = mmSpin(page, "edtLabelColumnGap", QStringLiteral("左右间距"), 0, 500);
    edtLabelRowGap = mmSpin(page, "edtLabelRowGap", QStringLiteral("上下间距"), 0, 500);
    form->addRow(QStringLiteral("左右间距"), edtLabelColumnGap);
    form->addRow(QStringLiteral("上下间距"), edtLabelRowGap);
    cboLabelOrder = combo(page, "cboLabelOrder");
    cboLabelOrder->addItems({QStringLiteral("先横向后纵向"), QStringLiteral("先纵向后横向")});
    form->addRow(QStringLiteral("排列顺序"), cboLabelOrder);

    connect(cboPaper, &QComboBox::activated, this, Guarded(this, [this](int) { paperChanged(); }));
    connect(cboOrientation, &QComboBox::activated, this, Guarded(this, [this](int) { paperChanged(); }));
    for (QDoubleSpinBox *s : {edtPageWidth, edtPageHeight, edtMarginLeft, edtMarginTop, edtMarginRight, edtMarginBottom, edtLabelWidth,
                              edtLabelHeight, edtLabelColumnGap, edtLabelRowGap})
        connect(s, &QDoubleSpinBox::valueChanged, this, Guarded(this, [this](double) { readProperties(); }));
    for (QSpinBox *s : {edtLabelColumns, edtLabelRows})
        connect(s, &QSpinBox::valueChanged, this, Guarded(this, [this](int) { readProperties(); }));
    // Turning label printing on or off first enables or disables the label fields, then reads the
    // page back.
    connect(chkLabels, &QCheckBox::toggled, this, Guarded(this, [this](bool on) {
                enableLabelFields(on);
                readProperties();
            }));
    connect(cboLabelOrder, &QComboBox::activated, this, Guarded(this, [this](int) { readProperties(); }));
    return page;
}

QWidget *TfmReportDesigner::buildBandProperties()
{
    // Band properties. Fields that do not apply to the band type are disabled in fillProperties
    // but still read back.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tbBandProperties"));
    auto *form = new QFormLayout(page);
    form->addRow(new QLabel(QStringLiteral("<b>区域</b>"), page));
    cboBandType = combo(page, "cboBandType");
    for (const TBandType type : kBandOrder)
        cboBandType->addItem(BandTypeCaption(type), int(type));
    form->addRow(QStringLiteral("类型"), cboBandType);
    edtBandName = edit(page, "edtBandName");
    form->addRow(QStringLiteral("名称"), edtBandName);
    edtBandHeight = mmSpin(page, "edtBandHeight", QStringLiteral("区域高度"), 0, 1000);
    form->addRow(QStringLiteral("高度"), edtBandHeight);
    cboBandDataSet = combo(page, "cboBandDataSet");
    // The first data-set item carries an empty name, which leaves the band's dataSet empty.
    cboBandDataSet->addItem(QStringLiteral("（按区域类型）"), QString());
    for (const QString &name : {ReportNames::Master, ReportNames::Detail, ReportNames::Gather})
        cboBandDataSet->addItem(name, name);
    form->addRow(QStringLiteral("数据集"), cboBandDataSet);
    edtGroupCondition = edit(page, "edtGroupCondition");
    form->addRow(QStringLiteral("分组条件"), edtGroupCondition);
    edtGroupName = edit(page, "edtGroupName");
    edtGroupName->setPlaceholderText(QStringLiteral("分组头的名称，空为最内层分组"));
    form->addRow(QStringLiteral("所属分组"), edtGroupName);
    edtMasterField = edit(page, "edtMasterField");
    edtDetailField = edit(page, "edtDetailField");
    form->addRow(QStringLiteral("主项关联字段"), edtMasterField);
    form->addRow(QStringLiteral("明细关联字段"), edtDetailField);
    chkNewPage = check(page, "chkNewPage", QStringLiteral("从新页开始"));
    chkReprint = check(page, "chkReprint", QStringLiteral("每页重复打印"));
    chkFirstPage = check(page, "chkFirstPage", QStringLiteral("首页也打印"));
    form->addRow(chkNewPage);
    form->addRow(chkReprint);
    form->addRow(chkFirstPage);
    connect(cboBandType, &QComboBox::activated, this, Guarded(this, [this](int) { readProperties(); }));
    connect(cboBandDataSet, &QComboBox::activated, this, Guarded(this, [this](int) { readProperties(); }));
    connect(edtBandHeight, &QDoubleSpinBox::valueChanged, this, Guarded(this, [this](double) { readProperties(); }));
    for (QLineEdit *e : {edtBandName, edtGroupCondition, edtGroupName, edtMasterField, edtDetailField})
        connect(e, &QLineEdit::textEdited, this, Guarded(this, [this, e](const QString &) { readProperties(e); }));
    for (QCheckBox *c : {chkNewPage, chkReprint, chkFirstPage})
        connect(c, &QCheckBox::toggled, this, Guarded(this, [this](bool) { readProperties(); }));
    return page;
}

QWidget *TfmReportDesigner::buildObjectProperties()
{
    // Object properties, shared by every kind; fillProperties disables the text field for lines
    // and rectangles.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tbObjectProperties"));
    auto *form = new QFormLayout(page);
    lblObjectKind = new QLabel(page);
    lblObjectKind->setObjectName(QStringLiteral("lblObjectKind"));
    form->addRow(lblObjectKind);
    edtObjectName = edit(page, "edtObjectName");
    form->addRow(QStringLiteral("名称"), edtObjectName);
    edtLeft = mmSpin(page, "edtLeft", QStringLiteral("左"), 0, 2000);
    edtTop = mmSpin(page, "edtTop", QStringLiteral("上"), 0, 2000);
    edtWidth = mmSpin(page, "edtWidth", QStringLiteral("宽"), 0, 2000);
    edtHeight = mmSpin(page, "edtHeight", QStringLiteral("高"), 0, 2000);
    form->addRow(QStringLiteral("左"), edtLeft);
    form->addRow(QStringLiteral("上"), edtTop);
    form->addRow(QStringLiteral("宽"), edtWidth);
    form->addRow(QStringLiteral("高"), edtHeight);
    edtText = new QPlainTextEdit(page);
    edtText->setObjectName(QStringLiteral("edtText"));
    edtText->setFixedHeight(70);
    form->addRow(QStringLiteral("文本"), edtText);
    edtFormat = edit(page, "edtFormat");
    edtFormat->setPlaceholderText(QStringLiteral("如 0.00、yyyy-MM-dd"));
    form->addRow(QStringLiteral("格式"), edtFormat);
    cboFont = combo(page, "cboFont");
    cboFont->setEditable(true);
    cboFont->addItems({QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("楷体"), QStringLiteral("仿宋")});
    form->addRow(QStringLiteral("字体"), cboFont);
    auto *fontSize = new TvxDecimalSpinEdit(page);
    fontSize->SetCaption(QStringLiteral("字号"), QStringLiteral("磅"));
    edtFontSize = fontSize;
    edtFontSize->setObjectName(QStringLiteral("edtFontSize"));
    edtFontSize->setRange(4, 96);
    edtFontSize->setDecimals(1);
    edtFontSize->setSuffix(QStringLiteral(" 磅"));
    edtFontSize->setKeyboardTracking(false);
    form->addRow(QStringLiteral("字号"), edtFontSize);
    auto *styles = new QHBoxLayout;
    chkBold = check(page, "chkBold", QStringLiteral("粗体"));
    chkItalic = check(page, "chkItalic", QStringLiteral("斜体"));
    chkUnderline = check(page, "chkUnderline", QStringLiteral("下划线"));
    styles->addWidget(chkBold);
    styles->addWidget(chkItalic);
    styles->addWidget(chkUnderline);
    form->addRow(styles);
    cboHAlign = combo(page, "cboHAlign");
    cboHAlign->addItem(QStringLiteral("左对齐"), int(Qt::AlignLeft));
    cboHAlign->addItem(QStringLiteral("居中"), int(Qt::AlignHCenter));
    cboHAlign->addItem(QStringLiteral("右对齐"), int(Qt::AlignRight));
    cboVAlign = combo(page, "cboVAlign");
    cboVAlign->addItem(QStringLiteral("顶端"), int(Qt::AlignTop));
    cboVAlign->addItem(QStringLiteral("居中"), int(Qt::AlignVCenter));
    cboVAlign->addItem(QStringLiteral("底端"), int(Qt::AlignBottom));
    form->addRow(QStringLiteral("水平对齐"), cboHAlign);
    form->addRow(QStringLiteral("垂直对齐"), cboVAlign);
    auto *frames = new QHBoxLayout;
    chkFrameLeft = check(page, "chkFrameLeft", QStringLiteral("左"));
    chkFrameTop = check(page, "chkFrameTop", QStringLiteral("上"));
    chkFrameRight = check(page, "chkFrameRight", QStringLiteral("右"));
    chkFrameBottom = check(page, "chkFrameBottom", QStringLiteral("下"));
    for (QCheckBox *c : {chkFrameLeft, chkFrameTop, chkFrameRight, chkFrameBottom})
        frames->addWidget(c);
    form->addRow(QStringLiteral("边框"), frames);
    edtFrameWidth = mmSpin(page, "edtFrameWidth", QStringLiteral("线宽"), 0, 5);
    edtFrameWidth->setSingleStep(0.1);
    edtFrameWidth->setDecimals(2);
    form->addRow(QStringLiteral("线宽"), edtFrameWidth);
    chkWordWrap = check(page, "chkWordWrap", QStringLiteral("自动换行"));
    chkStretch = check(page, "chkStretch", QStringLiteral("随内容伸展"));
    form->addRow(chkWordWrap);
    form->addRow(chkStretch);

    // One guarded handler shared by the spin boxes, combos and check boxes below; none of them
    // marks its changes as typing.
    const auto read = Guarded(this, [this] { readProperties(); });
    // textChanged also fires on setPlainText. m_filling blocks that path while fillProperties
    // runs, and readProperties records user typing under edtText so it can merge.
    connect(edtText, &QPlainTextEdit::textChanged, this, Guarded(this, [this] { readProperties(edtText); }));
    for (QLineEdit *e : {edtObjectName, edtFormat})
        connect(e, &QLineEdit::textEdited, this, Guarded(this, [this, e](const QString &) { readProperties(e); }));
    // currentTextChanged fires on every keystroke in the editable font combo, so the combo is
    // passed as the typing control.
    connect(cboFont, &QComboBox::currentTextChanged, this, Guarded(this, [this](const QString &) { readProperties(cboFont); }));
    for (QDoubleSpinBox *s : {edtLeft, edtTop, edtWidth, edtHeight, edtFontSize, edtFrameWidth})
        connect(s, &QDoubleSpinBox::valueChanged, this, read);
    for (QComboBox *c : {cboHAlign, cboVAlign})
        connect(c, &QComboBox::activated, this, read);
    for (QCheckBox *c : {chkBold, chkItalic, chkUnderline, chkFrameLeft, chkFrameTop, chkFrameRight, chkFrameBottom, chkWordWrap, chkStretch})
        connect(c, &QCheckBox::toggled, this, read);
    return page;
}

void TfmReportDesigner::SetQueryText(const QString &sql)
{
    // The query text is only used to spell field names as the query does, so the field list is
    // refilled.
    m_queryText = sql;
    fillFieldList();
}

void TfmReportDesigner::fillFieldList()
{
    // A name as the query writes it ("cPatientCode"), not as the database answers it.
    const auto spelled = [this](const QString &field) {
        // Finds the first whole-word, case-insensitive occurrence of the field name in the query
        // text and returns it as written there. The name is escaped so characters with regex
        // meaning match literally. With no match, the engine's spelling is kept.
        const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(field)),
                                      QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = word.match(m_queryText);
        return m.hasMatch() ? m.captured(0) : field;
    };
    lvFields->clear();
    for (const QString &dataSet : {ReportNames::Master, ReportNames::Detail, ReportNames::Gather}) {
        const QStringList fields = m_engine.FieldNames(dataSet);
        // A data set with no fields is marked as not opened and left collapsed.
        auto *top = new QTreeWidgetItem(lvFields, {fields.isEmpty() ? dataSet + QStringLiteral("（未打开）") : dataSet});
        for (const QString &name : fields) {
            const QString field = spelled(name);
            auto *item = new QTreeWidgetItem(top, {field});
            item->setData(0, Qt::UserRole, field);
        }
        top->setExpanded(!fields.isEmpty());
    }
    auto *variables = new QTreeWidgetItem(lvFields, {QStringLiteral("变量")});
    QStringList names = m_engine.VariableNames();
    // The company name variable is listed first even when the engine does not report it. The
    // built-in page, line, date and time names are appended after the engine's variables.
    if (!names.contains(ReportNames::CompanyName))
        names.prepend(ReportNames::CompanyName);
    names << QStringLiteral("PAGE#") << QStringLiteral("TOTALPAGES") << QStringLiteral("LINE#") << QStringLiteral("DATE")
          << QStringLiteral("TIME");
    for (const QString &name : names) {
        auto *item = new QTreeWidgetItem(variables, {name});
        item->setData(0, Qt::UserRole, name);
    }
    variables->setExpanded(true);
}

void TfmReportDesigner::rebuildTree()
{
    // Rebuilds the structure tree from the template. Each item stores QPoint(band, object) in
    // UserRole: (-1, -1) for the page and (band, -1) for a band. m_filling keeps
    // treeSelectionChanged from reacting while items are cleared and re-added.
    const TDesignSelection selection = m_canvas->Selection();
    m_filling = true;
    tvObjects->clear();
    auto *page = new QTreeWidgetItem(tvObjects, {QStringLiteral("页面 %1×%2 mm").arg(m_template.page.width).arg(m_template.page.height)});
    page->setData(0, Qt::UserRole, QVariant::fromValue(QPoint(-1, -1)));
    for (int bi = 0; bi < m_template.bands.size(); ++bi) {
        const TReportBand &b = m_template.bands[bi];
        auto *band = new QTreeWidgetItem(page, {BandTypeCaption(b.type) + (b.name.isEmpty() ? QString() : QStringLiteral("：") + b.name)});
        band->setData(0, Qt::UserRole, QVariant::fromValue(QPoint(bi, -1)));
        for (int oi = 0; oi < b.objects.size(); ++oi) {
            const TReportObject &o = b.objects[oi];
            QString text = objectKindCaption(o.kind);
            if (!o.name.isEmpty())
                text += QLatin1Char(' ') + o.name;
            if (!o.text.isEmpty() && o.kind != TObjectKind::Picture)
                text += QStringLiteral("：") + o.text.left(30).simplified();
            auto *item = new QTreeWidgetItem(band, {text});
            item->setData(0, Qt::UserRole, QVariant::fromValue(QPoint(bi, oi)));
        }
    }
    tvObjects->expandAll();
    m_filling = false;
    selectInTree();
    Q_UNUSED(selection);
}

void TfmReportDesigner::selectInTree()
{
    // Selects the tree item whose stored point matches the canvas selection. With no band, the
    // wanted point is (-1, -1), the page item. m_filling keeps the tree from echoing the change
    // back.
    const TDesignSelection s = m_canvas->Selection();
    const QPoint wanted(s.band, s.band < 0 ? -1 : s.object);
    m_filling = true;
    for (QTreeWidgetItemIterator it(tvObjects); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toPoint() == wanted) {
            tvObjects->setCurrentItem(*it);
            tvObjects->scrollToItem(*it);
            break;
        }
    }
    m_filling = false;
}

void TfmReportDesigner::treeSelectionChanged()
{
    // Ignores selection changes made by the code itself and the empty selection that clear()
    // produces.
    if (m_filling || !tvObjects->currentItem())
        return;
    const QPoint p = tvObjects->currentItem()->data(0, Qt::UserRole).toPoint();
    // The tree item's stored point becomes the canvas selection. The canvas is then scrolled to
    // the band's top with 60 px of room below.
    m_canvas->SetSelection({p.x(), p.y()});
    // The start selection of the next undo step moves only while no change is pending.
    if (m_template == m_undoBase)
        m_undoSelection = Selection();
    fillProperties();
    if (p.x() >= 0)
        sbCanvas->ensureVisible(0, m_canvas->BandTop(p.x()), 0, 60);
}

void TfmReportDesigner::Select(const TDesignSelection &selection)
{
    // Like showSelection, but also records where the next undo step starts when no change is
    // pending.
    showSelection(selection);
    if (m_template == m_undoBase)
        m_undoSelection = Selection();
}

void TfmReportDesigner::showSelection(const TDesignSelection &selection)
{
    // Clamps a selection to the template: a band past the end becomes no selection, and an object
    // past its band's end becomes the band. With three bands, {5, 2} becomes {-1, -1} and {1, 9}
    // becomes {1, -1}.
    TDesignSelection s = selection;
    if (s.band >= m_template.bands.size())
        s = {};
    if (s.band >= 0 && s.object >= m_template.bands[s.band].objects.size())
        s.object = -1;
    if (s.band < 0)
        s.object = -1;
    m_canvas->SetSelection(s);
    selectInTree();
    fillProperties();
}

TReportBand *TfmReportDesigner::selectedBand()
{
    // Returns a pointer into m_template.bands, or null with no valid band selected. Any insert or
    // removal in the band list invalidates it.
    const TDesignSelection s = m_canvas->Selection();
    return s.band >= 0 && s.band < m_template.bands.size() ? &m_template.bands[s.band] : nullptr;
}

TReportObject *TfmReportDesigner::selectedObject()
{
    const TDesignSelection s = m_canvas->Selection();
    TReportBand *band = selectedBand();
    return band && s.object >= 0 && s.object < band->objects.size() ? &band->objects[s.object] : nullptr;
}

void TfmReportDesigner::fillProperties()
{
    // Shows the object page when an object is selected, else the band page when a band is, else
    // the page setup. m_filling is held for the whole fill, so the setValue and setChecked signals
    // do not reach readProperties.
    m_filling = true;
    const TReportPageSetup &pg = m_template.page;
    if (TReportObject *o = selectedObject()) {
        stProperties->setCurrentIndex(2);
        lblObjectKind->setText(QStringLiteral("<b>%1</b>").arg(objectKindCaption(o->kind)));
        edtObjectName->setText(o->name);
        edtLeft->setValue(o->rect.x());
        edtTop->setValue(o->rect.y());
        edtWidth->setValue(o->rect.width());
        edtHeight->setValue(o->rect.height());
        // The text is replaced only when it differs, because setPlainText would move the cursor to
        // the start while the user is typing in this field.
        if (edtText->toPlainText() != o->text)
            edtText->setPlainText(o->text);
        // Lines and rectangles have no text, so the field is disabled for them.
        const bool hasText = o->kind == TObjectKind::Text || o->kind == TObjectKind::Field || o->kind == TObjectKind::RichText
            || o->kind == TObjectKind::Picture;
        edtText->setEnabled(hasText);
        edtFormat->setText(o->format);
        cboFont->setCurrentText(o->font.family);
        edtFontSize->setValue(o->font.size);
        chkBold->setChecked(o->font.bold);
        chkItalic->setChecked(o->font.italic);
        chkUnderline->setChecked(o->font.underline);
        // The alignment is split into its horizontal and vertical flags; a flag the combo does not
        // list shows the first item.
        cboHAlign->setCurrentIndex(qMax(0, cboHAlign->findData(int(o->align & Qt::AlignHorizontal_Mask))));
        cboVAlign->setCurrentIndex(qMax(0, cboVAlign->findData(int(o->align & Qt::AlignVertical_Mask))));
        chkFrameLeft->setChecked(o->frame & FrameLeft);
        chkFrameTop->setChecked(o->frame & FrameTop);
        chkFrameRight->setChecked(o->frame & FrameRight);
        chkFrameBottom->setChecked(o->frame & FrameBottom);
        edtFrameWidth->setValue(o->frameWidth);
        chkWordWrap->setChecked(o->wordWrap);
        chkStretch->setChecked(o->stretch);
    } else if (TReportBand *b = selectedBand()) {
        stProperties->setCurrentIndex(1);
        cboBandType->setCurrentIndex(qMax(0, cboBandType->findData(int(b->type))));
        edtBandName->setText(b->name);
        edtBandHeight->setValue(b->height);
        cboBandDataSet->setCurrentIndex(qMax(0, cboBandDataSet->findData(b->dataSet)));
        edtGroupCondition->setText(b->condition);
        // Each field is enabled only for the band type it applies to: the group condition for
        // group headers, the group name for group footers, and the link fields for detail data.
        edtGroupCondition->setEnabled(b->type == TBandType::GroupHeader);
        edtGroupName->setText(b->group);
        edtGroupName->setEnabled(b->type == TBandType::GroupFooter);
        edtMasterField->setText(b->masterField);
        edtDetailField->setText(b->detailField);
        edtMasterField->setEnabled(b->type == TBandType::DetailData);
        edtDetailField->setEnabled(b->type == TBandType::DetailData);
        chkNewPage->setChecked(b->startNewPage);
        chkReprint->setChecked(b->reprintOnNewPage);
        chkFirstPage->setChecked(b->printOnFirstPage);
    } else {
        stProperties->setCurrentIndex(0);
        // Starts at the custom entry and takes any named paper whose size matches in either
        // orientation, so A4 landscape still shows A4.
        int paper = int(std::size(kPapers));
        for (int i = 0; i < int(std::size(kPapers)); ++i) {
            const TPaper &p = kPapers[i];
            if ((qFuzzyCompare(pg.width, p.width) && qFuzzyCompare(pg.height, p.height))
                || (qFuzzyCompare(pg.width, p.height) && qFuzzyCompare(pg.height, p.width)))
                paper = i;
        }
        cboPaper->setCurrentIndex(paper);
        // The orientation follows the shape: wider than tall is landscape.
        cboOrientation->setCurrentIndex(pg.width > pg.height ? 1 : 0);
        edtPageWidth->setValue(pg.width);
        edtPageHeight->setValue(pg.height);
        edtMarginLeft->setValue(pg.leftMargin);
        edtMarginTop->setValue(pg.topMargin);
        edtMarginRight->setValue(pg.rightMargin);
        edtMarginBottom->setValue(pg.bottomMargin);
        // Without labels the fields offer a label that fits the sheet, for the box to switch on.
        TReportLabelSetup labels = pg.labels;
        // The offered label is 70 × 37 mm, capped by the content width and the printable height,
        // with all counts and gaps at 0.
        if (!pg.IsLabelSheet())
            labels = {std::min(70.0, m_template.ContentWidth()), std::min(37.0, pg.height - pg.topMargin - pg.bottomMargin), 0, 0, 0, 0, false};
        chkLabels->setChecked(pg.IsLabelSheet());
        edtLabelWidth->setValue(labels.width);
        edtLabelHeight->setValue(labels.height);
        edtLabelColumns->setValue(labels.columns);
        edtLabelRows->setValue(labels.rows);
        edtLabelColumnGap->setValue(labels.columnGap);
        edtLabelRowGap->setValue(labels.rowGap);
        cboLabelOrder->setCurrentIndex(labels.downFirst ? 1 : 0);
        enableLabelFields(pg.IsLabelSheet());
    }
    m_filling = false;
}

void TfmReportDesigner::paperChanged()
{
    // Ignored while the form fills itself, because fillProperties sets the paper and orientation
    // combos.
    if (m_filling)
        return;
    // A named paper overwrites the width and height; the custom entry keeps what the fields hold.
    // The pair is then swapped to match the orientation: A4 landscape becomes 297 × 210.
    const int paper = cboPaper->currentIndex();
    const bool landscape = cboOrientation->currentIndex() == 1;
    double w = edtPageWidth->value();
    double h = edtPageHeight->value();
    if (paper >= 0 && paper < int(std::size(kPapers))) {
        w = kPapers[paper].width;
        h = kPapers[paper].height;
    }
    if ((landscape && w < h) || (!landscape && w > h))
        std::swap(w, h);
    // m_filling stops each setValue from triggering its own readProperties with half the new size;
    // one read follows with both values set.
    m_filling = true;
    edtPageWidth->setValue(w);
    edtPageHeight->setValue(h);
    m_filling = false;
    readProperties();
}

void TfmReportDesigner::enableLabelFields(bool on)
{
    // The label fields are editable only while label printing is on.
    for (QWidget *w : std::initializer_list<QWidget *>{edtLabelWidth, edtLabelHeight, edtLabelColumns, edtLabelRows, edtLabelColumnGap,
                                                       edtLabelRowGap, cboLabelOrder})
        w->setEnabled(on);
}

void TfmReportDesigner::readProperties(const QWidget *typing)
{
    // Copies the visible property page back into the template, then refreshes the canvas and the
    // current tree caption, and reports the change to edited. typing names the control being typed
    // in, so the undo list can merge keystrokes.
    if (m_filling)
        return;
    switch (stProperties->currentIndex()) {
    case 0: {
        // The page is rebuilt from the fields. Its labels stay empty unless label printing is
        // checked.
        TReportPageSetup page{edtPageWidth->value(),  edtPageHeight->value(), edtMarginLeft->value(),
                              edtMarginTop->value(),  edtMarginRight->value(), edtMarginBottom->value(), {}};
        if (chkLabels->isChecked())
            page.labels = {edtLabelWidth->value(),     edtLabelHeight->value(), edtLabelColumns->value(), edtLabelRows->value(),
                           edtLabelColumnGap->value(), edtLabelRowGap->value(), cboLabelOrder->currentIndex() == 1};
        // The new page is validated on a throwaway template, so a rejected page never reaches
        // m_template.
        TReportTemplate probe;
        probe.page = page;
        try {
            probe.CheckPageSetup();
        } catch (const EReportError &e) {
            // Paper that leaves no room to print is not taken; the fields show what is kept.
            lblStatus->setText(e.Message());
            // Refilling puts the fields back to the page that is kept.
            fillProperties();
            return;
        }
        m_template.page = page;
        break;
    }
    case 1:
        if (TReportBand *b = selectedBand()) {
            // Every band field is rewritten from the controls, including those currently disabled.
            b->type = TBandType(cboBandType->currentData().toInt());
            b->name = edtBandName->text().trimmed();
            b->height = edtBandHeight->value();
            b->dataSet = cboBandDataSet->currentData().toString();
            b->condition = edtGroupCondition->text().trimmed();
            b->group = edtGroupName->text().trimmed();
            b->masterField = edtMasterField->text().trimmed();
            b->detailField = edtDetailField->text().trimmed();
            b->startNewPage = chkNewPage->isChecked();
            b->reprintOnNewPage = chkReprint->isChecked();
            b->printOnFirstPage = chkFirstPage->isChecked();
            edtGroupCondition->setEnabled(b->type == TBandType::GroupHeader);
            edtGroupName->setEnabled(b->type == TBandType::GroupFooter);
        }
        break;
    default:
        if (TReportObject *o = selectedObject()) {
            o->name = edtObjectName->text().trimmed();
            o->rect = QRectF(edtLeft->value(), edtTop->value(), edtWidth->value(), edtHeight->value());
            o->text = edtText->toPlainText();
            o->format = edtFormat->text();
            // An empty font family in the combo keeps the object's previous family.
            o->font.family = cboFont->currentText().trimmed().isEmpty() ? o->font.family : cboFont->currentText().trimmed();
            o->font.size = edtFontSize->value();
            o->font.bold = chkBold->isChecked();
            o->font.italic = chkItalic->isChecked();
            o->font.underline = chkUnderline->isChecked();
            // The stored alignment is the horizontal flag OR the vertical flag from the two
            // combos.
            o->align = cboHAlign->currentData().toInt() | cboVAlign->currentData().toInt();
            o->frame = (chkFrameLeft->isChecked() ? FrameLeft : 0) | (chkFrameTop->isChecked() ? FrameTop : 0)
                | (chkFrameRight->isChecked() ? FrameRight : 0) | (chkFrameBottom->isChecked() ? FrameBottom : 0);
            o->frameWidth = edtFrameWidth->value();
            o->wordWrap = chkWordWrap->isChecked();
            o->stretch = chkStretch->isChecked();
        }
    }
    // The canvas layout is refreshed, since a band height or page width may have changed.
    m_canvas->TemplateChanged();
    // The tree shows names and texts: only its captions change.
    if (QTreeWidgetItem *item = tvObjects->currentItem()) {
        const QPoint p = item->data(0, Qt::UserRole).toPoint();
        // Only the current item's caption is rewritten, in the same form rebuildTree uses, so
        // typing does not rebuild the tree and lose its scroll position or expansion.
        if (p.x() >= 0 && p.y() >= 0 && p.x() < m_template.bands.size() && p.y() < m_template.bands[p.x()].objects.size()) {
            const TReportObject &o = m_template.bands[p.x()].objects[p.y()];
            QString text = objectKindCaption(o.kind);
            if (!o.name.isEmpty())
                text += QLatin1Char(' ') + o.name;
            if (!o.text.isEmpty() && o.kind != TObjectKind::Picture)
                text += QStringLiteral("：") + o.text.left(30).simplified();
            item->setText(0, text);
        } else if (p.x() >= 0 && p.x() < m_template.bands.size()) {
            const TReportBand &b = m_template.bands[p.x()];
            item->setText(0, BandTypeCaption(b.type) + (b.name.isEmpty() ? QString() : QStringLiteral("：") + b.name));
        } else if (p.x() < 0) {
            item->setText(0, QStringLiteral("页面 %1×%2 mm").arg(m_template.page.width).arg(m_template.page.height));
        }
    }
    // Page edits are named for the page setup and all others as property changes; the name is the
    // undo step's text.
    edited(stProperties->currentIndex() == 0 ? QStringLiteral("页面设置") : QStringLiteral("修改属性"), true, typing);
}

//! One step of the designer's undo list: the whole template before and after it. Templates are
//! small and their lists shared until changed, and a step that puts back the very template it
//! started from undoes to the same bytes, whatever the change was.
class TDesignEdit : public QUndoCommand
{
public:
    // The after-state is the form's current template and selection at push time; the before-state
    // and its selection are passed in by edited.
    TDesignEdit(TfmReportDesigner *form, const QString &text, const TReportTemplate &before, const TDesignSelection &selectedBefore,
                const QWidget *typing)
        : QUndoCommand(text), m_form(form), m_before(before), m_after(form->m_template), m_selectedBefore(selectedBefore),
          m_selectedAfter(form->Selection()), m_typing(typing)
    {
    }

    // Undo puts back the template and the selection from before the step.
    void undo() override { m_form->restore(m_before, m_selectedBefore); }
    void redo() override
    {
        // Pushed after the change was made on the form.
        if (m_done) {
            m_done = false;
            return;
        }
        m_form->restore(m_after, m_selectedAfter);
    }
    // Keystrokes into one control on one object are one step.
    int id() const override { return m_typing ? 1 : -1; }
    bool mergeWith(const QUndoCommand *other) override
    {
        // Merges only when the same control is being typed in and the selection is the same on
        // both sides. If the merged step ends where it began, it is marked obsolete and the stack
        // drops it: typing a letter and then deleting it leaves no step.
        const auto *next = static_cast<const TDesignEdit *>(other);
        if (next->m_typing != m_typing || !(next->m_selectedBefore == m_selectedAfter) || !(next->m_selectedAfter == m_selectedAfter))
            return false;
        m_after = next->m_after;
        setObsolete(m_after == m_before);
        return true;
    }

private:
    TfmReportDesigner *m_form;
    TReportTemplate m_before;
    TReportTemplate m_after;
    TDesignSelection m_selectedBefore;
    TDesignSelection m_selectedAfter;
    const QWidget *m_typing;
    bool m_done = true;
};

void TfmReportDesigner::edited(const QString &what, bool final, const QWidget *typing)
{
    // Only a final edit whose template differs from the last recorded state makes a step. The step
    // goes from the old base to the current template, starting from the selection recorded when
    // that state was reached. The base and start selection then move to the present.
    if (final && m_template != m_undoBase) {
        const TReportTemplate before = std::exchange(m_undoBase, m_template);
        m_undo->push(new TDesignEdit(this, what, before, m_undoSelection, typing));
        m_undoSelection = Selection();
    }
    // Non-final edits, such as live drags, only repaint and update the status text.
    m_canvas->update();
    lblStatus->setText(IsModified() ? QStringLiteral("已修改，尚未保存到数据库。") : QString());
    // The preview is only rebuilt while its tab is showing, and after the timer's delay.
    if (final && tabMain->currentWidget()->objectName() == QLatin1String("tbPreview"))
        m_previewTimer->start();
    // The XML page, when showing, is refreshed from the template after each final edit.
    if (final && tabMain->currentWidget() == edtXml->parentWidget())
        edtXml->setPlainText(QString::fromUtf8(m_template.ToXml()));
}

void TfmReportDesigner::restore(const TReportTemplate &t, const TDesignSelection &selection)
{
    // Sets both the template and the base, so edited() at the end sees no difference and pushes
    // nothing while the stack is running undo or redo.
    m_template = t;
    m_undoBase = t;
    m_canvas->TemplateChanged();
    rebuildTree();
    showSelection(selection);
    m_undoSelection = Selection();
    edited(QString());
}

bool TfmReportDesigner::IsModified() const
{
    // Modified means away from the stack's clean index, so undoing back to the saved state counts
    // as unmodified.
    return !m_undo->isClean();
}

QString TfmReportDesigner::uniqueObjectName(TObjectKind kind) const
{
    // Text, Field and RichText objects share the Memo prefix.
    const QString base = kind == TObjectKind::Line      ? QStringLiteral("Line")
        : kind == TObjectKind::Rect                     ? QStringLiteral("Rect")
        : kind == TObjectKind::Picture                  ? QStringLiteral("Picture")
                                                        : QStringLiteral("Memo");
    QSet<QString> used;
    for (const TReportBand &b : m_template.bands)
        for (const TReportObject &o : b.objects)
            used.insert(o.name);
    // Takes the first unused number from 1 across all bands: with Memo1 and Memo3 present, a new
    // text object gets Memo2.
    for (int n = 1;; ++n)
        if (!used.contains(base + QString::number(n)))
            return base + QString::number(n);
}

void TfmReportDesigner::AddBand(TBandType type)
{
    TReportBand band;
    band.type = type;
    // A new title band is 15 mm high, any other band 8 mm.
    band.height = type == TBandType::Title ? 15 : 8;
    band.dataSet = defaultDataSet(type);
    if (type == TBandType::GroupHeader)
        band.condition = QString();
    // In the order a page prints them, after the bands of the same kind.
    int at = 0;
    // Walks past every band whose rank is not above the new type's rank. For bands [Title,
    // PageHeader, MasterData] (ranks 0, 1, 4), a GroupHeader (rank 3) is inserted at 2, before
    // MasterData.
    while (at < m_template.bands.size() && bandOrder(m_template.bands[at].type) <= bandOrder(type))
        ++at;
    m_template.bands.insert(at, band);
    m_canvas->TemplateChanged();
    rebuildTree();
    showSelection({at, -1});
    edited(QStringLiteral("添加区域"));
}

void TfmReportDesigner::AddObject(TObjectKind kind, const QString &text)
{
    // An object needs a selected band. The band index comes from the canvas selection, which
    // showSelection keeps within range.
    const int bandIndex = m_canvas->Selection().band;
    if (bandIndex < 0) {
        Messages().Show(TMessageSink::Kind::Information, windowTitle(), QStringLiteral("请先选择要放置对象的区域。"));
        return;
    }
    TReportBand &band = m_template.bands[bandIndex];
    TReportObject o;
    o.kind = kind;
    o.name = uniqueObjectName(kind);
    // A default object is 30 mm wide and between 1 and 6 mm high, limited by the band. A line is
    // 50 mm wide and flat. A rectangle or picture is 20 mm wide and between 1 and 20 mm high.
    QSizeF size(30, qMin(6.0, qMax(1.0, band.height)));
    if (kind == TObjectKind::Line)
        size = QSizeF(50, 0);
    else if (kind == TObjectKind::Rect || kind == TObjectKind::Picture)
        size = QSizeF(20, qMax(1.0, qMin(20.0, band.height)));
    // Beside the objects already in the band, or at the left when the row is full.
    double x = 0;
    // Only objects whose top lies within the new object's height count as the same row. The new
    // object goes right of the rightmost of them, rounded up to a whole millimetre. With row
    // objects ending at 30.4 and 61 mm, x is 61; if x plus the width passes the content width, x
    // returns to 0.
    for (const TReportObject &other : band.objects)
        if (other.rect.top() < size.height())
            x = qMax(x, other.rect.right());
    x = std::ceil(x);
    if (x + size.width() > m_template.ContentWidth())
        x = 0;
    o.rect = QRectF(QPointF(x, 0), size);
    // A new Text object with no given text gets the default caption; other kinds keep the text
    // passed in, which may be empty.
    o.text = kind == TObjectKind::Text && text.isEmpty() ? QStringLiteral("文本") : text;
    band.objects << o;
    m_canvas->TemplateChanged();
    rebuildTree();
    showSelection({bandIndex, int(band.objects.size()) - 1});
    edited(QStringLiteral("添加") + objectKindCaption(kind));
}

void TfmReportDesigner::DeleteSelected()
{
    // Deletes the selected object without asking, or the selected band, asking first only when it
    // still holds objects. Nothing happens with no band selected.
    const TDesignSelection s = m_canvas->Selection();
    if (s.band < 0)
        return;
    if (s.object >= 0) {
        m_template.bands[s.band].objects.removeAt(s.object);
        m_canvas->TemplateChanged();
        rebuildTree();
        showSelection({s.band, -1});
    } else {
        const TReportBand &b = m_template.bands[s.band];
        if (!b.objects.isEmpty()
            && !AskToDelete(windowTitle(), QStringLiteral("确认要删除区域“%1”及其中的对象吗？").arg(BandTypeCaption(b.type))))
            return;
        m_template.bands.removeAt(s.band);
        m_canvas->TemplateChanged();
        rebuildTree();
        showSelection({});
    }
    edited(s.object >= 0 ? QStringLiteral("删除对象") : QStringLiteral("删除区域"));
}

void TfmReportDesigner::MoveSelected(int step)
{
    // Swaps the selection with its neighbour in list order and keeps it selected. Swapping objects
    // only changes paint and hit order, while swapping bands changes the layout, so only that
    // branch refreshes the canvas. Moving past either end does nothing.
    const TDesignSelection s = m_canvas->Selection();
    if (s.band < 0)
        return;
    if (s.object >= 0) {
        auto &objects = m_template.bands[s.band].objects;
        const int to = s.object + step;
        if (to < 0 || to >= objects.size())
            return;
        objects.swapItemsAt(s.object, to);
        rebuildTree();
        showSelection({s.band, to});
    } else {
        const int to = s.band + step;
        if (to < 0 || to >= m_template.bands.size())
            return;
        m_template.bands.swapItemsAt(s.band, to);
        m_canvas->TemplateChanged();
        rebuildTree();
        showSelection({to, -1});
    }
    edited(step < 0 ? QStringLiteral("上移") : QStringLiteral("下移"));
}

void TfmReportDesigner::InsertField(const QString &name)
{
    // A Field or Picture takes the name as its whole text; Text and RichText get [name] at the
    // cursor. Either change fires textChanged, so readProperties records it as typing in the text
    // field.
    if (TReportObject *o = selectedObject()) {
        if (o->kind == TObjectKind::Field || o->kind == TObjectKind::Picture) {
            edtText->setPlainText(name);
        } else if (o->kind == TObjectKind::Text || o->kind == TObjectKind::RichText) {
            edtText->insertPlainText(QStringLiteral("[%1]").arg(name));
        } else {
            lblStatus->setText(QStringLiteral("直线和矩形没有文本。"));
            return;
        }
        edtText->setFocus();
        return;
    }
    // With only a band selected, the name becomes a new Text object showing [name].
    if (selectedBand()) {
        AddObject(TObjectKind::Text, QStringLiteral("[%1]").arg(name));
        return;
    }
    Messages().Show(TMessageSink::Kind::Information, windowTitle(), QStringLiteral("请先选择一个区域或对象。"));
}

QString TfmReportDesigner::CheckExpressions()
{
    // Hands the current template to the engine and runs its check. An expression error selects the
    // object or band it names and puts the cursor at the error position in the text or group
    // condition. The message is returned; an empty string means every expression passed.
    m_engine.SetTemplate(m_template);
    try {
        m_engine.CheckTemplate();
    } catch (const EReportExprError &e) {
        Select({e.Band(), e.Object()});
        if (e.Object() >= 0 && selectedObject()) {
            QTextCursor cursor = edtText->textCursor();
            cursor.setPosition(qBound(0, e.Position(), int(edtText->toPlainText().size())));
            edtText->setTextCursor(cursor);
            edtText->setFocus();
        } else if (e.Band() >= 0) {
            edtGroupCondition->setCursorPosition(e.Position());
            edtGroupCondition->setFocus();
        }
        const QString problem = DescribeTemplateError(m_template, e);
        lblStatus->setText(problem);
        return problem;
    } catch (const EReportError &e) {
        lblStatus->setText(e.Message());
        return e.Message();
    }
    lblStatus->setText(QStringLiteral("所有表达式都正确。"));
    return QString();
}

TDesignSaveResult TfmReportDesigner::Save()
{
    // Saving is refused while any expression fails. Only a database save marks the undo stack
    // clean; a file save leaves the designer modified, because the database template is unchanged.
    // Without a save handler, the result is Cancelled.
    const QString problem = CheckExpressions();
    if (!problem.isEmpty()) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), problem);
        return TDesignSaveResult::Cancelled;
    }
    m_engine.SetTemplate(m_template);
    const TDesignSaveResult result = m_save ? m_save(m_engine) : TDesignSaveResult::Cancelled;
    if (result == TDesignSaveResult::Database) {
        m_undo->setClean();
        lblStatus->setText(QStringLiteral("已保存到数据库。"));
    } else if (result == TDesignSaveResult::File) {
        lblStatus->setText(QStringLiteral("已另存为文件，数据库中的模板未改变。"));
    }
    return result;
}

QString TfmReportDesigner::RefreshPreview()
{
    // The view is detached before the old prepared report is destroyed, so it never points at a
    // freed report. Any preparation error is returned as text, and an empty string means the
    // preview was built.
    m_pageView->SetReport(nullptr);
    m_prepared.reset();
    m_engine.SetTemplate(m_template);
    QString problem;
    try {
        m_prepared = m_engine.PrepareReport();
    } catch (const EReportExprError &e) {
        problem = DescribeTemplateError(m_template, e);
    } catch (const EReportError &e) {
        problem = e.Message();
    }
    if (m_prepared) {
        m_pageView->SetReport(&*m_prepared);
        m_pageView->adjustSize();
        lblPreview->setText(QStringLiteral("共 %1 页").arg(m_prepared->PageCount()));
    } else {
        lblPreview->setText(QStringLiteral("无法预览：") + problem);
    }
    return problem;
}

int TfmReportDesigner::PreviewPageCount() const
{
    return m_prepared ? m_prepared->PageCount() : 0;
}

bool TfmReportDesigner::ApplyXml()
{
    // The XML is parsed into a local template first, so text that does not parse leaves the design
    // untouched. SetTemplate clears the canvas selection and relayouts, and edited pushes a step,
    // so applying XML can be undone.
    TReportTemplate t;
    try {
        t = TReportTemplate::FromXml(edtXml->toPlainText().toUtf8());
    } catch (const EReportError &e) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), e.Message());
        return false;
    }
    m_template = t;
    m_canvas->SetTemplate(&m_template);
    rebuildTree();
    showSelection({});
    edited(QStringLiteral("应用XML"));
    lblStatus->setText(QStringLiteral("已按XML更新模板。"));
    return true;
}

bool TfmReportDesigner::mayClose()
{
    // No closes and drops the changes; any answer other than Yes or No keeps the dialog open. Yes
    // saves, and the dialog closes after a database or file save. An exception from saving is
    // reported and keeps it open.
    if (!IsModified())
        return true;
    const int answer = Messages().Ask(windowTitle(), QStringLiteral("报表模板已修改，要保存吗？"), true);
    if (answer == TMessageSink::No)
        return true;
    if (answer != TMessageSink::Yes)
        return false;
    try {
        return Save() != TDesignSaveResult::Cancelled;
    } catch (const std::exception &e) {
        ReportHandlerError(this, &e);
        return false;
    }
}

void TfmReportDesigner::closeEvent(QCloseEvent *event)
{
    // m_closing makes sure the question is asked at most once when both the close event and reject
    // run for one close.
    if (!m_closing && !mayClose()) {
        event->ignore();
        return;
    }
    m_closing = true;
    QDialog::closeEvent(event);
}

void TfmReportDesigner::reject()
{
    // Escape and the window's reject path ask the same question as closing.
    if (!m_closing && !mayClose())
        return;
    m_closing = true;
    QDialog::reject();
}

// ================================================================ the installed designer

void TReportDesignerWindows::Design(TReportEngine &report, const QString &caption, const SaveHandler &save, const QString &queryText)
{
    // Runs the designer modally. The engine then receives the dialog's template whether or not it
    // was saved, so unsaved edits stay in the engine after the dialog closes.
    TfmReportDesigner dialog(report, caption, save, QApplication::activeWindow());
    dialog.SetQueryText(queryText);
    dialog.exec();
    report.SetTemplate(dialog.Template());
}

QString TReportDesignerWindows::ChooseTemplateFile(const QString &caption, const QString &suggestedName)
{
    // A save-mode file dialog for .frf files that adds the suffix when missing; it returns an
    // empty string when cancelled or when no file is chosen.
    TFileDialog dialog(QApplication::activeModalWidget(), caption);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("报表模板文件 (*.frf)")});
    dialog.setDefaultSuffix(QStringLiteral("frf"));
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

void InstallReportDesignerWindows()
{
    // Registers this designer through InstallReportDesigner, which takes ownership of the object.
    InstallReportDesigner(std::make_unique<TReportDesignerWindows>());
}
