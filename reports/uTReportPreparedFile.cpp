/*
 * Saves a laid-out report as one compact JSON file and reads it back. Save turns the styles, the
 * pictures (base64 of their encoded bytes) and the pages with their items into a root object
 * tagged with a kind and a version. It refuses to write output larger than Load will read. Load
 * accepts only a regular file within the byte cap, parses it, and hands the root to TReader.
 * TReader checks every value's JSON type and range before storing it, and the first fault throws
 * EReportError through invalid. Styles and pictures are read before pages because items refer to
 * them by index.
 */
#include "uTReportPreparedFile.h"

#include "uTReportExportCommon.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <climits>
#include <cmath>

namespace {

// Save writes this tag and version, and TReader::read refuses a root whose kind differs or whose
// version is not exactly this one.
const QString kKind = QStringLiteral("kvs-prepared-report");
constexpr int kVersion = 1;
// Page sizes and positions in millimetres: a sheet of a roll printer at most.
constexpr double kMaxMm = 5000;

// Every refusal of the file's contents goes through here, so the message carries only the file's
// base name, without its folder, followed by the reason.
[[noreturn]] void invalid(const QString &fileName, const QString &why)
{
    throw EReportError(QStringLiteral("“%1”不是有效的报表文件：%2").arg(QFileInfo(fileName).fileName(), why));
}

QJsonValue colorValue(const QColor &c)
{
    // An invalid colour is written as JSON null, which TReader::color reads back as an invalid
    // QColor; a valid one keeps its alpha in the #AARRGGBB form.
    return c.isValid() ? QJsonValue(c.name(QColor::HexArgb)) : QJsonValue();
}

QJsonObject styleObject(const TItemStyle &s)
{
    // The keys match those TReader::style reads; flags are written even when false, and the reader
    // also treats a missing flag as false.
    return {{QStringLiteral("family"), s.font.family},
            {QStringLiteral("size"), s.font.size},
            {QStringLiteral("bold"), s.font.bold},
            {QStringLiteral("italic"), s.font.italic},
            {QStringLiteral("underline"), s.font.underline},
            {QStringLiteral("color"), colorValue(s.color)},
            {QStringLiteral("fill"), colorValue(s.fill)},
            {QStringLiteral("align"), s.align},
            {QStringLiteral("wordWrap"), s.wordWrap},
            {QStringLiteral("frame"), s.frame},
            {QStringLiteral("frameWidth"), s.frameWidth},
            {QStringLiteral("padding"), s.padding},
            {QStringLiteral("keepAspect"), s.keepAspect},
            {QStringLiteral("format"), s.format}};
}

// Every numeric type becomes a JSON double, and the reader restores any number as a double, so the
// original integer type is not kept.
QJsonValue valueOf(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toDouble();
    case QMetaType::Bool:
        return v.toBool();
    default:
        // Any other type is stored as its string form, and a null variant becomes JSON null.
        return v.isNull() ? QJsonValue() : QJsonValue(v.toString());
    }
}

QJsonObject itemObject(const TPageItem &i)
{
    // Kind and band are stored as their enum integers; the reader accepts only integers between
    // the first and last values it names for each enum.
    QJsonObject o{{QStringLiteral("kind"), int(i.kind)},
                  {QStringLiteral("band"), int(i.band)},
                  {QStringLiteral("style"), i.style},
                  {QStringLiteral("line"), i.line},
                  {QStringLiteral("rect"), QJsonArray{i.rect.x(), i.rect.y(), i.rect.width(), i.rect.height()}},
                  {QStringLiteral("text"), i.text}};
    // Optional members are written only when they differ from their defaults, and the reader
    // leaves a missing one at its default; for example, a picture index of -1 is left out.
    if (!i.value.isNull())
        o.insert(QStringLiteral("value"), valueOf(i.value));
    if (i.picture >= 0)
        o.insert(QStringLiteral("picture"), i.picture);
    if (i.clipTop != 0)
        o.insert(QStringLiteral("clipTop"), i.clipTop);
    if (i.continuation)
        o.insert(QStringLiteral("continuation"), true);
    if (i.repeated)
        o.insert(QStringLiteral("repeated"), true);
    return o;
}

