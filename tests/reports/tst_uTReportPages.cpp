// Painting the page model: a text sits in its box as aligned, a text too long for its box is
// cut at the box, and the frames of a band show every side asked for, shared sides included;
// rich text prints at the size it has on the screen, and is checked once for all that reads
// the report. Checked on a picture of the page, by where the ink falls (never by pixel widths).
// The pages a report keeps read back from their stored form as they were laid out.
#include "ReportFixtures.h"
#include "TestSupport.h"
#include "uTReportExport.h"
#include "uTReportPages.h"
#include "uTSafeTextDocument.h"
#include "uTTextMeasure.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QUuid>
#include <climits>
#include <limits>

namespace {

constexpr double kDpi = 150;
constexpr double kPx = kDpi / 25.4;

// The bounding box (mm) of the dark pixels inside an area (mm); empty when there are none.
QRectF inkIn(const QImage &img, const QRectF &mm)
{
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = std::max(0, int(mm.top() * kPx)); y < std::min(img.height(), int(mm.bottom() * kPx)); ++y)
        for (int x = std::max(0, int(mm.left() * kPx)); x < std::min(img.width(), int(mm.right() * kPx)); ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return QRectF();
    return QRectF(QPointF(left / kPx, top / kPx), QPointF((right + 1) / kPx, (bottom + 1) / kPx));
}

// The bounding box (pixels) of all that is drawn on a white picture, faint edges included (a rule
// is one faint line).
QRect inkOf(const QImage &img)
{
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 250) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

TPageItem textItem(int style, const QRectF &rect, const QString &text, int line = 0)
{
    TPageItem i;
    i.style = style;
    i.rect = rect;
    i.text = text;
    i.line = line;
    return i;
}

} // namespace

class tst_uTReportPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textSitsInItsBoxAsAligned_data();
    void textSitsInItsBoxAsAligned();
    void framesShowEverySideAskedFor();
    void longUnbrokenTextPaintsWithinItsBox_data();
    void longUnbrokenTextPaintsWithinItsBox();
    void storedPagesReadBackAsLaidOut();
    void longTextsReadBackFromEveryReader();
    void richTextMeasuredAsItPrints_data();
    void richTextMeasuredAsItPrints();
    void richTextPrintsAtItsSizeOnScreen_data();
    void richTextPrintsAtItsSizeOnScreen();
    void richTextCheckedOnceForTheReport();
    void richTextPartsMakeTheWholeText_data();
    void richTextPartsMakeTheWholeText();
    void aPageOverTheLayoutCapIsLaidOutOnce();
};

void tst_uTReportPages::textSitsInItsBoxAsAligned_data()
{
    QTest::addColumn<int>("align");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<QString>("text");
    QTest::newRow("one line, middle") << int(Qt::AlignLeft | Qt::AlignVCenter) << false << QStringLiteral("营养评价");
    QTest::newRow("one line, top") << int(Qt::AlignLeft | Qt::AlignTop) << false << QStringLiteral("营养评价");
    QTest::newRow("one line, bottom right") << int(Qt::AlignRight | Qt::AlignBottom) << false << QStringLiteral("营养评价");
    QTest::newRow("two lines, middle") << int(Qt::AlignHCenter | Qt::AlignVCenter) << false << QStringLiteral("营养\n评价");
    QTest::newRow("wrapped, top") << int(Qt::AlignLeft | Qt::AlignTop) << true << QStringLiteral("膳食纤维有助于控制血糖");
    QTest::newRow("too long for the box") << int(Qt::AlignLeft | Qt::AlignVCenter) << false
                                          << QStringLiteral("膳食纤维有助于控制血糖，建议每日摄入二十五至三十克");
}

