#include "wTvxRichEdit.h"

#include "uTMessages.h"
#include "uTSafeTextDocument.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrl>
#include <cmath>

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

} // namespace

TvxRichEdit::TvxRichEdit(QWidget *parent) : QTextEdit(parent)
{
    setAcceptRichText(true);
    setDocument(new TSafeTextDocument(this));
    // An article is written here, paragraph by paragraph: Enter starts the next one.
    setProperty("wantReturns", true);
}

bool TvxRichEdit::LoadContent(QTextEdit *edit, const QString &content, Kind kind)
{
    auto *doc = qobject_cast<TSafeTextDocument *>(edit->document());
    if (!doc) {
        doc = new TSafeTextDocument(edit);
        edit->setDocument(doc);
    }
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

QByteArray TvxRichEdit::PicturePng(const QImage &image)
{
    if (image.isNull())
        return QByteArray();
    QImage picture = image;
    if (picture.width() > kMaxPictureWidth)
        picture = picture.scaledToWidth(kMaxPictureWidth, Qt::SmoothTransformation);
    for (int attempt = 0; attempt < 12 && picture.width() >= 16 && picture.height() >= 1; ++attempt) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!picture.save(&buffer, "PNG"))
            return QByteArray();
        if (png.size() <= kMaxPictureBytes)
            return png;
        // PNG data grows about with the area: shrink both sides by the root of the excess.
        const double factor = std::sqrt(double(kMaxPictureBytes) / double(png.size())) * 0.95;
        picture = picture.scaledToWidth(std::max(1, int(picture.width() * factor)), Qt::SmoothTransformation);
    }
    return QByteArray();
}

QString TvxRichEdit::PictureHtml(const QImage &image)
{
    const QByteArray png = PicturePng(image);
    if (png.isEmpty())
        return QString();
    const QSize shown = shownSize(QImage::fromData(png).size());
    return QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\" />").arg(dataUri(png)).arg(shown.width()).arg(shown.height());
}

void TvxRichEdit::refusePicture(const QString &what)
{
    Messages().Show(TMessageSink::Kind::Warning, CaptionOf(window()),
                    QStringLiteral("无法插入图片%1：图片无法读取，或缩小后仍超过%2MB。").arg(what).arg(kMaxPictureBytes / (1024 * 1024)));
}

bool TvxRichEdit::InsertPicture(const QImage &image)
{
    const QString html = PictureHtml(image);
    if (html.isEmpty()) {
        refusePicture(QString());
        return false;
    }
    textCursor().insertHtml(html);
    return true;
}

bool TvxRichEdit::InsertPictureFile(const QString &path)
{
    const QString html = PictureHtml(QImage(path));
    if (html.isEmpty()) {
        refusePicture(QStringLiteral("“%1”").arg(QFileInfo(path).fileName()));
        return false;
    }
    textCursor().insertHtml(html);
    return true;
}

bool TvxRichEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasImage() || source->hasUrls() || QTextEdit::canInsertFromMimeData(source);
}

void TvxRichEdit::insertFromMimeData(const QMimeData *source)
{
    // Text copied inside the program already holds its pictures as data.
    if (source->hasFormat(kFragmentMime)) {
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

void TvxRichEdit::insertHtmlWithPictures(const QString &html)
{
    TSafeTextDocument pasted;
    if (!pasted.SetSafeHtml(html)) {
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
    for (QTextBlock b = pasted.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.charFormat().isImageFormat())
                continue;
            const QTextImageFormat format = f.charFormat().toImageFormat();
            const QByteArray png = PicturePng(pictureOf(format.name()));
            Change c{f.position(), f.length(), QString(), QSize()};
            if (!png.isEmpty()) {
                c.source = dataUri(png);
                const QSize natural = QImage::fromData(png).size();
                const QSize given = format.width() > 0
                    ? QSize(int(format.width()), std::max(1, int(format.width() * natural.height() / natural.width())))
                    : natural;
                c.shown = shownSize(given);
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
}
