#include "wTvxRichEdit.h"

#include "uTMessages.h"
#include "uTSafeTextDocument.h"

#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <QWheelEvent>
#include <cmath>
#include <limits>

// What the editor stores of one picture, the check takes.
static_assert(TvxRichEdit::kMaxPictureBytes <= TSafeTextDocument::kMaxOnePictureBytes);

namespace {

const QString kFragmentMime = QStringLiteral("application/vnd.qt.richtext.fragment");

QString dataUri(const QByteArray &png)
{
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

//! The picture a data URI or a local file URL names; null for anything else (a web address is
//! never fetched: an article must not depend on, or call, another computer).
QImage pictureOf(const QString &source)
{
    if (source.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
        const qsizetype comma = source.indexOf(QLatin1Char(','));
        if (comma < 0 || !source.left(comma).contains(QLatin1String(";base64"), Qt::CaseInsensitive))
            return QImage();
        return QImage::fromData(QByteArray::fromBase64(source.mid(comma + 1).toLatin1()));
    }
    // A pasted local picture is read once, into the text's own data; only a regular file of a
    // picture's size (a device or a pipe never ends).
    const QUrl url(source);
    if (!url.isLocalFile())
        return QImage();
    const QFileInfo file(url.toLocalFile());
    if (!file.isFile() || file.size() > TSafeTextDocument::kMaxPictureBytes)
        return QImage();
    return QImage(file.filePath());
}

//! The size a picture is shown at in the text: its own, or kShownWidth wide when it is wider.
QSize shownSize(const QSize &size)
{
    if (size.width() <= TvxRichEdit::kShownWidth)
        return size;
    return QSize(TvxRichEdit::kShownWidth,
                 std::max(1, int(std::lround(double(size.height()) * TvxRichEdit::kShownWidth / size.width()))));
}

//! The "<img>" of the PNG data of a picture of the size, at the size it shows at.
QString imgHtml(const QByteArray &png, const QSize &size)
{
    const QSize shown = shownSize(size);
    return QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\" />").arg(dataUri(png)).arg(shown.width()).arg(shown.height());
}

//! The narrowest picture the editor stores.
constexpr int kMinPictureWidth = 16;

qint64 area(const QSize &size)
{
    return qint64(size.width()) * size.height();
}

//! The picture as PNG data at most kMaxPictureWidth wide, of at most maxPixels pixels and
//! maxBytes of data and no narrower than minWidth; empty when it cannot be made so. size, when
//! given, takes the size of the picture the data holds.
QByteArray pngWithin(const QImage &image, qint64 maxPixels, qint64 maxBytes, int minWidth, QSize *size = nullptr)
{
    if (image.isNull() || image.width() < minWidth)
        return QByteArray();
    const auto heightAt = [&image](int width) {
        return std::max<qint64>(1, std::llround(double(image.height()) * width / image.width()));
    };
    int width = std::min(image.width(), TvxRichEdit::kMaxPictureWidth);
    if (width * heightAt(width) > maxPixels) {
        width = int(image.width() * std::sqrt(double(std::max<qint64>(0, maxPixels)) / double(area(image.size()))));
        while (width > minWidth && width * heightAt(width) > maxPixels)
            --width;
    }
    if (width < minWidth)
        return QByteArray();
    QImage picture = width == image.width() ? image : image.scaledToWidth(width, Qt::SmoothTransformation);
    // Qt may round the height another way than heightAt.
    while (area(picture.size()) > maxPixels && picture.width() > minWidth)
        picture = image.scaledToWidth(picture.width() - 1, Qt::SmoothTransformation);
    if (area(picture.size()) > maxPixels)
        return QByteArray();
    for (int attempt = 0; attempt < 12 && picture.height() >= 1; ++attempt) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!picture.save(&buffer, "PNG"))
            return QByteArray();
        if (png.size() <= maxBytes) {
            if (size)
                *size = picture.size();
            return png;
        }
        if (picture.width() <= minWidth)
            break;
        // PNG data grows about with the area: shrink both sides by the root of the excess.
        const double factor = std::sqrt(double(maxBytes) / double(png.size())) * 0.95;
        picture = picture.scaledToWidth(std::max(minWidth, int(picture.width() * factor)), Qt::SmoothTransformation);
    }
    return QByteArray();
}