void tst_uTReportPages::textSitsInItsBoxAsAligned()
{
    QFETCH(int, align);
    QFETCH(bool, wrap);
    QFETCH(QString, text);
    TPreparedReport r;
    TItemStyle s;
    s.align = align;
    s.wordWrap = wrap;
    s.font.size = 12;
    r.styles.push_back(s);
    const QRectF box(30, 30, 40, 16);
    TReportPage page;
    page.items.push_back(textItem(0, box, text));
    r.pages.push_back(page);
    const QImage img = RenderReportPage(r, 0, kDpi);

    // Nothing runs out of the box, and the box is not empty.
    const QRectF ink = inkIn(img, box);
    QVERIFY(!ink.isEmpty());
    QCOMPARE(inkIn(img, QRectF(0, 0, 210, 297)), ink);
    // Where the alignment puts it (a 12 pt line is about 6 mm tall).
    const double slack = 2.0;
    if (align & Qt::AlignTop)
        QVERIFY2(ink.top() - box.top() < slack, qPrintable(QString::number(ink.top())));
    if (align & Qt::AlignBottom)
        QVERIFY2(box.bottom() - ink.bottom() < slack, qPrintable(QString::number(ink.bottom())));
    if (align & Qt::AlignVCenter)
        QVERIFY2(std::abs(ink.center().y() - box.center().y()) < 1.0, qPrintable(QString::number(ink.center().y())));
    if (align & Qt::AlignRight)
        QVERIFY2(box.right() - ink.right() < slack, qPrintable(QString::number(ink.right())));
    if (align & Qt::AlignHCenter)
        QVERIFY2(std::abs(ink.center().x() - box.center().x()) < 1.0, qPrintable(QString::number(ink.center().x())));
    if ((align & Qt::AlignLeft) && text.size() > 20)
        QVERIFY2(box.right() - ink.right() < 1.0, "a long text fills its box up to the edge");
}

void tst_uTReportPages::longUnbrokenTextPaintsWithinItsBox_data()
{
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<double>("size");
    QTest::addColumn<int>("align");
    QTest::addColumn<int>("lines");
    QTest::newRow("wrapped, top") << true << 400.0 << int(Qt::AlignLeft | Qt::AlignTop) << 1;
    QTest::newRow("wrapped, centred") << true << 400.0 << int(Qt::AlignHCenter | Qt::AlignVCenter) << 1;
    QTest::newRow("wrapped, bottom") << true << 400.0 << int(Qt::AlignRight | Qt::AlignBottom) << 1;
    QTest::newRow("one line, 9 pt, left") << false << 9.0 << int(Qt::AlignLeft | Qt::AlignVCenter) << 1;
    QTest::newRow("one line, 9 pt, centred") << false << 9.0 << int(Qt::AlignHCenter | Qt::AlignVCenter) << 1;
    QTest::newRow("one line, 9 pt, right") << false << 9.0 << int(Qt::AlignRight | Qt::AlignVCenter) << 1;
    QTest::newRow("one line, 400 pt, left") << false << 400.0 << int(Qt::AlignLeft | Qt::AlignTop) << 1;
    QTest::newRow("one line, 400 pt, centred") << false << 400.0 << int(Qt::AlignHCenter | Qt::AlignVCenter) << 1;
    QTest::newRow("one line, 400 pt, right") << false << 400.0 << int(Qt::AlignRight | Qt::AlignBottom) << 1;
    QTest::newRow("two lines, 9 pt, right") << false << 9.0 << int(Qt::AlignRight | Qt::AlignTop) << 2;
}

