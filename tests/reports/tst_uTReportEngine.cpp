// The layout pass: template plus rows become pages. Asserts on the page model (pages, breaks,
// repeated headers, totals, key cells) over rows read from the database, so that the types each
// engine hands back (dates, doubles) print the same way.
#include "ReportFixtures.h"
#include "TestSupport.h"
#include "uTReportEngine.h"
#include "uTReportExport.h"
#include "uTReportPreparedFile.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Orders grouped by ward with their lines, titles, totals per group, page and report, and a
// page footer with the total page count: two pages over the eight orders.
struct OrderReport
{
    TClientDataSet master;
    TClientDataSet detail;
    TReportEngine engine;

    explicit OrderReport(TClientConnection *connection) : master(connection), detail(connection)
    {
        master.SetCommandText(QStringLiteral("SELECT cID, cWard, cPatient, cDate FROM TRptOrder ORDER BY cWard, cID"));
        master.Open();
        detail.SetCommandText(QStringLiteral("SELECT cOrderID, cFood, cWeight FROM TRptLine ORDER BY cOrderID, cFood"));
        detail.Open();

        TReportTemplate t;
        t.page = {210, 297, 15, 10, 15, 10, {}};
        TReportBand masterHeader = Band(TBandType::MasterHeader, 8, {TextObject(0, 0, 40, 8, QStringLiteral("病区/病人"))});
        masterHeader.reprintOnNewPage = true;
        TReportBand group = Band(TBandType::GroupHeader, 8, {TextObject(0, 0, 60, 8, QStringLiteral("病区：[cWard]"))}, QStringLiteral("Ward"));
        group.condition = QStringLiteral("cWard");
        group.reprintOnNewPage = true;
        TReportBand detailBand = Band(TBandType::DetailData, 6, {TextObject(10, 0, 40, 6, QStringLiteral("[cFood]")),
                                                                 TextObject(60, 0, 30, 6, QStringLiteral("[cWeight]"), QStringLiteral("0.0"))});
        detailBand.masterField = QStringLiteral("cID");
        detailBand.detailField = QStringLiteral("cOrderID");
        t.bands << Band(TBandType::Title, 20, {TextObject(0, 0, 180, 20, QStringLiteral("[@REPORT_COMPANYNAME] 配餐单"))})
                << Band(TBandType::PageHeader, 10, {TextObject(0, 0, 180, 10, QStringLiteral("页眉 第[PAGE#]页"))})
                << masterHeader << group
                << Band(TBandType::MasterData, 8, {TextObject(0, 0, 40, 8, QStringLiteral("[cPatient]")),
                                                   TextObject(40, 0, 40, 8, QStringLiteral("[cDate]"), QStringLiteral("yyyy-MM-dd"))})
                << detailBand
                << Band(TBandType::GroupFooter, 8, {TextObject(0, 0, 180, 8, QStringLiteral("小计 [COUNT()] 人 [SUM(frDBDataSetDetail.cWeight)] g"))})
                << Band(TBandType::Summary, 10, {TextObject(0, 0, 180, 10, QStringLiteral("合计 [SUM(frDBDataSetDetail.cWeight)] g，[COUNT()] 人"))})
                << Band(TBandType::PageFooter, 10, {TextObject(0, 0, 180, 10, QStringLiteral("第[PAGE#]页/共[TOTALPAGES]页 本页 [SUM(frDBDataSetDetail.cWeight)] g"))});

        engine.SetTemplate(t);
        engine.SetDataSet(ReportNames::Master, &master);
        engine.SetDataSet(ReportNames::Detail, &detail);
        engine.SetCompanyName(QStringLiteral("第一医院"));
    }
};