//! Reads the parts of a file, each checked for its type and range before it is used.
class TReader
{
public:
    explicit TReader(const QString &fileName) : m_file(fileName) {}

    // Styles and pictures must be in r before the pages are read, because item checks style and
    // picture indices against the sizes already stored.
    TPreparedReport read(const QJsonObject &root)
    {
        if (root.value(QStringLiteral("kind")).toString() != kKind)
            fail(QStringLiteral("文件不是本程序保存的报表。"));
        if (root.value(QStringLiteral("version")).toInt(-1) != kVersion)
            fail(QStringLiteral("报表文件的版本不受支持。"));
        TPreparedReport r;
        r.title = text(root.value(QStringLiteral("title")), 1000);
        const QJsonArray styles = array(root.value(QStringLiteral("styles")), 100000);
        for (const QJsonValue &s : styles)
            r.styles.push_back(style(s));
        const QJsonArray pictures = array(root.value(QStringLiteral("pictures")), PreparedReportFile::kMaxPictures);
        // The sizes the pictures declare are summed before the first is decoded: each picture is
        // checked against what the ones before it left, so a file of a megabyte would decode a
        // picture of 128 MB before the next one was refused. A picture never takes less decoded
        // than it declares, so a file the program wrote passes.
        qint64 declared = 0;
        for (const QJsonValue &p : pictures)
            declared += std::max<qint64>(0, TPreparedReport::DeclaredPictureBytes(pictureBytes(p)));
        // The whole file is refused here, before a single picture has been decoded.
        if (declared > TPreparedReport::kMaxPictureBytes)
            fail(QStringLiteral("图片合计超过%1MB。").arg(TPreparedReport::kMaxPictureBytes / (1024 * 1024)));
        // Each picture is decoded into r by AddPicture, which can still refuse it on the report's
        // own limits.
        for (const QJsonValue &p : pictures)
            picture(p, r);
        const QJsonArray pages = array(root.value(QStringLiteral("pages")), PreparedReportFile::kMaxPages);
        for (const QJsonValue &p : pages)
            r.pages.push_back(page(p, r));
        return r;
    }

private:
    // Never returns; the reader keeps the file name so that every message names the file.
    [[noreturn]] void fail(const QString &why) const { invalid(m_file, why); }

    // A missing member reads as undefined, which is not an array, so absence and a wrong type both
    // fail here; the count is capped before any element is read.
    QJsonArray array(const QJsonValue &v, int most) const
    {
        if (!v.isArray())
            fail(QStringLiteral("缺少必要的内容。"));
        const QJsonArray a = v.toArray();
        if (a.size() > most)
            fail(QStringLiteral("内容超出了允许的数量。"));
        return a;
    }

    QJsonObject object(const QJsonValue &v) const
    {
        if (!v.isObject())
            fail(QStringLiteral("内容的格式不正确。"));
        return v.toObject();
    }

    // A null or missing text reads as empty; otherwise only a string is accepted, and its length
    // is counted in QString characters.
    QString text(const QJsonValue &v, int most) const
    {
        if (v.isUndefined() || v.isNull())
            return QString();
        if (!v.isString())
            fail(QStringLiteral("文字的格式不正确。"));
        const QString s = v.toString();
        if (s.size() > most)
            fail(QStringLiteral("文字超出了允许的长度。"));
        return s;
    }

    // NaN, infinities and values outside [low, high] are refused; a missing member is refused too,
    // because undefined is not a double.
    double number(const QJsonValue &v, double low, double high) const
    {
        if (!v.isDouble())
            fail(QStringLiteral("数值的格式不正确。"));
        const double d = v.toDouble();
        if (!std::isfinite(d) || d < low || d > high)
            fail(QStringLiteral("数值超出了允许的范围。"));
        return d;
    }

    // The range is checked as a double first, so a value such as 1e12 is refused before the int
    // conversion; then 2.5 is refused for its fraction, which makes the cast exact.
    int integer(const QJsonValue &v, int low, int high) const
    {
        const double d = number(v, low, high);
        if (d != std::floor(d))
            fail(QStringLiteral("数值的格式不正确。"));
        return int(d);
    }

    // A missing flag reads as false, while null or any value that is not a bool is refused.
    bool flag(const QJsonValue &v) const
    {
        if (v.isUndefined())
            return false;
        if (!v.isBool())
            fail(QStringLiteral("内容的格式不正确。"));
        return v.toBool();
    }

