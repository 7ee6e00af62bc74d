/*
 * Reads and writes banded report templates as XML, and checks and lays out their page and
 * label-sheet geometry. FromXml passes the bytes to Reader, which walks the ReportTemplate root,
 * its Page (with optional Labels) and its Band elements with their object children, filling a
 * TReportTemplate. It then runs CheckPageSetup, so FromXml never returns a template whose page
 * setup that check refuses. ToXml writes the same elements back, leaving out many attributes whose
 * value equals the default the reader falls back to. LabelColumns, LabelRows and LabelOrigin place
 * labels on a sheet, and CheckPageSetup uses the same counts to refuse sheets whose labels do not
 * fit.
 */
#include "uTReportTemplate.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>

// Defines the category declared in the header; the reader's warnings about skipped elements go
// here.
Q_LOGGING_CATEGORY(lcReports, "kvs.reports")

namespace {

struct BandName
{
    TBandType type;
    const char *name;
};

// One table serves both BandTypeName and BandTypeFromName, so a type is written under the same
// name it is read back from; a type missing here would be written with an empty name and refused
// on reading.
constexpr BandName bandNames[] = {
    {TBandType::Title, "Title"},
    {TBandType::PageHeader, "PageHeader"},
    {TBandType::MasterHeader, "MasterHeader"},
    {TBandType::GroupHeader, "GroupHeader"},
    {TBandType::MasterData, "MasterData"},
    {TBandType::DetailHeader, "DetailHeader"},
    {TBandType::DetailData, "DetailData"},
    {TBandType::DetailFooter, "DetailFooter"},
    {TBandType::GroupFooter, "GroupFooter"},
    {TBandType::MasterFooter, "MasterFooter"},
    {TBandType::GatherHeader, "GatherHeader"},
    {TBandType::GatherData, "GatherData"},
    {TBandType::GatherFooter, "GatherFooter"},
    {TBandType::Summary, "Summary"},
    {TBandType::PageFooter, "PageFooter"},
};

struct KindName
{
    TObjectKind kind;
    const char *name;
};

// Used in both directions like bandNames; each object's XML element is named after its kind.
constexpr KindName kindNames[] = {
    {TObjectKind::Text, "Text"},   {TObjectKind::Field, "Field"},     {TObjectKind::Line, "Line"},
    {TObjectKind::Rect, "Rect"},   {TObjectKind::Picture, "Picture"}, {TObjectKind::RichText, "RichText"},
};

// Up to ten significant digits, in the shortest form: 210 becomes "210" and 0.2 becomes "0.2".
QString num(double v)
{
    return QString::number(v, 'g', 10);
}

// Horizontal bits are tested in order center, right, justify, so only one wins; with none of them
// set the word is "left". Likewise top, then bottom, else "middle". For example, Qt::AlignRight |
// Qt::AlignTop gives "right top".
QString alignName(int align)
{
    QString h = QStringLiteral("left");
    if (align & Qt::AlignHCenter)
        h = QStringLiteral("center");
    else if (align & Qt::AlignRight)
        h = QStringLiteral("right");
    else if (align & Qt::AlignJustify)
        h = QStringLiteral("justify");
    QString v = QStringLiteral("middle");
    if (align & Qt::AlignTop)
        v = QStringLiteral("top");
    else if (align & Qt::AlignBottom)
        v = QStringLiteral("bottom");
    return h + QLatin1Char(' ') + v;
}

// Reads words in any order, and a later word of the same axis overrides an earlier one. Unknown
// words are ignored, and a missing axis keeps left or vertical centre. For example, "top right"
// gives Qt::AlignRight | Qt::AlignTop.
int alignFromName(const QString &text)
{
    int h = Qt::AlignLeft;
    int v = Qt::AlignVCenter;
    for (const QString &w : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (w == QLatin1String("left"))
            h = Qt::AlignLeft;
        else if (w == QLatin1String("center"))
            h = Qt::AlignHCenter;
        else if (w == QLatin1String("right"))
            h = Qt::AlignRight;
        else if (w == QLatin1String("justify"))
            h = Qt::AlignJustify;
        else if (w == QLatin1String("top"))
            v = Qt::AlignTop;
        else if (w == QLatin1String("middle"))
            v = Qt::AlignVCenter;
        else if (w == QLatin1String("bottom"))
            v = Qt::AlignBottom;
    }
    return h | v;
}

// One letter per side, in the order l, t, r, b. No sides gives an empty string, which ToXml does
// not write at all.
QString frameName(int frame)
{
    QString s;
    if (frame & FrameLeft)
        s += QLatin1Char('l');
    if (frame & FrameTop)
        s += QLatin1Char('t');
    if (frame & FrameRight)
        s += QLatin1Char('r');
    if (frame & FrameBottom)
        s += QLatin1Char('b');
    return s;
}

// Tests each letter anywhere in the text, so order and other characters do not matter: "bl" and
// "lb" both give FrameLeft | FrameBottom, 9. A missing attribute reads as an empty string and
// gives 0.
int frameFromName(const QString &s)
{
    int f = 0;
    if (s.contains(QLatin1Char('l')))
        f |= FrameLeft;
    if (s.contains(QLatin1Char('t')))
        f |= FrameTop;
    if (s.contains(QLatin1Char('r')))
        f |= FrameRight;
    if (s.contains(QLatin1Char('b')))
        f |= FrameBottom;
    return f;
}

QString boolName(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// Adds the reader's current line to the message so the operator can find the offending spot in the
// template text.
[[noreturn]] void fail(const QXmlStreamReader &xml, const QString &what)
{
    throw EReportError(QStringLiteral("报表模板无法读取（第 %1 行）：%2").arg(xml.lineNumber()).arg(what));
}

class Reader
{
public:
    // The reader parses the bytes once as read() advances through them, so each Reader serves a
    // single read.
    explicit Reader(const QByteArray &data) : m_xml(data) {}

    TReportTemplate read()
    {
        TReportTemplate t;
        // The first start element must exist; an empty or malformed document fails here with the
        // parser's error if it has one.
        if (!m_xml.readNextStartElement())
            fail(m_xml, m_xml.hasError() ? m_xml.errorString() : QStringLiteral("不是报表模板"));
        if (m_xml.name() != QLatin1String("ReportTemplate"))
            throw EReportError(QStringLiteral("不是本系统的报表模板文件。"));
        // A missing or non-numeric version reads as 0 and is refused as missing. A newer version
        // is refused with its own message rather than being half understood.
        const int version = m_xml.attributes().value(QLatin1String("version")).toInt();
        if (version < 1)
            fail(m_xml, QStringLiteral("缺少模板版本"));
        if (version > TReportTemplate::Version)
            throw EReportError(QStringLiteral("报表模板的版本（%1）比本程序支持的版本（%2）新，请使用新版程序。")
                                   .arg(version).arg(TReportTemplate::Version));
        t.name = m_xml.attributes().value(QLatin1String("name")).toString();
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("Page")) {
                const auto a = m_xml.attributes();
                t.page.width = number(a, "width", t.page.width);
                t.page.height = number(a, "height", t.page.height);
                t.page.leftMargin = number(a, "left", t.page.leftMargin);
                t.page.topMargin = number(a, "top", t.page.topMargin);
                t.page.rightMargin = number(a, "right", t.page.rightMargin);
                t.page.bottomMargin = number(a, "bottom", t.page.bottomMargin);
                // Labels carries only attributes; readLabels does not move the reader, so
                // skipCurrentElement then moves past the element's end, as it does for unknown
                // children.
                while (m_xml.readNextStartElement()) {
                    if (m_xml.name() == QLatin1String("Labels"))
                        t.page.labels = readLabels();
                    else
                        qCWarning(lcReports) << "template: unknown page element skipped:" << m_xml.name();
                    m_xml.skipCurrentElement();
                }
            } else if (m_xml.name() == QLatin1String("Band")) {
                // readBand consumes the Band element up to its end tag, so no skip follows it.
                t.bands << readBand();
            } else {
                qCWarning(lcReports) << "template: unknown element skipped:" << m_xml.name();
                m_xml.skipCurrentElement();
            }
        }
        // readNextStartElement also returns false on a parse error, so the loop alone cannot tell
        // an error from the end of the root.
        if (m_xml.hasError())
            fail(m_xml, m_xml.errorString());
        // Runs on the finished template so FromXml refuses a page or label sheet that would lay
        // the report out on nothing.
        t.CheckPageSetup();
        return t;
    }

private:
    // A missing or empty attribute gives the fallback, usually the field's current default. Text
    // that is no number fails with the attribute's name and value.
    double number(const QXmlStreamAttributes &a, const char *name, double fallback)
    {
        const auto v = a.value(QLatin1String(name));
        if (v.isEmpty())
            return fallback;
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            fail(m_xml, QStringLiteral("属性 %1 不是数字：%2").arg(QLatin1String(name), v.toString()));
        return d;
    }