// A sheet of 21 labels, 3 across and 7 down: 63.5 x 35 mm, 2.5 mm between columns, 3 mm
// between rows, centred on A4.
TReportTemplate labelSheet(int columns, int rows, bool downFirst)
{
    TReportTemplate t;
    t.page = {210, 297, 7.25, 17, 7.25, 17, {63.5, 35, columns, rows, 2.5, 3, downFirst}};
    t.bands << Band(TBandType::PageHeader, 8, {TextObject(0, 0, 100, 8, QStringLiteral("页眉"))})
            << Band(TBandType::MasterData, 35, {TextObject(2, 1, 59, 8, QStringLiteral("[cName]"))})
            << Band(TBandType::PageFooter, 8, {TextObject(0, 0, 100, 8, QStringLiteral("页脚"))});
    return t;
}

//! The template printed over that many rows of one field, cName: 病人0, 病人1, ...
TPreparedReport printNames(const TReportTemplate &t, int count)
{
    QList<QVariantList> rows;
    for (int i = 0; i < count; ++i)
        rows << QVariantList{QStringLiteral("病人%1").arg(i)};
    const TMemorySource source({QStringLiteral("cName")}, rows);
    TReportEngine engine;
    engine.SetTemplate(t);
    engine.SetDataSource(ReportNames::Master, &source);
    return engine.PrepareReport();
}

} // namespace

class tst_uTReportEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void masterDetailGroupsAndTotalsAcrossAPageBreak();
    void streamedPagesEqualTheHeldOnes_data();
    void streamedPagesEqualTheHeldOnes();
    void longTextContinuesOnTheNextPage();
    void richTextContinuesBetweenLines();
    void aTableRowGrowsAsOne();
    void closedDatasetsPrintTheStaticParts();
    void aFieldTheRowsLackIsNamed();
    void labelsFillTheSheet_data();
    void labelsFillTheSheet();
    void titleAndSummaryTakeALabelEach();
    void aTemplateWithoutLabelsPrintsAsBefore();
    void aReportKeepsToTheFileCaps_data();
    void aReportKeepsToTheFileCaps();

private:
    std::unique_ptr<TTestDatabase> db;
};

void tst_uTReportEngine::initTestCase()
{
    qInfo("database engine: %s", qPrintable(TTestDatabase::engineName()));
    db = std::make_unique<TTestDatabase>();
    const TSqlDialect &d = db->connection()->Dialect();
    db->exec(d.ExpandTypes(QStringLiteral("CREATE TABLE TRptOrder (cID {KEY}, cWard VARCHAR(20), cPatient VARCHAR(40), cDate {DATE})")));
    db->exec(d.ExpandTypes(QStringLiteral("CREATE TABLE TRptLine (cID {KEY}, cOrderID INTEGER, cFood VARCHAR(40), cWeight {FLOAT})")));
    const QStringList wards = {QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("B"),
                               QStringLiteral("B"), QStringLiteral("B"), QStringLiteral("B"), QStringLiteral("C")};
    TClientDataSet ins(db->connection());
    for (int k = 1; k <= 8; ++k) {
        ins.SetCommandText(QStringLiteral("INSERT INTO TRptOrder (cWard, cPatient, cDate) VALUES (:w, :p, :d)"));
        ins.SetParam(QStringLiteral("w"), wards[k - 1]);
        ins.SetParam(QStringLiteral("p"), QStringLiteral("病人%1").arg(k));
        ins.SetParam(QStringLiteral("d"), QDate(2024, 3, k));
        ins.Execute();
        // Lines are inserted in reverse so that the link, not the insert order, groups them.
        for (int j = 5; j >= 1; --j) {
            ins.SetCommandText(QStringLiteral("INSERT INTO TRptLine (cOrderID, cFood, cWeight) VALUES (:o, :f, :w)"));
            ins.SetParam(QStringLiteral("o"), k);
            ins.SetParam(QStringLiteral("f"), QStringLiteral("食物%1-%2").arg(k).arg(j));
            ins.SetParam(QStringLiteral("w"), double(k * 10 + j));
            ins.Execute();
        }
    }
}

