#pragma once

#include <QFont>
#include <QString>
#include <QTextDocument>
#include <QTextOption>
#include <QUrl>
#include <optional>

//! A tool tip that shows the text as it stands: Qt reads a tip that looks like markup as rich
//! text, so a stored name such as "<img src=...>" would be laid out (and its file read).
QString PlainToolTip(const QString &text);

//! Characters a line may hold without a place to break it. Qt's layout seeks a break through
//! the whole of an unbroken run for every line it lays, so the work grows with the square of the
//! run: a text holding a longer run wraps anywhere instead.
constexpr qsizetype kMaxUnbrokenChars = 100;
//! Whether the text holds a run of more than kMaxUnbrokenChars characters without a line break
//! opportunity (a long number, a pasted code, a crafted text).
bool HasLongUnbrokenRun(QStringView text);

//! A document the program lays out from stored or typed rich text (article bodies, report rich
//! text, previews). Qt's own document reads any file an "<img>", a background or a style sheet
//! names, a device such as /dev/zero included, and follows nesting as deep as the markup goes;
//! this one loads only the pictures the text carries as data (data: URLs, and pictures its owner
//! adds with addResource once the text is set), never a path, a device or a network address, and
//! refuses a text over one of its caps before laying it out. The caps bound the work of laying
//! out the structure Qt builds from the text (its nesting, tables, lists, floats, lengths), not
//! only its length. A picture is decoded once and kept with the document until its next text.
struct TPictureLoad;

class TSafeTextDocument : public QTextDocument
{
    Q_OBJECT

public:
    //! Characters of markup and text, the data of embedded pictures not counted.
    static constexpr qsizetype kMaxTextChars = 2 * 1024 * 1024;
    //! Elements open inside one another.
    static constexpr int kMaxDepth = 64;
    //! Tables inside one another: Qt lays a nested table out again for every pass of the table
    //! around it, so the time doubles with each level (a hand-out nests layout tables one to
    //! three deep). What a nested table holds is counted once for each of those passes.
    static constexpr int kMaxTableDepth = 8;
    //! Cells of all tables, as the grids Qt builds (rows by columns, spans included).
    static constexpr qint64 kMaxCells = 10000;
    //! Items of one list: Qt's work for a list grows with the square of its items.
    static constexpr int kMaxListItems = 2000;
    //! Items of all lists.
    static constexpr qint64 kMaxAllListItems = 5000;
    //! Pictures and tables that float: Qt looks at every float of a frame for each line it lays.
    static constexpr qint64 kMaxFloats = 100;
    //! Elements and paragraphs: each costs Qt's parser and layout far more than a character.
    static constexpr qint64 kMaxElements = 20000;
    //! Characters inside nested tables, each counted once for every layout pass it takes: a
    //! quarter of the text cap, so that the deepest nesting allowed lays out well inside the time
    //! of the text cap's plain text.
    static constexpr qint64 kMaxNestedText = kMaxTextChars / 4;
    //! Bytes of all pictures the text carries, as decoded (PictureBudget's, unless set).
    static constexpr qint64 kMaxPictureBytes = 16LL * 1024 * 1024;
    //! Pixels of all pictures as often as they show, read from their headers before anything is
    //! decoded: a picture's data says little of what decoding it takes (a 4000 x 4000 picture of
    //! one colour is 2 KB). A camera's photograph of 12 megapixels fits, or eight of 1600 x 1200;
    //! what the picture cap holds of the photographs the editor stores is about ten megapixels.
    //! PictureBudget's, unless set.
    static constexpr qint64 kMaxPicturePixels = 16'000'000;
    //! The budget of a text's pictures (bytes and pixels) that the check, the pictures kept
    //! decoded, the editor and their messages read: the two caps above unless set otherwise.
    static TPictureLoad PictureBudget();
    //! Sets the budget for the whole program (a test sets it small, to stay quick).
    static void SetPictureBudget(const TPictureLoad &budget);
    //! The lengths Qt lays out: a margin, padding, indent, border, width or height (a picture's
    //! among them), or a fixed line height, longer than a page is wide or tall shows nothing more
    //! and lays a long text out in lines of a letter each.
    static constexpr double kMaxLengthPx = 2000;
    //! A font size: a letter an inch tall (72 points).
    static constexpr double kMaxFontPx = 96;
    //! A line height (and letter spacing) as a proportion of the font's. A line height below
    //! nothing lays the text out upwards, out of the scroll bar's reach, and is refused.
    static constexpr double kMaxLineHeightPercent = 1000;
    //! The height of the text laid out half as wide as the editor, each character at the font
    //! size, line height and spacing Qt carried down to it and in the width its blocks' and
    //! frames' margins, paddings, borders and indents leave, with its blocks' spacing, its table
    //! rows' padding, spacing and borders, and its pictures as often as they show: Qt's layout
    //! stops making progress on a document of about 2^23 pixels. The text cap's plain text is
    //! about 1,750,000 by this measure.
    static constexpr double kMaxLaidHeightPx = 2'000'000;
    //! Tabs Qt keeps (preformatted text, plain text): each is an item of its own that Qt shapes
    //! and measures against the tab stops, several times a letter's work.
    static constexpr qint64 kMaxTabs = 200'000;
    //! Characters of one line Qt may not break ("pre", "nowrap"): it lays out and paints such a
    //! line whole however little of it shows.
    static constexpr qint64 kMaxUnwrappedChars = 10'000;

    explicit TSafeTextDocument(QObject *parent = nullptr);

    //! Which cap the rich text passes ("标记嵌套超过64层"); empty when it can be laid out. The
    //! caps that protect Qt's parser are read from the markup; the laid height and the pictures'
    //! pixels from what Qt's parser builds of it, parsed without being laid out.
    static QString Check(const QString &html);
    //! The sentence that stands for a refused text, in the document and in messages.
    static QString RefusalText(const QString &problem);

    //! Lays out the rich text when it keeps within the caps; otherwise the document holds the
    //! refusal as plain text, Problem() says why and the answer is false.
    bool SetSafeHtml(const QString &html);
    //! Stored content: rich text when it looks like markup, else plain text (older articles).
    bool SetContent(const QString &content);
    //! Plain text, within the text cap.
    bool SetSafePlainText(const QString &content);
    //! Why the last text was refused; empty when it was laid out.
    QString Problem() const { return m_problem; }

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    //! Wraps anywhere, and does without shaping, while the text holds a long unbroken run; else
    //! as before.
    void boundLayout();
    //! Whether a picture of these pixels fits what the pictures kept decoded leave of the budget,
    //! after letting go of those the text no longer shows.
    bool roomForPicture(qint64 pixels);

    QString m_problem;
    std::optional<QTextOption::WrapMode> m_ownerWrap;
    std::optional<QFont::StyleStrategy> m_ownerStrategy;
    qint64 m_picturePixels = 0;
    //! The pictures kept decoded, with their pixels.
    QHash<QUrl, qint64> m_decoded;
    //! Parsed only to be measured: no picture is decoded and nothing is read.
    bool m_parseOnly = false;
};

//! What pictures take of a text's picture budgets: their data as stored and their pixels.
struct TPictureLoad
{
    qint64 bytes = 0;
    qint64 pixels = 0;
};

//! The load of one picture a text names by its source, as Check counts it against
//! kMaxPictureBytes and kMaxPicturePixels: nothing for a source that is not data the text carries.
TPictureLoad PictureLoadOf(const QString &source);
