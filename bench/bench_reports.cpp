// A long master-detail report (orders of 50 framed lines, one order a page: 2,000 pages hold
// 100,000 detail rows) on the program's path: laid out and shown in the preview window, then
// printed to a PDF file (the preview's printing, on a printer that writes a file) and exported as
// PDF (the preview's export). Anchor, in the same process: Qt alone drawing the same pages
// through a QPrinter with the print's settings, one drawText and one drawRect per cell, from pages
// already in memory; it runs before the path's printing in every other process and after it in
// the others.
// Memory: what the path adds to the process's peak over the peak with the rows open, at 200 and
// at 2,000 pages (taken in the processes whose anchor runs last).
// Goals: preview then print under 5 s and within 1.1x of the anchor, and preview then export
// under 5 s, at 2,000 pages; the memory added at 2,000 pages within 20 MB of that at 200.
//
//   bench_reports [--runs N]
//
// The preview of a knowledge article of 1 MB (the article report as shipped: title, the article
// stretched over its pages, page numbers of the whole), in a fresh process with nothing kept of
// an earlier check and the layout helpers started ahead as the program's warm-up starts them:
// from the call to the preview's first page painted with the start of the article on it, shown
// while the rest is checked (goal: within 2x of Qt parsing the article and drawing one page of
// it as the report lays it out), to the whole laid out and painted, from when it can be printed,
// and to the first page printed, the print button pressed as soon as it is offered (to a PDF
// file at the printer's resolution, as the print dialog's "print to file" does; goal: within 2x
// of Qt laying the article out whole as the report does). Both anchors
// run in a process of their own, taking turns with the program at going first; the preview as
// it opened before (the whole waited for, then shown) is printed beside for reference.
//
//   bench_reports --article [--runs N]
//
// Each measurement runs in a process of its own (the peak of a process only grows), the page
// counts alternated:
//
//   bench_reports --one <orders> <anchor first: 0 or 1>
//   bench_reports --article-one <side: 0 the preview while checking, 1 Qt drawing one page, 2 the preview as
//                                before, 3 Qt laying the article out whole>
#include "BenchSupport.h"
#include "ReportFixtures.h"
#include "TestSupport.h"
#include "uTHeap.h"
#include "uTLocalTime.h"
#include "uTReportEngine.h"
#include "uTReportExport.h"
#include "uTReportPreparation.h"
#include "uTSafeTextDocument.h"
#include "uTTextMeasure.h"
#include "wReportPreview.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <map>
#include <sys/resource.h>

namespace {

constexpr int kLines = 50;

//! The memory the process holds now, in MB.
long residentMb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 1, 1).toLong() * 4096 / (1024 * 1024);
}

long peakMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

TReportObject text(double x, double w, const QString &t, const QString &format = QString(), bool frame = true)
{
    TReportObject o;
    o.rect = QRectF(x, 0, w, 5);
    o.text = t;
    o.format = format;
    o.frame = frame ? FrameAll : 0;
    o.font.size = 9;
    return o;
}

TReportBand band(TBandType type, double height, QList<TReportObject> objects)
{
    TReportBand b;
    b.type = type;
    b.height = height;
    b.objects = objects;
    return b;
}

TReportTemplate orderTemplate()
{
    TReportTemplate t;
    t.name = QStringLiteral("配餐明细");
    TReportBand masterBand = band(TBandType::MasterData, 12,
                                  {text(0, 60, QStringLiteral("病人：[cPatient]"), QString(), false), text(60, 60, QStringLiteral("[cWard]"), QString(), false),
                                   text(120, 60, QStringLiteral("[cDate]"), QStringLiteral("yyyy年MM月dd日"), false)});
    masterBand.startNewPage = true;
    TReportBand detailHeader = band(TBandType::DetailHeader, 5,
                                    {text(0, 15, QStringLiteral("序号")), text(15, 20, QStringLiteral("餐别")), text(35, 85, QStringLiteral("食物")),
                                     text(120, 30, QStringLiteral("重量(g)")), text(150, 30, QStringLiteral("金额(元)"))});
    detailHeader.reprintOnNewPage = true;
    TReportBand detailBand = band(TBandType::DetailData, 4.6,
                                  {text(0, 15, QStringLiteral("[LINE#]")), text(15, 20, QStringLiteral("[cMeal]")), text(35, 85, QStringLiteral("[cFood]")),
                                   text(120, 30, QStringLiteral("[cWeight]"), QStringLiteral("0.0")),
                                   text(150, 30, QStringLiteral("[cPrice]"), QStringLiteral("#,##0.00"))});
    detailBand.masterField = QStringLiteral("cID");
    detailBand.detailField = QStringLiteral("cOrderID");
    t.bands << masterBand << detailHeader << detailBand
            << band(TBandType::DetailFooter, 6,
                    {text(0, 120, QStringLiteral("合计 [COUNT()] 项")), text(120, 30, QStringLiteral("[SUM(cWeight)]"), QStringLiteral("0.0")),
                     text(150, 30, QStringLiteral("[SUM(cPrice)]"), QStringLiteral("#,##0.00"))})
            << band(TBandType::PageFooter, 8, {text(0, 180, QStringLiteral("第 [PAGE#] 页 / 共 [TOTALPAGES] 页"), QString(), false)});
    return t;
}