void tst_uTReportEngine::masterDetailGroupsAndTotalsAcrossAPageBreak()
{
    OrderReport order(db->connection());
    const TReportEngine &engine = order.engine;
    const TPreparedReport r = engine.PrepareReport();

    // Page 1 holds wards A and B up to the first line of the sixth order (the band heights
    // are fixed, so this is arithmetic, not font metrics).
    QCOMPARE(r.PageCount(), 2);
    const QStringList p1 = PageTexts(r, 0);
    const QStringList p2 = PageTexts(r, 1);
    QCOMPARE(p1.first(), QStringLiteral("第一医院 配餐单"));
    QVERIFY(p1.contains(QStringLiteral("小计 3 人 345 g")));
    QCOMPARE(p1[p1.size() - 3], QStringLiteral("食物6-1"));
    QCOMPARE(p1[p1.size() - 2], QStringLiteral("61.0"));
    QCOMPARE(p1.last(), QStringLiteral("第1页/共2页 本页 886 g"));
    QCOMPARE(p1.count(QStringLiteral("病人1")), 1);
    QCOMPARE(p1.indexOf(QStringLiteral("病人1")) + 1, p1.indexOf(QStringLiteral("2024-03-01")));
    // The detail rows of an order are its own, in query order.
    const int a1 = int(p1.indexOf(QStringLiteral("2024-03-01")));
    QCOMPARE(p1.mid(a1 + 1, 10), (QStringList{QStringLiteral("食物1-1"), QStringLiteral("11.0"), QStringLiteral("食物1-2"), QStringLiteral("12.0"),
                                              QStringLiteral("食物1-3"), QStringLiteral("13.0"), QStringLiteral("食物1-4"), QStringLiteral("14.0"),
                                              QStringLiteral("食物1-5"), QStringLiteral("15.0")}));

    // Page 2 repeats the page header, the column header and the open group's header, then
    // goes on with the second line of the sixth order.
    QCOMPARE(p2.mid(0, 4), (QStringList{QStringLiteral("页眉 第2页"), QStringLiteral("病区/病人"), QStringLiteral("病区：B"), QStringLiteral("食物6-2")}));
    QVERIFY(!p2.contains(QStringLiteral("第一医院 配餐单")));
    const auto repeated = FindText(r, 1, QStringLiteral("病区：B"));
    QVERIFY(repeated && repeated->repeated);
    QVERIFY(!FindText(r, 0, QStringLiteral("病区：B"))->repeated);
    // The group that crossed the page counts and sums over both pages.
    QVERIFY(p2.contains(QStringLiteral("小计 4 人 1160 g")));
    QVERIFY(p2.contains(QStringLiteral("小计 1 人 415 g")));
    QVERIFY(p2.contains(QStringLiteral("合计 1920 g，8 人")));
    QCOMPARE(p2.last(), QStringLiteral("第2页/共2页 本页 1034 g"));

    // Geometry: the repeated headers start right under the page header; the page footer sits
    // on the bottom margin; the body never runs into it.
    QCOMPARE(FindText(r, 1, QStringLiteral("病区/病人"))->rect.top(), 20.0);
    QCOMPARE(FindText(r, 1, QStringLiteral("第2页/"))->rect.top(), 277.0);
    for (int p = 0; p < 2; ++p)
        for (const TPageItem &i : r.pages[size_t(p)].items)
            if (i.band != TBandType::PageFooter)
                QVERIFY2(i.rect.bottom() <= 277.001, qPrintable(i.text));
    // Numbers keep their type for the spreadsheet export.
    QCOMPARE(FindText(r, 0, QStringLiteral("11.0"))->value.toDouble(), 11.0);
}

void tst_uTReportEngine::streamedPagesEqualTheHeldOnes_data()
{
    QTest::addColumn<bool>("note");
    QTest::newRow("orders in groups, fixed bands") << false;
    QTest::newRow("a note that stretches over pages") << true;
}