//! How a picture goes into an article.
enum class TFit { Whole, Scaled, Unreadable, NoRoom };

struct TFitted
{
    QByteArray png; // empty: left out
    QSize size;
    TFit fit = TFit::Unreadable;
    bool byPixels = false; // the budget that scaled or refused it: the pixels, else the data
};

//! The picture as the article can take it beside the pictures it keeps: whole within the editor's
//! limits, or scaled down to what the article's budgets leave, which its save holds it to. Never
//! below the width it shows at in the text (shownWidth): it would show coarser than the others
//! and than the operator saw it, and the next picture would find the same lack of room. uses: how
//! often the text shows it.
TFitted fitted(const QImage &image, int shownWidth, const TPictureLoad &kept, int uses = 1)
{
    TFitted f;
    f.png = pngWithin(image, std::numeric_limits<qint64>::max(), TvxRichEdit::kMaxPictureBytes, kMinPictureWidth, &f.size);
    if (f.png.isEmpty())
        return f;
    const TPictureLoad budget = TSafeTextDocument::PictureBudget();
    const qint64 leftPixels = (budget.pixels - kept.pixels) / uses;
    const qint64 leftBytes = (budget.bytes - kept.bytes) / uses;
    f.byPixels = area(f.size) > leftPixels;
    if (!f.byPixels && f.png.size() <= leftBytes) {
        f.fit = TFit::Whole;
        return f;
    }
    const int floor = std::min(f.size.width(), shownWidth);
    const qint64 floorPixels = qint64(floor) * std::max<qint64>(1, std::llround(double(f.size.height()) * floor / f.size.width()));
    f.png = pngWithin(image, leftPixels, std::min(TvxRichEdit::kMaxPictureBytes, leftBytes), floor, &f.size);
    f.fit = f.png.isEmpty() ? TFit::NoRoom : TFit::Scaled;
    if (f.png.isEmpty())
        f.byPixels = floorPixels > leftPixels;
    return f;
}

//! What the pictures of the document take, each as often as it shows, those from from up to to
//! aside.
TPictureLoad loadOf(const QTextDocument &document, int from = 0, int to = 0)
{
    QHash<QString, TPictureLoad> known;
    TPictureLoad load;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.charFormat().isImageFormat())
                continue;
            // Each character of the fragment shows the picture once.
            const int start = f.position();
            const int end = start + f.length();
            const int uses = f.length() - std::max(0, std::min(end, to) - std::max(start, from));
            if (uses <= 0)
                continue;
            const QString name = f.charFormat().toImageFormat().name();
            auto one = known.constFind(name);
            if (one == known.constEnd())
                one = known.insert(name, PictureLoadOf(name));
            load.bytes += one->bytes * uses;
            load.pixels += one->pixels * uses;
        }
    }
    return load;
}

//! The budget of an article's pictures, as its save names it.
QString budgetText(bool pixels)
{
    const TPictureLoad budget = TSafeTextDocument::PictureBudget();
    return pixels ? QStringLiteral("文章的图片共不能超过%1万像素").arg(budget.pixels / 10000)
                  : QStringLiteral("文章的图片不能超过%1MB").arg(budget.bytes / (1024 * 1024));
}

//! Pasted markup with the data of its pictures set apart: each "<img>" source given as a data URL
//! is replaced by a short name of the paste's own, under which its data is kept. The markup is
//! then checked without them, and each picture is scaled or refused as a picture pasted alone is,
//! not the whole paste refused for pictures that do not fit together.
struct TPastedMarkup
{
    QString html;
    QHash<QString, QString> pictures; // short name -> data URL
    qint64 dataChars = 0;             // characters of picture data set apart
};