    int count(const QXmlStreamAttributes &a, const char *name)
    {
        // A missing count falls back to 0, meaning as many as fit. Fractions such as 2.5 and
        // magnitudes above 10000 are refused, which also keeps the int conversion below in range.
        const double d = number(a, name, 0);
        // Negative counts read as they are, for the page check to name them.
        if (!(std::abs(d) <= 10000) || d != std::floor(d))
            fail(m_xml, QStringLiteral("属性 %1 不是标签个数：%2").arg(QLatin1String(name), a.value(QLatin1String(name)).toString()));
        return int(d);
    }

    TReportLabelSetup readLabels()
    {
        const auto a = m_xml.attributes();
        TReportLabelSetup l;
        l.width = number(a, "width", l.width);
        l.height = number(a, "height", l.height);
        l.columns = count(a, "columns");
        l.rows = count(a, "rows");
        l.columnGap = number(a, "columnGap", l.columnGap);
        l.rowGap = number(a, "rowGap", l.rowGap);
        // Any order other than "down", including none, fills across first.
        l.downFirst = a.value(QLatin1String("order")) == QLatin1String("down");
        return l;
    }

    bool flag(const QXmlStreamAttributes &a, const char *name, bool fallback)
    {
        const auto v = a.value(QLatin1String(name));
        if (v.isEmpty())
            return fallback;
        // Only "true" or "1" give true; any other non-empty value, for example "yes", gives false
        // rather than the fallback.
        return v == QLatin1String("true") || v == QLatin1String("1");
    }

