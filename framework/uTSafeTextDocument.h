#pragma once

#include "uTTextMeasure.h"

#include <QDeadlineTimer>
#include <QFont>
#include <QString>
#include <QTextDocument>
#include <QTextOption>
#include <QUrl>
#include <functional>
#include <memory>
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
//! refuses a text over one of its caps before laying it out. The caps read from the text bound
//! the work of Qt's parser (its nesting, tables, lists, floats, lengths, style sheets), not only
//! its length; what the layout takes is measured by laying the text out in a helper process
//! that is ended past its deadline. A picture is decoded once and kept with the document until
//! its next text.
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
    //! Bytes of one picture's data, as decoded: Qt reads a picture's source as a URL at every size
    //! query and paint, and an editor holding a picture of 16 MB (22 MB of text) takes more than a
    //! second a key, one of 2 MB about 40 ms. The editor stores no picture of more.
    static constexpr qint64 kMaxOnePictureBytes = 2LL * 1024 * 1024;
    //! Pixels of all pictures as often as they show, read from their headers before anything is
    //! decoded: a picture's data says little of what decoding it takes (a 4000 x 4000 picture of
    //! one colour is 2 KB). A camera's photograph of 12 megapixels fits, or eight of 1600 x 1200;
    //! what the picture cap holds of the photographs the editor stores is about ten megapixels.
    //! PictureBudget's, unless set.
    static constexpr qint64 kMaxPicturePixels = 16'000'000;
    //! The budget of a text's pictures (bytes and pixels) that the check (its layout helper given
    //! the pixels with each text), the pictures kept decoded, the editor and their messages read:
    //! the two caps above unless set otherwise.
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
    //! The height a text may lay out at on the screen, in its narrowest view (kNarrowestViewPx),
    //! in the screen's pixels: Qt's layout stops making progress on a document of about 2^23
    //! pixels, and a scroll bar of 2,000,000 pixels is already a thousand screens. The text is
    //! laid out for real, in a helper process that a deadline ends (TTextMeasure).
    static constexpr double kMaxLaidHeightPx = 2'000'000;
    //! The height a report's text object may lay out at, in the pixels of the resolution it
    //! prints at (a 1 MB article is about 2,200,000 at 720 dpi), short of 2^23.
    static constexpr double kMaxPrintHeightPx = 8'000'000;
    //! The width, in the screen's pixels, of the narrowest view an article is read in: the width
    //! a text is laid out at to be measured for the screen (a narrower one lays it out taller).
    //! Every view of such text keeps it as its least (TvxRichEdit::KeepCheckedWidth).
    static constexpr double kNarrowestViewPx = 350;
    //! Characters from which SetLater looks a text's verdict up beside the window, and shows one
    //! kept in a pass of its own: Qt parses about that many in 30-50 ms.
    static constexpr qsizetype kLookUpBesideChars = 100'000;
    //! Characters and paragraphs of a slice of a whole text parsed beside the window that SetLater
    //! copies into the document within one pass: a few milliseconds of Qt's copy.
    static constexpr int kArrivingSliceChars = 60'000;
    static constexpr int kArrivingSliceBlocks = 1'500;
    //! Selectors of the style sheets times elements: Qt's parser matches every selector against
    //! every element and applies those that match (3,000 rules over 19,000 paragraphs took a
    //! minute and a half; a rule matching each element costs about a microsecond). The editor's
    //! own sheet has three selectors.
    static constexpr qint64 kMaxStyleMatches = 400'000;
    //! Tabs Qt keeps (preformatted text, plain text): each is an item of its own that Qt shapes
    //! and measures against the tab stops, several times a letter's work.
    static constexpr qint64 kMaxTabs = 200'000;
    //! Characters of one line Qt may not break ("pre", "nowrap"): it lays out and paints such a
    //! line whole however little of it shows.
    static constexpr qint64 kMaxUnwrappedChars = 10'000;

    explicit TSafeTextDocument(QObject *parent = nullptr);
    ~TSafeTextDocument() override;

    //! Which cap the rich text passes ("标记嵌套超过64层"); empty when it can be laid out. The
    //! caps that protect Qt's parser are read from the markup; the rest (the laid height, the
    //! pictures' pixels, and the time and memory the layout takes) from Qt's parser and layout
    //! run for real in a helper process, at the narrowest view on the screen. A text accepted
    //! once is accepted at once after; one refused, by its markup or by its layout, is refused at
    //! once for the rest of the run. A helper that fails refuses the text too, with its own problem
    //! (TTextMeasure::IsHelperFailure), and the next check measures it again.
    static QString Check(const QString &html);
    //! The sentence that stands for a refused text, in the document and in messages: the caps
    //! passed, or the helper's failure that left the text unchecked.
    static QString RefusalText(const QString &problem);
    //! The sentence that stands for a text while its check runs: in a view, and in a report
    //! until the check has laid the text's start out.
    static QString CheckingText();
    //! Rich text as Qt's parser keeps it, written back as HTML: its formatting, nothing active
    //! (scripts, event attributes). Parsed without a layout, within the caps read from the
    //! markup, which bound the parser (the refusal when one is passed): for a writer that lays
    //! nothing out, of a text checked where it is shown (a report's HTML export of a text
    //! checked where it prints).
    static QString ParsedHtml(const QString &html);

    //! Lays out the rich text when it keeps within the caps, measured as this document shows it
    //! (given a paint device and a width, as it lays out there; else on the screen, as Check);
    //! otherwise the document holds the refusal as plain text, Problem() says why and the answer
    //! is false.
    bool SetSafeHtml(const QString &html);
    //! Stored content: rich text when it looks like markup, else plain text (older articles).
    bool SetContent(const QString &content);
    //! Plain text, within the text cap and the laid height, as SetSafeHtml.
    bool SetSafePlainText(const QString &content);
    //! Checks the text (plain or rich) beside the program's thread, as this document would show
    //! it, and sets it as SetSafeHtml does once the check has answered; the document holds
    //! nothing meanwhile (Checking()). shown is called with SetSafeHtml's answer then, at once
    //! when the answer is known already of a text shorter than kLookUpBesideChars (a longer one is
    //! looked up beside, and arrives in a pass of its own). Another text set or checked, or the
    //! document's end,
    //! abandons the check (its helper ended), and shown is not called. With leadHeightPx, the
    //! start of the text, laid out first by the check down to that height where this document
    //! is measured (the narrowest view, or the width and device a report prints it at; TTextLead),
    //! is shown as soon as the check has laid it out, followed by a paragraph that
    //! says the rest is being checked (LeadText()); the document is still Checking() then, and
    //! nothing past that start is in it until the whole is accepted.
    //! With takeWhole as well, a text accepted is not set here: the whole, parsed beside the
    //! window (beside the check, or once a kept verdict is found), is handed to takeWhole in a
    //! pass of its own, set up as this document lays a text out (its device, width, font, margin
    //! and bounds; nothing laid out yet; a document without a device, a view's, has no page: the
    //! view gives it its own as it takes it), its pictures decoded beside when it is shown as
    //! parsed, its undo empty and unmodified, this document is emptied, and shown is called with true;
    //! a text parsed beside for neither (printed, with no start asked for) is set here as without
    //! takeWhole.
    void SetLater(const QString &text, bool plain, const std::function<void(bool)> &shown, double leadHeightPx = 0,
                  const std::function<void(std::shared_ptr<TSafeTextDocument>)> &takeWhole = {});
    //! Whether the document holds the start of a text being checked (SetLater).
    bool ShowsLead() const { return m_leadShown; }
    //! The paragraph that follows the start of a text while the rest is being checked.
    static QString LeadText();
    //! Whether a text is being checked for SetLater.
    bool Checking() const { return bool(m_pending); }
    //! Starts the helper the checks of SetLater run with, and its spare, without waiting for them.
    static void StartCheckingAhead();
    //! Tells the thread the checks of SetLater run on to end (TBackgroundWork): the checks not
    //! begun are dropped, the one under way is abandoned at its helper's next look, and the thread
    //! then ends the helpers it keeps.
    static void EndChecking();
    //! Whether that thread has ended its work, waiting for it until the deadline.
    static bool CheckingEnded(QDeadlineTimer deadline);
    //! Tells the thread the texts of SetLater are parsed on to end: the parses not begun are
    //! dropped; the one under way cannot be stopped (Qt's parser), and is let go of when it ends.
    static void EndParsing();
    //! Whether that thread has ended its work, waiting for it until the deadline.
    static bool ParsingEnded(QDeadlineTimer deadline);
    //! Texts parsed and pictures decoded on the program's thread since the start (a text set,
    //! a picture drawn the first time): what SetLater hands over, parsed and decoded beside the
    //! window, is not among them.
    static quint64 WorkOnProgramThread();
    //! Why the last text was refused; empty when it was laid out.
    QString Problem() const { return m_problem; }
    //! Whether pictures wider than the text width are shrunk to it, keeping their proportions,
    //! when a text is set (and measured so): the layout draws a picture at its own size whatever
    //! the width, and a pasted screenshot would run off a printed page. Set before the text.
    void SetFitPicturesToWidth(bool fit) { m_fitPictures = fit; }
    //! Whether the text is laid out as it prints, on a device of its own resolution: every length
    //! in CSS pixels then prints at the size it has on the screen, a pixel being 1/96 inch. Qt's
    //! layout scales most of them by the device's dpi / 96, but takes some (font sizes, side
    //! margins and indents, word spacing, a rule's width) as the device's own pixels, which at
    //! 720 dpi print 7.5 times smaller. Set before the text, with the device and the width.
    void SetPrinted(bool printed) { m_printed = printed; }
    //! Draws the document as QTextDocument::drawContents does, with each horizontal rule ("<hr>")
    //! a CSS pixel thick on every device, at least a row of its pixels: Qt draws a rule one pixel
    //! of the layout's device thick, which a text laid out at 720 dpi (a report's) prints at
    //! 1/720 inch, a faint row of grey on the screen and next to nothing on paper.
    void drawContents(QPainter *painter, const QRectF &rect = QRectF());