TPastedMarkup withPicturesApart(const QString &html)
{
    static const QRegularExpression source(QStringLiteral("\\bsrc\\s*=\\s*([\"']?)data:"), QRegularExpression::CaseInsensitiveOption);
    TPastedMarkup out;
    const QString prefix = QStringLiteral("kvs-pasted-%1-").arg(QUuid::createUuid().toString(QUuid::Id128));
    qsizetype copied = 0;
    for (auto it = source.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype start = m.capturedEnd() - 5;
        if (start < copied)
            continue;
        const QString quote = m.captured(1);
        qsizetype end = start;
        if (quote.isEmpty()) {
            while (end < html.size() && !html.at(end).isSpace() && html.at(end) != QLatin1Char('>'))
                ++end;
        } else {
            end = html.indexOf(quote.at(0), start);
        }
        if (end < 0)
            break;
        const QStringView url = QStringView(html).mid(start, end - start);
        // A source spelled with entities is left to the markup's own check, which counts it.
        if (url.contains(QLatin1Char('&')))
            continue;
        const QString name = prefix + QString::number(out.pictures.size());
        out.html += QStringView(html).mid(copied, start - copied);
        out.html += name;
        out.pictures.insert(name, url.toString());
        out.dataChars += url.size();
        copied = end;
    }
    out.html += QStringView(html).mid(copied);
    return out;
}

} // namespace

TvxRichEdit::TvxRichEdit(QWidget *parent) : QTextEdit(parent)
{
    setAcceptRichText(true);
    setDocument(new TSafeTextDocument(this));
    followDocument();
    // An article is written here, paragraph by paragraph: Enter starts the next one.
    setProperty("wantReturns", true);
    KeepCheckedWidth(this);
}

void TvxRichEdit::followDocument()
{
    disconnect(m_followed);
    m_followed = connect(document(), &QTextDocument::modificationChanged, this, &TvxRichEdit::ModificationChanged);
}

namespace {

//! Takes Ctrl+wheel from a view of checked text. Qt zooms a read-only text view by it, adding the
//! wheel's notches to the font's point size without a bound and laying the whole text out again
//! at the new size, which no check saw: a font given in pixels reads -1 points, so one event of
//! two notches makes it 1 pt, and from there every notch adds one, until an article that was
//! checked to lay out within the bound is laid out many times taller.
class TNoZoom : public QObject
{
public:
    explicit TNoZoom(QObject *parent) : QObject(parent) { setObjectName(QStringLiteral("kvsNoZoom")); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel || !(static_cast<QWheelEvent *>(event)->modifiers() & Qt::ControlModifier))
            return false;
        event->accept();
        return true;
    }
};

} // namespace

void TvxRichEdit::KeepCheckedScale(QTextEdit *edit)
{
    if (edit->findChild<TNoZoom *>(QStringLiteral("kvsNoZoom"), Qt::FindDirectChildrenOnly))
        return;
    auto *guard = new TNoZoom(edit);
    // The wheel reaches the text's viewport, and the view itself where it turns over the frame.
    edit->viewport()->installEventFilter(guard);
    edit->installEventFilter(guard);
}

void TvxRichEdit::KeepCheckedWidth(QTextEdit *edit)
{
    // A view of checked text is kept at the size it was checked at, its font's as well.
    KeepCheckedScale(edit);
    // A text is checked by its height at the narrowest width it is read at: a view narrower than
    // that would lay it out taller than the check allowed (at no width, a letter a line). The
    // view keeps the width whatever its window, panel or splitter does.
    const int bar = edit->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, edit);
    const int least = int(std::ceil(TSafeTextDocument::kNarrowestViewPx)) + 2 * edit->frameWidth() + bar;
    if (edit->minimumWidth() < least)
        edit->setMinimumWidth(least);
    for (QWidget *w = edit; w; w = w->parentWidget()) {
        auto *splitter = qobject_cast<QSplitter *>(w->parentWidget());
        if (const int at = splitter ? splitter->indexOf(w) : -1; at >= 0)
            splitter->setCollapsible(at, false);
        if (w->isWindow())
            break;
    }
}

