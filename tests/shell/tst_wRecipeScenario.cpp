// A dietitian builds a standard recipe by hand on the program's own windows: the recipe list of
// the recipe module, a new recipe whose name and servings are typed, three foods chosen in the
// food picker with their weights, losses and prices typed (one line moved through by Tab and
// Enter, the others clicked into), the per-serving analysis as the lines come in, save, a print
// preview for 10 servings typed into the print dialog, a copy saved under the next code and
// deleted again, the recipe opened again from the list and every window closed with its close
// button. With KVS_SHOT_DIR set, each step leaves a picture there.
#include "ShellFixture.h"
#include "Hand.h"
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

class tst_wRecipeScenario : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void recipeOfThreeFoods();

private:
    //! Picks the food in the picker and enters the line's numbers: by Tab from the food button
    //! and Enter at the end, or by clicking into each field and on 保存.
    void addLine(TfmRecipe *editor, const QString &food, const QString &kg, const QString &loss, const QString &price,
                 bool byKeyboard);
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

void tst_wRecipeScenario::addLine(TfmRecipe *editor, const QString &food, const QString &kg, const QString &loss,
                                  const QString &price, bool byKeyboard)
{
    AnswerFoodPicker(food);
    auto *pickButton = child<QToolButton>(editor, "btnODProduct");
    if (byKeyboard) {
        // Reached by Tab from the author: Space opens the picker.
        QCOMPARE(press(Qt::Key_Tab), pickButton);
        press(Qt::Key_Space);
    } else {
        click(pickButton);
    }
    activate(editor); // back from the picker
    QCOMPARE(child<QLineEdit>(editor, "edtYlmc")->text(), food == QStringLiteral("fq") ? QStringLiteral("番茄") : food);
    if (byKeyboard) {
        // The choice moves the focus on to the weight; step, cooking loss, processing loss and
        // price follow it in the order of the entry row.
        QCOMPARE(QApplication::focusWidget(), child<TvxCurEdit>(editor, "edtYlzl"));
        typeKeys(QApplication::focusWidget(), kg);
        QVERIFY(tabAndType(child<QLineEdit>(editor, "edtYlbz"), QStringLiteral("1")));
        QVERIFY(tabAndType(child<TvxCurEdit>(editor, "edtPtsh"), QString()));
        QVERIFY(tabAndType(child<TvxCurEdit>(editor, "edtJgsh"), loss));
        QVERIFY(tabAndType(child<TvxCurEdit>(editor, "edtYldj"), price));
        // Enter moves on to 保存; Enter there stores the line.
        QCOMPARE(press(Qt::Key_Return), child<QPushButton>(editor, "btnDetailSave"));
        press(Qt::Key_Return);
    } else {
        typeInto(child<TvxCurEdit>(editor, "edtYlzl"), kg);
        typeInto(child<TvxCurEdit>(editor, "edtJgsh"), loss);
        typeInto(child<TvxCurEdit>(editor, "edtYldj"), price);
        click(child<QPushButton>(editor, "btnDetailSave"));
    }
    QVERIFY(child<QLineEdit>(editor, "edtYlmc")->text().isEmpty()); // stored: the entry row is empty again
}