// An item's text of the most characters a stored page holds, without a break: wrapped at 400
// points, one character a line, a million lines; on lines that do not wrap, a line of a million
// characters that Qt shapes whole. Laid out whole, the wrapped text took minutes and gigabytes
// to paint (100,000 characters took 5 s), the line at 400 points 50 to 75 s and 3 to 4 GB, at
// 9 points 3 s: only what the box shows may be laid out. The guard, far above the fraction of
// a second it takes, turns a regression into a failure. However aligned, the text shows from
// its first line and stays in its box; a line too long for its box fills it from side to side.
void tst_uTReportPages::longUnbrokenTextPaintsWithinItsBox()
{
    QFETCH(bool, wrap);
    QFETCH(double, size);
    QFETCH(int, align);
    QFETCH(int, lines);
    TPreparedReport r;
    TItemStyle s;
    s.align = align;
    s.wordWrap = wrap;
    s.font.size = size;
    r.styles.push_back(s);
    const QRectF box(20, 20, 170, 250);
    TReportPage page;
    const qsizetype chars = 1024 * 1024;
    QStringList text;
    for (int i = 0; i < lines; ++i)
        text << QString(chars / lines - 1, QLatin1Char('W'));
    page.items.push_back(textItem(0, box, text.join(QLatin1Char('\n'))));
    r.pages.push_back(page);
    // Painted here, not in a forked child: the painter's thread pool does not survive fork().
    const THangGuard guard(20, QStringLiteral("painting a million characters without a break"));
    const QImage img = RenderReportPage(r, 0, kDpi);
    const QRectF ink = inkIn(img, box);
    QVERIFY(!ink.isEmpty());
    QCOMPARE(inkIn(img, QRectF(0, 0, 210, 297)), ink);
    const QString where = QStringLiteral("%1 %2 %3 %4").arg(ink.left()).arg(ink.top()).arg(ink.right()).arg(ink.bottom());
    if (wrap) {
        // Wrapped and shown from the first line: a glyph of the box's first line.
        QVERIFY2(ink.top() - box.top() < 100 && ink.height() > 90, qPrintable(where));
    } else {
        // The box shows as much of the line as it holds, from one side to the other.
        QVERIFY2(ink.left() - box.left() < 3 && box.right() - ink.right() < 3, qPrintable(where));
        if (lines == 2)
            QVERIFY2(ink.height() > 2 * size * 25.4 / 72 * 0.6, qPrintable(where));
    }
}

void tst_uTReportPages::framesShowEverySideAskedFor()
{
    // A row of three cells in one band and a cell of the next band under the first: the first
    // framed all round, the second top and bottom, the third left only.
    TPreparedReport r;
    for (int frame : {int(FrameAll), FrameTop | FrameBottom, int(FrameLeft)}) {
        TItemStyle s;
        s.frame = frame;
        s.frameWidth = 0.5;
        r.styles.push_back(s);
    }
    TReportPage page;
    page.items.push_back(textItem(0, QRectF(20, 20, 30, 10), QStringLiteral("甲"), 1));
    page.items.push_back(textItem(1, QRectF(50, 20, 30, 10), QString(), 1));
    page.items.push_back(textItem(2, QRectF(80, 20, 30, 10), QStringLiteral("丙"), 1));
    page.items.push_back(textItem(0, QRectF(20, 30, 30, 10), QStringLiteral("丁"), 2));
    r.pages.push_back(page);
    const QImage img = RenderReportPage(r, 0, kDpi);

    // A short piece across each side's middle: drawn or not.
    const auto drawn = [&](double x, double y, bool vertical) {
        const QRectF probe = vertical ? QRectF(x - 0.6, y - 1, 1.2, 2) : QRectF(x - 1, y - 0.6, 2, 1.2);
        return !inkIn(img, probe).isEmpty();
    };
    struct Side
    {
        const char *name;
        double x, y;
        bool vertical;
        bool expected;
    };
    const Side sides[] = {
        {"first, left", 20, 25, true, true},       {"first, top", 35, 20, false, true},   {"first/second, shared", 50, 25, true, true},
        {"first, bottom", 35, 30, false, true},    {"second, top", 65, 20, false, true},  {"second, bottom", 65, 30, false, true},
        {"second/third, shared", 80, 25, true, true}, {"third, top", 95, 20, false, false}, {"third, right", 110, 25, true, false},
        {"third, bottom", 95, 30, false, false},   {"next band, left", 20, 35, true, true}, {"next band, bottom", 35, 40, false, true},
        {"next band, right", 50, 35, true, true},  {"beside the next band", 65, 40, false, false},
    };
    for (const Side &side : sides)
        QVERIFY2(drawn(side.x, side.y, side.vertical) == side.expected, side.name);
}