// What a program using Qt alone would print for the same pages: a QPrinter with the settings the
// path's printing takes (high resolution, a PDF file, the full A4 page without margins), one
// drawText and one drawRect per cell.
void anchorPrint(const TPreparedReport &report, const std::vector<TReportPage> &pages, const QString &fileName)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    const double px = printer.resolution() / 25.4;
    QPainter painter(&printer);
    std::vector<QFont> fonts;
    for (const TItemStyle &s : report.styles)
        fonts.push_back(ReportFont(s.font, px, &printer));
    for (size_t p = 0; p < pages.size(); ++p) {
        if (p > 0)
            printer.newPage();
        for (const TPageItem &i : pages[p].items) {
            const TItemStyle &s = report.styles[size_t(i.style)];
            const QRectF r(i.rect.left() * px, i.rect.top() * px, i.rect.width() * px, i.rect.height() * px);
            painter.setFont(fonts[size_t(i.style)]);
            painter.setPen(QPen(Qt::black, s.frameWidth * px));
            painter.drawText(r, s.align, i.text);
            if (s.frame)
                painter.drawRect(r);
        }
    }
}

//! One measurement: the path and the anchor at a page count, one line of name=value pairs.
int measureOne(int kOrders, bool anchorFirst)
{
    QTextStream out(stdout);
    TTestDatabase db;
    const TSqlDialect &d = db.connection()->Dialect();
    db.exec(d.ExpandTypes(QStringLiteral("CREATE TABLE BOrder (cID {KEY}, cPatient VARCHAR(40), cWard VARCHAR(20), cDate {DATE})")));
    db.exec(d.ExpandTypes(QStringLiteral("CREATE TABLE BLine (cID {KEY}, cOrderID INTEGER, cMeal VARCHAR(10), cFood VARCHAR(40), cWeight {FLOAT}, cPrice {FLOAT})")));
    {
        TTransactionGuard guard(db.connection());
        TClientDataSet order(db.connection());
        order.SetCommandText(QStringLiteral("INSERT INTO BOrder (cPatient, cWard, cDate) VALUES (:p, :w, :d)"));
        TClientDataSet line(db.connection());
        line.SetCommandText(QStringLiteral("INSERT INTO BLine (cOrderID, cMeal, cFood, cWeight, cPrice) VALUES (:o, :m, :f, :w, :p)"));
        const QStringList meals = {QStringLiteral("早餐"), QStringLiteral("午餐"), QStringLiteral("晚餐"), QStringLiteral("加餐")};
        for (int o = 1; o <= kOrders; ++o) {
            order.SetParam(QStringLiteral("p"), QStringLiteral("病人%1").arg(o));
            order.SetParam(QStringLiteral("w"), QStringLiteral("%1病区").arg(o % 7 + 1));
            order.SetParam(QStringLiteral("d"), QDate(2024, 1, 1).addDays(o % 365));
            order.Execute();
            for (int l = 1; l <= kLines; ++l) {
                line.SetParam(QStringLiteral("o"), o);
                line.SetParam(QStringLiteral("m"), meals[l % 4]);
                line.SetParam(QStringLiteral("f"), QStringLiteral("食物%1（鸡蛋、牛奶、米饭）").arg(l));
                line.SetParam(QStringLiteral("w"), 50.0 + l * 1.5);
                line.SetParam(QStringLiteral("p"), 0.35 * l);
                line.Execute();
            }
        }
        guard.Commit();
    }

    TClientDataSet master(db.connection());
    master.SetCommandText(QStringLiteral("SELECT cID, cPatient, cWard, cDate FROM BOrder ORDER BY cID"));
    master.Open();
    TClientDataSet detail(db.connection());
    detail.SetCommandText(QStringLiteral("SELECT cOrderID, cMeal, cFood, cWeight, cPrice FROM BLine ORDER BY cOrderID, cID"));
    detail.Open();

    TReportEngine engine;
    engine.SetTemplate(orderTemplate());
    engine.SetDataSet(ReportNames::Master, &master);
    engine.SetDataSet(ReportNames::Detail, &detail);

    QTemporaryDir dir;
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    const QString exported = dir.filePath(QStringLiteral("exported.pdf"));
    const QString anchorFile = dir.filePath(QStringLiteral("anchor.pdf"));
    const long before = peakMb();
    const long beforeRss = residentMb();

    // The preview: the report laid out, the window made and its first page painted.
    TPreparedReport report;
    std::unique_ptr<TfmReportPreview> preview;
    const double prepare = timed([&] {
        report = engine.PrepareReport();
        preview = std::make_unique<TfmReportPreview>(report);
        preview->show();
        preview->PageView()->repaint();
    });
    const long preparedRss = residentMb();
    // The anchor needs the pages in memory: where it runs first (every other process, so that
    // the sides alternate), the path's memory is not taken.
    const auto runAnchor = [&] {
        std::vector<TReportPage> pages;
        for (const TReportPage &p : report.pages)
            pages.push_back(p);
        return timed([&] { anchorPrint(report, pages, anchorFile); });
    };
    const double anchor = anchorFirst ? runAnchor() : 0;
    const double print = timed([&] {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        if (!PrintPreparedReport(report, printer))
            qFatal("the report did not print");
    });
    const long printedPeak = peakMb();
    const double exportPdf = timed([&] { ExportReport(report, TReportExportFormat::Pdf, exported); });
    preview.reset();
    const long after = peakMb();

    const double anchorAfter = anchorFirst ? anchor : runAnchor();

    size_t items = 0;
    for (const TReportPage &p : report.pages)
        items += p.items.size();
    out << "pages=" << report.PageCount() << " items=" << items << " prepare=" << prepare << " print=" << print
        << " export=" << exportPdf << " anchor=" << anchorAfter << " anchorFirst=" << int(anchorFirst)
        << " added=" << (anchorFirst ? -1 : after - before) << " rows=" << before << " preview=" << preparedRss - beforeRss
        << " printing=" << printedPeak - before
        << " printedKB=" << QFileInfo(printed).size() / 1024 << " exportedKB=" << QFileInfo(exported).size() / 1024
        << " anchorKB=" << QFileInfo(anchorFile).size() / 1024 << Qt::endl;
    return report.PageCount() == kOrders ? 0 : 1;
}