namespace {
//! The view's property that holds where the start of a text was scrolled to when the whole took
//! its place: a point of the scroll bar's value (x) and the position of the last character in
//! view (y).
const char *const kLeadScroll = "kvsLeadScroll";

//! The view's document, made a TSafeTextDocument when it is not one. A text set whole into it
//! puts the view's cursor at its start, as QTextEdit's own setHtml does: the insertion carries
//! the cursor and its anchor to the end of the text, and anything that then asks where the
//! cursor is (its first blink, or moving it, which repaints where it was) lays the whole text
//! out, a 1 MB article in about 300 ms, where the view otherwise lays out what it shows and the
//! rest a step at a time. It is moved while the document holds the text without a layout.
TSafeTextDocument *safeDocumentOf(QTextEdit *edit)
{
    auto *doc = qobject_cast<TSafeTextDocument *>(edit->document());
    if (!doc) {
        doc = new TSafeTextDocument(edit);
        edit->setDocument(doc);
    }
    const char *const watched = "kvsCursorAtStartOnText";
    if (!doc->property(watched).toBool()) {
        doc->setProperty(watched, true);
        QObject::connect(doc, &TSafeTextDocument::TextSet, edit, [edit, doc] {
            if (edit->document() == doc)
                edit->setTextCursor(QTextCursor(doc));
        });
        // Where the operator has scrolled the start of a text to while the rest was checked is
        // where the whole shows (LoadContentLater).
        QObject::connect(doc, &TSafeTextDocument::LeadEnding, edit, [edit, doc] {
            if (edit->document() != doc || edit->verticalScrollBar()->value() == 0)
                return;
            const QRect shown = edit->viewport()->rect();
            edit->setProperty(kLeadScroll, QPoint(edit->verticalScrollBar()->value(), edit->cursorForPosition(shown.bottomRight()).position()));
        });
    }
    return doc;
}
} // namespace

bool TvxRichEdit::LoadContent(QTextEdit *edit, const QString &content, Kind kind)
{
    KeepCheckedWidth(edit);
    auto *doc = safeDocumentOf(edit);
    // A text being checked for the view gives way to this one, and so do the view's words.
    if (doc->Checking())
        edit->setPlaceholderText(edit->property("kvsPlaceholderBeforeCheck").toString());
    bool ok = true;
    switch (kind) {
    case Kind::Stored:
        ok = doc->SetContent(content);
        break;
    case Kind::Html:
        ok = doc->SetSafeHtml(content);
        break;
    case Kind::Plain:
        ok = doc->SetSafePlainText(content);
        break;
    }
    if (!ok)
        Messages().Show(TMessageSink::Kind::Warning, CaptionOf(edit->window()), TSafeTextDocument::RefusalText(doc->Problem()));
    return ok;
}

namespace {

//! Keeps the operator's input from acting while a check is waited for: keys, clicks, the wheel,
//! drops and a window's close button go nowhere, so that nothing is saved twice, typed into a
//! text being checked or closed under it. Dropped, not kept for later.
class TInputHeld : public QObject
{
protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        case QEvent::Close:
            // The window manager's close button; the program's own closes go on.
            if (!event->spontaneous())
                return false;
            event->ignore();
            return true;
        default:
            return false;
        }
    }
};

//! How long a check runs before the window says that it is waiting for it: a quick one (most
//! saves) does not flash a note.
constexpr int kNoteDelayMs = 300;

//! Waits for a check beside the window's thread with the windows painting, the note
//! "正在检查内容能否安全显示…" over the active window, and the operator's input held.
void waitPainting(const std::function<bool()> &ended)
{
    TInputHeld held;
    qApp->installEventFilter(&held);
    QPointer<QLabel> note;
    QTimer later;
    later.setSingleShot(true);
    QObject::connect(&later, &QTimer::timeout, [&note] {
        QWidget *window = QApplication::activeWindow();
        if (!window && QApplication::focusWidget())
            window = QApplication::focusWidget()->window();
        if (!window)
            return;
        note = new QLabel(TSafeTextDocument::CheckingText(), window);
        note->setObjectName(QStringLiteral("lblCheckingNote"));
        note->setTextFormat(Qt::PlainText);
        note->setFrameShape(QFrame::Box);
        note->setMargin(16);
        note->setAutoFillBackground(true);
        note->setAttribute(Qt::WA_TransparentForMouseEvents);
        note->adjustSize();
        note->move((window->width() - note->width()) / 2, (window->height() - note->height()) / 2);
        note->show();
        note->raise();
    });
    later.start(kNoteDelayMs);
    while (!ended())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    delete note;
    qApp->removeEventFilter(&held);
}