// A long text (an article split over pages) is stored once for all its pages. Would break if a
// page read back another long text, or none, from the report, a copy of it, a report moved into
// another, a reader on another thread, or after the pages were cleared and filled again.
void tst_uTReportPages::longTextsReadBackFromEveryReader()
{
    const QString article = QStringLiteral("低盐饮食。").repeated(2000);
    const QString other = QStringLiteral("多吃蔬菜。").repeated(2000);
    static const QChar outside[TReportPages::kLongTextChars] = {};
    const QString notOwned = QString::fromRawData(outside, TReportPages::kLongTextChars);
    const auto pageOf = [](const QList<QString> &texts) {
        TReportPage page;
        for (const QString &t : texts) {
            TPageItem item;
            item.kind = TObjectKind::RichText;
            item.text = t;
            page.items.push_back(item);
        }
        return page;
    };
    const QList<QList<QString>> laid = {{article, QStringLiteral("短")}, {other, article}, {notOwned, article}};
    const auto texts = [](const TReportPage &page) {
        QList<QString> out;
        for (const TPageItem &i : page.items)
            out << i.text;
        return out;
    };
    TReportPages pages;
    for (const auto &t : laid)
        pages.push_back(pageOf(t));
    const TReportPages copy = pages;
    TReportPages moved = TReportPages(pages);
    for (size_t p = 0; p < size_t(laid.size()); ++p) {
        QCOMPARE(texts(pages[p]), laid[qsizetype(p)]);
        QCOMPARE(texts(copy[p]), laid[qsizetype(p)]);
        QCOMPARE(texts(moved[p]), laid[qsizetype(p)]);
        QCOMPARE(texts(pages.ReadAhead(p).get()), laid[qsizetype(p)]);
    }
    pages.clear();
    pages.push_back(pageOf({other}));
    QCOMPARE(texts(pages[0]), QList<QString>{other});
    QCOMPARE(texts(copy[0]), laid[0]);
}

void tst_uTReportPages::storedPagesReadBackAsLaidOut()
{
    // Every field of an item, and every kind of value an expression gives, comes back exactly:
    // the exports write numbers, dates and texts from the values, the printer from the rest.
    TReportPage page;
    page.width = 297;
    page.height = 210.5;
    const QList<QVariant> values = {QVariant(),
                                    QVariant(QStringLiteral("米饭")),
                                    QVariant(QStringLiteral("另一个值")),
                                    QVariant(0.1 + 0.2),
                                    QVariant(-7),
                                    QVariant(qlonglong(1) << 40),
                                    QVariant(true),
                                    QVariant(QDate(2024, 2, 29)),
                                    QVariant(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58))),
                                    QVariant(QMetaType::fromType<double>()),
                                    QVariant(QString())};
    for (int k = 0; k < values.size(); ++k) {
        TPageItem i;
        i.kind = k % 2 ? TObjectKind::RichText : TObjectKind::Line;
        i.band = k % 2 ? TBandType::Summary : TBandType::DetailData;
        i.style = k;
        i.line = 100000 * k - 3;
        i.picture = k - 1;
        i.rect = QRectF(0.1 * k, 4.6 * k + 1.0 / 3, 85.25, -0.7);
        i.text = k == 1 ? QStringLiteral("米饭") : k == 2 ? QString() : k == 3 ? QString(QLatin1String("")) : QStringLiteral("行%1\n𠀀").arg(k);
        i.value = values[k];
        i.clipTop = k % 3 ? 0 : 12.345;
        i.continuation = k % 2;
        i.repeated = k % 3 == 1;
        page.items.push_back(i);
    }
    TReportPages pages;
    pages.push_back(TReportPage());
    pages.push_back(page);
    QCOMPARE(pages.size(), size_t(2));
    QVERIFY(pages[0].items.empty());
    QCOMPARE(pages.PaperSize(1), QSizeF(297, 210.5));
    const TReportPage back = pages[1];
    QCOMPARE(back.width, page.width);
    QCOMPARE(back.height, page.height);
    QCOMPARE(back.items.size(), page.items.size());
    for (size_t k = 0; k < page.items.size(); ++k) {
        const TPageItem &want = page.items[k];
        const TPageItem &got = back.items[k];
        QCOMPARE(got.kind, want.kind);
        QCOMPARE(got.band, want.band);
        QCOMPARE(got.style, want.style);
        QCOMPARE(got.line, want.line);
        QCOMPARE(got.picture, want.picture);
        for (auto [a, b] : {std::pair(got.rect.x(), want.rect.x()), std::pair(got.rect.y(), want.rect.y()),
                            std::pair(got.rect.width(), want.rect.width()), std::pair(got.rect.height(), want.rect.height()),
                            std::pair(got.clipTop, want.clipTop)})
            QVERIFY2(a == b, qPrintable(QStringLiteral("item %1: %2 != %3").arg(k).arg(a, 0, 'g', 17).arg(b, 0, 'g', 17)));
        QCOMPARE(got.text, want.text);
        QCOMPARE(got.text.isNull(), want.text.isNull());
        QCOMPARE(got.value.metaType(), want.value.metaType());
        QCOMPARE(got.value.isNull(), want.value.isNull());
        QCOMPARE(got.value, want.value);
        QCOMPARE(got.continuation, want.continuation);
        QCOMPARE(got.repeated, want.repeated);
    }
}