    QColor color(const QJsonValue &v) const
    {
        if (v.isNull() || v.isUndefined())
            return QColor();
        // The 16-character cap leaves room for the 9-character #AARRGGBB form Save writes; a name
        // QColor cannot parse is refused.
        const QColor c = QColor::fromString(text(v, 16));
        if (!c.isValid())
            fail(QStringLiteral("颜色的格式不正确。"));
        return c;
    }

    TItemStyle style(const QJsonValue &v) const
    {
        const QJsonObject o = object(v);
        TItemStyle s;
        s.font.family = text(o.value(QStringLiteral("family")), 200);
        s.font.size = number(o.value(QStringLiteral("size")), 1, 400);
        s.font.bold = flag(o.value(QStringLiteral("bold")));
        s.font.italic = flag(o.value(QStringLiteral("italic")));
        s.font.underline = flag(o.value(QStringLiteral("underline")));
        s.color = color(o.value(QStringLiteral("color")));
        s.fill = color(o.value(QStringLiteral("fill")));
        // Alignment and frame are held to 16 and 8 bits as plain integers; the combinations of
        // bits are not checked further.
        s.align = integer(o.value(QStringLiteral("align")), 0, 0xffff);
        s.wordWrap = flag(o.value(QStringLiteral("wordWrap")));
        s.frame = integer(o.value(QStringLiteral("frame")), 0, 0xff);
        s.frameWidth = number(o.value(QStringLiteral("frameWidth")), 0, 20);
        s.padding = number(o.value(QStringLiteral("padding")), 0, 100);
        s.keepAspect = flag(o.value(QStringLiteral("keepAspect")));
        s.format = text(o.value(QStringLiteral("format")), 200);
        return s;
    }

    // A picture is the PNG or JPEG bytes of an embedded image, decoded under the report's caps.
    QByteArray pictureBytes(const QJsonValue &v) const
    {
        // Each picture is decoded twice, once to sum the declared sizes and once to decode it. The
        // text may be as long as a whole file.
        return QByteArray::fromBase64(text(v, PreparedReportFile::kMaxFileBytes).toLatin1());
    }

    void picture(const QJsonValue &v, TPreparedReport &r) const
    {
        const QByteArray bytes = pictureBytes(v);
        QString problem;
        // Only PNG and JPEG are accepted. A negative index means a refusal, and any reason
        // AddPicture gives is ended with a full stop.
        if (r.AddPicture(bytes, problem, {QByteArrayLiteral("png"), QByteArrayLiteral("jpeg")}) < 0)
            fail(problem.isEmpty() ? QStringLiteral("图片的格式或大小不受支持。") : problem + QStringLiteral("。"));
    }

    TReportPage page(const QJsonValue &v, const TPreparedReport &r) const
    {
        const QJsonObject o = object(v);
        TReportPage p;
        p.width = number(o.value(QStringLiteral("width")), 10, kMaxMm);
        p.height = number(o.value(QStringLiteral("height")), 10, kMaxMm);
        const QJsonArray items = array(o.value(QStringLiteral("items")), PreparedReportFile::kMaxItemsPerPage);
        p.items.reserve(size_t(items.size()));
        for (const QJsonValue &i : items)
            p.items.push_back(item(i, r));
        return p;
    }

