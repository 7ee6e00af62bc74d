#pragma once

#include "uTReportTemplate.h"

#include <QFont>
#include <QImage>
#include <QByteArray>
#include <QSizeF>
#include <QVariant>
#include <functional>
#include <future>
#include <QHash>
#include <atomic>
#include <iterator>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QPainter;
class QPaintDevice;
class TSafeTextDocument;

//! How one template object looks; every item it produces shares it.
struct TItemStyle
{
    TReportFont font;
    QColor color = QColor(Qt::black);
    QColor fill;
    int align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = false;
    int frame = 0;
    double frameWidth = 0.2; // mm
    double padding = 0.5;    // mm
    bool keepAspect = true;
    QString format; // the object's value format (spreadsheets keep numbers with it)
};

//! One thing printed on a page. Geometry in millimetres from the page's top-left corner; a
//! line runs from the rectangle's top-left to its bottom-right corner.
struct TPageItem
{
    TObjectKind kind = TObjectKind::Text;
    TBandType band = TBandType::MasterData;
    int style = 0;
    //! The band instance the item belongs to, counted through the whole report: the exports
    //! that write rows keep one band's items together.
    int line = 0;
    QRectF rect;
    QString text;
    //! The typed value of an object that shows one expression (numbers stay numbers in xlsx).
    QVariant value;
    int picture = -1;
    //! Rich text continued from the previous page: where in the text this piece starts (mm).
    double clipTop = 0;
    //! A piece of text continued from the previous page.
    bool continuation = false;
    //! A header printed again at the top of a following page (the data exports skip it).
    bool repeated = false;
};

struct TReportPage
{
    double width = 210;
    double height = 297;
    std::vector<TPageItem> items;
};

//! The pages of a laid-out report. Each page is kept in a compact stored form (its items written
//! out and compressed, some twenty times smaller than the items themselves) and read back whole
//! when it is asked for, so that a report of thousands of pages costs a few megabytes for as long
//! as it is previewed, printed and exported. A page is answered by value, read afresh at every
//! call: a reader takes it once and keeps it while it uses it. The paper size of each page is
//! kept beside its stored form, so that placing the pages on a screen reads none of them.
class TReportPages
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TReportPage;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = const TReportPage;

        const_iterator(const TReportPages *pages, size_t index) : m_pages(pages), m_index(index) {}
        const TReportPage operator*() const;
        const_iterator &operator++()
        {
            ++m_index;
            return *this;
        }
        bool operator==(const const_iterator &other) const { return m_index == other.m_index; }
        bool operator!=(const const_iterator &other) const { return m_index != other.m_index; }

    private:
        const TReportPages *m_pages;
        size_t m_index;
        mutable std::shared_future<TReportPage> m_ahead; // the page after the one last read
        mutable size_t m_aheadIndex = 0;
    };

    size_t size() const { return m_pages.size(); }
    bool empty() const { return m_pages.empty(); }
    void clear()
    {
        m_pages.clear();
        m_long = std::make_shared<TLongTexts>();
    }
    void push_back(const TReportPage &page);
    //! The page read back from its stored form.
    const TReportPage operator[](size_t index) const;
    //! The page read back on another thread, for a reader that goes through the pages in turn.
    std::shared_future<TReportPage> ReadAhead(size_t index) const;
    const TReportPage front() const { return (*this)[0]; }
    const TReportPage back() const { return (*this)[size() - 1]; }
    //! The paper of a page (mm), without reading the page.
    QSizeF PaperSize(size_t index) const { return QSizeF(m_pages[index].width, m_pages[index].height); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

    //! Texts this long are stored once for every page that holds them: an article split over
    //! hundreds of pages is on each of them whole (the piece is cut where it is painted), and
    //! written, compressed and read back with each page it would cost the whole article a page.
    static constexpr qsizetype kLongTextChars = 4096;
    //! The long texts of the pages, each once, in the order they were first stored; a page names
    //! them by their place. Written by the layout, read by readers on other threads.
    struct TLongTexts
    {
        std::mutex mutex;
        std::vector<QString> texts;
        //! A text's place by where its characters are: the pages of a split text share them.
        QHash<const QChar *, quint32> places;
        quint32 Add(const QString &text);
        QString At(quint32 place);
    };

private:
    struct TStoredPage
    {
        double width;
        double height;
        std::shared_future<QByteArray> data; // compressed on the thread pool
    };
    std::vector<TStoredPage> m_pages;
    std::shared_ptr<TLongTexts> m_long = std::make_shared<TLongTexts>();
};