void tst_uTReportPages::richTextMeasuredAsItPrints_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<double>("widthMm");
    QTest::addColumn<bool>("prints");
    const QString sentence = QStringLiteral("低盐饮食有助于控制血压，每日食盐不超过5克。Eat less salt, and more vegetables. ");
    QString article = QStringLiteral("<html><head><style type=\"text/css\">p, li { white-space: pre-wrap; }</style></head><body>");
    for (int i = 0; i < 4300; ++i)
        article += QStringLiteral("<h2>第%1节 饮食原则</h2><p>%2</p>").arg(i + 1).arg(sentence.repeated(4).left(240));
    // More pixels at the printing resolution than the screen's bound, fewer than the print's.
    QTest::newRow("an ordinary 1 MB article") << article << 180.0 << true;
    QTest::newRow("the same article in a narrow text object") << article << 15.0 << false;
    // Letters of 96 px are an inch tall on paper as on the screen: ten lines take a metre of print
    // at 260 mm, past the print's bound, where as pixels of the printing resolution they would
    // take five metres in all.
    QTest::newRow("letters of 96 px, as tall as the screen shows them")
        << QStringLiteral("<p style=\"font-size:96px\">%1</p>").arg(QStringLiteral("字").repeated(80000)) << 260.0 << false;
    QTest::newRow("letters in a table one pixel wide")
        << QStringLiteral("<table width=\"1\"><tr><td><p style=\"line-height:1000%\">") + QStringLiteral("字").repeated(30000) << 180.0
        << false;
}

// Would break if a report's rich text were measured on the screen and not as it prints (at the
// printing resolution, the object's width and font), so that an ordinary article refused to print
// or a text that freezes the printing passed.
void tst_uTReportPages::richTextMeasuredAsItPrints()
{
    QFETCH(QString, html);
    QFETCH(double, widthMm);
    QFETCH(bool, prints);
    TItemStyle style;
    style.wordWrap = true;
    const double height = RichTextHeight(html, style, widthMm);
    // The refusal is a sentence of a few lines; the article is metres long.
    QVERIFY2(prints ? height > 10000 : height < 200, qPrintable(QString::number(height)));
}

