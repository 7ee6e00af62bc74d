// A dietitian builds a one-day menu on the program's own windows: the one-day menu list of its
// module, a new menu of four meals with dish names, losses and prices (foods chosen in the food
// picker), the tag 糖尿病, save, print preview, a copy saved under the next code, a search of the
// list and the copy deleted again. With KVS_SHOT_DIR set, each step leaves a picture there.
#include "ShellFixture.h"
#include "TestModal.h"
#include "uTReportPrinting.h"
#include "wBriefnessMenu.h"
#include "wBriefnessMenuManager.h"
#include "wModuleKvs.h"
#include "wNutrientAnalysisPanel.h"
#include "wReportPreview.h"
#include "wSelectFood.h"
#include "wTagInput.h"
#include "wTvxCurEdit.h"
#include "wTvxStringGrid.h"
#include "wqrCtrls.h"
#include "wqrFuntionPanel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

// The whole scenario runs inside nested modal handlers, each registered before the click that
// opens its window.
class tst_wBriefnessMenuScenario : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void fourMealDay();

private:
    // Saves a picture to KVS_SHOT_DIR/name.png only when the variable is set and a widget is
    // given; otherwise it does nothing.
    void shot(QWidget *w, const QString &name);
    // Picks the meal in the combo box by its text, answers the food picker, then fills the dish,
    // weight, loss and price and saves the line.
    void addLine(TfmBriefnessMenu *editor, const QString &meal, const QString &food, const QString &dish, double grams,
                 double loss, double price);
    std::unique_ptr<TShellFixture> f;
};

void tst_wBriefnessMenuScenario::init()
{
    f = std::make_unique<TShellFixture>();
    // Preview and printing are installed per test; cleanup clears the printer with an empty value.
    InstallReportPreview();
    InstallReportPrinting();
    f->controller->toState(asStateStart);
}

void tst_wBriefnessMenuScenario::cleanup()
{
    f.reset();
    ReportPrinting::SetPrinter({});
}

void tst_wBriefnessMenuScenario::shot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("KVS_SHOT_DIR");
    if (!dir.isEmpty() && w)
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

void tst_wBriefnessMenuScenario::addLine(TfmBriefnessMenu *editor, const QString &meal, const QString &food, const QString &dish,
                                         double grams, double loss, double price)
{
    auto *cb = child<QComboBox>(editor, "cmbCb");
    cb->setCurrentIndex(cb->findText(meal));
    // The answer is queued before the click, because the click opens the picker and returns only
    // after it closes.
    AnswerFoodPicker(food);
    child<QToolButton>(editor, "btnODProduct")->click();
    child<QLineEdit>(editor, "edtCpmc")->setText(dish);
    child<TvxCurEdit>(editor, "edtSwzl")->SetAsFloat(grams);
    child<TvxCurEdit>(editor, "edtJgsh")->SetAsFloat(loss);
    child<TvxCurEdit>(editor, "edtSwdj")->SetAsFloat(price);
    child<QPushButton>(editor, "btnDetailSave")->click();
}