void tst_uTReportEngine::streamedPagesEqualTheHeldOnes()
{
    // Handed page by page to a sink (the PDF writer of a long report), the report is the one
    // the page model holds, the total page count included from the first page on (the count
    // comes from a first layout that only measures), and the layout keeps no page it has
    // handed over.
    QFETCH(bool, note);
    OrderReport order(db->connection());
    QString text;
    for (int i = 1; i <= 150; ++i)
        text += QStringLiteral("第%1行：患者食欲良好，建议增加优质蛋白摄入。\n").arg(i);
    TMemorySource noteRows({QStringLiteral("cContent")}, {{text}});
    TReportEngine noteReport;
    TReportTemplate t;
    TReportObject memo = TextObject(0, 10, 180, 10, QStringLiteral("[cContent]"));
    memo.stretch = true;
    t.bands << Band(TBandType::MasterData, 30, {TextObject(0, 0, 180, 10, QStringLiteral("记录内容")), memo,
                                                TextObject(0, 22, 180, 8, QStringLiteral("签名：王医生"))})
            << Band(TBandType::PageFooter, 8, {TextObject(0, 0, 180, 8, QStringLiteral("第[PAGE#]页/共[TOTALPAGES]页"))});
    noteReport.SetTemplate(t);
    noteReport.SetDataSource(ReportNames::Master, &noteRows);
    const TReportEngine &engine = note ? noteReport : order.engine;

    const TPreparedReport held = engine.PrepareReport();
    struct Sink : TReportPageSink
    {
        std::vector<TReportPage> pages;
        size_t mostHeld = 0;
        void AddPage(const TPreparedReport &report, const TReportPage &page) override
        {
            mostHeld = std::max(mostHeld, report.pages.size());
            pages.push_back(page);
        }
    } sink;
    QCOMPARE(engine.PrepareReport(sink), held.PageCount());
    QVERIFY(held.PageCount() >= 2);
    QCOMPARE(sink.pages.size(), held.pages.size());
    QCOMPARE(sink.mostHeld, size_t(0)); // the report handed over holds no page of its own
    for (size_t p = 0; p < held.pages.size(); ++p) {
        const auto &want = held.pages[p].items;
        const auto &got = sink.pages[p].items;
        QCOMPARE(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            QCOMPARE(got[i].text, want[i].text);
            QCOMPARE(got[i].rect, want[i].rect);
        }
    }
    QVERIFY2(sink.pages.front().items.back().text.contains(QStringLiteral("/共%1页").arg(held.PageCount())),
             qPrintable(sink.pages.front().items.back().text));
}

void tst_uTReportEngine::longTextContinuesOnTheNextPage()
{
    // A visit note far longer than a page: the text goes on over the following pages, cut
    // between lines, and the line under it lands after its end.
    QString note;
    for (int i = 1; i <= 120; ++i)
        note += QStringLiteral("第%1行：患者食欲良好，建议增加优质蛋白摄入。\n").arg(i);
    note.chop(1);
    TMemorySource rows({QStringLiteral("cContent")}, {{note}});
    TReportTemplate t;
    TReportObject memo = TextObject(0, 10, 180, 10, QStringLiteral("[cContent]"));
    memo.stretch = true;
    memo.wordWrap = true;
    memo.align = Qt::AlignLeft | Qt::AlignTop;
    t.bands << Band(TBandType::MasterData, 30, {TextObject(0, 0, 180, 10, QStringLiteral("记录内容")), memo,
                                                TextObject(0, 22, 180, 8, QStringLiteral("签名：王医生"))});
    TReportEngine engine;
    engine.SetTemplate(t);
    engine.SetDataSource(ReportNames::Master, &rows);
    const TPreparedReport r = engine.PrepareReport();

    QVERIFY2(r.PageCount() >= 3, qPrintable(QString::number(r.PageCount())));
    QString joined;
    int pieces = 0;
    for (int p = 0; p < r.PageCount(); ++p) {
        for (const TPageItem &i : r.pages[size_t(p)].items) {
            if (!i.text.startsWith(QStringLiteral("第")))
                continue;
            QCOMPARE(i.continuation, p > 0);
            QVERIFY(i.rect.bottom() <= 297 - 12 + 0.001);
            if (!joined.isEmpty())
                joined += QLatin1Char('\n');
            joined += i.text;
            ++pieces;
        }
    }
    QCOMPARE(pieces, r.PageCount());
    QCOMPARE(joined, note);
    // The signature follows the end of the note on the last page.
    const auto signature = FindText(r, r.PageCount() - 1, QStringLiteral("签名"));
    QVERIFY(signature);
    const auto lastPiece = FindText(r, r.PageCount() - 1, QStringLiteral("第"));
    QVERIFY(signature->rect.top() >= lastPiece->rect.bottom() - 0.001);

    // Every device draws the lines where the layout put them: on a coarse screen or a fine
    // printer the note's last line ends above the bottom edge, not pushed past it and cut.
    const double bottom = lastPiece->rect.bottom();
    for (double dpi : {96.0, 300.0}) {
        const QImage img = RenderReportPage(r, r.PageCount() - 1, dpi);
        const double px = dpi / 25.4;
        const auto ink = [&](double fromMm, double toMm) {
            int n = 0;
            for (int y = int(fromMm * px); y < int(toMm * px); ++y)
                for (int x = int(lastPiece->rect.left() * px); x < int(lastPiece->rect.right() * px); ++x)
                    n += qGray(img.pixel(x, y)) < 160;
            return n;
        };
        QVERIFY2(ink(bottom - 4.5, bottom - 0.6) > 0, qPrintable(QStringLiteral("%1 dpi: no last line").arg(dpi)));
        QVERIFY2(ink(bottom - 0.5, bottom) == 0, qPrintable(QStringLiteral("%1 dpi: text runs past the bottom").arg(dpi)));
    }
}