void tst_uTReportPages::richTextPrintsAtItsSizeOnScreen_data()
{
    QTest::addColumn<QString>("html");
    QImage dot(1, 1, QImage::Format_RGB32);
    dot.fill(Qt::black);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    dot.save(&buffer, "PNG");
    QTest::newRow("font sizes, an empty paragraph's among them")
        << QStringLiteral("<p style=\"font-size:24px\">少盐 Salt</p><p style=\"font-size:48px\"></p>"
                          "<p><span style=\"font-size:36px\">多菜</span> veg</p>");
    QTest::newRow("a style sheet's sizes")
        << QStringLiteral("<style>p.x { font-size: 20px; margin-left: 60px }</style><p class=\"x\">少油 Less oil</p>");
    QTest::newRow("side margins and indents")
        << QStringLiteral("<p style=\"margin-left:96px; text-indent:48px\">缩进 indent</p>"
                          "<p align=\"right\" style=\"margin-right:96px\">右 right</p>");
    QTest::newRow("word and letter spacing")
        << QStringLiteral("<p style=\"word-spacing:40px\">a b c</p><p style=\"letter-spacing:9px\">spaced</p>");
    QTest::newRow("a rule's width") << QStringLiteral("<hr width=\"300\"><p>x</p>");
    QTest::newRow("line heights, tables and pictures")
        << QStringLiteral("<p style=\"line-height:40px\">一<br>二</p><table width=\"200\" cellpadding=\"8\" border=\"1\"><tr><td>格</td></tr>"
                          "</table><img width=\"120\" height=\"40\" src=\"data:image/png;base64,%1\">")
               .arg(QString::fromLatin1(png.toBase64()));
}

// Would break if a length in CSS pixels (a font size, a margin, an indent, a spacing, a rule's
// width) were printed as a pixel of the printing resolution, 7.5 times smaller than the screen
// shows it, as text pasted from a web page carries them.
void tst_uTReportPages::richTextPrintsAtItsSizeOnScreen()
{
    QFETCH(QString, html);
    const QSizeF box(150, 100); // mm
    TItemStyle style;
    style.padding = 0;
    style.wordWrap = true;

    // On the screen: Qt's own layout at 96 dpi.
    QImage screen(qRound(box.width() * 96 / 25.4), qRound(box.height() * 96 / 25.4), QImage::Format_RGB32);
    screen.setDotsPerMeterX(qRound(96 / 0.0254));
    screen.setDotsPerMeterY(qRound(96 / 0.0254));
    screen.fill(Qt::white);
    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(&screen);
    doc.setDefaultFont(ReportFont(style.font, 96 / 25.4, &screen));
    doc.setDocumentMargin(0);
    doc.setTextWidth(screen.width());
    doc.setHtml(html);
    {
        QPainter painter(&screen);
        doc.drawContents(&painter);
    }
    const QRect shown = inkOf(screen);

    // Printed, from the page model at 150 dpi.
    TPreparedReport report;
    report.styles.push_back(style);
    TReportPage page;
    TPageItem item = textItem(0, QRectF(QPointF(0, 0), box), html);
    item.kind = TObjectKind::RichText;
    page.items.push_back(item);
    report.pages.push_back(page);
    QVERIFY2(report.RichText(item)->Problem().isEmpty(), qPrintable(report.RichText(item)->Problem()));
    const QRect printed = inkOf(RenderReportPage(report, 0, kDpi));

    QVERIFY(!shown.isEmpty() && !printed.isEmpty());
    const QRectF shownMm(shown.left() * 25.4 / 96, shown.top() * 25.4 / 96, shown.width() * 25.4 / 96, shown.height() * 25.4 / 96);
    const QRectF printedMm(printed.left() / kPx, printed.top() / kPx, printed.width() / kPx, printed.height() / kPx);
    const auto near = [](double a, double b) { return std::abs(a - b) < 0.6; };
    QVERIFY2(near(shownMm.left(), printedMm.left()) && near(shownMm.top(), printedMm.top()) && near(shownMm.right(), printedMm.right())
                 && near(shownMm.bottom(), printedMm.bottom()),
             qPrintable(QStringLiteral("on the screen %1, %2 to %3, %4 mm; printed %5, %6 to %7, %8 mm")
                            .arg(shownMm.left())
                            .arg(shownMm.top())
                            .arg(shownMm.right())
                            .arg(shownMm.bottom())
                            .arg(printedMm.left())
                            .arg(printedMm.top())
                            .arg(printedMm.right())
                            .arg(printedMm.bottom())));
}