// Would break if the module's one-day menu list, the food picker, the live analysis by meal, the
// tag box, the save with its code, the print preview, the copy, the list's search or the delete
// failed on the program's own windows.
void tst_wBriefnessMenuScenario::fourMealDay()
{
    QVERIFY(f->logIn(QStringLiteral("admin"), QStringLiteral("pw-1")));
    f->controller->toState(asStateHome);
    // Four foods are inserted directly. The analysis figures below are grams × cEncal / 100 per
    // line.
    TClientDataSet foods(Engine->Connection());
    foods.SetCommandText(QStringLiteral(
        "INSERT INTO TFoodElement (cFoodCode, cFD_name, cEdible, cEncal, cEnJ, cPro, cFat, cCHO, cProSource) VALUES "
        "('011201', '稻米', 100, 346, 1.448, 7.4, 0.8, 77.9, 0), "
        "('111101', '鸡蛋', 88, 144, 0.602, 13.3, 8.8, 2.8, 1), "
        "('045101', '番茄', 97, 20, 0.085, 0.9, 0.2, 4.0, 0), "
        "('101101', '牛奶', 100, 54, 0.226, 3.0, 3.2, 3.4, 1)"));
    foods.Execute();
    QStringList printed;
    WhenModal<TfmModuleKvs>([&](TfmModuleKvs *module) {
        module->resize(1400, 900);
        QVERIFY(module->FunctionPanel()->GetButton(0)->text().contains(QStringLiteral("一日食谱")));
        QTRY_VERIFY_WITH_TIMEOUT(module->RightPanel()->findChild<TfmBriefnessMenuManager *>(), TestModal::kLaterMs);
        auto *list = module->RightPanel()->findChild<TfmBriefnessMenuManager *>();
        shot(module, QStringLiteral("01_list_empty"));

        WhenModal<TfmBriefnessMenu>([&](TfmBriefnessMenu *editor) {
            editor->resize(1200, 800);
            child<QLineEdit>(editor, "edtSpmc")->setText(QStringLiteral("糖尿病一日食谱"));
            addLine(editor, QStringLiteral("早餐"), QStringLiteral("牛奶"), QStringLiteral("热牛奶"), 250, 0, 12);
            // The picker is answered with a search text rather than the food's name; the food it
            // picks is checked in the grid below as 番茄 in row 2.
            addLine(editor, QStringLiteral("午餐"), QStringLiteral("fq"), QStringLiteral("番茄炒蛋"), 200, 5, 6);
            addLine(editor, QStringLiteral("午餐"), QStringLiteral("鸡蛋"), QStringLiteral("番茄炒蛋"), 60, 12, 10);
            addLine(editor, QStringLiteral("晚餐"), QStringLiteral("稻米"), QStringLiteral("米饭"), 100, 0, 5);
            addLine(editor, QStringLiteral("加餐"), QStringLiteral("牛奶"), QStringLiteral("酸奶"), 100, 0, 12);
            auto *grid = child<TvxStringGrid>(editor, "grdODetail");
            QCOMPARE(grid->GetCellByKey(QStringLiteral("cFoodname"), 2), QStringLiteral("番茄"));
            // Row 3 is the egg line: 60 g with 12 % loss gives 60 / 0.88 = 68.1818.
            QCOMPARE(grid->GetCellByKey(QStringLiteral("#cYljgqz"), 3).toDouble(), 68.1818);
            auto *analysis = editor->findChild<TNutrientAnalysisPanel *>();
            // Milk 250 × 54 / 100 = 135, tomato 200 × 20 / 100 = 40, egg 60 × 144 / 100 = 86.4,
            // rice 346 and yogurt 54. Edible share and loss are not applied.
            QCOMPARE(analysis->Value(QStringLiteral("edtEncal")), 135 + 40 + 86.4 + 346 + 54.0);
            // edtZc equals the breakfast line alone, 135.
            QCOMPARE(analysis->Value(QStringLiteral("edtZc")), 135.0);
            // Each line costs weight before loss × price / 1000: milk 250 × 12 = 3, tomato 200 /
            // 0.95 × 6 = 1.2632, egg 68.1818 × 10 = 0.6818, rice 0.5, yogurt 1.2.
            QCOMPARE(child<TvxCurEdit>(editor, "edtQtzfy")->AsFloat(), 3 + 1.2632 + 0.6818 + 0.5 + 1.2);

            // The tag input handler is registered before the tag box's add button opens the
            // dialog.
            WhenModal<TfmTagInput>([this](TfmTagInput *input) {
                child<QLineEdit>(input, "edtTag")->setText(QStringLiteral("糖尿病"));
                child<QPushButton>(input, "btnOK")->click();
            });
            child<TqrTagBox>(editor, "tagBox1")->AddButton()->click();
            QCOMPARE(child<TqrTagBox>(editor, "tagBox1")->TagCount(), 1);
            shot(editor, QStringLiteral("02_four_meals"));
            // The tabs are switched only for the picture and set back to page 0 before saving.
            child<QTabWidget>(editor, "PageControl1")->setCurrentIndex(1);
            editor->findChild<QTabWidget *>(QStringLiteral("pgNutrientAnalysis"))->setCurrentIndex(1);
            shot(editor, QStringLiteral("03_meal_shares"));
            child<QTabWidget>(editor, "PageControl1")->setCurrentIndex(0);

            child<QToolButton>(editor, "btnSaveAndClose")->click();
            // The first save gives code 6J00001, and the editor stays open for the print and the
            // copy that follow.
            QCOMPARE(child<QLineEdit>(editor, "edtBMCode")->text(), QStringLiteral("6J00001"));
            shot(editor, QStringLiteral("04_saved"));

            // The preview records itself and closes, so the print click can return.
            WhenModal<TfmReportPreview>([&](TfmReportPreview *preview) {
                printed << QStringLiteral("BriefnessMenu");
                preview->resize(1000, 760);
                shot(preview, QStringLiteral("05_print_preview"));
                preview->close();
            });
            child<QToolButton>(editor, "btnPrint")->click();

            child<QToolButton>(editor, "btnClone")->click();
            // The copy takes the name with 复件 in front and, once saved, the next code, 6J00002.
            QCOMPARE(child<QLineEdit>(editor, "edtSpmc")->text(), QStringLiteral("复件 糖尿病一日食谱"));
            child<QToolButton>(editor, "btnSaveAndClose")->click();
            QCOMPARE(child<QLineEdit>(editor, "edtBMCode")->text(), QStringLiteral("6J00002"));
            shot(editor, QStringLiteral("06_copy_saved"));
            editor->close();
        });
        // This click opens the editor whose handler was registered above, so the editor steps run
        // inside it.
        child<QToolButton>(list, "btnNew")->click();
        auto *grid = child<TvxStringGrid>(list, "GrdBriefnessManager");
        // Header row 0 and the last row are not read, and rows with an empty code are left out.
        auto codes = [grid] {
            QStringList shown;
            for (int row = 1; row < grid->RowCount() - 1; ++row)
                if (!grid->GetCellByKey(QStringLiteral("cBMCode"), row).isEmpty())
                    shown << grid->GetCellByKey(QStringLiteral("cBMCode"), row);
            return shown;
        };
        QCOMPARE(codes(), QStringList({QStringLiteral("6J00001"), QStringLiteral("6J00002")}));

        // Searching by name for 复件 must leave only the copy.
        child<QToolButton>(list, "btnQueryState")->click();
        child<QLineEdit>(list, "edtSpmc")->setText(QStringLiteral("复件"));
        child<QToolButton>(list, "btnQuery")->click();
        QCOMPARE(codes(), QStringList({QStringLiteral("6J00002")}));
        shot(module, QStringLiteral("07_list_searched"));

        // The handler for the copy's editor is registered before btnModifie opens the current row,
        // row 1, which is the copy after the search.
        WhenModal<TfmBriefnessMenu>([&](TfmBriefnessMenu *editor) {
            QCOMPARE(child<QLineEdit>(editor, "edtSpmc")->text(), QStringLiteral("复件 糖尿病一日食谱"));
            QCOMPARE(child<TqrTagBox>(editor, "tagBox1")->TagCount(), 1);
            child<QToolButton>(editor, "btnDelete")->click(); // asked, answered Yes; the editor closes
        });
        grid->SetCurrentCell(1, 1);
        child<QToolButton>(list, "btnModifie")->click();
        // The search still applies after the delete, so the list shows no codes.
        QCOMPARE(codes(), QStringList());
        shot(module, QStringLiteral("08_copy_deleted"));
        module->close();
    });
    // Entering the state opens the module modally, and the handler above runs it; the wait ends
    // once the state returns to home after the module closes.
    f->controller->toState(asStateBriefnessMenu);
    QTRY_COMPARE(int(CurrentState), int(asStateHome));
    // Exactly one preview opened during the whole scenario.
    QCOMPARE(printed, QStringList{QStringLiteral("BriefnessMenu")});
    TClientDataSet left(Engine->Connection());
    left.SetCommandText(QStringLiteral("SELECT cBMCode FROM TBriefnessMenu"));
    left.Open();
    // Only the original menu, 6J00001, remains stored.
    QCOMPARE(left.RecordCount(), 1);
    QCOMPARE(left.FieldByName(QStringLiteral("cBMCode")).AsString(), QStringLiteral("6J00001"));
}

QTEST_MAIN(tst_wBriefnessMenuScenario)
#include "tst_wBriefnessMenuScenario.moc"