void tst_uTReportEngine::richTextContinuesBetweenLines()
{
    // A knowledge article longer than a page: each page shows the next part of the same
    // document, starting where the previous page stopped, at a line boundary.
    QString html;
    for (int i = 1; i <= 60; ++i)
        html += QStringLiteral("<p>第%1段：<b>膳食纤维</b>有助于控制血糖，建议每日摄入 25～30 克。</p>").arg(i);
    const TPreparedReport r = ArticleReport(html);
    QVERIFY(r.PageCount() >= 2);
    std::vector<double> lineBottoms;
    TItemStyle style;
    style.wordWrap = true;
    const double total = RichTextHeight(html, style, 180 - 2 * style.padding, &lineBottoms);
    double shown = 0;
    for (int p = 0; p < r.PageCount(); ++p) {
        const TReportPage page = r.pages[size_t(p)];
        const TPageItem &piece = page.items.front();
        QCOMPARE(piece.kind, TObjectKind::RichText);
        QCOMPARE(piece.continuation, p > 0);
        QVERIFY(std::abs(piece.clipTop - shown) < 0.001);
        if (p > 0) // a cut falls between two lines
            QVERIFY(std::any_of(lineBottoms.begin(), lineBottoms.end(), [&](double b) { return std::abs(b - shown) < 0.001; }));
        shown += piece.rect.height();
    }
    QVERIFY(std::abs(shown - (total + 0.6)) < 0.001);

    // On a screen or a printer too, a page starts with a whole line and the article ends
    // inside its piece.
    for (double dpi : {72.0, 150.0, 300.0}) {
        const double px = dpi / 25.4;
        for (int p = 1; p < r.PageCount(); ++p) {
            const QRectF piece = r.pages[size_t(p)].items.front().rect;
            const QImage img = RenderReportPage(r, p, dpi);
            const auto ink = [&](double top) {
                int n = 0;
                for (int y = int(top * px); y < int((top + 0.5) * px); ++y)
                    for (int x = int(piece.left() * px); x < int(piece.right() * px); ++x)
                        n += qGray(img.pixel(x, y)) < 160;
                return n;
            };
            QVERIFY2(ink(piece.top()) == 0, qPrintable(QStringLiteral("%1 dpi: page %2 starts with a cut line").arg(dpi).arg(p + 1)));
            if (p == r.PageCount() - 1)
                QVERIFY2(ink(piece.bottom() - 0.5) == 0, qPrintable(QStringLiteral("%1 dpi: the article runs past its end").arg(dpi)));
        }
    }
}