    TPageItem item(const QJsonValue &v, const TPreparedReport &r) const
    {
        const QJsonObject o = object(v);
        TPageItem i;
        i.kind = TObjectKind(integer(o.value(QStringLiteral("kind")), int(TObjectKind::Text), int(TObjectKind::RichText)));
        i.band = TBandType(integer(o.value(QStringLiteral("band")), int(TBandType::Title), int(TBandType::PageFooter)));
        // With no styles, the style range below would be 0 to -1, so any item at all is refused
        // here instead.
        if (r.styles.empty())
            fail(QStringLiteral("缺少必要的内容。"));
        // A style is an index into r.styles; for example, three styles allow 0, 1 or 2.
        i.style = integer(o.value(QStringLiteral("style")), 0, int(r.styles.size()) - 1);
        i.line = integer(o.value(QStringLiteral("line")), 0, INT_MAX);
        // The array is capped at four elements and then required to have exactly four: x, y, width
        // and height, each within ±kMaxMm.
        const QJsonArray rect = array(o.value(QStringLiteral("rect")), 4);
        if (rect.size() != 4)
            fail(QStringLiteral("内容的格式不正确。"));
        i.rect = QRectF(number(rect[0], -kMaxMm, kMaxMm), number(rect[1], -kMaxMm, kMaxMm), number(rect[2], -kMaxMm, kMaxMm),
                        number(rect[3], -kMaxMm, kMaxMm));
        i.text = text(o.value(QStringLiteral("text")), PreparedReportFile::kMaxTextChars);
        // A value keeps its JSON type. Null, a missing value, an array or an object leaves the
        // variant null without failing.
        const QJsonValue value = o.value(QStringLiteral("value"));
        if (value.isDouble())
            i.value = value.toDouble();
        else if (value.isBool())
            i.value = value.toBool();
        else if (value.isString())
            i.value = text(value, PreparedReportFile::kMaxTextChars);
        if (o.contains(QStringLiteral("picture")))
            i.picture = integer(o.value(QStringLiteral("picture")), -1, int(r.pictures.size()) - 1);
        if (o.contains(QStringLiteral("clipTop")))
            i.clipTop = number(o.value(QStringLiteral("clipTop")), 0, 1e7);
        i.continuation = flag(o.value(QStringLiteral("continuation")));
        i.repeated = flag(o.value(QStringLiteral("repeated")));
        return i;
    }

    QString m_file;
};

} // namespace

QString PreparedReportFile::Filter()
{
    return QStringLiteral("报表文件 (*.frp)");
}

QString PreparedReportFile::Suffix()
{
    return QStringLiteral("frp");
}

void PreparedReportFile::Save(const TPreparedReport &report, const QString &fileName)
{
    QJsonArray styles;
    for (const TItemStyle &s : report.styles)
        styles.append(styleObject(s));
    QJsonArray pictures;
    for (const QImage &img : report.pictures)
        pictures.append(QString::fromLatin1(ReportExport::pictureBytes(img).toBase64()));
    QJsonArray pages;
    for (const TReportPage &p : report.pages) {
        QJsonArray items;
        for (const TPageItem &i : p.items)
            items.append(itemObject(i));
        pages.append(QJsonObject{{QStringLiteral("width"), p.width}, {QStringLiteral("height"), p.height}, {QStringLiteral("items"), items}});
    }
    const QJsonObject root{{QStringLiteral("kind"), kKind},       {QStringLiteral("version"), kVersion},
                           {QStringLiteral("title"), report.title}, {QStringLiteral("styles"), styles},
                           {QStringLiteral("pictures"), pictures},  {QStringLiteral("pages"), pages}};
    // Compact output keeps the file smaller, and its size is checked against the same cap that
    // Load applies.
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Compact);
    // A file the program wrote always opens again: what the reader would refuse is not written.
    if (bytes.size() > kMaxFileBytes)
        throw EReportError(QStringLiteral("报表太大，不能保存为报表文件（文件将超过%1MB）；可以打印或导出。").arg(kMaxFileBytes / (1024 * 1024)));
    ReportExport::writeAll(fileName, bytes);
}

TPreparedReport PreparedReportFile::Load(const QString &fileName)
{
    const QFileInfo info(fileName);
    // Only a regular file: never a device, a pipe or a folder.
    if (!info.isFile())
        throw EReportError(QStringLiteral("无法读取文件：%1").arg(fileName));
    // The size is checked before opening to refuse early, and the read below is capped as well,
    // because the file can change between the two steps.
    if (info.size() > kMaxFileBytes)
        invalid(fileName, QStringLiteral("文件太大。"));
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EReportError(QStringLiteral("无法读取文件：%1\n%2").arg(fileName, f.errorString()));
    // Reading one byte past the cap tells a file exactly at the limit apart from a larger one
    // without reading the rest.
    const QByteArray bytes = f.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes)
        invalid(fileName, QStringLiteral("文件太大。"));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // A parse error, or a root that is not an object, is reported as a damaged file.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        invalid(fileName, QStringLiteral("文件已损坏。"));
    return TReader(fileName).read(doc.object());
}
