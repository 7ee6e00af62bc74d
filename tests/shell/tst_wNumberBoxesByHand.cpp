// The number boxes of the server settings, the report preview, the knowledge editor and the
// report designer typed by keyboard alone, their refusals in the program's own message boxes
// answered with Enter: a number is taken as typed; a decimal point in a whole number, more
// decimals than a box keeps, a number above the largest or one left under the smallest is
// refused aloud with the field and its range, and the focus comes back to the box.
#include "../reports/ReportFixtures.h"
#include "RealMessageBoxes.h"
#include "ShellFixture.h"
#include "uTReportEngine.h"
#include "uTReportTemplate.h"
#include "wDataServerSetup.h"
#include "wKnowledge.h"
#include "wReportDesigner.h"
#include "wReportPreview.h"

#include <QCheckBox>
#include <QSpinBox>

class tst_wNumberBoxesByHand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void numberBoxTyped_data();
    void numberBoxTyped();

private:
    std::unique_ptr<TShellFixture> f;
};

void tst_wNumberBoxesByHand::init()
{
    f = std::make_unique<TShellFixture>();
    f->controller->toState(asStateStart);
    QVERIFY(f->logIn(QStringLiteral("admin"), QStringLiteral("pw-1")));
    f->controller->toState(asStateHome);
}

void tst_wNumberBoxesByHand::cleanup()
{
    VerifyModalsAnswered();
    f.reset();
}

namespace {

//! A dialog for the number box rows, and the box.
struct TNumberWindow
{
    std::unique_ptr<QWidget> window;
    QAbstractSpinBox *box = nullptr;
    QCheckBox *switchOn = nullptr;
};
using TNumberOpen = std::function<TNumberWindow()>;

TPreparedReport threePageReport()
{
    TReportTemplate t;
    TReportBand data = Band(TBandType::MasterData, 40, {TextObject(0, 0, 100, 10, QStringLiteral("[cName]"))});
    data.startNewPage = true;
    t.bands << data;
    static TMemorySource rows({QStringLiteral("cName")}, {{QStringLiteral("一")}, {QStringLiteral("二")}, {QStringLiteral("三")}});
    TReportEngine engine;
    engine.SetTemplate(t);
    engine.SetDataSource(ReportNames::Master, &rows);
    return engine.PrepareReport();
}

} // namespace