// Would break if a report's rich text were checked again at each paint, export or search, or
// again by the first layout that counts the pages: a text the layout helper's deadline refuses
// made its preparation, every paint of its page, every export and every search wait for the
// deadline again.
void tst_uTReportPages::richTextCheckedOnceForTheReport()
{
    QTemporaryDir dir;
    const QString asked = dir.filePath(QStringLiteral("asked"));
    // A stand-in helper that spins on every text it is given, past a short deadline.
    TTextMeasure::SetWorker(QCoreApplication::applicationFilePath(), {QStringLiteral("--spinning-helper"), asked});
    TTextMeasure::SetLimits(300, -1, -1);
    const auto restore = qScopeGuard([] {
        TTextMeasure::SetWorker(QCoreApplication::applicationFilePath(), {QStringLiteral("--layout-helper")});
        TTextMeasure::SetLimits(TTextMeasure::kDeadlineMs, -1, -1);
    });

    // An article printed for a patient, stretched to its text, on pages that say how many they are.
    TMemorySource rows({QStringLiteral("cContent")}, {{QStringLiteral("<p>少盐饮食 %1</p>").arg(QUuid::createUuid().toString())}});
    TReportTemplate t;
    t.bands << Band(TBandType::MasterData, 10, {ArticleObject(0)})
            << Band(TBandType::PageFooter, 8, {TextObject(0, 0, 180, 8, QStringLiteral("第 [PAGE#] 页 / 共 [TOTALPAGES] 页"))});
    TReportEngine engine;
    engine.SetTemplate(t);
    engine.SetDataSource(ReportNames::Master, &rows);
    const TPreparedReport report = engine.PrepareReport();

    for (int paint = 0; paint < 2; ++paint)
        for (int page = 0; page < report.PageCount(); ++page)
            QVERIFY(!RenderReportPage(report, page, kDpi).isNull());
    const TPageItem item = report.pages[0].items[0];
    QCOMPARE(item.kind, TObjectKind::RichText);
    const QString problem = report.RichText(item)->Problem();
    QVERIFY(!problem.isEmpty());
    // The search reads it as it prints, and so do the exports.
    const QString refusal = report.PlainText(item);
    QCOMPARE(refusal, TSafeTextDocument::RefusalText(problem));
    for (const auto &[format, name] : {std::pair(TReportExportFormat::Text, "报表.txt"), std::pair(TReportExportFormat::Html, "报表.html"),
                                       std::pair(TReportExportFormat::Csv, "报表.csv")}) {
        const QString file = dir.filePath(QString::fromUtf8(name));
        ExportReport(report, format, file);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY2(QString::fromUtf8(f.readAll()).contains(refusal.left(10)), name);
    }
    // A copy of the report (the preview keeps its own) reads the same texts.
    const TPreparedReport copy = report;
    QCOMPARE(copy.PlainText(copy.pages[0].items[0]), refusal);

    QFile f(asked);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll().count('\n'), 1);
}

void tst_uTReportPages::richTextPartsMakeTheWholeText_data()
{
    QTest::addColumn<QString>("html");
    const QString sentence = QStringLiteral("膳食纤维有助于控制血糖，建议每日摄入二十五至三十克。").repeated(3);
    QTest::newRow("wrapped paragraphs, a break, an empty paragraph")
        << QStringLiteral("<p>一、%1</p><p>二、%1<br>换行后%1</p><p></p><p>三、%1</p>").arg(sentence);
    QTest::newRow("a list") << QStringLiteral("<p>要点：</p><ul><li>%1</li><li>少盐</li></ul><ol><li>少油</li><li>%1</li></ol>").arg(sentence);
    QTest::newRow("a table") << QStringLiteral("<p>食物交换份：</p><table border=\"1\"><tr><td>谷薯类</td><td>25 g</td></tr>"
                                               "<tr><td>蔬菜类</td><td>500 g</td></tr></table><p>%1</p>")
                                    .arg(sentence);
}

