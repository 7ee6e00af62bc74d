// The preview window over a prepared report: page navigation, zoom, export from the window and
// printing a page range on a printer (a PDF printer here).
#include "ReportFixtures.h"
#include "TestSupport.h"
#include "wReportPreview.h"

#include <QComboBox>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

TPreparedReport threePages()
{
    static TMemorySource rows({QStringLiteral("cName"), QStringLiteral("cContent")},
                              {{QStringLiteral("张三"), QStringLiteral("第一次就诊")}, {QStringLiteral("李四"), QStringLiteral("复诊")},
                               {QStringLiteral("王五"), QStringLiteral("出院随访")}});
    TReportTemplate t;
    TReportBand data = Band(TBandType::MasterData, 40, {TextObject(0, 0, 100, 10, QStringLiteral("姓名：[cName]")),
                                                        TextObject(0, 10, 100, 10, QStringLiteral("[cContent]"))});
    data.startNewPage = true;
    t.bands << data << Band(TBandType::PageFooter, 8, {TextObject(0, 0, 180, 8, QStringLiteral("第 [PAGE#] 页 / 共 [TOTALPAGES] 页"))});
    TReportEngine engine;
    engine.SetTemplate(t);
    engine.SetDataSource(ReportNames::Master, &rows);
    TPreparedReport r = engine.PrepareReport();
    r.title = QStringLiteral("就诊记录");
    return r;
}

int pdfPages(const QString &file)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    if (!info.waitForFinished(30000))
        return -1;
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

class tst_wReportPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void navigatesAndZooms();
    void exportsFromTheWindow();
    void printsAPageRange();
};

void tst_wReportPreview::navigatesAndZooms()
{
    const TPreparedReport report = threePages();
    QCOMPARE(report.PageCount(), 3);
    TfmReportPreview w(report);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("就诊记录 - 报表预览"));
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lblPageCount"))->text(), QStringLiteral("/ 3 页"));
    auto *next = w.findChild<QToolButton *>(QStringLiteral("btnNext"));
    auto *last = w.findChild<QToolButton *>(QStringLiteral("btnLast"));
    auto *first = w.findChild<QToolButton *>(QStringLiteral("btnFirst"));
    auto *page = w.findChild<QSpinBox *>(QStringLiteral("edtPage"));
    auto *scroll = w.findChild<QScrollArea *>(QStringLiteral("scrollArea"));
    QVERIFY(!first->isEnabled());

    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(w.CurrentPage(), 1);
    QCOMPARE(page->value(), 2);
    QCOMPARE(scroll->verticalScrollBar()->value(), w.PageView()->PageTop(1) - 6);
    QTest::mouseClick(last, Qt::LeftButton);
    QCOMPARE(w.CurrentPage(), 2);
    QVERIFY(!next->isEnabled() && !last->isEnabled());
    page->setValue(1);
    QCOMPARE(w.CurrentPage(), 0);
    QVERIFY(!first->isEnabled() && next->isEnabled());

    // Page width fills the view; 100% is the paper's own size; whole page fits its height.
    const double pxPerMm = w.PageView()->logicalDpiX() / 25.4;
    QVERIFY(std::abs(210 * pxPerMm * w.Zoom() - (scroll->viewport()->width() - 24)) < 2);
    auto *zoom = w.findChild<QComboBox *>(QStringLiteral("cboZoom"));
    zoom->setCurrentIndex(zoom->findText(QStringLiteral("100%")));
    QCOMPARE(w.Zoom(), 1.0);
    QVERIFY(std::abs(w.PageView()->width() - (210 * pxPerMm + 24)) < 2);
    zoom->setCurrentIndex(zoom->findText(QStringLiteral("整页")));
    QVERIFY(297 * pxPerMm * w.Zoom() <= scroll->viewport()->height() - 23);
    // Scrolling to the last page moves the page number with it.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QCOMPARE(w.CurrentPage(), 2);
    QCOMPARE(page->value(), 3);
}

void tst_wReportPreview::exportsFromTheWindow()
{
    const TPreparedReport report = threePages();
    TfmReportPreview w(report);
    QTemporaryDir dir;
    TMessageRecorder messages;
    const QString pdf = dir.filePath(QStringLiteral("就诊记录.pdf"));
    QVERIFY(w.ExportTo(TReportExportFormat::Pdf, pdf));
    QCOMPARE(pdfPages(pdf), 3);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("报表已导出到：\n") + pdf});
    // A failure is shown, not swallowed.
    QVERIFY(!w.ExportTo(TReportExportFormat::Csv, dir.filePath(QStringLiteral("无/此/目录.csv"))));
    QCOMPARE(messages.sink().entries.last().kind, TMessageSink::Kind::Warning);
    QVERIFY(messages.texts().last().startsWith(QStringLiteral("无法写入文件：")));
}

void tst_wReportPreview::printsAPageRange()
{
    const TPreparedReport report = threePages();
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = dir.filePath(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(file);
    QVERIFY(PrintPreparedReport(report, printer, 2, 3));
    QCOMPARE(pdfPages(file), 2);
    QVERIFY(PrintPreparedReport(report, printer));
    QCOMPARE(pdfPages(file), 3);
}

QTEST_MAIN(tst_wReportPreview)
#include "tst_wReportPreview.moc"
