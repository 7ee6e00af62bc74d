// Rich text over many pages, as the preview and the exports read it.
//
// Repaint: a report page holding more rich text than the report keeps laid out (three articles of
// two fifths of the cap each, 2.5 M characters), painted again as the preview repaints it. Anchor,
// in the same run, the sides alternated: a page holding one of the three, repainted. Goal: a
// repaint of the page over the cap within 4x of the anchor (it paints three articles where the
// anchor paints one: nothing of it is laid out again).
//
// HTML: an article of about 300 K characters split over some 140 pages, exported as HTML. Anchor,
// in the same run, the sides alternated: the text export of the same report, which writes each
// piece once. Goals: within 2x of the anchor, and the file within 1.5x of the article's markup as
// written for a text printed whole (each piece written once).
//
//   bench_reportpieces [--runs N]
#include "BenchSupport.h"
#include "ReportFixtures.h"
#include "uTHeap.h"
#include "uTReportExport.h"
#include "uTSafeTextDocument.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

QString articleBody(qsizetype chars)
{
    const QString paragraph = QStringLiteral("<p>%1</p>").arg(QStringLiteral("膳食纤维有助于控制血糖，建议每日摄入二十五至三十克。").repeated(12));
    return paragraph.repeated(int(chars / paragraph.size()));
}

TPreparedReport pageOfArticles(int articles)
{
    const QString body = articleBody(TRichTextLayouts::kMaxKeptChars * 2 / 5);
    TPreparedReport report;
    report.styles.push_back(TItemStyle());
    TReportPage page;
    for (int i = 0; i < articles; ++i) {
        TPageItem item;
        item.kind = TObjectKind::RichText;
        item.rect = QRectF(10, 10 + i * 90, 180, 80);
        item.text = QStringLiteral("<p>第%1篇</p>").arg(i + 1) + body;
        page.items.push_back(item);
    }
    report.pages.push_back(page);
    return report;
}

} // namespace

int main(int argc, char **argv)
{
    ConfigureHeap();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = std::max(1, argValue(app.arguments(), QStringLiteral("--runs"), QStringLiteral("7")).toInt());
    QTextStream out(stdout);
    const TLoadSpan load;

    // Repaint.
    const TPreparedReport overCap = pageOfArticles(3);
    const TPreparedReport anchorPage = pageOfArticles(1);
    constexpr double kDpi = 96;
    // The first paint of each lays its texts out; what is timed is a paint after it.
    RenderReportPage(overCap, 0, kDpi);
    RenderReportPage(anchorPage, 0, kDpi);
    TStats repaint, repaintAnchor;
    for (int run = 0; run < runs; ++run) {
        const auto path = [&] { repaint.add(timed([&] { RenderReportPage(overCap, 0, kDpi); })); };
        const auto anchor = [&] { repaintAnchor.add(timed([&] { RenderReportPage(anchorPage, 0, kDpi); })); };
        Alternate(run, path, anchor);
    }

    // HTML.
    const QString article = articleBody(300'000);
    const TPreparedReport split = ArticleReport(article);
    QTemporaryDir dir;
    const QString html = dir.filePath(QStringLiteral("article.html"));
    const QString text = dir.filePath(QStringLiteral("article.txt"));
    TStats exportHtml, exportText;
    for (int run = 0; run < runs; ++run) {
        const auto path = [&] { exportHtml.add(timed([&] { ExportReport(split, TReportExportFormat::Html, html); })); };
        const auto anchor = [&] { exportText.add(timed([&] { ExportReport(split, TReportExportFormat::Text, text); })); };
        Alternate(run, path, anchor);
    }
    const double markupMb = TSafeTextDocument::ParsedHtml(article).toUtf8().size() / 1e6;
    const double fileMb = QFileInfo(html).size() / 1e6;

    out << runs << " runs of each side, alternated; " << load.text() << Qt::endl;
    out << "repaint of a page over the layout cap (3 articles, "
        << 3 * overCap.pages[0].items[0].text.size() / 1000 << " K characters): " << repaint.text() << Qt::endl;
    out << "  anchor, a page of one of them:                          " << repaintAnchor.text() << Qt::endl;
    out << "  median ratio " << QString::number(repaint.median() / repaintAnchor.median(), 'f', 2) << "   goal: within 4x" << Qt::endl;
    out << "HTML export of an article of " << article.size() / 1000 << " K characters over " << split.PageCount()
        << " pages: " << exportHtml.text() << Qt::endl;
    out << "  anchor, its text export:                          " << exportText.text() << Qt::endl;
    out << "  median ratio " << QString::number(exportHtml.median() / exportText.median(), 'f', 2) << "   goal: within 2x" << Qt::endl;
    out << "  file " << QString::number(fileMb, 'f', 2) << " MB, the article's markup written whole "
        << QString::number(markupMb, 'f', 2) << " MB   goal: within 1.5x" << Qt::endl;
    return 0;
}