// Would break if a piece of a rich text split over pages lost or repeated what lies at its
// ends: the pieces cut after any line, put together, are the text once.
void tst_uTReportPages::richTextPartsMakeTheWholeText()
{
    QFETCH(QString, html);
    const TLaidRichText laid(html, TReportFont(), 60);
    const std::vector<double> &bottoms = laid.LineBottomsMm();
    QVERIFY(bottoms.size() >= 8);
    const double inf = std::numeric_limits<double>::infinity();
    for (size_t cut = 0; cut < bottoms.size(); ++cut) {
        const QString before = laid.PlainText(-inf, bottoms[cut]);
        const QString after = laid.PlainText(bottoms[cut], inf);
        QCOMPARE(before + after, laid.PlainText());
        QCOMPARE(after.isEmpty(), cut + 1 == bottoms.size());
    }
    // Cuts inside lines (a line taller than a page is clipped): a line goes with its top.
    const double third = laid.HeightMm() / 3;
    QCOMPARE(laid.PlainText(-inf, third) + laid.PlainText(third, 2 * third) + laid.PlainText(2 * third, inf), laid.PlainText());
}

// Would break if a page holding more rich text than the layouts keep let its own texts go while
// it is painted, laying them all out again at every paint, or if the texts of a page left were
// never let go.
void tst_uTReportPages::aPageOverTheLayoutCapIsLaidOutOnce()
{
    // Each page holds three articles of two fifths of the cap each.
    const int perPage = 3;
    const QString paragraph = QStringLiteral("<p>%1</p>").arg(QStringLiteral("膳食纤维有助于控制血糖，建议每日摄入二十五至三十克。").repeated(12));
    const QString body = paragraph.repeated(int(TRichTextLayouts::kMaxKeptChars * 2 / 5 / paragraph.size()));
    TPreparedReport report;
    report.styles.push_back(TItemStyle());
    for (int p = 0; p < 2; ++p) {
        TReportPage page;
        for (int i = 0; i < perPage; ++i) {
            TPageItem item;
            item.kind = TObjectKind::RichText;
            item.rect = QRectF(10, 10 + i * 90, 180, 80);
            item.text = QStringLiteral("<p>第%1页第%2篇</p>").arg(p).arg(i) + body;
            page.items.push_back(item);
        }
        report.pages.push_back(page);
    }
    const auto laidOut = [&] { return report.richTexts->LaidOutCount(); };
    // The texts a paint of the page laid out (-1: it painted nothing).
    const auto paint = [&](int page) -> qint64 {
        const qint64 before = laidOut();
        if (RenderReportPage(report, page, 30).isNull())
            return -1;
        return laidOut() - before;
    };
    QCOMPARE(paint(0), qint64(perPage));
    QCOMPARE(paint(0), qint64(0));
    QCOMPARE(paint(1), qint64(perPage));
    QCOMPARE(paint(1), qint64(0));
    // The cap holds across pages: the first page's texts were let go for the second's.
    QVERIFY(paint(0) > 0);
}

int main(int argc, char *argv[])
{
    // The test binary is also a layout helper, and the stand-in of one that spins on every text it
    // is given, noting each in a file.
    if (argc >= 2 && qstrcmp(argv[1], "--layout-helper") == 0) {
        QGuiApplication app(argc, argv);
        return TTextMeasure::RunWorker();
    }
    if (argc >= 3 && qstrcmp(argv[1], "--spinning-helper") == 0) {
        QGuiApplication app(argc, argv);
        const QString asked = QString::fromLocal8Bit(argv[2]);
        return TTextMeasure::RunWorker([asked](int) {
            QFile f(asked);
            if (f.open(QIODevice::Append))
                f.write("asked\n");
            f.close();
            volatile quint64 spins = 0;
            for (;;)
                spins = spins + 1;
        });
    }
    QGuiApplication app(argc, argv);
    tst_uTReportPages test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_uTReportPages.moc"

