// A 200-page master-detail report (200 orders of 50 lines: 10,000 detail rows): the time to
// lay it out, the time to write it as PDF, and the peak memory of the process.
// Goals: layout under 2 s, PDF under 5 s, memory under 300 MB.
#include "TestSupport.h"
#include "uTReportEngine.h"
#include "uTReportExport.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>
#include <sys/resource.h>

namespace {

long peakKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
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

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    TTestDatabase db;
    const TSqlDialect &d = db.connection()->Dialect();
    db.exec(d.ExpandTypes(QStringLiteral("CREATE TABLE BOrder (cID {KEY}, cPatient VARCHAR(40), cWard VARCHAR(20), cDate {DATE})")));
    db.exec(d.ExpandTypes(QStringLiteral("CREATE TABLE BLine (cID {KEY}, cOrderID INTEGER, cMeal VARCHAR(10), cFood VARCHAR(40), cWeight {FLOAT}, cPrice {FLOAT})")));
    {
        TTransactionGuard guard(db.connection());
        TClientDataSet ins(db.connection());
        const QStringList meals = {QStringLiteral("早餐"), QStringLiteral("午餐"), QStringLiteral("晚餐"), QStringLiteral("加餐")};
        for (int o = 1; o <= 200; ++o) {
            ins.SetCommandText(QStringLiteral("INSERT INTO BOrder (cPatient, cWard, cDate) VALUES (:p, :w, :d)"));
            ins.SetParam(QStringLiteral("p"), QStringLiteral("病人%1").arg(o));
            ins.SetParam(QStringLiteral("w"), QStringLiteral("%1病区").arg(o % 7 + 1));
            ins.SetParam(QStringLiteral("d"), QDate(2024, 1, 1).addDays(o));
            ins.Execute();
            for (int l = 1; l <= 50; ++l) {
                ins.SetCommandText(QStringLiteral("INSERT INTO BLine (cOrderID, cMeal, cFood, cWeight, cPrice) VALUES (:o, :m, :f, :w, :p)"));
                ins.SetParam(QStringLiteral("o"), o);
                ins.SetParam(QStringLiteral("m"), meals[l % 4]);
                ins.SetParam(QStringLiteral("f"), QStringLiteral("食物%1（鸡蛋、牛奶、米饭）").arg(l));
                ins.SetParam(QStringLiteral("w"), 50.0 + l * 1.5);
                ins.SetParam(QStringLiteral("p"), 0.35 * l);
                ins.Execute();
            }
        }
        guard.Commit();
    }

    QElapsedTimer timer;
    timer.start();
    TClientDataSet master(db.connection());
    master.SetCommandText(QStringLiteral("SELECT cID, cPatient, cWard, cDate FROM BOrder ORDER BY cID"));
    master.Open();
    TClientDataSet detail(db.connection());
    detail.SetCommandText(QStringLiteral("SELECT cOrderID, cMeal, cFood, cWeight, cPrice FROM BLine ORDER BY cOrderID, cID"));
    detail.Open();
    const qint64 queryMs = timer.elapsed();

    TReportTemplate t;
    t.name = QStringLiteral("配餐明细");
    TReportBand masterBand = band(TBandType::MasterData, 12, {text(0, 60, QStringLiteral("病人：[cPatient]"), QString(), false),
                                                             text(60, 60, QStringLiteral("[cWard]"), QString(), false),
                                                             text(120, 60, QStringLiteral("[cDate]"), QStringLiteral("yyyy年MM月dd日"), false)});
    masterBand.startNewPage = true;
    TReportBand detailHeader = band(TBandType::DetailHeader, 5, {text(0, 15, QStringLiteral("序号")), text(15, 20, QStringLiteral("餐别")),
                                                                 text(35, 85, QStringLiteral("食物")), text(120, 30, QStringLiteral("重量(g)")),
                                                                 text(150, 30, QStringLiteral("金额(元)"))});
    detailHeader.reprintOnNewPage = true;
    TReportBand detailBand = band(TBandType::DetailData, 4.6, {text(0, 15, QStringLiteral("[LINE#]")), text(15, 20, QStringLiteral("[cMeal]")),
                                                               text(35, 85, QStringLiteral("[cFood]")), text(120, 30, QStringLiteral("[cWeight]"), QStringLiteral("0.0")),
                                                               text(150, 30, QStringLiteral("[cPrice]"), QStringLiteral("#,##0.00"))});
    detailBand.masterField = QStringLiteral("cID");
    detailBand.detailField = QStringLiteral("cOrderID");
    t.bands << masterBand << detailHeader << detailBand
            << band(TBandType::DetailFooter, 6, {text(0, 120, QStringLiteral("合计 [COUNT()] 项")), text(120, 30, QStringLiteral("[SUM(cWeight)]"), QStringLiteral("0.0")),
                                                  text(150, 30, QStringLiteral("[SUM(cPrice)]"), QStringLiteral("#,##0.00"))})
            << band(TBandType::PageFooter, 8, {text(0, 180, QStringLiteral("第 [PAGE#] 页 / 共 [TOTALPAGES] 页"), QString(), false)});
    TReportEngine engine;
    engine.SetTemplate(t);
    engine.SetDataSet(ReportNames::Master, &master);
    engine.SetDataSet(ReportNames::Detail, &detail);

    timer.restart();
    const TPreparedReport report = engine.PrepareReport();
    const qint64 layoutMs = timer.elapsed();
    size_t items = 0;
    for (const auto &p : report.pages)
        items += p.items.size();
    const long afterLayout = peakKb();

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bench.pdf"));
    timer.restart();
    ExportReport(report, TReportExportFormat::Pdf, pdf);
    const qint64 pdfMs = timer.elapsed();

    out << "pages: " << report.PageCount() << ", detail rows: " << detail.RecordCount() << ", page items: " << items << Qt::endl;
    out << "queries: " << queryMs << " ms" << Qt::endl;
    out << "layout: " << layoutMs << " ms (goal < 2000 ms)" << Qt::endl;
    out << "PDF: " << pdfMs << " ms, " << QFileInfo(pdf).size() / 1024 << " KB (goal < 5000 ms)" << Qt::endl;
    out << "peak memory: after layout " << afterLayout / 1024 << " MB, after PDF " << peakKb() / 1024 << " MB (goal < 300 MB)" << Qt::endl;
    return report.PageCount() == 200 ? 0 : 1;
}