Q_SIGNALS:
    //! A text was set whole into a document a view shows, and it holds it without a layout: what
    //! a view does to its cursor now (carried to the end of the text by the insertion) lays
    //! nothing out. The view lays the text out once this returns.
    void TextSet();
    //! The start of a text shown while the rest was checked (ShowsLead()) is about to give way
    //! to the whole, or to its refusal.
    void LeadEnding();

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    friend TTextMeasurement MeasureHere(const QString &text, bool plain, const QList<TTextLayout> &layouts,
                                        qint64 maxPicturePixels, double leadHeightPx, const std::function<void(int, int)> &lead,
                                        std::unique_ptr<QTextDocument> *laidOut);

    bool load(const QString &text, bool plain);
    //! Sets the text checked already, with the problem the check found.
    bool show(const QString &text, bool plain, const QString &problem);
    //! Shows the start of the text being checked, chars long in blocks paragraphs, as parsed
    //! holds it, when parsed agrees with what the check laid out.
    void showLead(const QTextDocument &parsed, int chars, int blocks);
    //! Sets a document holding a whole text parsed beside its check up as show sets one here
    //! (longRun as boundLayout takes it).
    void setUpWhole(TSafeTextDocument &whole, std::optional<bool> longRun = std::nullopt) const;
    //! Abandons the check of SetLater, when one is under way.
    void abandonCheck();
    //! The layouts the text is measured at before this document shows it.
    QList<TTextLayout> shownAt() const;
    //! The text as Qt parses it, with the layout bounded as boundLayout says.
    void layOut(const QString &text, bool plain);
    //! Wraps anywhere, and does without shaping, while the text holds a long unbroken run (longRun
    //! when known, else read from the text); else as before.
    void boundLayout(std::optional<bool> longRun = std::nullopt);
    struct TWhole;
    //! Decodes the pictures this document names into whole (letting go of them here), and reads
    //! whether its text holds a long unbroken run.
    void decodePictures(TWhole &whole);
    //! Keeps the pictures of whole decoded, as drawn on the program's thread, where it runs.
    void adoptPictures(TWhole &whole);
    //! Copies what this document holds, parsed beside the window, into whole, in slices, its
    //! pictures decoded (and let go of here).
    void takeWhole(TWhole &whole);
    //! Sets a whole text parsed beside the window (takeWhole) in place of what this holds, as show
    //! sets an accepted text, without parsing it here: a slice a pass, the check still under way
    //! until the last (check, which abandonment ends), then shown is called.
    void arriveInPasses(const std::shared_ptr<std::atomic<bool>> &check, const std::shared_ptr<TWhole> &whole,
                        const std::function<void(bool)> &shown);
    //! Shrinks every picture wider than widthPx, on a device of this resolution, to that width.
    void fitPicturesToWidth(double widthPx, int dpi);
    //! Scales the lengths in CSS pixels that Qt's layout takes as the device's own pixels so that
    //! they print, on a device of this resolution, at the size they have on the screen.
    void printPixelsAsShown(int dpi);
    //! Draws the rules of the blocks within rect over the thin lines Qt drew for them.
    void drawRules(QPainter *painter, const QRectF &rect);
    //! Whether a picture of these pixels fits what the pictures kept decoded leave of the budget,
    //! after letting go of those the text no longer shows.
    bool roomForPicture(qint64 pixels);

    QString m_problem;
    bool m_fitPictures = false;
    bool m_printed = false;
    std::optional<QTextOption::WrapMode> m_ownerWrap;
    std::optional<QFont::StyleStrategy> m_ownerStrategy;
    qint64 m_picturePixels = 0;
    //! The pictures kept decoded, with their pixels.
    QHash<QUrl, qint64> m_decoded;
    //! Short names Qt is given for the pictures of a text laid out to be measured, with the
    //! sources they stand for.
    QHash<QString, QString> m_aliases;
    //! The check under way for SetLater: its flag of abandonment, shared with the thread it runs on.
    std::shared_ptr<std::atomic<bool>> m_pending;
    //! The page and undo of the document while a whole arrives in slices, copied in without them.
    struct TArriving
    {
        QSizeF page;
        bool undo = true;
    };
    std::optional<TArriving> m_arriving;
    bool m_leadShown = false;
    //! The positions of the blocks that hold a rule, known until the text or its formats change.
    QList<int> m_rules;
    bool m_rulesKnown = false;
};