    TReportBand readBand()
    {
        TReportBand b;
        const auto a = m_xml.attributes();
        // An unknown band type stops the read, while an unknown object inside a band is only
        // logged and skipped below.
        if (!BandTypeFromName(a.value(QLatin1String("type")).toString(), &b.type))
            fail(m_xml, QStringLiteral("未知的区域类型：") + a.value(QLatin1String("type")).toString());
        b.name = a.value(QLatin1String("name")).toString();
        b.height = number(a, "height", b.height);
        // A missing height keeps the default of 8 mm; only an explicit negative height fails.
        if (b.height < 0)
            fail(m_xml, QStringLiteral("区域高度无效"));
        b.dataSet = a.value(QLatin1String("dataset")).toString();
        b.condition = a.value(QLatin1String("condition")).toString();
        b.group = a.value(QLatin1String("group")).toString();
        b.masterField = a.value(QLatin1String("masterField")).toString();
        b.detailField = a.value(QLatin1String("detailField")).toString();
        b.startNewPage = flag(a, "startNewPage", false);
        b.reprintOnNewPage = flag(a, "reprintOnNewPage", false);
        b.printOnFirstPage = flag(a, "printOnFirstPage", true);
        while (m_xml.readNextStartElement()) {
            TObjectKind kind;
            // ObjectKindFromName leaves kind unset on failure, so the continue keeps the
            // uninitialised value from being used.
            if (!ObjectKindFromName(m_xml.name().toString(), &kind)) {
                qCWarning(lcReports) << "template: unknown object skipped:" << m_xml.name();
                m_xml.skipCurrentElement();
                continue;
            }
            b.objects << readObject(kind);
        }
        return b;
    }

