// Report templates: the stored XML reads back as written, and texts that are no template of
// this program (or of a newer one) are refused with a message instead of half a report.
#include "uTReportTemplate.h"

#include <QTest>

// Each private slot is run by QTest as a test function, in the order it is declared, under the
// QCoreApplication that QTEST_GUILESS_MAIN creates.
class tst_uTReportTemplate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writeThenReadGivesTheSameTemplate();
    // QTest pairs this with the slot of the same name minus the _data suffix and runs that slot
    // once for each row added here.
    void unreadableTextsAreRefused_data();
    void unreadableTextsAreRefused();
};

void tst_uTReportTemplate::writeThenReadGivesTheSameTemplate()
{
    // Every kind of band and object, and the attributes that differ from their defaults, so
    // that a field the writer forgets or the reader misreads shows up as a difference.
    TReportTemplate t;
    // The name mixes Chinese characters with a double quote, an ampersand and angle brackets, so
    // the writer must escape markup characters and keep non-Latin text intact.
    t.name = QStringLiteral("就诊记录 \"A\" & <B>");
    t.page = {297, 210, 10, 8, 12, 9, {60, 40, 4, 0, 2.5, 1.5, true}};
    TReportBand group;
    group.type = TBandType::GroupHeader;
    group.name = QStringLiteral("Ward");
    group.height = 7.5;
    group.dataSet = QStringLiteral("frDBDataSetMaster");
    group.condition = QStringLiteral("cWard + 'x'");
    group.reprintOnNewPage = true;
    group.startNewPage = true;
    TReportObject text;
    text.kind = TObjectKind::Text;
    text.name = QStringLiteral("Memo1");
    text.rect = QRectF(1.5, 2, 30.25, 6);
    text.text = QStringLiteral("病区：[cWard]\n第二行 'quoted' \"double\"");
    text.format = QStringLiteral("#,##0.00");
    text.font = {QStringLiteral("黑体"), 14, true, true, true};
    text.color = QColor(200, 10, 10);
    text.fill = QColor(240, 240, 240);
    text.align = Qt::AlignRight | Qt::AlignBottom;
    text.wordWrap = true;
    text.stretch = true;
    text.frame = FrameLeft | FrameBottom;
    text.frameWidth = 0.5;
    text.padding = 1;
    group.objects << text;
    TReportObject field;
    field.kind = TObjectKind::Field;
    field.rect = QRectF(40, 0, 20, 6);
    field.text = QStringLiteral("SUM(frDBDataSetDetail.\"cWeight\")");
    field.align = Qt::AlignHCenter | Qt::AlignTop;
    group.objects << field;
    TReportBand data;
    data.type = TBandType::DetailData;
    data.height = 5;
    data.masterField = QStringLiteral("cID");
    data.detailField = QStringLiteral("cOrderID");
    TReportObject line;
    line.kind = TObjectKind::Line;
    line.rect = QRectF(0, 5, 180, 0);
    line.frameWidth = 0.3;
    TReportObject rect;
    rect.kind = TObjectKind::Rect;
    rect.rect = QRectF(0, 0, 10, 5);
    rect.fill = QColor(Qt::yellow);
    TReportObject picture;
    picture.kind = TObjectKind::Picture;
    picture.rect = QRectF(10, 0, 10, 5);
    // The explicit length of 11 keeps the bytes that follow the embedded zero byte; without it,
    // the const char* constructor would stop at the zero and the picture would be cut short.
    picture.picture = QByteArray("\x89PNG\r\n\x1a\n\0\1\2", 11);
    picture.keepAspect = false;
    TReportObject rich;
    rich.kind = TObjectKind::RichText;
    rich.rect = QRectF(20, 0, 100, 5);
    rich.text = QStringLiteral("<p>说明 <b>[cName]</b> &amp; more</p>");
    data.objects << line << rect << picture << rich;
    TReportBand footer;
    footer.type = TBandType::PageFooter;
    footer.printOnFirstPage = false;
    t.bands << group << data << footer;

    // This is a full round trip. A field that ToXml leaves out, or that FromXml reads wrongly,
    // comes back with a value that differs from t.
    const TReportTemplate back = TReportTemplate::FromXml(t.ToXml());
    QCOMPARE(back.name, t.name);
    QVERIFY(back.page == t.page);
    QCOMPARE(back.bands.size(), t.bands.size());
    for (int b = 0; b < t.bands.size(); ++b) {
        QCOMPARE(back.bands[b].objects.size(), t.bands[b].objects.size());
        for (int o = 0; o < t.bands[b].objects.size(); ++o) {
            const TReportObject &x = t.bands[b].objects[o];
            const TReportObject &y = back.bands[b].objects[o];
            QCOMPARE(y.text, x.text);
            QCOMPARE(y.picture, x.picture);
            // Text and picture are compared on their own first, so a failure prints the differing
            // values. The == check then catches any other member, and its message names the band
            // and object index.
            QVERIFY2(y == x, qPrintable(QStringLiteral("band %1 object %2").arg(b).arg(o)));
        }
        // Band equality also covers band-level members such as condition, masterField and
        // printOnFirstPage, which the object loop does not reach.
        QVERIFY2(back.bands[b] == t.bands[b], qPrintable(QStringLiteral("band %1").arg(b)));
    }
    // Writing what was read gives the same text: nothing drifts on a second save.
    QCOMPARE(back.ToXml(), t.ToXml());
}