// Would break if the module's recipe list, a field of the entry row out of the Tab order, a
// typed weight or loss altered on its way in, the running analysis, the save with its code, the
// servings typed into the print dialog, the copy or its deletion, the list's row or the editor
// opened from it failed on the program's own windows.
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
    QString copyCode;
    QStringList listed;
    QStringList reopened;
    bool editorClosed = false;
    WhenModal<TfmModuleKvs>([&](TfmModuleKvs *module) {
        module->resize(1366, 768);
        // 标准食谱 is the module's first function: the window opens it itself.
        auto *list = moduleForm<TfmRecipeManager>(module);
        if (!list) {
            click(moduleClose(module));
            QFAIL("the recipe list did not open");
        }
        f->shot(module, QStringLiteral("01_recipe_list"));

        WhenModal<TfmRecipe>([&](TfmRecipe *editor) {
            QVERIFY(activate(editor));
            typeInto(child<QLineEdit>(editor, "edtSpmc"), QStringLiteral("番茄炒蛋"));
            QVERIFY(tabAndType(child<QLineEdit>(editor, "edtName"), QStringLiteral("张厨师")));
            addLine(editor, QStringLiteral("鸡蛋"), QStringLiteral("0.4"), QStringLiteral("12"), QStringLiteral("10"), true);
            addLine(editor, QStringLiteral("fq"), QStringLiteral("0.5"), QStringLiteral("3"), QStringLiteral("6"), false);
            addLine(editor, QStringLiteral("豆油"), QStringLiteral("0.02"), QStringLiteral("0"), QStringLiteral("12"), false);
            // The servings typed last: the analysis follows them.
            typeInto(child<TvxCurEdit>(editor, "edtJgfs"), QStringLiteral("4"));
            auto *grid = child<TvxStringGrid>(editor, "grdODetail");
            QCOMPARE(grid->GetCellByKey(QStringLiteral("#cYlzl"), 1), QStringLiteral("0.4"));
            QCOMPARE(grid->GetCellByKey(QStringLiteral("#cJgsh"), 1), QStringLiteral("12"));
            QCOMPARE(grid->GetCellByKey(QStringLiteral("#cYlzl"), 3), QStringLiteral("0.02"));
            auto *analysis = editor->findChild<TNutrientAnalysisPanel *>();
            // per serving: egg 100 g, tomato 125 g, oil 5 g
            QCOMPARE(analysis->Value(QStringLiteral("edtEncal")), 144 + 25 + 44.95);
            QCOMPARE(analysis->Value(QStringLiteral("edtPro")), 13.3 + 1.13);
            QCOMPARE(child<TvxCurEdit>(editor, "edtMfzl")->AsFloat(), 230.0);
            f->shot(editor, QStringLiteral("05_three_foods"));

            click(child<QToolButton>(editor, "btnSaveAndClose"));
            QCOMPARE(child<QLineEdit>(editor, "edtRCode")->text(), QStringLiteral("4Z00001"));
            f->shot(editor, QStringLiteral("06_saved"));

            // The servings to print are typed into the dialog, which takes the focus there;
            // Enter moves on to 确定 and Enter presses it.
            WhenModal<TfmRecipePrintSetup>([this](TfmRecipePrintSetup *dialog) {
                QVERIFY(activate(dialog));
                QCOMPARE(QApplication::focusWidget(), child<TvxCurEdit>(dialog, "edtPrint_Jgfs"));
                typeKeys(QApplication::focusWidget(), QStringLiteral("10"));
                f->shot(dialog, QStringLiteral("07_print_servings"));
                QCOMPARE(press(Qt::Key_Return), child<QPushButton>(dialog, "btnOK"));
                press(Qt::Key_Return);
            });
            WhenModal<TfmReportPreview>([&](TfmReportPreview *preview) {
                printed << preview->windowTitle();
                f->shot(preview, QStringLiteral("08_print_preview"));
                preview->close();
            });
            click(child<QToolButton>(editor, "btnprint"));
            activate(editor);

            click(child<QToolButton>(editor, "btnClone"));
            QCOMPARE(child<QLineEdit>(editor, "edtSpmc")->text(), QStringLiteral("复件 番茄炒蛋"));
            click(child<QToolButton>(editor, "btnSaveAndClose"));
            copyCode = child<QLineEdit>(editor, "edtRCode")->text();
            f->shot(editor, QStringLiteral("09_copy_saved"));
            click(child<QToolButton>(editor, "btnDelete")); // asked, answered Yes; the editor closes
            editorClosed = !editor->isVisible();
        });
        click(child<QToolButton>(list, "btnNew"));
        f->shot(module, QStringLiteral("10_list_after"));
        auto *grid = child<TvxStringGrid>(list, "GrdRecipeManager");
        for (const char *key : {"cRCode", "cSpmc", "#cJgfs"})
            listed << grid->GetCellByKey(QString::fromLatin1(key), 1);
        listed << grid->GetCellByKey(QStringLiteral("cRCode"), 2);

        // The saved recipe opened again from its row.
        WhenModal<TfmRecipe>([&](TfmRecipe *editor) {
            QVERIFY(activate(editor));
            reopened << child<QLineEdit>(editor, "edtSpmc")->text();
            auto *lines = child<TvxStringGrid>(editor, "grdODetail");
            for (int row = 1; row <= 3; ++row)
                reopened << lines->GetCellByKey(QStringLiteral("cYlmc"), row) + QLatin1Char(' ')
                                + lines->GetCellByKey(QStringLiteral("#cYlzl"), row);
            click(child<QToolButton>(editor, "btnClose"));
        });
        clickRow(grid, 1);
        click(child<QToolButton>(list, "btnModifie"));
        click(moduleClose(module));
    });
    f->controller->toState(asStateRecipe);
    QTRY_COMPARE(int(CurrentState), int(asStateHome));
    QCOMPARE(printed.size(), 1);
    QCOMPARE(copyCode, QStringLiteral("4Z00002"));
    QVERIFY(editorClosed);
    QCOMPARE(listed, (QStringList{QStringLiteral("4Z00001"), QStringLiteral("番茄炒蛋"), QStringLiteral("4"), QString()}));
    QCOMPARE(reopened, (QStringList{QStringLiteral("番茄炒蛋"), QStringLiteral("鸡蛋 0.4"), QStringLiteral("番茄 0.5"),
                                    QStringLiteral("豆油 0.02")}));
    TClientDataSet stored(Engine->Connection());
    stored.SetCommandText(QStringLiteral("SELECT r.cRCode, r.cJgfs, i.cYlmc, i.cYlzl, i.cJgsh, i.cYldj FROM TRecipe r "
                                         "JOIN TRecipeItems i ON i.cRecipeID = r.cRID ORDER BY i.cRI_ID"));
    stored.Open();
    QStringList lines;
    QCOMPARE(TShellFixture::scalar(QStringLiteral("SELECT count(*) FROM TRecipe WHERE cName = '张厨师'")), 1);
    for (; !stored.Eof(); stored.Next())
        lines << QStringLiteral("%1 %2 %3 %4 %5 %6")
                     .arg(stored.Field(0).AsString(), QString::number(stored.Field(1).AsFloat()), stored.Field(2).AsString(),
                          QString::number(stored.Field(3).AsFloat()), QString::number(stored.Field(4).AsFloat()),
                          QString::number(stored.Field(5).AsFloat()));
    QCOMPARE(lines, (QStringList{QStringLiteral("4Z00001 4 鸡蛋 0.4 12 10"), QStringLiteral("4Z00001 4 番茄 0.5 3 6"),
                                 QStringLiteral("4Z00001 4 豆油 0.02 0 12")}));
}

QTEST_MAIN(tst_wRecipeScenario)
#include "tst_wRecipeScenario.moc"
