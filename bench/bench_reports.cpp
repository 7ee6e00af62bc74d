// A 2,000-page master-detail report (2,000 orders of 50 framed lines: 100,000 detail rows)
// written as PDF, from the template and the opened datasets to the closed file: what the
// operator waits for after choosing "PDF". Anchor, alternated with it in the same process: Qt
// alone drawing the same page model into a QPdfWriter, one drawText and one drawRect per cell.
// Memory: the peak of the process before the first report and after the report runs, so that
// what the report adds over its rows shows.
// Goals: PDF under 5 s; the memory the report adds stays flat in the number of pages (run it
// with another page count, "bench_reports 200", to compare).
#include "BenchSupport.h"
#include "TestSupport.h"
#include "uTReportEngine.h"
#include "uTReportExport.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <sys/resource.h>

namespace {

constexpr int kLines = 50;
constexpr int kRuns = 5;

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

// What a program using Qt alone would write for the same pages.
void anchorPdf(const TPreparedReport &report, const QString &fileName)
{
    constexpr int dpi = 600;
    const double px = dpi / 25.4;
    QPdfWriter writer(fileName);
    writer.setResolution(dpi);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    std::vector<QFont> fonts;
    for (const TItemStyle &s : report.styles)
        fonts.push_back(ReportFont(s.font, px, &writer));
    for (int p = 0; p < report.PageCount(); ++p) {
        if (p > 0)
            writer.newPage();
        for (const TPageItem &i : report.pages[size_t(p)].items) {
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


} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    const int kOrders = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 2000;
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
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    const QString anchorFile = dir.filePath(QStringLiteral("anchor.pdf"));
    const long beforeReport = peakMb();
    const auto report = [&] { ReportExport::ToPdf(engine, pdf); };
    QElapsedTimer timer;
    TStats ours{{}, 0};
    timer.start();
    report();
    ours.add(timer.nsecsElapsed() / 1e6);
    const long afterReport = peakMb();
    const qint64 pdfBytes = QFileInfo(pdf).size();

    // The anchor needs the page model in memory; it is made after the report's memory was read.
    const TPreparedReport model = engine.PrepareReport();
    TStats anchor{{}, 0};
    for (int run = 1; run < kRuns; ++run) {
        timer.restart();
        anchorPdf(model, anchorFile);
        anchor.add(timer.nsecsElapsed() / 1e6);
        timer.restart();
        report();
        ours.add(timer.nsecsElapsed() / 1e6);
    }
    timer.restart();
    anchorPdf(model, anchorFile);
    anchor.add(timer.nsecsElapsed() / 1e6);

    size_t items = 0;
    for (const auto &p : model.pages)
        items += p.items.size();
    out << "pages: " << model.PageCount() << ", detail rows: " << detail.RecordCount() << ", page items: " << items << Qt::endl;
    out << "PDF, template and rows to file (min / median / max of " << kRuns << "): " << ours.text() << ", "
        << pdfBytes / 1024 << " KB (goal < 5000 ms)" << Qt::endl;
    out << "anchor, Qt alone drawing the page model: " << anchor.text() << ", " << QFileInfo(anchorFile).size() / 1024 << " KB"
        << Qt::endl;
    out << "peak memory: " << beforeReport << " MB with the rows open, " << afterReport << " MB after the first PDF: the report adds "
        << afterReport - beforeReport << " MB (goal: flat in the number of pages)" << Qt::endl;
    return model.PageCount() == kOrders ? 0 : 1;
}