//! A rich-text object's text checked and laid out as every device prints it: at the measuring
//! resolution, in its style's font, at its width. A text over a cap holds the sentence that
//! refuses it, which every device prints and every export carries in its place.
class TLaidRichText
{
public:
    TLaidRichText(const QString &html, const TReportFont &font, double widthMm);
    //! A document that holds what it shows already (the start of a text being checked, or a
    //! text set once its check answered), set up by PrepareDocument; size is the characters it
    //! stands for. The document is read, never set, through this.
    TLaidRichText(std::shared_ptr<TSafeTextDocument> doc, qsizetype size);
    //! Sets a document up as a text of this font and width is laid out to print (the measuring
    //! resolution, the font, the width, pictures fitted and lengths printed), before its text.
    static void PrepareDocument(TSafeTextDocument &doc, const TReportFont &font, double widthMm);
    //! A length in millimetres in the pixels of a document set up to print (PrepareDocument).
    static double DocumentPx(double mm);
    ~TLaidRichText();
    TLaidRichText(const TLaidRichText &) = delete;
    TLaidRichText &operator=(const TLaidRichText &) = delete;

    //! Why the text was refused; empty when it was laid out.
    const QString &Problem() const { return m_problem; }
    //! The height the text lays out at (mm). Qt lays a document out as far as it is asked for:
    //! a text only painted is laid out as far as its pages show, this lays it out whole.
    double HeightMm() const;
    //! The bottom of each of its lines (mm), in order.
    const std::vector<double> &LineBottomsMm() const;
    //! The text as plain text (the text exports, the preview's search).
    QString PlainText() const;
    //! The plain text of the lines whose top lies from fromMm to before toMm: what a piece of
    //! the text split over pages holds. A paragraph's end goes with its last line, so that the
    //! parts of ranges that follow one another, put together, are PlainText() once.
    QString PlainText(double fromMm, double toMm) const;
    //! Where the first line whose top lies at or under atMm starts, as an index of PlainText();
    //! its length when no line does: where a piece of the text split over pages starts.
    int PositionAt(double atMm) const;
    //! Paints the part of the text from topMm down, heightMm tall, its top-left corner at origin
    //! (device pixels) on a painter of pxPerMm; the caller clips.
    void Paint(QPainter &painter, const QPointF &origin, double pxPerMm, double topMm, double heightMm) const;
    //! Characters the text holds, for what keeps laid texts.
    qsizetype Size() const { return m_size; }

private:
    std::shared_ptr<TSafeTextDocument> m_doc;
    QString m_problem;
    mutable std::optional<std::vector<double>> m_lineBottoms;
    qsizetype m_size = 0;
    //! Qt's document is drawn and read from one thread at a time.
    mutable std::mutex m_use;
};

//! The rich texts of one report, each checked and laid out once for all that reads the report:
//! its layout into pages, every paint of the preview, the printer, PDF and pictures, every export
//! and every search take the one laid out first (a text refused by the layout helper's deadline
//! would otherwise wait for it again at each of them). Texts laid out are kept up to
//! kMaxKeptChars, the least recently used let go first; one let go is laid out again when it is
//! next asked for. A text that a reader still holds is not let go: a painter holds the texts of
//! the page it paints, a view those of the pages it shows, so that a page holding more than the
//! cap is not laid out again at every paint; the texts of the pages left go first.
class TRichTextLayouts
{
public:
    //! Characters of the texts kept laid out: an ordinary article at the text cap, about 40 MB
    //! laid out (a text longer than that is kept alone).
    static constexpr qsizetype kMaxKeptChars = 2 * 1024 * 1024;
    //! The characters a text is counted as at least: a document laid out takes some 12 KB
    //! however short its text.
    static constexpr qsizetype kLeastChars = 1000;

    //! The text laid out in the font at the width (mm).
    std::shared_ptr<const TLaidRichText> Laid(const QString &html, const TReportFont &font, double widthMm);
    //! How many texts were laid out for the report so far: what its paints and exports cost.
    qint64 LaidOutCount() const { return m_laidOut.load(); }
    //! Makes the texts not kept in place of laying them out here (a report laid out while its
    //! texts are checked hands out what the check has shown of them).
    using TMaker = std::function<std::shared_ptr<const TLaidRichText>(const QString &html, const TReportFont &font, double widthMm)>;
    void SetMaker(TMaker maker) { m_maker = std::move(maker); }

private:
    struct Key
    {
        QString html;
        TReportFont font;
        qint64 width; // 1/1000 mm

        bool operator==(const Key &o) const = default;
    };
    friend size_t qHash(const Key &k, size_t seed);
    struct Kept
    {
        std::shared_ptr<const TLaidRichText> laid;
        std::list<Key>::iterator use; //!< its place in m_used
    };

