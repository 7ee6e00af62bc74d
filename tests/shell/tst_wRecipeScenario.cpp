// A dietitian builds a standard recipe on the program's own windows: the recipe list of the
// recipe module, a new recipe of three foods chosen in the food picker (by category and by
// pinyin initials), the per-serving analysis as the lines come in, save, a print preview for 10
// servings, a copy saved under the next code and deleted again. With KVS_SHOT_DIR set, each
// step leaves a picture there.
#include "ShellFixture.h"
#include "TestModal.h"
#include "uTRecipe.h"
#include "uTReportPrinting.h"
#include "wModuleKvs.h"
#include "wNutrientAnalysisPanel.h"
#include "wRecipe.h"
#include "wRecipeManager.h"
#include "wRecipePrintSetup.h"
#include "wReportPreview.h"
#include "wSelectFood.h"
#include "wTvxCurEdit.h"
#include "wTvxStringGrid.h"
#include "wqrFuntionPanel.h"

#include <QAbstractButton>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

class tst_wRecipeScenario : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void recipeOfThreeFoods();

private:
    void shot(QWidget *w, const QString &name);
    //! Picks a food in the picker the editor opens: by a category node, or by the name box.
    void pick(TfmRecipe *editor, const QString &category, const QString &name, const QString &shotName);
    void addLine(TfmRecipe *editor, double kg, double loss, double price);
    std::unique_ptr<TShellFixture> f;
};

void tst_wRecipeScenario::init()
{
    f = std::make_unique<TShellFixture>();
    InstallReportPreview();
    InstallReportPrinting();
    f->controller->toState(asStateStart);
}

void tst_wRecipeScenario::cleanup()
{
    f.reset();
    ReportPrinting::SetPrinter({});
}

void tst_wRecipeScenario::shot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("KVS_SHOT_DIR");
    if (!dir.isEmpty() && w)
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