    TReportObject readObject(TObjectKind kind)
    {
        TReportObject o;
        o.kind = kind;
        const auto a = m_xml.attributes();
        o.name = a.value(QLatin1String("name")).toString();
        // Missing coordinates default to 0, so an object without geometry sits at the band's
        // corner with no size.
        o.rect = QRectF(number(a, "left", 0), number(a, "top", 0), number(a, "width", 0), number(a, "height", 0));
        o.text = a.value(QLatin1String("text")).toString();
        o.format = a.value(QLatin1String("format")).toString();
        // The family changes only when the attribute is present; ToXml writes it only for Text,
        // Field and RichText objects, so other kinds keep the default family.
        if (a.hasAttribute(QLatin1String("font")))
            o.font.family = a.value(QLatin1String("font")).toString();
        o.font.size = number(a, "size", o.font.size);
        // Checked for every kind. Line, Rect and Picture objects are written without a size and so
        // get the default 10.5, which passes.
        if (o.font.size <= 0)
            fail(m_xml, QStringLiteral("字号无效"));
        o.font.bold = flag(a, "bold", false);
        o.font.italic = flag(a, "italic", false);
        o.font.underline = flag(a, "underline", false);
        if (a.hasAttribute(QLatin1String("color")))
            o.color = QColor(a.value(QLatin1String("color")).toString());
        if (a.hasAttribute(QLatin1String("fill")))
            o.fill = QColor(a.value(QLatin1String("fill")).toString());
        if (a.hasAttribute(QLatin1String("align")))
            o.align = alignFromName(a.value(QLatin1String("align")).toString());
        o.wordWrap = flag(a, "wrap", false);
        o.stretch = flag(a, "stretch", false);
        o.frame = frameFromName(a.value(QLatin1String("frame")).toString());
        o.frameWidth = number(a, "frameWidth", o.frameWidth);
        o.padding = number(a, "padding", o.padding);
        o.keepAspect = flag(a, "keepAspect", true);
        // Rich text and pictures keep their content as element text.
        const QString body = m_xml.readElementText(QXmlStreamReader::SkipChildElements);
        // readElementText has already consumed the element up to its end tag, which is why
        // readBand can go straight on. A picture's body is trimmed before base64 decoding; a
        // rich-text body replaces any text attribute untrimmed, and other kinds ignore their body.
        if (kind == TObjectKind::Picture && !body.trimmed().isEmpty())
            o.picture = QByteArray::fromBase64(body.trimmed().toLatin1());
        else if (kind == TObjectKind::RichText && !body.isEmpty())
            o.text = body;
        return o;
    }

    QXmlStreamReader m_xml;
};

} // namespace

QString BandTypeName(TBandType type)
{
    for (const auto &b : bandNames)
        if (b.type == type)
            return QString::fromLatin1(b.name);
    return QString();
}

bool BandTypeFromName(const QString &name, TBandType *type)
{
    for (const auto &b : bandNames) {
        if (name == QLatin1String(b.name)) {
            *type = b.type;
            return true;
        }
    }
    return false;
}

QString ObjectKindName(TObjectKind kind)
{
    for (const auto &k : kindNames)
        if (k.kind == kind)
            return QString::fromLatin1(k.name);
    return QString();
}

bool ObjectKindFromName(const QString &name, TObjectKind *kind)
{
    for (const auto &k : kindNames) {
        if (name == QLatin1String(k.name)) {
            *kind = k.kind;
            return true;
        }
    }
    return false;
}

// Returns the first band of that type; the pointer points into bands, so it is only valid while
// that list is unchanged.
const TReportBand *TReportTemplate::FindBand(TBandType type) const
{
    for (const auto &b : bands)
        if (b.type == type)
            return &b;
    return nullptr;
}

// Searches the whole list for a master data band before looking for any detail data band. A detail
// band listed before a master band is therefore passed over.
int TReportTemplate::LabelBand() const
{
    for (const TBandType type : {TBandType::MasterData, TBandType::DetailData})
        for (int i = 0; i < bands.size(); ++i)
            if (bands[i].type == type)
                return i;
    return -1;
}

