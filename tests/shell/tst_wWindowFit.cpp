// Every window the program opens fits the available area of a small screen (the offscreen
// platform's, 800 x 800): a larger window is made smaller, its content scrolls where it cannot
// shrink, and its close button stays within reach; a window that fits keeps its own size.
#include "ShellWithPatient.h"
#include "uT24hDietaryRecall.h"
#include "uTBriefnessMenu.h"
#include "uTDiagnosisData.h"
#include "uTMenu.h"
#include "uTNutritionalAssessment.h"
#include "uTPatientInfo.h"
#include "uTRecipe.h"
#include "uTReport.h"
#include "uTReportEngine.h"
#include "wModuleKvs.h"
#include "wNutritionalAssessmentWizard.h"
#include "wReportDesigner.h"
#include "wWindowFit.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>
#include <QScreen>
#include <QScrollArea>

namespace {

using TOpen = std::function<void(TShellFixture &, TPatientInfo *)>;

//! What a window showed: where it lay, the area it had, and whether its close button could be
//! reached (scrolled into view where its content scrolls).
struct TSeen
{
    bool shown = false;
    QString kind;
    bool maximized = false;
    QRect geometry;
    QRect frame;
    QRect area;
    QString closeText;
    bool closeReachable = false;
};

//! The window's close button: 关闭, else 返回 (module windows), 取消 or 退出.
QAbstractButton *closeButton(QWidget *window)
{
    const auto buttons = window->findChildren<QAbstractButton *>();
    for (const QString &caption :
         {QStringLiteral("关闭"), QStringLiteral("返回"), QStringLiteral("取消"), QStringLiteral("退出")})
        for (QAbstractButton *b : buttons)
            if (b->isVisibleTo(window) && b->text().remove(QLatin1Char('&')).startsWith(caption))
                return b;
    return nullptr;
}

//! Looks at the window as it is shown, then closes it with its close button.
void inspectAndClose(QWidget *window, TSeen &seen)
{
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    seen.shown = true;
    seen.kind = QString::fromLatin1(window->metaObject()->className());
    seen.maximized = window->isMaximized();
    seen.geometry = window->geometry();
    seen.frame = window->frameGeometry();
    seen.area = window->screen()->availableGeometry();
    QAbstractButton *close = closeButton(window);
    if (close) {
        seen.closeText = close->text();
        if (QScrollArea *area = TWindowFit::ScrollArea(window))
            area->ensureWidgetVisible(close);
        const QRect at(close->mapTo(window, QPoint(0, 0)), close->size());
        seen.closeReachable = close->isVisible() && window->rect().contains(at);
        QTest::mouseClick(close, Qt::LeftButton);
    }
    // An editor that asks before it closes, or a window without a close button.
    if (window->isVisible())
        window->close();
}

} // namespace

class tst_wWindowFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void windowFitsTheScreen_data();
    void windowFitsTheScreen();
    void windowThatFitsKeepsItsSize();
    void minimumMeasuredAsShown();

private:
    std::unique_ptr<TShellFixture> f;
    std::unique_ptr<TPatientInfo> patient;
};

void tst_wWindowFit::init()
{
    QVERIFY(OpenWithPatient(f, patient));
}

void tst_wWindowFit::cleanup()
{
    patient.reset();
    f.reset();
}