void tst_wRecipeScenario::pick(TfmRecipe *editor, const QString &category, const QString &name, const QString &shotName)
{
    WhenModal<TfmSelectFood>([this, category, name, shotName](TfmSelectFood *picker) {
        picker->resize(1100, 600);
        auto *tree = child<QTreeWidget>(picker, "tvCategory");
        child<QLineEdit>(picker, "edtName")->clear();
        if (!category.isEmpty()) {
            // The categories fill in the background.
            QTRY_VERIFY(!tree->findItems(category, Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
            QTreeWidgetItem *node = tree->findItems(category, Qt::MatchExactly | Qt::MatchRecursive).first();
            tree->setCurrentItem(node);
            picker->tvCategoryClick(node);
        } else {
            picker->tvCategoryClick(tree->topLevelItem(0)); // the root: every food again
            child<QLineEdit>(picker, "edtName")->setText(name);
        }
        child<TvxStringGrid>(picker, "GrdSelectBaseItem")->SetCurrentCell(1, 1);
        shot(picker, shotName);
        child<QPushButton>(picker, "btnOK")->click();
    });
    child<QToolButton>(editor, "btnODProduct")->click();
}

void tst_wRecipeScenario::addLine(TfmRecipe *editor, double kg, double loss, double price)
{
    child<TvxCurEdit>(editor, "edtYlzl")->SetAsFloat(kg);
    child<TvxCurEdit>(editor, "edtJgsh")->SetAsFloat(loss);
    child<TvxCurEdit>(editor, "edtYldj")->SetAsFloat(price);
    child<QPushButton>(editor, "btnDetailSave")->click();
}

// Would break if the module's recipe list, the picker's tree or pinyin search, the running
// analysis, the save with its code, the print for other servings, the copy or its deletion
// failed on the program's own windows.
void tst_wRecipeScenario::recipeOfThreeFoods()
{
    QVERIFY(f->logIn(QStringLiteral("admin"), QStringLiteral("pw-1")));
    f->controller->toState(asStateHome);
    TClientDataSet foods(Engine->Connection());
    foods.SetCommandText(QStringLiteral(
        "INSERT INTO TFoodElement (cFoodCode, cFD_name, cEdible, cWater, cEncal, cEnJ, cPro, cFat, cCHO, cCa, cVC) VALUES "
        "('111101', '鸡蛋', 88, 74.1, 144, 0.602, 13.3, 8.8, 2.8, 56, 0), "
        "('045101', '番茄', 97, 94.4, 20, 0.085, 0.9, 0.2, 4.0, 10, 19), "
        "('192001', '豆油', 100, 0.1, 899, 3.761, 0, 99.9, 0, 13, 0), "
        "('011201', '稻米', 100, 13.3, 346, 1.448, 7.4, 0.8, 77.9, 13, 0)"));
    foods.Execute();
    QStringList printed;
    int copyCode = 0;
    WhenModal<TfmModuleKvs>([&](TfmModuleKvs *module) {
        module->resize(1400, 900);
        // 标准食谱 is the module's first function: the window opens it itself.
        QVERIFY(module->FunctionPanel()->GetButton(0)->text().contains(QStringLiteral("标准食谱")));
        QTRY_VERIFY_WITH_TIMEOUT(module->RightPanel()->findChild<TfmRecipeManager *>(), TestModal::kLaterMs);
        auto *list = module->RightPanel()->findChild<TfmRecipeManager *>();
        shot(module, QStringLiteral("01_recipe_list"));

        WhenModal<TfmRecipe>([&](TfmRecipe *editor) {
            editor->resize(1500, 900);
            child<QLineEdit>(editor, "edtSpmc")->setText(QStringLiteral("番茄炒蛋"));
            child<TvxCurEdit>(editor, "edtJgfs")->SetAsFloat(4);
            pick(editor, QStringLiteral("11 蛋类及制品"), QString(), QStringLiteral("02_picker_by_category"));
            QCOMPARE(child<QLineEdit>(editor, "edtYlmc")->text(), QStringLiteral("鸡蛋"));
            addLine(editor, 0.4, 12, 10);
            pick(editor, QString(), QStringLiteral("fq"), QStringLiteral("03_picker_by_pinyin"));
            QCOMPARE(child<QLineEdit>(editor, "edtYlmc")->text(), QStringLiteral("番茄"));
            addLine(editor, 0.5, 3, 6);
            pick(editor, QString(), QStringLiteral("豆油"), QStringLiteral("04_picker_by_name"));
            addLine(editor, 0.02, 0, 12);
            auto *analysis = editor->findChild<TNutrientAnalysisPanel *>();
            // per serving: egg 100 g, tomato 125 g, oil 5 g
            QCOMPARE(analysis->Value(QStringLiteral("edtEncal")), 144 + 25 + 44.95);
            QCOMPARE(analysis->Value(QStringLiteral("edtPro")), 13.3 + 1.13);
            QCOMPARE(child<TvxCurEdit>(editor, "edtMfzl")->AsFloat(), 230.0);
            shot(editor, QStringLiteral("05_three_foods"));

            child<QToolButton>(editor, "btnSaveAndClose")->click();
            QCOMPARE(child<QLineEdit>(editor, "edtRCode")->text(), QStringLiteral("4Z00001"));
            shot(editor, QStringLiteral("06_saved"));

            WhenModal<TfmRecipePrintSetup>([this](TfmRecipePrintSetup *dialog) {
                child<TvxCurEdit>(dialog, "edtPrint_Jgfs")->SetAsFloat(10);
                shot(dialog, QStringLiteral("07_print_servings"));
                child<QPushButton>(dialog, "btnOK")->click();
            });
            WhenModal<TfmReportPreview>([&](TfmReportPreview *preview) {
                printed << QStringLiteral("Recipe");
                preview->resize(1000, 760);
                shot(preview, QStringLiteral("08_print_preview"));
                preview->close();
            });
            child<QToolButton>(editor, "btnprint")->click();

            child<QToolButton>(editor, "btnClone")->click();
            QCOMPARE(child<QLineEdit>(editor, "edtSpmc")->text(), QStringLiteral("复件 番茄炒蛋"));
            child<QToolButton>(editor, "btnSaveAndClose")->click();
            copyCode = child<QLineEdit>(editor, "edtRCode")->text() == QStringLiteral("4Z00002");
            shot(editor, QStringLiteral("09_copy_saved"));
            child<QToolButton>(editor, "btnDelete")->click(); // asked, answered Yes; the editor closes
        });
        child<QToolButton>(list, "btnNew")->click();
        shot(module, QStringLiteral("10_list_after"));
        auto *grid = child<TvxStringGrid>(list, "GrdRecipeManager");
        QCOMPARE(grid->GetCellByKey(QStringLiteral("cRCode"), 1), QStringLiteral("4Z00001"));
        QVERIFY(grid->GetCellByKey(QStringLiteral("cRCode"), 2).isEmpty());
        module->close();
    });
    f->controller->toState(asStateRecipe);
    QTRY_COMPARE(int(CurrentState), int(asStateHome));
    QCOMPARE(printed, QStringList{QStringLiteral("Recipe")});
    QCOMPARE(copyCode, 1);
    TClientDataSet left(Engine->Connection());
    left.SetCommandText(QStringLiteral("SELECT cRCode FROM TRecipe"));
    left.Open();
    QCOMPARE(left.RecordCount(), 1);
}

QTEST_MAIN(tst_wRecipeScenario)
#include "tst_wRecipeScenario.moc"