void tst_uTReportEngine::aTableRowGrowsAsOne()
{
    // One cell of a row holds a long reference text: the row grows, every cell of it takes
    // the new height, and the next row starts below it.
    TMemorySource rows({QStringLiteral("cItem"), QStringLiteral("cRef")},
                       {{QStringLiteral("三头肌皮褶厚度"), QStringLiteral("男 8.3 mm，女 15.3 mm（标准值的 90% 以上为正常，80%～90% 为轻度营养不良）")},
                        {QStringLiteral("BMI"), QStringLiteral("18.5～23.9")}});
    TReportObject item = TextObject(0, 0, 40, 7, QStringLiteral("[cItem]"));
    TReportObject ref = TextObject(40, 0, 40, 7, QStringLiteral("[cRef]"));
    for (TReportObject *o : {&item, &ref}) {
        o->frame = FrameAll;
        o->wordWrap = true;
        o->stretch = true;
    }
    TReportTemplate t;
    t.bands << Band(TBandType::MasterData, 7, {item, ref});
    TReportEngine engine;
    engine.SetTemplate(t);
    engine.SetDataSource(ReportNames::Master, &rows);
    const TPreparedReport r = engine.PrepareReport();
    const auto longItem = FindText(r, 0, QStringLiteral("三头肌"));
    const auto longRef = FindText(r, 0, QStringLiteral("男 8.3"));
    QVERIFY(longRef->rect.height() > 10);
    QCOMPARE(longItem->rect.height(), longRef->rect.height());
    QCOMPARE(FindText(r, 0, QStringLiteral("BMI"))->rect.top(), longRef->rect.bottom());
    QCOMPARE(FindText(r, 0, QStringLiteral("18.5"))->rect.height(), 7.0);
}

void tst_uTReportEngine::closedDatasetsPrintTheStaticParts()
{
    TClientDataSet closed(db->connection());
    TReportTemplate t;
    t.bands << Band(TBandType::Title, 10, {TextObject(0, 0, 100, 10, QStringLiteral("标题 [@REPORT_COMPANYNAME]"))})
            << Band(TBandType::MasterData, 8, {TextObject(0, 0, 100, 8, QStringLiteral("[frDBDataSetMaster.cName]"))})
            << Band(TBandType::Summary, 8, {TextObject(0, 0, 100, 8, QStringLiteral("共 [COUNT()] 条"))});
    TReportEngine engine;
    engine.SetTemplate(t);
    engine.SetDataSet(ReportNames::Master, &closed);
    engine.SetCompanyName(QStringLiteral("营养科"));
    const TPreparedReport r = engine.PrepareReport();
    QCOMPARE(r.PageCount(), 1);
    QCOMPARE(PageTexts(r, 0), (QStringList{QStringLiteral("标题 营养科"), QStringLiteral("共 0 条")}));
}

void tst_uTReportEngine::aFieldTheRowsLackIsNamed()
{
    TClientDataSet master(db->connection());
    master.SetCommandText(QStringLiteral("SELECT cID, cPatient FROM TRptOrder"));
    master.Open();
    TReportTemplate t;
    t.bands << Band(TBandType::MasterData, 8, {TextObject(0, 0, 100, 8, QStringLiteral("[cPatient] [cCaseNo]"))});
    TReportEngine engine;
    engine.SetTemplate(t);
    engine.SetDataSet(ReportNames::Master, &master);
    try {
        engine.PrepareReport();
        QFAIL("a template with an unknown field was laid out");
    } catch (const EReportError &e) {
        QCOMPARE(e.Message(), QStringLiteral("报表模板引用的字段或变量不存在：cCaseNo"));
    }
}

void tst_uTReportEngine::labelsFillTheSheet_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("columns"); // 0: as many as fit
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("downFirst");
    QTest::newRow("one label") << 1 << 3 << 7 << false;
    QTest::newRow("a full sheet") << 21 << 3 << 7 << false;
    QTest::newRow("one more than a sheet") << 22 << 3 << 7 << false;
    QTest::newRow("two sheets and a part") << 50 << 3 << 7 << false;
    QTest::newRow("counts from the sizes") << 22 << 0 << 0 << false;
    QTest::newRow("down, then across") << 22 << 3 << 7 << true;
}