void tst_wWindowFit::windowFitsTheScreen_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<TOpen>("open");
    QTest::newRow("recipe editor") << QStringLiteral("TfmRecipe") << TOpen([](TShellFixture &f, TPatientInfo *) {
        auto manager = Engine->NewObject<TRecipeManager>();
        f.ui()->ShowRecipeForm(manager.get(), -1, {});
    });
    QTest::newRow("one-day menu editor") << QStringLiteral("TfmBriefnessMenu")
                                         << TOpen([](TShellFixture &f, TPatientInfo *) {
                                                auto manager = Engine->NewObject<TBriefnessMenuManager>();
                                                f.ui()->ShowBriefnessMenuForm(manager.get(), -1, {});
                                            });
    QTest::newRow("group menu editor") << QStringLiteral("TfmOrganizationMenu")
                                       << TOpen([](TShellFixture &f, TPatientInfo *) {
                                              auto manager = Engine->NewObject<TBriefnessMenuManager>();
                                              f.ui()->ShowOrganizationMenuForm(manager.get(), -1, {});
                                          });
    QTest::newRow("customised one-day menu editor")
        << QStringLiteral("TfmBriefnessMenu_patient")
        << TOpen([](TShellFixture &f, TPatientInfo *p) { f.ui()->ShowBriefnessMenuPatientForm(0, p->ID(), {}, -1); });
    QTest::newRow("menu editor") << QStringLiteral("TfmMenu") << TOpen([](TShellFixture &f, TPatientInfo *) {
        auto manager = Engine->NewObject<TMenuManager>();
        f.ui()->ShowMenuForm(manager.get(), -1, {});
    });
    QTest::newRow("24-hour recall") << QStringLiteral("Tfm24hDietaryRecall")
                                    << TOpen([](TShellFixture &f, TPatientInfo *p) {
                                           auto manager = Engine->NewObject<T24hDietaryRecallManager>();
                                           f.ui()->Show24hDietaryRecallForm(manager.get(), -1, {}, p);
                                       });
    QTest::newRow("nutritional assessment")
        << QStringLiteral("TfmNutritionalAssessment") << TOpen([](TShellFixture &f, TPatientInfo *p) {
               auto manager = Engine->NewObject<TNutritionalAssessmentManager>();
               f.ui()->ShowNutritionalAssessmentForm(manager.get(), -1, {}, p);
           });
    QTest::newRow("PG-SGA") << QStringLiteral("TfmPG_SGA") << TOpen([](TShellFixture &f, TPatientInfo *) {
        TPG_SGA answers;
        f.ui()->ShowPG_SGAForm(&answers);
    });
    QTest::newRow("MNA") << QStringLiteral("TfmMNA") << TOpen([](TShellFixture &f, TPatientInfo *) {
        double score = 0;
        QString result;
        f.ui()->ShowMNAForm(20, 21.5, score, result);
    });
    QTest::newRow("NRS 2002") << QStringLiteral("TfmNRS2002") << TOpen([](TShellFixture &f, TPatientInfo *) {
        TNRS2002 answers;
        f.ui()->ShowNRS2002Form(&answers);
    });
    QTest::newRow("tag manager") << QStringLiteral("TfmTagManage")
                                 << TOpen([](TShellFixture &f, TPatientInfo *) { f.ui()->ShowTagManageForm(); });
    QTest::newRow("report designer") << QStringLiteral("TfmReportDesigner")
                                     << TOpen([](TShellFixture &, TPatientInfo *) {
                                            TReportEngine engine;
                                            TfmReportDesigner designer(
                                                engine, QStringLiteral("报表设计"),
                                                [](TReportEngine &) { return TDesignSaveResult::Cancelled; });
                                            designer.exec();
                                        });
    QTest::newRow("patient window") << QStringLiteral("TfmMedicalPatient")
                                    << TOpen([](TShellFixture &f, TPatientInfo *) {
                                           f.controller->toState(asStatePatient);
                                       });
    QTest::newRow("recipe module") << QStringLiteral("TfmModuleKvs") << TOpen([](TShellFixture &f, TPatientInfo *) {
        f.controller->toState(asStateRecipe);
    });
    QTest::newRow("one-day menu module") << QStringLiteral("TfmModuleKvs")
                                         << TOpen([](TShellFixture &f, TPatientInfo *) {
                                                f.controller->toState(asStateBriefnessMenu);
                                            });
    QTest::newRow("base data module") << QStringLiteral("TfmModuleKvs") << TOpen([](TShellFixture &f, TPatientInfo *) {
        f.controller->toState(asStateBaseInfo);
    });
}

// Would break if a window opened larger than the screen's available area (the recipe editor at
// 1413 x 820, the report designer at 1280 x 800), or if shrinking it left its close button
// outside the window.
void tst_wWindowFit::windowFitsTheScreen()
{
    QFETCH(QString, window);
    QFETCH(TOpen, open);
    TSeen seen;
    WhenModal<QDialog>([&seen](QDialog *window) { inspectAndClose(window, seen); });
    open(*f, patient.get());
    QTRY_VERIFY(seen.shown);
    QCOMPARE(seen.kind, window);
    // A maximised window is placed by the window manager, frame and all; its size is the program's.
    const QRect outer = seen.maximized ? QRect(seen.area.topLeft(), seen.geometry.size()) : seen.frame;
    QVERIFY2(seen.area.contains(outer), qPrintable(QStringLiteral("%1,%2 %3x%4 outside %5x%6")
                                                       .arg(outer.x())
                                                       .arg(outer.y())
                                                       .arg(outer.width())
                                                       .arg(outer.height())
                                                       .arg(seen.area.width())
                                                       .arg(seen.area.height())));
    QVERIFY2(!seen.closeText.isEmpty(), "no close button");
    QVERIFY2(seen.closeReachable, qPrintable(seen.closeText));
}

// Would break if fitting shrank a window that fits: the wizard keeps its 680 x 427.
void tst_wWindowFit::windowThatFitsKeepsItsSize()
{
    TfmNutritionalAssessmentWizard wizard(nullptr, patient.get(), nullptr, nullptr);
    wizard.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wizard));

    QCOMPARE(wizard.size(), QSize(680, 427));
    QVERIFY(!TWindowFit::ScrollArea(&wizard));
}

namespace {
//! A caption that is long until it shows, as controls are whose needs change as they show.
class TShortWhenShown : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void showEvent(QShowEvent *event) override
    {
        setText(QStringLiteral("营养素"));
        QLabel::showEvent(event);
    }
};
} // namespace

// Would break if the fitting measured a window by what its controls needed before they showed:
// the recipe editor's content was held at 1413 pixels when 1269 sufficed, and 关闭 lay beyond the
// right edge of a 1366 screen.
void tst_wWindowFit::minimumMeasuredAsShown()
{
    QDialog window;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new TShortWhenShown(QString(300, QChar(0x6c34)), &window));
    window.resize(400, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!TWindowFit::ScrollArea(&window));
    QVERIFY(window.screen()->availableGeometry().contains(window.frameGeometry()));
}

QTEST_MAIN(tst_wWindowFit)
#include "tst_wWindowFit.moc"