// Checks made where waiting may run events (a save, a paste, a report's preparation) are waited
// for so in every program with windows.
const bool g_waitingPainting = (TCheckingBeside::SetWaiter(&waitPainting), true);

} // namespace

namespace {
//! Holds the document a view was handed whole (LoadContentLater) while the view shows it: the
//! view's child, let go of with the view, or when the view is handed the next.
class THandedDocument : public QObject
{
public:
    THandedDocument(QTextEdit *view, std::shared_ptr<TSafeTextDocument> doc) : QObject(view), m_doc(std::move(doc))
    {
        setObjectName(QStringLiteral("kvsHandedDocument"));
    }

private:
    std::shared_ptr<TSafeTextDocument> m_doc;
};
} // namespace

void TvxRichEdit::LoadContentLater(QTextEdit *edit, const QString &content, const std::function<void(bool)> &shown)
{
    KeepCheckedWidth(edit);
    auto *doc = safeDocumentOf(edit);
    // The view says what it waits for in its empty page; the owner's own words come back after.
    const char *const owners = "kvsPlaceholderBeforeCheck";
    if (!doc->Checking())
        edit->setProperty(owners, edit->placeholderText());
    edit->setPlaceholderText(TSafeTextDocument::CheckingText());
    QPointer<QTextEdit> view(edit);
    // The start of the text shows while the rest is checked: twice what the view shows of it,
    // whose lines are as many times shorter than at the narrowest view as the view is wider.
    const QSize shownSize = edit->viewport()->size().expandedTo(QSize(TSafeTextDocument::kNarrowestViewPx, 768));
    const double leadHeight = 2.0 * shownSize.height() * shownSize.width() / TSafeTextDocument::kNarrowestViewPx;
    edit->setProperty(kLeadScroll, QVariant());
    // The whole, parsed and its pictures decoded beside the window, becomes the view's document:
    // copied into the view's own document a slice a pass, it took the window's thread about
    // 35 ms more for a 1 MB article.
    const auto handOver = [view](std::shared_ptr<TSafeTextDocument> whole) {
        if (!view)
            return;
        QTextDocument *old = view->document();
        const QList<THandedDocument *> held = view->findChildren<THandedDocument *>(QStringLiteral("kvsHandedDocument"), Qt::FindDirectChildrenOnly);
        // The view sets the wrap its document keeps as it takes one: the whole keeps its own (a
        // long unbroken run wraps anywhere), given to the view first, while the document it
        // shows now, about to go, lays nothing out.
        const QTextOption::WrapMode wrap = whole->defaultTextOption().wrapMode();
        if (view->lineWrapMode() != QTextEdit::NoWrap && view->wordWrapMode() != wrap) {
            old->setPageSize(QSizeF(0, 0));
            view->setWordWrapMode(wrap);
        }
        const bool wasModified = old->isModified();
        TSafeTextDocument *shownNow = whole.get();
        new THandedDocument(view, std::move(whole));
        view->setDocument(shownNow);
        if (auto *rich = qobject_cast<TvxRichEdit *>(view.data())) {
            rich->followDocument();
            if (wasModified != shownNow->isModified())
                Q_EMIT rich->ModificationChanged(shownNow->isModified());
        }
        // The document shown before goes now, unless its owner is another: nothing holds it
        // past this pass (a cursor of it is told as it goes).
        if (old->parent() == view)
            delete old;
        qDeleteAll(held);
    };
    doc->SetLater(content, !Qt::mightBeRichText(content), [view, shown, owners](bool ok) {
        if (!view)
            return;
        auto *doc = qobject_cast<TSafeTextDocument *>(view->document());
        view->setPlaceholderText(view->property(owners).toString());
        const QVariant scrolled = view->property(kLeadScroll);
        view->setProperty(kLeadScroll, QVariant());
        if (scrolled.isValid() && ok) {
            // The whole is laid out through what was in view (its start is laid out as it was),
            // and the scroll bar, which follows the laid size a moment later, given room for it.
            const QPoint at = scrolled.toPoint();
            QTextCursor last(doc);
            last.setPosition(std::clamp(at.y(), 0, doc->characterCount() - 1));
            view->cursorRect(last);
            QScrollBar *bar = view->verticalScrollBar();
            bar->setMaximum(std::max(bar->maximum(), at.x()));
            bar->setValue(at.x());
        }
        if (!ok)
            Messages().Show(TMessageSink::Kind::Warning, CaptionOf(view->window()), TSafeTextDocument::RefusalText(doc->Problem()));
        if (shown)
            shown(ok);
    }, leadHeight, handOver);
}