//! While one lives on the program's thread, the checks made there that must lay their text out
//! (a save's, a paste's, a report's preparation) run on the thread the checks of SetLater run
//! on, and the program's thread waits for each through the waiter the window layer installs:
//! the windows go on painting and say that the text is being checked, and take no input
//! meanwhile. Opened only where running events is safe: never inside a transaction, a paint or
//! a layout. Elsewhere, or with no waiter installed, a check holds the thread it is made on.
class TCheckingBeside
{
public:
    //! Runs the program's events until ended() answers true; an event posted as the check ends
    //! wakes it.
    using TWaiter = std::function<void(const std::function<bool()> &ended)>;

    TCheckingBeside();
    ~TCheckingBeside();
    TCheckingBeside(const TCheckingBeside &) = delete;
    TCheckingBeside &operator=(const TCheckingBeside &) = delete;

    static void SetWaiter(TWaiter waiter);
    //! Whether a check made here now runs beside and is waited for through the waiter, the
    //! program busy (TBusy) meanwhile.
    static bool Here();
};

//! What pictures take of a text's picture budgets: their data as stored and their pixels.
struct TPictureLoad
{
    qint64 bytes = 0;
    qint64 pixels = 0;
};

//! The load of one picture a text names by its source, as Check counts it against the
//! PictureBudget: nothing for a source that is not data the text carries.
TPictureLoad PictureLoadOf(const QString &source);
