// The rich-text editor keeps pictures inside its HTML: pasted, dropped and inserted pictures come
// back from toHtml() as PNG data within the size limits, and survive a reload.
#include "TestSupport.h"
#include "wTvxRichEdit.h"

#include <QClipboard>
#include <QGuiApplication>

#include <QMimeData>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

//! The pictures of the HTML, decoded from their data.
QList<QImage> embeddedPictures(const QString &html)
{
    QList<QImage> out;
    static const QRegularExpression img(QStringLiteral("<img[^>]*src=\"data:image/png;base64,([^\"]+)\""));
    for (auto it = img.globalMatch(html); it.hasNext();)
        out << QImage::fromData(QByteArray::fromBase64(it.next().captured(1).toLatin1()));
    return out;
}

//! Pasting as the editor's paste action does, from given clipboard contents.
class TPastingEdit : public TvxRichEdit
{
public:
    using TvxRichEdit::insertFromMimeData;
};

QImage noise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    auto *random = QRandomGenerator::global();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, random->generate());
    return image;
}

} // namespace

class tst_wTvxRichEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pastedPictureIsEmbedded_data();
    void pastedPictureIsEmbedded();
    void pastedHtmlKeepsOnlyEmbeddablePictures();
    void droppedFiles();
    void pastedMarkupPicturesFitAsAlone();
    void pastedMarkupPictureDataIsBounded();
};

void tst_wTvxRichEdit::pastedPictureIsEmbedded_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QSize>("stored");
    QImage screenshot(2000, 1000, QImage::Format_RGB32);
    screenshot.fill(QColor(30, 120, 200));
    QTest::newRow("wider than the limit") << screenshot << QSize(1600, 800);
    QImage small(300, 200, QImage::Format_ARGB32);
    small.fill(QColor(200, 30, 30, 128));
    QTest::newRow("small, kept as it is") << small << QSize(300, 200);
    QTest::newRow("data above the limit") << noise(1400, 1400) << QSize();
}

// Breaks when a pasted picture is held as a resource (lost by toHtml), stored wider than the
// limit or with more data than the limit, or not found again after a reload.
void tst_wTvxRichEdit::pastedPictureIsEmbedded()
{
    QFETCH(QImage, picture);
    QFETCH(QSize, stored);
    TPastingEdit edit;
    edit.setHtml(QStringLiteral("<p><b>糖尿病</b>饮食</p>"));
    edit.moveCursor(QTextCursor::End);
    QMimeData clipboard;
    clipboard.setImageData(picture);
    edit.insertFromMimeData(&clipboard);

    const QString html = edit.toHtml();
    const QList<QImage> pictures = embeddedPictures(html);
    QCOMPARE(pictures.size(), 1);
    if (stored.isValid())
        QCOMPARE(pictures.first().size(), stored);
    QVERIFY(pictures.first().width() <= TvxRichEdit::kMaxPictureWidth);
    QVERIFY(TvxRichEdit::PicturePng(pictures.first()).size() <= TvxRichEdit::kMaxPictureBytes);

    TvxRichEdit reloaded;
    reloaded.setHtml(html);
    QCOMPARE(embeddedPictures(reloaded.toHtml()).size(), 1);
    QVERIFY(reloaded.toPlainText().startsWith(QStringLiteral("糖尿病饮食")));
}

// Breaks when pasted HTML keeps a reference to a file of this computer or to a web address (the
// picture would be missing on every other workstation and in print) instead of its data.
void tst_wTvxRichEdit::pastedHtmlKeepsOnlyEmbeddablePictures()
{
    QTemporaryDir dir;
    QImage local(120, 60, QImage::Format_RGB32);
    local.fill(Qt::green);
    const QString path = dir.filePath(QStringLiteral("图.png"));
    QVERIFY(local.save(path));
    TPastingEdit edit;
    QMimeData clipboard;
    clipboard.setHtml(QStringLiteral("<p>前<img src=\"%1\" />中<img src=\"https://example.org/x.png\" />后</p>")
                          .arg(QUrl::fromLocalFile(path).toString()));
    edit.insertFromMimeData(&clipboard);

    const QString html = edit.toHtml();
    QVERIFY(!html.contains(QLatin1String("file:")));
    QVERIFY(!html.contains(QLatin1String("example.org")));
    const QList<QImage> pictures = embeddedPictures(html);
    QCOMPARE(pictures.size(), 1);
    QCOMPARE(pictures.first().size(), QSize(120, 60));
    QCOMPARE(edit.toPlainText().remove(QChar::ObjectReplacementCharacter), QStringLiteral("前中后"));
}