// Would break if a record missed its label (wrong column, row, gap or order), a sheet took more
// or fewer than 21 labels, or the sheet's headers and footers printed across the labels.
void tst_uTReportEngine::labelsFillTheSheet()
{
    QFETCH(int, records);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(bool, downFirst);
    const TPreparedReport r = printNames(labelSheet(columns, rows, downFirst), records);
    QCOMPARE(r.PageCount(), (records + 20) / 21);
    int printed = 0;
    for (int page = 0; page < r.PageCount(); ++page) {
        QCOMPARE(r.pages[size_t(page)].width, 210.0);
        printed += int(PageTexts(r, page).size());
        QVERIFY(!PageTexts(r, page).contains(QStringLiteral("页眉")) && !PageTexts(r, page).contains(QStringLiteral("页脚")));
    }
    QCOMPARE(printed, records);
    for (int k = 0; k < records; ++k) {
        const int place = k % 21;
        const int column = downFirst ? place / 7 : place % 3;
        const int row = downFirst ? place % 7 : place / 3;
        const auto label = FindText(r, k / 21, QStringLiteral("病人%1").arg(k));
        QVERIFY2(label, qPrintable(QStringLiteral("record %1 not on sheet %2").arg(k).arg(k / 21 + 1)));
        const QPointF expected(7.25 + column * 66 + 2, 17 + row * 38 + 1);
        QVERIFY2(std::abs(label->rect.x() - expected.x()) < 0.001 && std::abs(label->rect.y() - expected.y()) < 0.001,
                 qPrintable(QStringLiteral("record %1 at %2,%3, expected %4,%5")
                                .arg(k).arg(label->rect.x()).arg(label->rect.y()).arg(expected.x()).arg(expected.y())));
    }
}

// Would break if the title or the summary printed over a label (or not at all), or the summary's
// count and the page count missed the labels.
void tst_uTReportEngine::titleAndSummaryTakeALabelEach()
{
    TReportTemplate t = labelSheet(3, 7, false);
    t.bands.prepend(Band(TBandType::Title, 10, {TextObject(0, 0, 60, 10, QStringLiteral("第一批"))}));
    t.bands << Band(TBandType::Summary, 10, {TextObject(0, 0, 60, 10, QStringLiteral("共 [COUNT()] 张，[TOTALPAGES] 页"))});
    const TPreparedReport r = printNames(t, 20);
    QCOMPARE(r.PageCount(), 2);
    QCOMPARE(FindText(r, 0, QStringLiteral("第一批"))->rect.topLeft(), QPointF(7.25, 17));
    QCOMPARE(FindText(r, 0, QStringLiteral("病人0"))->rect.topLeft(), QPointF(7.25 + 66 + 2, 17 + 1));
    QCOMPARE(FindText(r, 0, QStringLiteral("病人19"))->rect.topLeft(), QPointF(7.25 + 2 * 66 + 2, 17 + 6 * 38 + 1));
    QCOMPARE(PageTexts(r, 1), QStringList{QStringLiteral("共 20 张，2 页")});
    QCOMPARE(FindText(r, 1, QStringLiteral("共"))->rect.topLeft(), QPointF(7.25, 17));
}