    std::mutex m_mutex;
    TMaker m_maker;
    QHash<Key, Kept> m_kept;
    std::list<Key> m_used; //!< the most recently used first
    qsizetype m_keptChars = 0;
    std::atomic<qint64> m_laidOut = 0;
};

//! The page model: what a laid-out report prints, page by page. The preview, the printer and
//! every export read this one model.
class TPreparedReport
{
public:
    QString title;
    TReportPages pages;
    std::vector<TItemStyle> styles;
    std::vector<QImage> pictures;
    //! The rich texts as laid out, for the report and its copies: laid out as the report is
    //! prepared, or (a report read from its file) when first painted, exported or searched.
    std::shared_ptr<TRichTextLayouts> richTexts = std::make_shared<TRichTextLayouts>();

    int PageCount() const { return int(pages.size()); }
    //! A rich-text item's text as laid out for the report.
    std::shared_ptr<const TLaidRichText> RichText(const TPageItem &item) const;
    //! What an item shows as plain text: its text, or a rich text's as laid out.
    QString PlainText(const TPageItem &item) const;

    //! The pictures of one report, decoded, take at most kMaxPictureBytes, and none is wider or
    //! higher than kMaxPictureSide pixels. The engine and the prepared-report file keep to the
    //! same caps, so that a report the preview prepared always opens again from its file.
    static constexpr qint64 kMaxPictureBytes = 128LL * 1024 * 1024;
    static constexpr int kMaxPictureSide = 8000;
    //! Decodes picture bytes (of one of formats; any format when it is empty) into pictures and
    //! answers the index. -1 when the bytes hold no picture; -1 with problem set when the picture
    //! passes a cap: it is checked on the size the file declares, before it is decoded.
    int AddPicture(const QByteArray &bytes, QString &problem, const QList<QByteArray> &formats = {});
    //! The bytes picture bytes take decoded, as their header declares size and pixel format;
    //! -1 when it declares no size or no pixel format.
    static qint64 DeclaredPictureBytes(const QByteArray &bytes);
};

//! A line of wrapped text, in millimetres.
struct TTextLine
{
    int start = 0;
    int length = 0;
    double top = 0;
    double height = 0;
    double ascent = 0;
};

//! The font of a style for a paint device, scaled so that its size in millimetres on the
//! device is pxPerMm times the style's size.
QFont ReportFont(const TReportFont &font, double pxPerMm, const QPaintDevice *device);
//! The lines of a text wrapped to a width (mm), as every device prints them: line breaks and
//! line positions come from this one measurement, so that a screen, a printer and a PDF break
//! and space the lines alike. With maxHeightMm, lines stop at the first that starts at or below
//! that height: what lies under a box is never laid out.
std::vector<TTextLine> LayoutTextLines(const QString &text, const TItemStyle &style, double widthMm,
                                       std::optional<double> maxHeightMm = std::nullopt);
//! The height (mm) and the line bottoms (mm) of rich text laid out at a width.
double RichTextHeight(const QString &html, const TItemStyle &style, double widthMm, std::vector<double> *lineBottoms = nullptr);

//! Receives the pages of a report one by one as they are laid out, so that a long report is
//! never held whole in memory.
class TReportPageSink
{
public:
    virtual ~TReportPageSink() = default;
    //! A finished page. The report holds the title, the styles and the pictures the page's
    //! items refer to; its own list of pages is not the whole report.
    virtual void AddPage(const TPreparedReport &report, const TReportPage &page) = 0;
};

//! Paints the pages of a report on one painter at one scale. It keeps what it has measured and
//! laid out (fonts, lines of text) for the items and pages that follow, so that a long report
//! lays out each distinct text once; frames are stroked band by band, each edge once.
class TReportPainter
{
public:
    TReportPainter(QPainter &painter, double pxPerMm);
    ~TReportPainter();
    TReportPainter(const TReportPainter &) = delete;
    TReportPainter &operator=(const TReportPainter &) = delete;

    //! origin is where the page's top-left corner goes, in device pixels.
    void PaintPage(const TPreparedReport &report, const TReportPage &page, const QPointF &origin);
    //! The rich texts of the page painted last, as laid out, held until the next page is
    //! painted: a view that keeps them while the page is on screen keeps them laid out.
    const std::vector<std::shared_ptr<const TLaidRichText>> &PageRichTexts() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

//! Paints one page: origin is where the page's top-left corner goes, in device pixels.
void PaintReportPage(QPainter &painter, const TPreparedReport &report, int page, const QPointF &origin, double pxPerMm);