QByteArray TvxRichEdit::PicturePng(const QImage &image)
{
    return pngWithin(image, std::numeric_limits<qint64>::max(), kMaxPictureBytes, kMinPictureWidth);
}

QString TvxRichEdit::PictureHtml(const QImage &image)
{
    const QByteArray png = PicturePng(image);
    if (png.isEmpty())
        return QString();
    return imgHtml(png, QImage::fromData(png).size());
}

void TvxRichEdit::refusePicture(const QString &what, const QString &why, int scaled)
{
    QString text = QStringLiteral("无法插入图片%1：%2。")
                       .arg(what, why.isEmpty() ? QStringLiteral("图片无法读取，或缩小后仍超过%1MB").arg(kMaxPictureBytes / (1024 * 1024))
                                                : why + QStringLiteral("，余下的容量不够"));
    if (scaled > 0)
        text += QStringLiteral("另有%1张图片已缩小后插入。").arg(scaled);
    Messages().Show(TMessageSink::Kind::Warning, CaptionOf(window()), text);
}

TPictureLoad TvxRichEdit::picturesKept() const
{
    const QTextCursor cursor = textCursor();
    return loadOf(*document(), cursor.selectionStart(), cursor.selectionEnd());
}

bool TvxRichEdit::insertPicture(const QImage &image, const QString &what)
{
    const TFitted picture = fitted(image, kShownWidth, picturesKept());
    if (picture.png.isEmpty()) {
        refusePicture(what, picture.fit == TFit::NoRoom ? budgetText(picture.byPixels) : QString());
        return false;
    }
    textCursor().insertHtml(imgHtml(picture.png, picture.size));
    if (picture.fit == TFit::Scaled)
        Messages().Show(TMessageSink::Kind::Information, CaptionOf(window()),
                        QStringLiteral("图片%1已缩小为%2×%3像素后插入：%4。")
                            .arg(what)
                            .arg(picture.size.width())
                            .arg(picture.size.height())
                            .arg(budgetText(picture.byPixels)));
    return true;
}

bool TvxRichEdit::InsertPicture(const QImage &image)
{
    return insertPicture(image, QString());
}

bool TvxRichEdit::InsertPictureFile(const QString &path)
{
    return insertPicture(QImage(path), QStringLiteral("“%1”").arg(QFileInfo(path).fileName()));
}

bool TvxRichEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasImage() || source->hasUrls() || QTextEdit::canInsertFromMimeData(source);
}

void TvxRichEdit::insertFromMimeData(const QMimeData *source)
{
    // Text copied inside the program already holds its pictures as data; each copy of a picture
    // counts again against the article's budgets.
    if (source->hasFormat(kFragmentMime)) {
        TSafeTextDocument copied;
        QTextCursor(&copied).insertFragment(QTextDocumentFragment::fromHtml(QString::fromUtf8(source->data(kFragmentMime)), &copied));
        const TPictureLoad adds = loadOf(copied);
        const TPictureLoad kept = picturesKept();
        const TPictureLoad budget = TSafeTextDocument::PictureBudget();
        const bool overPixels = kept.pixels + adds.pixels > budget.pixels;
        if (overPixels || kept.bytes + adds.bytes > budget.bytes) {
            refusePicture(QString(), budgetText(overPixels));
            return;
        }
        QTextEdit::insertFromMimeData(source);
        return;
    }
    if (source->hasImage()) {
        InsertPicture(qvariant_cast<QImage>(source->imageData()));
        return;
    }
    if (source->hasUrls()) {
        QStringList others;
        bool anyLocal = false;
        for (const QUrl &url : source->urls()) {
            if (!url.isLocalFile())
                continue;
            anyLocal = true;
            const QString path = url.toLocalFile();
            if (!QImageReader::imageFormat(path).isEmpty())
                InsertPictureFile(path);
            else
                others << path;
        }
        if (!others.isEmpty())
            Q_EMIT FilesDropped(others);
        if (anyLocal)
            return;
    }
    if (source->hasHtml()) {
        insertHtmlWithPictures(source->html());
        return;
    }
    QTextEdit::insertFromMimeData(source);
}