// Would break if a template stored before label sheets (a label stock as its own paper size)
// changed on reading and writing, or stopped printing one label per page.
void tst_uTReportEngine::aTemplateWithoutLabelsPrintsAsBefore()
{
    const QByteArray stored = QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<ReportTemplate version=\"1\" name=\"标签\">\n"
        " <Page width=\"90\" height=\"64\" left=\"0\" top=\"0\" right=\"0\" bottom=\"0\"/>\n"
        " <Band type=\"MasterData\" height=\"60\">\n"
        "  <Text left=\"5\" top=\"4\" width=\"80\" height=\"8\" text=\"[cName]\" font=\"宋体\" size=\"10.5\" align=\"left middle\"/>\n"
        " </Band>\n"
        "</ReportTemplate>\n");
    const TReportTemplate t = TReportTemplate::FromXml(stored);
    QVERIFY(!t.page.IsLabelSheet());
    QCOMPARE(t.ToXml(), stored);
    const TPreparedReport r = printNames(t, 3);
    QCOMPARE(r.PageCount(), 3);
    for (int page = 0; page < 3; ++page) {
        QCOMPARE(PageTexts(r, page), QStringList{QStringLiteral("病人%1").arg(page)});
        QCOMPARE(r.pages[size_t(page)].items.front().rect, QRectF(5, 4, 80, 8));
    }
}

void tst_uTReportEngine::aReportKeepsToTheFileCaps_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("objects");  // in the one band, side by side
    QTest::addColumn<double>("height"); // of the band, mm
    QTest::addColumn<int>("chars");    // of the field each row prints
    QTest::addColumn<QString>("problem");
    const int pages = PreparedReportFile::kMaxPages;
    const int text = PreparedReportFile::kMaxTextChars;
    QTest::newRow("the most pages") << pages << 1 << 250.0 << 4 << QString();
    QTest::newRow("a page more") << pages + 1 << 1 << 250.0 << 4 << QStringLiteral("报表超出了可显示的上限：超过%1页。").arg(pages);
    QTest::newRow("the longest text") << 1 << 1 << 10.0 << text << QString();
    QTest::newRow("a character more") << 1 << 1 << 10.0 << text + 1 << QStringLiteral("报表超出了可显示的上限：一项文字超过%1个字符。").arg(text);
    QTest::newRow("a file past its size") << 70 << 1 << 10.0 << text
                                          << QStringLiteral("报表太大，不能保存为报表文件（文件将超过%1MB）；可以打印或导出。")
                                                 .arg(PreparedReportFile::kMaxFileBytes / (1024 * 1024));
    QTest::newRow("items past a page's") << 270 << 100 << 1.0 << 1
                                         << QStringLiteral("报表超出了可显示的上限：一页超过%1项。").arg(PreparedReportFile::kMaxItemsPerPage);
}

// What the preview prepares it can save and open again: a report past what a prepared-report
// file holds is refused as it is laid out, naming the cap, or, when only its file would be too
// large, refused as a file; nothing is written that would not open again. One at the caps opens
// again whole.
void tst_uTReportEngine::aReportKeepsToTheFileCaps()
{
    QFETCH(int, rows);
    QFETCH(int, objects);
    QFETCH(double, height);
    QFETCH(int, chars);
    QFETCH(QString, problem);
    const QString value(chars, QLatin1Char('x'));
    const TMemorySource source({QStringLiteral("cName")}, QList<QVariantList>(rows, QVariantList{value}));
    QList<TReportObject> cells;
    for (int i = 0; i < objects; ++i)
        cells << TextObject(i * 1.8, 0, 1.8, height, QStringLiteral("[cName]"));
    TReportTemplate t;
    t.bands << Band(TBandType::MasterData, height, cells);
    TReportEngine engine;
    engine.SetTemplate(t);
    engine.SetDataSource(ReportNames::Master, &source);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("上限.frp"));
    QString answer;
    try {
        const TPreparedReport report = engine.PrepareReport();
        PreparedReportFile::Save(report, file);
        const TPreparedReport opened = PreparedReportFile::Load(file);
        QCOMPARE(opened.PageCount(), report.PageCount());
        QCOMPARE(PageTexts(opened, opened.PageCount() - 1), PageTexts(report, report.PageCount() - 1));
    } catch (const EReportError &e) {
        answer = e.Message();
    }
    QCOMPARE(answer, problem);
    QCOMPARE(QFile::exists(file), problem.isEmpty());
}

QTEST_MAIN(tst_uTReportEngine)
#include "tst_uTReportEngine.moc"