// Breaks when a dropped picture file is not embedded, or a dropped document is inserted as a
// link instead of being handed to the form.
void tst_wTvxRichEdit::droppedFiles()
{
    QTemporaryDir dir;
    QImage photo(80, 40, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    const QString picture = dir.filePath(QStringLiteral("photo.png"));
    QVERIFY(photo.save(picture));
    const QString document = dir.filePath(QStringLiteral("原则.html"));
    QFile(document).open(QIODevice::WriteOnly);

    TPastingEdit edit;
    QSignalSpy dropped(&edit, &TvxRichEdit::FilesDropped);
    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(picture), QUrl::fromLocalFile(document)});
    edit.insertFromMimeData(&drop);
    QCOMPARE(embeddedPictures(edit.toHtml()).size(), 1);
    QCOMPARE(dropped.size(), 1);
    QCOMPARE(dropped.first().first().toStringList(), QStringList{document});
    QVERIFY(!edit.toPlainText().contains(QLatin1String("原则")));
}

namespace {
void pasteByKey(TvxRichEdit &edit, QMimeData *data)
{
    QGuiApplication::clipboard()->setMimeData(data);
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
}

QList<QSize> pictureSizes(const QString &html)
{
    QList<QSize> sizes;
    for (const QImage &picture : embeddedPictures(html))
        sizes << picture.size();
    return sizes;
}
} // namespace

// Would break if markup pasted with pictures that pass the article's picture budget together
// were refused whole, while the same pictures pasted one by one go in: each picture of the
// markup is scaled or refused as it is alone, and the operator is told which.
void tst_wTvxRichEdit::pastedMarkupPicturesFitAsAlone()
{
    TPictureBudgetScope small({1024 * 1024, 1'200'000});
    QList<QImage> photos;
    for (const QColor &colour : {QColor(200, 60, 40), QColor(40, 160, 60), QColor(40, 60, 200)}) {
        QImage photo(1000, 750, QImage::Format_RGB32);
        photo.fill(colour);
        photos << photo;
    }
    TMessageRecorder messages;
    TvxRichEdit alone;
    alone.show();
    for (const QImage &photo : photos) {
        auto *data = new QMimeData;
        data->setImageData(photo);
        pasteByKey(alone, data);
    }
    const QList<QSize> aloneSizes = pictureSizes(alone.toHtml());
    QCOMPARE(aloneSizes.size(), 2);
    QCOMPARE(aloneSizes.first(), QSize(1000, 750));
    QVERIFY(aloneSizes.last().width() < 1000);

    const qsizetype said = messages.texts().size();
    TvxRichEdit together;
    together.show();
    QString html;
    for (const QImage &photo : photos)
        html += QStringLiteral("<p>早餐</p>") + TvxRichEdit::PictureHtml(photo);
    auto *data = new QMimeData;
    data->setHtml(html);
    pasteByKey(together, data);
    QCOMPARE(pictureSizes(together.toHtml()), aloneSizes);
    const QString told = messages.texts().mid(said).join(QLatin1Char('\n'));
    QVERIFY2(told.contains(QStringLiteral("无法插入图片（1张）：文章的图片共不能超过120万像素")), qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("另有1张图片已缩小后插入")), qPrintable(told));
    QCOMPARE(together.toPlainText().count(QStringLiteral("早餐")), 3);
}

// Would break if a paste of markup decoded picture data without a bound of its own: the
// pictures are read one by one to be scaled, so the budget of the article no longer bounds them.
void tst_wTvxRichEdit::pastedMarkupPictureDataIsBounded()
{
    TPictureBudgetScope small({1024 * 1024, 1'200'000});
    TMessageRecorder messages;
    TvxRichEdit edit;
    edit.show();
    const QString data(TvxRichEdit::MaxPastedPictureChars() / 2, QLatin1Char('A'));
    auto *clipboard = new QMimeData;
    clipboard->setHtml(QStringLiteral("<p>午餐</p><img src=\"data:image/png;base64,%1\"><img src='data:image/png;base64,%1A'>").arg(data));
    pasteByKey(edit, clipboard);
    QCOMPARE(edit.toPlainText(), QString());
    const QString told = messages.texts().join(QLatin1Char('\n'));
    QVERIFY2(told.contains(QStringLiteral("无法粘贴：其中的图片数据超过4MB。")), qPrintable(told));
}

QTEST_MAIN(tst_wTvxRichEdit)
#include "tst_wTvxRichEdit.moc"