void TReportTemplate::CheckPageSetup() const
{
    const TReportPageSetup &p = page;
    // Written as "not (x > 0)" so that NaN, which compares false with everything, fails too.
    if (!(std::isfinite(p.width) && p.width > 0 && std::isfinite(p.height) && p.height > 0))
        throw EReportError(QStringLiteral("报表模板的纸张大小无效（宽 %1 毫米，高 %2 毫米）：纸张的宽和高必须是大于 0 的有限数值。")
                               .arg(num(p.width), num(p.height)));
    const double margins[] = {p.leftMargin, p.topMargin, p.rightMargin, p.bottomMargin};
    bool valid = true;
    for (double m : margins)
        valid = valid && std::isfinite(m) && m >= 0;
    // Each pair of opposite margins must leave a positive width or height: with width 210, margins
    // of 15 and 15 pass (30 < 210), while 105 and 105 fail.
    valid = valid && p.leftMargin + p.rightMargin < p.width && p.topMargin + p.bottomMargin < p.height;
    if (!valid)
        throw EReportError(QStringLiteral("报表模板的页边距无效（左 %1、上 %2、右 %3、下 %4 毫米）：页边距必须是不小于 0 的有限数值，"
                                          "并且要给纸张留下可打印的地方。")
                               .arg(num(p.leftMargin), num(p.topMargin), num(p.rightMargin), num(p.bottomMargin)));
    // Ordinary pages need no further checks; everything below concerns label sheets.
    if (!p.IsLabelSheet())
        return;
    const TReportLabelSetup &l = p.labels;
    if (!(std::isfinite(l.width) && l.width > 0 && std::isfinite(l.height) && l.height > 0))
        throw EReportError(QStringLiteral("报表模板的标签大小无效（宽 %1 毫米，高 %2 毫米）：标签的宽和高必须是大于 0 的有限数值。")
                               .arg(num(l.width), num(l.height)));
    // Counts of exactly 0 pass, since they mean as many as fit.
    if (!(std::isfinite(l.columnGap) && l.columnGap >= 0 && std::isfinite(l.rowGap) && l.rowGap >= 0) || l.columns < 0 || l.rows < 0)
        throw EReportError(QStringLiteral("报表模板的标签排列无效（每行 %1 个、每列 %2 个，左右间距 %3 毫米、上下间距 %4 毫米）："
                                          "个数和间距不能小于 0（个数为 0 表示排满为止）。")
                               .arg(l.columns).arg(l.rows).arg(num(l.columnGap), num(l.rowGap)));
    // Uses the given count, or the derived one but at least 1, so a sheet must take at least one
    // label. For width 60, gap 5 and room 180: three given columns need 3·60 + 2·5 = 190 and fail,
    // while the derived 2 need 125 and pass. The 0.001 mm slack absorbs rounding in sums that
    // should fit exactly.
    const auto fits = [](const QString &direction, int given, int derived, double size, double gap, double room) {
        const int n = given > 0 ? given : std::max(derived, 1);
        const double need = n * size + (n - 1) * gap;
        if (need > room + 0.001)
            throw EReportError(QStringLiteral("标签排不进纸张：%1 %2 个 %3 毫米的标签（间距 %4 毫米）需要 %5 毫米，纸张边距之间只有 %6 毫米。")
                                   .arg(direction).arg(n).arg(num(size), num(gap), num(need), num(room)));
    };
    fits(QStringLiteral("横向"), l.columns, p.LabelColumns(), l.width, l.columnGap, p.width - p.leftMargin - p.rightMargin);
    fits(QStringLiteral("纵向"), l.rows, p.LabelRows(), l.height, l.rowGap, p.height - p.topMargin - p.bottomMargin);
}

namespace {
// How many labels of a size fit in a room, a gap between two.
int labelsThatFit(double room, double size, double gap)
{
    if (!(size > 0) || !(room > 0))
        return 0;
    // Each label takes size + gap except the last, so the room gets one extra gap. For room 180,
    // size 60 and gap 5: (180 + 5 + 0.001) / 65 ≈ 2.85, giving 2 labels. The result is capped at
    // 10000 to match count's limit on given counts.
    const double n = std::floor((room + gap + 0.001) / (size + gap));
    return n > 10000 ? 10000 : int(n);
}
} // namespace