void tst_uTReportTemplate::unreadableTextsAreRefused_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("message");
    // Only blanks count as empty text, which gets its own message rather than the parse error.
    QTest::newRow("empty") << QByteArray("  ") << QStringLiteral("报表模板是空的");
    QTest::newRow("old binary form") << QByteArray("\x17TfrReport\x01\x02", 12) << QStringLiteral("报表模板无法读取");
    QTest::newRow("another XML document") << QByteArray("<Report><ReportKey>x</ReportKey></Report>") << QStringLiteral("不是本系统的报表模板文件");
    // Version 9 is higher than the supported version 1, and the expected message names the
    // supported version.
    QTest::newRow("newer version") << QByteArray("<ReportTemplate version=\"9\"/>") << QStringLiteral("比本程序支持的版本（1）新");
    QTest::newRow("unknown band") << QByteArray("<ReportTemplate version=\"1\"><Band type=\"Sidebar\"/></ReportTemplate>")
                                  << QStringLiteral("未知的区域类型：Sidebar");
    QTest::newRow("size not a number") << QByteArray("<ReportTemplate version=\"1\"><Band type=\"Title\" height=\"ten\"/></ReportTemplate>")
                                       << QStringLiteral("属性 height 不是数字");
    QTest::newRow("label count not a whole number")
        << QByteArray("<ReportTemplate version=\"1\"><Page><Labels width=\"60\" height=\"30\" columns=\"2.5\"/></Page></ReportTemplate>")
        << QStringLiteral("属性 columns 不是标签个数：2.5");
    // The element is never closed, so the text cannot be parsed and it gets the same message as
    // the binary row.
    QTest::newRow("cut short") << QByteArray("<ReportTemplate version=\"1\"><Band type=\"Title\">") << QStringLiteral("报表模板无法读取");
}

void tst_uTReportTemplate::unreadableTextsAreRefused()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, message);
    try {
        TReportTemplate::FromXml(xml);
        // This is reached only if FromXml returns normally, which means an unreadable text was
        // accepted.
        QFAIL("an unreadable template was accepted");
    } catch (const EReportError &e) {
        // The check uses contains rather than equality, so the real message may add context around
        // the expected part. On a failure the full message is printed.
        QVERIFY2(e.Message().contains(message), qPrintable(e.Message()));
    }
}

QTEST_GUILESS_MAIN(tst_uTReportTemplate)
#include "tst_uTReportTemplate.moc"