//! An ordinary article of about 1 MB, within what a report's item may hold (1 MiB): 4,100
//! sections of a heading and a paragraph of 220 letters.
QString articleOf1Mb()
{
    static const QString sentence = QStringLiteral("低盐饮食有助于控制血压，每日食盐不超过5克。Eat less salt, and more vegetables. ");
    const QString paragraph = sentence.repeated(220 / sentence.size() + 1).left(220);
    QString html = QStringLiteral("<html><head><style type=\"text/css\">p, li { white-space: pre-wrap; }</style></head><body>");
    for (int i = 0; i < 4100; ++i)
        html += QStringLiteral("<h2>第%1节 饮食原则</h2><p>%2</p>").arg(i + 1).arg(paragraph);
    return html + QStringLiteral("</body></html>");
}

//! The article report as shipped: the title, the author, the article stretched over its pages.
TReportTemplate articleTemplate()
{
    TReportTemplate t;
    t.name = QStringLiteral("营养知识");
    TReportObject title = text(0, 180, QStringLiteral("[cTitle]"), QString(), false);
    title.rect = QRectF(0, 2, 180, 10);
    title.font.size = 16;
    TReportObject article;
    article.kind = TObjectKind::RichText;
    article.rect = QRectF(0, 21, 180, 8);
    article.text = QStringLiteral("[cContent]");
    article.font.family = QStringLiteral("宋体");
    article.font.size = 10.5;
    article.stretch = true;
    TReportBand master = band(TBandType::MasterData, 30, {title, article});
    t.bands << band(TBandType::Title, 22, {text(0, 180, QStringLiteral("营养知识"), QString(), false)}) << master
            << band(TBandType::PageFooter, 9, {text(100, 80, QStringLiteral("第 [PAGE#] 页 / 共 [TOTALPAGES] 页"), QString(), false)});
    return t;
}