void tst_wNumberBoxesByHand::numberBoxTyped_data()
{
    QTest::addColumn<TNumberOpen>("open");
    QTest::addColumn<QString>("keys"); // typed over the box's value, then Tab unless refused
    QTest::addColumn<double>("value"); // after the Tab, or the value before a refused typing
    QTest::addColumn<QString>("refusal"); // the box's message; empty for none
    const TNumberOpen port([] {
        auto *setup = new TfmDataServerSetup;
        TDbSettings server;
        server.driver = QStringLiteral("QPSQL");
        setup->SetSettings(server);
        return TNumberWindow{std::unique_ptr<QWidget>(setup), child<QSpinBox>(setup, "sePort")};
    });
    const TNumberOpen page([] {
        static const TPreparedReport report = threePageReport(); // the preview shows it, not a copy
        auto *preview = new TfmReportPreview(report);
        return TNumberWindow{std::unique_ptr<QWidget>(preview), child<QSpinBox>(preview, "edtPage")};
    });
    const TNumberOpen fontSize([] {
        auto *editor = new TfmKnowledge;
        return TNumberWindow{std::unique_ptr<QWidget>(editor), child<QSpinBox>(editor, "FontSize")};
    });
    static TReportEngine designed;
    const auto designer = [](const char *name) {
        return TNumberOpen([name] {
            auto *d = new TfmReportDesigner(designed, QStringLiteral("报表设计"), [](TReportEngine &) { return TDesignSaveResult::Cancelled; });
            return TNumberWindow{std::unique_ptr<QWidget>(d), child<QAbstractSpinBox>(d, name), child<QCheckBox>(d, "chkLabels")};
        });
    };
    QTest::newRow("port, a decimal point") << port << "5432." << 0. << "端口只能是0到65535之间的整数，“5432.”不能输入。";
    QTest::newRow("port taken") << port << "5432" << 5432. << "";
    QTest::newRow("page, a decimal point") << page << "2." << 1. << "页码只能是1到3之间的整数，“2.”不能输入。";
    QTest::newRow("page under the first") << page << "0" << 1. << "页码只能是1到3之间的整数，“0”不能输入。";
    QTest::newRow("page taken") << page << "3" << 3. << "";
    QTest::newRow("font size on the way to 12") << fontSize << "12" << 12. << "";
    QTest::newRow("font size, a decimal point") << fontSize << "12." << 11. << "字号只能是5到72之间的整数，“12.”不能输入。";
    QTest::newRow("font size under the smallest") << fontSize << "3" << 11. << "字号只能是5到72之间的整数，“3”不能输入。";
    QTest::newRow("labels a row, a decimal point")
        << designer("edtLabelColumns") << "2." << 0. << "每行张数只能是0到1000之间的整数，“2.”不能输入。";
    QTest::newRow("labels a column taken") << designer("edtLabelRows") << "4" << 4. << "";
    QTest::newRow("margin, a third decimal")
        << designer("edtMarginLeft") << "12.345" << 15. << "左边距只能是0到500之间的数（mm），最多2位小数，“12.345”不能输入。";
    QTest::newRow("label width above the largest")
        << designer("edtLabelWidth") << "2500" << 70. << "标签宽度只能是1到2000之间的数（mm），最多2位小数，“2500”不能输入。";
    QTest::newRow("label width under the smallest")
        << designer("edtLabelWidth") << "0.5" << 70. << "标签宽度只能是1到2000之间的数（mm），最多2位小数，“0.5”不能输入。";
    QTest::newRow("margin with two decimals taken") << designer("edtMarginLeft") << "12.25" << 12.25 << "";
}

// Would break if a number box dropped a typed "." and took "5432.1" as 54321 (or a page 2.5 as
// 25), dropped a millimetre's third decimal or a digit past the largest on the quiet, refused "1"
// on the way to "12", put a number under its smallest back on the quiet, or left the focus
// elsewhere after its refusal.
void tst_wNumberBoxesByHand::numberBoxTyped()
{
    QFETCH(TNumberOpen, open);
    QFETCH(QString, keys);
    QFETCH(double, value);
    QFETCH(QString, refusal);
    TNumberWindow w = open();
    QVERIFY(w.box);
    w.window->resize(1000, 700);
    w.window->show();
    QVERIFY(activate(w.window.get()));
    // Whatever the window does once it is shown (a preview fits its pages to the area it got)
    // is done before the box is typed into.
    QCoreApplication::sendPostedEvents();
    if (w.switchOn) { // the box is open to typing once its check box is ticked
        QVERIFY(tabTo(w.switchOn, 300));
        QTest::keyClick(w.switchOn, Qt::Key_Space);
        QVERIFY(w.switchOn->isChecked());
    }
    QVERIFY(tabTo(w.box, 300));
    QTest::keyClick(w.box, Qt::Key_A, Qt::ControlModifier);
    TRealMessageBoxes boxes;
    QString text;
    if (!refusal.isEmpty())
        EnterOnNextBox(nullptr, &text);
    QTest::keyClicks(w.box, keys);
    if (refusal.isEmpty() || text.isEmpty())
        QTest::keyClick(w.box, Qt::Key_Tab);
    QVERIFY(VerifyModalsAnswered());
    QCOMPARE(text, refusal);
    QCOMPARE(w.box->property("value").toDouble(), value);
    if (refusal.isEmpty()) {
        QVERIFY(QApplication::focusWidget() != w.box);
        return;
    }
    QVERIFY(activate(w.window.get()));
    QCOMPARE(QApplication::focusWidget(), w.box);
}

QTEST_MAIN(tst_wNumberBoxesByHand)
#include "tst_wNumberBoxesByHand.moc"