qint64 TvxRichEdit::MaxPastedPictureChars()
{
    return TSafeTextDocument::PictureBudget().bytes * 4;
}

void TvxRichEdit::insertHtmlWithPictures(const QString &html)
{
    const TPastedMarkup markup = withPicturesApart(html);
    if (markup.dataChars > MaxPastedPictureChars()) {
        Messages().Show(TMessageSink::Kind::Warning, CaptionOf(window()),
                        QStringLiteral("无法粘贴：其中的图片数据超过%1MB。").arg(MaxPastedPictureChars() / (1024 * 1024)));
        return;
    }
    TSafeTextDocument pasted;
    bool accepted = false;
    QPointer<TvxRichEdit> self(this);
    {
        // The window paints and says that the paste is being checked meanwhile.
        const TCheckingBeside beside;
        accepted = pasted.SetSafeHtml(markup.html);
    }
    if (!self)
        return;
    if (!accepted) {
        Messages().Show(TMessageSink::Kind::Warning, CaptionOf(window()), TSafeTextDocument::RefusalText(pasted.Problem()));
        return;
    }
    struct Change
    {
        int position;
        int length;
        QString source; // empty: the picture goes
        QSize shown;
    };
    QList<Change> changes;
    TPictureLoad kept = picturesKept();
    int scaled = 0;
    int refused = 0;
    bool byPixels = false;
    for (QTextBlock b = pasted.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.charFormat().isImageFormat())
                continue;
            const QTextImageFormat format = f.charFormat().toImageFormat();
            const int width = format.width() > 0 ? std::min(int(format.width()), kShownWidth) : kShownWidth;
            const QString source = markup.pictures.value(format.name(), format.name());
            const TFitted picture = fitted(pictureOf(source), width, kept, f.length());
            Change c{f.position(), f.length(), QString(), QSize()};
            if (!picture.png.isEmpty()) {
                c.source = dataUri(picture.png);
                const QSize natural = picture.size;
                const QSize given = format.width() > 0
                    ? QSize(int(format.width()), std::max(1, int(format.width() * natural.height() / natural.width())))
                    : natural;
                c.shown = shownSize(given);
                kept.bytes += picture.png.size() * f.length();
                kept.pixels += qint64(natural.width()) * natural.height() * f.length();
            }
            if (picture.fit == TFit::Scaled || picture.fit == TFit::NoRoom) {
                ++(picture.fit == TFit::Scaled ? scaled : refused);
                byPixels = byPixels || picture.byPixels;
            }
            changes << c;
        }
    }
    // From the end, so that the positions of the changes still to come stay valid.
    for (auto it = changes.crbegin(); it != changes.crend(); ++it) {
        QTextCursor cursor(&pasted);
        cursor.setPosition(it->position);
        cursor.setPosition(it->position + it->length, QTextCursor::KeepAnchor);
        if (it->source.isEmpty()) {
            cursor.removeSelectedText();
            continue;
        }
        QTextImageFormat format;
        format.setName(it->source);
        format.setWidth(it->shown.width());
        format.setHeight(it->shown.height());
        cursor.setCharFormat(format);
    }
    textCursor().insertFragment(QTextDocumentFragment(&pasted));
    if (refused > 0)
        refusePicture(QStringLiteral("（%1张）").arg(refused), budgetText(byPixels), scaled);
    else if (scaled > 0)
        Messages().Show(TMessageSink::Kind::Information, CaptionOf(window()),
                        QStringLiteral("粘贴的图片有%1张已缩小后插入：%2。").arg(scaled).arg(budgetText(byPixels)));
}