//! The article's text on the first page of a report, as laid out there.
QString firstRichText(const TPreparedReport &report)
{
    if (report.PageCount() == 0)
        return QString();
    for (const TPageItem &item : report.pages[0].items)
        if (item.kind == TObjectKind::RichText)
            return report.PlainText(item);
    return QString();
}

//! One side of the article's preview, one line of name=value pairs.
int articleOne(int side)
{
    QTextStream out(stdout);
    const QString html = articleOf1Mb();
    const TReportTemplate t = articleTemplate();
    TReportObject article;
    for (const TReportBand &b : t.bands)
        for (const TReportObject &o : b.objects)
            if (o.kind == TObjectKind::RichText)
                article = o;
    // Qt's document given a text as the report lays the article out: 720 dpi, the object's width
    // and font.
    constexpr double pxPerMm = 720 / 25.4;
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(720 / 0.0254));
    device.setDotsPerMeterY(qRound(720 / 0.0254));
    const auto given = [&](QTextDocument &doc, const QString &text) {
        doc.documentLayout()->setPaintDevice(&device);
        doc.setDefaultFont(ReportFont(article.font, pxPerMm, &device));
        doc.setDocumentMargin(0);
        doc.setTextWidth(article.rect.width() * pxPerMm);
        doc.setHtml(text);
    };
    // The fonts loaded, as in a program that has shown its windows: on both sides alike.
    {
        QTextDocument warm;
        given(warm, QStringLiteral("<h2>第1节 饮食原则</h2><p>低盐饮食有助于控制血压。Eat less salt.</p>"));
        QImage shown(200, 200, QImage::Format_RGB32);
        QPainter painter(&shown);
        warm.drawContents(&painter);
    }
    if (side == 1) {
        // Qt alone: one page of the article drawn.
        const double page = timed([&] {
            QTextDocument doc;
            given(doc, html);
            QImage shown(qRound(210 * 96 / 25.4), qRound(297 * 96 / 25.4), QImage::Format_RGB32);
            QPainter painter(&shown);
            painter.scale(96 / 720.0, 96 / 720.0);
            doc.drawContents(&painter, QRectF(0, 0, doc.textWidth(), 250 * pxPerMm));
        });
        out << "onePage=" << page << Qt::endl;
        return 0;
    }
    if (side == 3) {
        // Qt alone: the article laid out whole, in a process of its own (after the page, its
        // glyphs and shaping would be cached).
        const double whole = timed([&] {
            QTextDocument doc;
            given(doc, html);
            doc.size();
        });
        out << "whole=" << whole << Qt::endl;
        return 0;
    }
    // The helpers the program's warm-up starts, ready.
    TTextMeasure::StartAhead();
    TSafeTextDocument::StartCheckingAhead();
    {
        TSafeTextDocument warm;
        bool ready = false;
        warm.SetLater(QStringLiteral("<p>%1</p>").arg(QCoreApplication::applicationPid()), false, [&](bool) { ready = true; });
        if (!runUntil([&] { return ready; }, 60000))
            qFatal("the helpers did not start");
    }
    TMemorySource rows({QStringLiteral("cTitle"), QStringLiteral("cContent")}, {{QStringLiteral("低盐饮食"), html}});
    TReportEngine engine;
    engine.SetTemplate(t);
    engine.SetDataSource(ReportNames::Master, &rows);
    const QString start = QStringLiteral("第1节 饮食原则");
    QElapsedTimer clock;
    if (side == 2) {
        clock.start();
        const TPreparedReport report = engine.PrepareReport();
        TfmReportPreview w(report);
        w.show();
        (void)QTest::qWaitForWindowExposed(&w);
        w.grab();
        const double whole = clock.nsecsElapsed() / 1e6;
        if (!firstRichText(report).startsWith(start))
            qFatal("the article is not on the first page");
        out << "before=" << whole << " pages=" << report.PageCount() << Qt::endl;
        return 0;
    }
    clock.start();
    TReportPreparation preparation(engine);
    preparation.Start();
    TfmReportPreview w(preparation);
    w.show();
    (void)QTest::qWaitForWindowExposed(&w);
    double first = -1;
    const auto painted = [&] {
        w.grab();
        return clock.nsecsElapsed() / 1e6;
    };
    if (firstRichText(w.Report()).startsWith(start))
        first = painted();
    if (!runUntil([&] {
            if (first < 0 && firstRichText(w.Report()).startsWith(start))
                first = painted();
            return w.ShowsWhole();
        }, 120000))
        qFatal("the article was not checked in time");
    const double whole = painted();
    if (first < 0)
        first = whole;
    if (!w.Report().PageCount() || !firstRichText(w.Report()).startsWith(start))
        qFatal("the article is not on the first page");
    // Printing offered: the operator prints, and the first page goes to the printer.
    QTemporaryDir printed;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printed.filePath(QStringLiteral("first.pdf")));
    if (!PrintPreparedReport(w.Report(), printer, 1, 1))
        qFatal("the report did not print");
    const double firstPrinted = clock.nsecsElapsed() / 1e6;
    out << "firstPage=" << first << " wholeShown=" << whole << " firstPrinted=" << firstPrinted << " pages=" << w.Report().PageCount()
        << " startShown=" << int(first < whole) << Qt::endl;
    return 0;
}