int TReportPageSetup::LabelColumns() const
{
    // A given count wins even if it does not fit; CheckPageSetup is what refuses that case.
    return labels.columns > 0 ? labels.columns : labelsThatFit(width - leftMargin - rightMargin, labels.width, labels.columnGap);
}

int TReportPageSetup::LabelRows() const
{
    return labels.rows > 0 ? labels.rows : labelsThatFit(height - topMargin - bottomMargin, labels.height, labels.rowGap);
}

// Both counts are raised to at least 1 so that the divisions below never divide by zero when
// nothing fits.
QPointF TReportPageSetup::LabelOrigin(int place) const
{
    const int columns = std::max(1, LabelColumns());
    const int rows = std::max(1, LabelRows());
    // Across first with 3 columns, place 5 gives column 2, row 1. Down first with 4 rows, place 5
    // gives column 1, row 1. The corner then steps by label size plus gap from the top-left
    // margins.
    const int column = labels.downFirst ? place / rows : place % columns;
    const int row = labels.downFirst ? place % rows : place / columns;
    return QPointF(leftMargin + column * (labels.width + labels.columnGap), topMargin + row * (labels.height + labels.rowGap));
}

QByteArray TReportTemplate::ToXml() const
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("ReportTemplate"));
    w.writeAttribute(QStringLiteral("version"), QString::number(Version));
    w.writeAttribute(QStringLiteral("name"), name);
    // A template without labels writes its page as before label sheets existed.
    if (page.IsLabelSheet())
        w.writeStartElement(QStringLiteral("Page"));
    else
        w.writeEmptyElement(QStringLiteral("Page"));
    w.writeAttribute(QStringLiteral("width"), num(page.width));
    w.writeAttribute(QStringLiteral("height"), num(page.height));
    w.writeAttribute(QStringLiteral("left"), num(page.leftMargin));
    w.writeAttribute(QStringLiteral("top"), num(page.topMargin));
    w.writeAttribute(QStringLiteral("right"), num(page.rightMargin));
    w.writeAttribute(QStringLiteral("bottom"), num(page.bottomMargin));
    if (page.IsLabelSheet()) {
        const TReportLabelSetup &l = page.labels;
        w.writeEmptyElement(QStringLiteral("Labels"));
        w.writeAttribute(QStringLiteral("width"), num(l.width));
        w.writeAttribute(QStringLiteral("height"), num(l.height));
        w.writeAttribute(QStringLiteral("columns"), QString::number(l.columns));
        w.writeAttribute(QStringLiteral("rows"), QString::number(l.rows));
        w.writeAttribute(QStringLiteral("columnGap"), num(l.columnGap));
        w.writeAttribute(QStringLiteral("rowGap"), num(l.rowGap));
        w.writeAttribute(QStringLiteral("order"), l.downFirst ? QStringLiteral("down") : QStringLiteral("across"));
        w.writeEndElement();
    }
    // A default-constructed object supplies the values that padding, color and frameWidth are
    // compared against, matching the fallbacks the reader uses when those attributes are absent.
    const TReportObject defaults;
    for (const TReportBand &b : bands) {
        w.writeStartElement(QStringLiteral("Band"));
        w.writeAttribute(QStringLiteral("type"), BandTypeName(b.type));
        if (!b.name.isEmpty())
            w.writeAttribute(QStringLiteral("name"), b.name);
        w.writeAttribute(QStringLiteral("height"), num(b.height));
        if (!b.dataSet.isEmpty())
            w.writeAttribute(QStringLiteral("dataset"), b.dataSet);
        if (!b.condition.isEmpty())
            w.writeAttribute(QStringLiteral("condition"), b.condition);
        if (!b.group.isEmpty())
            w.writeAttribute(QStringLiteral("group"), b.group);
        if (!b.masterField.isEmpty())
            w.writeAttribute(QStringLiteral("masterField"), b.masterField);
        if (!b.detailField.isEmpty())
            w.writeAttribute(QStringLiteral("detailField"), b.detailField);
        // Flags are written only when they differ from the reader's fallback, and printOnFirstPage
        // is the one whose fallback is true.
        if (b.startNewPage)
            w.writeAttribute(QStringLiteral("startNewPage"), boolName(true));
        if (b.reprintOnNewPage)
            w.writeAttribute(QStringLiteral("reprintOnNewPage"), boolName(true));
        if (!b.printOnFirstPage)
            w.writeAttribute(QStringLiteral("printOnFirstPage"), boolName(false));
        for (const TReportObject &o : b.objects) {
            w.writeStartElement(ObjectKindName(o.kind));
            if (!o.name.isEmpty())
                w.writeAttribute(QStringLiteral("name"), o.name);
            w.writeAttribute(QStringLiteral("left"), num(o.rect.left()));
            w.writeAttribute(QStringLiteral("top"), num(o.rect.top()));
            w.writeAttribute(QStringLiteral("width"), num(o.rect.width()));
            w.writeAttribute(QStringLiteral("height"), num(o.rect.height()));
            // Rich text goes out as element text below instead of as an attribute, and the reader
            // takes it back from there.
            if (!o.text.isEmpty() && o.kind != TObjectKind::RichText)
                w.writeAttribute(QStringLiteral("text"), o.text);
            if (!o.format.isEmpty())
                w.writeAttribute(QStringLiteral("format"), o.format);
            // Only kinds that draw text carry font, size and alignment; other kinds leave them out
            // and read back the defaults.
            if (o.kind == TObjectKind::Text || o.kind == TObjectKind::Field || o.kind == TObjectKind::RichText) {
                w.writeAttribute(QStringLiteral("font"), o.font.family);
                w.writeAttribute(QStringLiteral("size"), num(o.font.size));
                if (o.font.bold)
                    w.writeAttribute(QStringLiteral("bold"), boolName(true));
                if (o.font.italic)
                    w.writeAttribute(QStringLiteral("italic"), boolName(true));
                if (o.font.underline)
                    w.writeAttribute(QStringLiteral("underline"), boolName(true));
                w.writeAttribute(QStringLiteral("align"), alignName(o.align));
                if (o.wordWrap)
                    w.writeAttribute(QStringLiteral("wrap"), boolName(true));
                if (o.stretch)
                    w.writeAttribute(QStringLiteral("stretch"), boolName(true));
                if (o.padding != defaults.padding)
                    w.writeAttribute(QStringLiteral("padding"), num(o.padding));
            }
            // HexArgb keeps the alpha channel, as #AARRGGBB, which QColor's string constructor
            // reads back. An invalid fill, meaning transparent, is not written.
            if (o.color != defaults.color)
                w.writeAttribute(QStringLiteral("color"), o.color.name(QColor::HexArgb));
            if (o.fill.isValid())
                w.writeAttribute(QStringLiteral("fill"), o.fill.name(QColor::HexArgb));
            if (o.frame)
                w.writeAttribute(QStringLiteral("frame"), frameName(o.frame));
            if (o.frameWidth != defaults.frameWidth)
                w.writeAttribute(QStringLiteral("frameWidth"), num(o.frameWidth));
            if (o.kind == TObjectKind::Picture) {
                if (!o.keepAspect)
                    w.writeAttribute(QStringLiteral("keepAspect"), boolName(false));
                // Image bytes are written as base64 element text, matching the reader's decoding
                // of a picture's body.
                if (!o.picture.isEmpty())
                    w.writeCharacters(QString::fromLatin1(o.picture.toBase64()));
            } else if (o.kind == TObjectKind::RichText) {
                w.writeCharacters(o.text);
            }
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

TReportTemplate TReportTemplate::FromXml(const QByteArray &xml)
{
    // Whitespace-only input gets its own message before any parsing starts.
    if (xml.trimmed().isEmpty())
        throw EReportError(QStringLiteral("报表模板是空的。"));
    return Reader(xml).read();
}