int articleRuns(const QStringList &args)
{
    QTextStream out(stdout);
    const int runs = std::max(1, argValue(args, QStringLiteral("--runs"), QStringLiteral("5")).toInt());
    const TLoadSpan load;
    out << "load average at the start " << loadAverage() << "; " << runs << " runs, the sides taking turns at going first" << Qt::endl;
    std::map<QString, TStats> s;
    for (int run = 0; run < runs; ++run) {
        QList<int> sides = {0, 1, 2, 3};
        if (run % 2 == 1)
            std::reverse(sides.begin(), sides.end());
        std::map<QString, double> v;
        for (const int side : sides) {
            QTemporaryDir home;
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // Nothing kept of an earlier check.
            env.insert(QStringLiteral("KVS_HOME"), home.path());
            p.setProcessEnvironment(env);
            p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--article-one"), QString::number(side)});
            if (!p.waitForFinished(300000) || p.exitCode() != 0)
                qFatal("side %d failed: %s", side, p.readAllStandardError().constData());
            const QString line = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
            if (run == 0)
                out << "  " << line << Qt::endl;
            for (const QString &pair : line.split(QLatin1Char(' ')))
                v[pair.section(QLatin1Char('='), 0, 0)] = pair.section(QLatin1Char('='), 1).toDouble();
        }
        for (const char *name : {"firstPage", "wholeShown", "firstPrinted", "before", "onePage", "whole"})
            s[QLatin1String(name)].add(v[QLatin1String(name)]);
        s[QStringLiteral("firstPage/onePage")].add(v["firstPage"] / v["onePage"]);
        s[QStringLiteral("wholeShown/whole")].add(v["wholeShown"] / v["whole"]);
        s[QStringLiteral("firstPrinted/whole")].add(v["firstPrinted"] / v["whole"]);
        s[QStringLiteral("before/whole")].add(v["before"] / v["whole"]);
    }
    out << "min / median / max; " << load.text() << " (" << loadAverage() << ")" << Qt::endl;
    out << "  the preview's first page, the article's start on it:  " << s[QStringLiteral("firstPage")].text() << Qt::endl;
    out << "  anchor, Qt parsing it and drawing one page:           " << s[QStringLiteral("onePage")].text() << Qt::endl;
    out << "  the whole shown, printing and exporting offered:      " << s[QStringLiteral("wholeShown")].text() << Qt::endl;
    out << "  the first page printed, pressed when offered:         " << s[QStringLiteral("firstPrinted")].text() << Qt::endl;
    out << "  anchor, Qt laying it out whole as the report does:    " << s[QStringLiteral("whole")].text() << Qt::endl;
    out << "  the preview as it opened before (the whole waited):   " << s[QStringLiteral("before")].text() << Qt::endl;
    for (const char *ratio : {"firstPage/onePage", "wholeShown/whole", "firstPrinted/whole", "before/whole"}) {
        TStats &r = s[QLatin1String(ratio)];
        r.decimals = 2;
        out << "  " << QString::fromLatin1(ratio).leftJustified(53) << r.text().remove(QLatin1String(" ms"))
            << (QLatin1String(ratio) == QLatin1String("before/whole") ? "" : "   goal: within 2") << Qt::endl;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The allocator and the local time zone set as the program sets them at its start; the anchor runs in the same process.
    ConfigureHeap();
    ConfigureLocalTime();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--article-one"))
        return articleOne(args.value(2).toInt());
    if (args.value(1) == QLatin1String("--article"))
        return articleRuns(args);
    if (args.value(1) == QLatin1String("--one"))
        return measureOne(std::max(1, args.value(2).toInt()), args.value(3) == QLatin1String("1"));

    QTextStream out(stdout);
    const int runs = std::max(1, argValue(args, QStringLiteral("--runs"), QStringLiteral("5")).toInt());
    const QList<int> counts = {200, 2000};
    out << "load average at the start " << loadAverage() << "; " << runs << " runs of each page count, alternated" << Qt::endl;
    std::map<int, std::map<QString, TStats>> stats;
    for (int run = 0; run < runs; ++run) {
        for (int k = 0; k < counts.size(); ++k) {
            const int orders = counts[(run + k) % counts.size()];
            QProcess p;
            const bool anchorFirst = (run / counts.size() + k) % 2 == 1;
            p.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--one"), QString::number(orders), anchorFirst ? QStringLiteral("1") : QStringLiteral("0")});
            if (!p.waitForFinished(-1) || p.exitCode() != 0)
                qFatal("the run at %d pages failed: %s", orders, p.readAllStandardError().constData());
            const QString line = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
            std::map<QString, double> v;
            for (const QString &pair : line.split(QLatin1Char(' ')))
                v[pair.section(QLatin1Char('='), 0, 0)] = pair.section(QLatin1Char('='), 1).toDouble();
            auto &s = stats[orders];
            for (const char *name : {"prepare", "print", "export", "anchor"})
                s[QLatin1String(name)].add(v[QLatin1String(name)]);
            if (v["added"] >= 0)
                s[QStringLiteral("added")].add(v["added"]);
            s[QStringLiteral("(prepare+print)/anchor")].add((v["prepare"] + v["print"]) / v["anchor"]);
            s[QStringLiteral("print/anchor")].add(v["print"] / v["anchor"]);
            s[QStringLiteral("prepare+print")].add(v["prepare"] + v["print"]);
            s[QStringLiteral("prepare+export")].add(v["prepare"] + v["export"]);
            if (run == 0)
                out << "  " << line << Qt::endl;
        }
    }
    out << "min / median / max; load average at the end " << loadAverage() << Qt::endl;
    for (const int orders : counts) {
        auto &s = stats[orders];
        s[QStringLiteral("added")].decimals = 0;
        out << orders << " pages:" << Qt::endl;
        out << "  preview (laid out, window, first page):  " << s[QStringLiteral("prepare")].text() << Qt::endl;
        out << "  printing to a PDF file:                   " << s[QStringLiteral("print")].text() << Qt::endl;
        out << "  export as PDF:                            " << s[QStringLiteral("export")].text() << Qt::endl;
        out << "  preview, then print:                      " << s[QStringLiteral("prepare+print")].text() << "   goal < 5000 ms at 2000 pages"
            << Qt::endl;
        out << "  preview, then export:                     " << s[QStringLiteral("prepare+export")].text() << "   goal < 5000 ms at 2000 pages"
            << Qt::endl;
        out << "  anchor, Qt alone printing the pages:      " << s[QStringLiteral("anchor")].text() << Qt::endl;
        for (const char *ratio : {"(prepare+print)/anchor", "print/anchor"}) {
            TStats &r = s[QLatin1String(ratio)];
            r.decimals = 2;
            out << "  " << QString::fromLatin1(ratio).leftJustified(40) << r.text().remove(QLatin1String(" ms"))
                << (QLatin1String(ratio).startsWith(QLatin1Char('(')) ? "   goal: within 1.1 at 2000 pages" : "") << Qt::endl;
        }
        out << "  memory the path adds to the peak:         " << s[QStringLiteral("added")].text().replace(QLatin1String(" ms"), QLatin1String(" MB"))
            << Qt::endl;
    }
    const double grown = stats[2000][QStringLiteral("added")].median() - stats[200][QStringLiteral("added")].median();
    if (std::isnan(grown))
        out << "memory added at 2000 pages over 200 pages: not taken (the memory is taken in every other run: give --runs 2 or more)"
            << Qt::endl;
    else
        out << "memory added at 2000 pages over 200 pages (medians): " << grown << " MB   goal: within 20 MB" << Qt::endl;
    return 0;
}
