// The recipe editor: the line arithmetic, the running totals and the per-serving analysis, and
// saving, copying, printing and the rights of the buttons that save first.
#include "Hand.h"
#include "TestModal.h"
#include "TypeText.h"
#include "WindowServiceFixture.h"
#include "uTRecipe.h"
#include "wNutrientAnalysisPanel.h"
#include "wRecipe.h"
#include "wRecipePrintSetup.h"
#include "wSelectFood.h"
#include "wTvxCurEdit.h"
#include "wTvxStringGrid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <tuple>

class tst_wRecipe : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void lineArithmetic_data();
    void lineArithmetic();
    void totalsAndAnalysis();
    void saveInsertsOnceAndRemovedLineGoes();
    void zeroServingsRefused();
    void processingLossOutsideRangeRefused_data();
    void processingLossOutsideRangeRefused();
    void copyGetsNextCode();
    void printForServings();
    void buttonsThatSaveFirst_data();
    void buttonsThatSaveFirst();
    void lineWithoutItsFoodIsNamedAndNotSaved();
    void lineRefusalLeadsToItsField_data();
    void lineRefusalLeadsToItsField();
    void enterAfterASavedLineBeginsTheNext();
    void noLinesLeadToTheFirstLine_data();
    void noLinesLeadToTheFirstLine();

private:
    void newForm(int row = -1);
    TvxCurEdit *num(const char *name) { return form->findChild<TvxCurEdit *>(QString::fromLatin1(name)); }
    QLineEdit *edit(const char *name) { return form->findChild<QLineEdit *>(QString::fromLatin1(name)); }
    double analysis(const char *name) { return form->findChild<TNutrientAnalysisPanel *>()->Value(QString::fromLatin1(name)); }
    void addLine(const QString &code, const QString &name, double kg, double cookingLoss = 0, double unitPrice = 0);
    void save();
    //! Chooses the food as a hand on the keys does: Tab to the line's "…", Space, its name typed,
    //! Tab to 确定, Enter.
    void chooseFoodByKeys(const QString &name);

    std::unique_ptr<TWindowServiceFixture> fx;
    std::unique_ptr<TRecipeManager> manager;
    std::unique_ptr<TfmRecipe> form;
};

void tst_wRecipe::init()
{
    fx = std::make_unique<TWindowServiceFixture>();
    fx->rights[smRecipe] = kAllPrivileges;
    manager = fx->db->engine()->NewObject<TRecipeManager>();
    fx->db->exec(QStringLiteral("INSERT INTO TFoodElement (cFoodCode, cFD_name, cEncal, cPro, cFat, cCHO) VALUES "
                                "('011201', '稻米', 400, 20, 10, 50), ('192001', '豆油', 899, 0, 99.9, 0)"));
}

void tst_wRecipe::cleanup()
{
    VerifyModalsAnswered();
    form.reset();
    manager.reset();
    fx.reset();
}

void tst_wRecipe::newForm(int row)
{
    form = std::make_unique<TfmRecipe>(nullptr, manager.get(), TEditorCallback(), row);
}

void tst_wRecipe::addLine(const QString &code, const QString &name, double kg, double cookingLoss, double unitPrice)
{
    edit("edtYldm")->setText(code);
    edit("edtYlmc")->setText(name);
    num("edtYlzl")->SetAsFloat(kg);
    num("edtPtsh")->SetAsFloat(cookingLoss);
    num("edtYldj")->SetAsFloat(unitPrice);
    form->btnDetailSaveClick();
}

void tst_wRecipe::save()
{
    QString message;
    QCOMPARE(form->SaveRecord(message), 0);
}

void tst_wRecipe::chooseFoodByKeys(const QString &name)
{
    WhenModal<TfmSelectFood>([name](TfmSelectFood *picker) {
        QVERIFY(activate(picker));
        QVERIFY(tabTo(picker->findChild<QLineEdit *>(QStringLiteral("edtName"))));
        typeKeys(QApplication::focusWidget(), name);
        auto *foods = picker->findChild<TvxStringGrid *>(QStringLiteral("GrdSelectBaseItem"));
        QTRY_COMPARE_WITH_TIMEOUT(foods->GetCellByKey(QStringLiteral("cFD_name"), 1), name, TestModal::kLaterMs);
        QVERIFY(tabTo(foods));
        QVERIFY(tabTo(picker->findChild<QPushButton *>(QStringLiteral("btnOK"))));
        press(Qt::Key_Return);
    });
    QVERIFY(tabTo(form->findChild<QToolButton *>(QStringLiteral("btnODProduct"))));
    press(Qt::Key_Space);
    QVERIFY(VerifyModalsAnswered());
    QVERIFY(activate(form.get()));
    QCOMPARE(edit("edtYlmc")->text(), name);
}

void tst_wRecipe::lineArithmetic_data()
{
    QTest::addColumn<double>("weight");
    QTest::addColumn<QList<double>>("losses"); // typed one after the other
    QTest::addColumn<double>("unitPrice");
    QTest::addColumn<double>("raw");
    QTest::addColumn<double>("price");
    QTest::newRow("2 kg at 20 % loss, 4 元/kg") << 2.0 << QList<double>{20} << 4.0 << 2.5 << 10.0;
    QTest::newRow("no loss") << 0.5 << QList<double>{0} << 3.0 << 0.5 << 1.5;
    QTest::newRow("100 % keeps the previous raw weight") << 2.0 << QList<double>{20, 100} << 4.0 << 2.5 << 10.0;
}

void tst_wRecipe::lineArithmetic()
{
    QFETCH(double, weight);
    QFETCH(QList<double>, losses);
    QFETCH(double, unitPrice);
    newForm();
    num("edtYlzl")->SetAsFloat(weight);
    num("edtYldj")->SetAsFloat(unitPrice);
    for (double loss : losses)
        num("edtJgsh")->SetAsFloat(loss);
    QTEST(num("edtYljgqz")->AsFloat(), "raw");
    QTEST(num("edtYlzj")->AsFloat(), "price");
}

// 0.5 kg of a food with 400 kcal, 20 g protein, 10 g fat, 50 g CHO per 100 g in 5 servings:
// 100 g a serving; shares 20.00 / 22.50 / 50.00. Would break if the grams per serving, the
// shares, the division by the servings, the cooking loss or a removed line were wrong.
void tst_wRecipe::totalsAndAnalysis()
{
    newForm();
    num("edtJgfs")->SetAsFloat(5);
    addLine(QStringLiteral("011201"), QStringLiteral("稻米"), 0.5, 0, 4);
    QCOMPARE(analysis("edtEncal"), 400.0);
    QCOMPARE(analysis("edtPro"), 20.0);
    QCOMPARE(analysis("edtPCp"), 20.0);
    QCOMPARE(analysis("edtPCf"), 22.5);
    QCOMPARE(analysis("edtPCc"), 50.0);
    QCOMPARE(num("edtMfzl")->AsFloat(), 100.0);
    QCOMPARE(num("edtZfy")->AsFloat(), 2.0);

    num("edtJgfs")->SetAsFloat(20); // 5 -> 20: everything per serving by 4
    QCOMPARE(analysis("edtEncal"), 100.0);
    QCOMPARE(num("edtMfzl")->AsFloat(), 25.0);
    QCOMPARE(num("edtMfhf")->AsFloat(), 0.1);

    addLine(QStringLiteral("192001"), QStringLiteral("豆油"), 0.02);
    QCOMPARE(analysis("edtEncal"), 108.99); // + 899 x 20 g / 20 / 100
    QCOMPARE(num("edtPtqzz")->AsFloat(), 0.52);

    // Only the cooking loss of the oil changes: the theoretical weight moves, nothing else.
    auto *grid = form->findChild<TvxStringGrid *>(QStringLiteral("grdODetail"));
    grid->SetCurrentCell(2, 2);
    form->btnDetailEditClick();
    num("edtPtsh")->SetAsFloat(50);
    form->btnDetailSaveClick();
    QCOMPARE(num("edtPthzL")->AsFloat(), 0.51);
    QCOMPARE(num("edtPthzS")->AsFloat(), 0.52);
    QCOMPARE(analysis("edtEncal"), 108.99);

    grid->SetCurrentCell(2, 1);
    form->btnDetailDeleteClick(); // the rice goes, the oil moves up
    QCOMPARE(grid->GetCellByKey(QStringLiteral("cYldm"), 1), QStringLiteral("192001"));
    QCOMPARE(analysis("edtEncal"), 8.99);
    QCOMPARE(analysis("edtPro"), 0.0);
    QCOMPARE(num("edtPtqzz")->AsFloat(), 0.02);
    QCOMPARE(num("edtZfy")->AsFloat(), 0.0);
}

// A new recipe saved twice is inserted once with the first code; a line added and saved while
// the editor is open and then removed is deleted at the next save.
void tst_wRecipe::saveInsertsOnceAndRemovedLineGoes()
{
    newForm();
    edit("edtSpmc")->setText(QStringLiteral("米饭"));
    addLine(QStringLiteral("011201"), QStringLiteral("稻米"), 0.5);
    save();
    QCOMPARE(edit("edtRCode")->text(), QStringLiteral("4Z00001"));
    addLine(QStringLiteral("192001"), QStringLiteral("豆油"), 0.01);
    save();
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM TRecipe")), 1);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM TRecipeItems WHERE cYldm = '192001'")), 1);
    auto *grid = form->findChild<TvxStringGrid *>(QStringLiteral("grdODetail"));
    grid->SetCurrentCell(2, 2);
    form->btnDetailDeleteClick();
    QVERIFY(form->HasUnsavedInput());
    save();
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM TRecipeItems WHERE cYldm = '192001'")), 0);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM TRecipeItems")), 1);
    QVERIFY(!form->HasUnsavedInput());
}

void tst_wRecipe::zeroServingsRefused()
{
    newForm();
    addLine(QStringLiteral("011201"), QStringLiteral("稻米"), 0.5);
    num("edtJgfs")->SetAsFloat(0);
    addLine(QStringLiteral("192001"), QStringLiteral("豆油"), 0.01);
    QCOMPARE(fx->messages.texts().last(), QStringLiteral("<加工份数>必须大于0！"));
    QString message;
    QCOMPARE(form->SaveRecord(message), -1);
    QCOMPARE(message, QStringLiteral("<加工份数>必须大于0！"));
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM TRecipe")), 0);
    QCOMPARE(analysis("edtEncal"), 2000.0); // still the one line, 500 g in one serving
}

void tst_wRecipe::processingLossOutsideRangeRefused_data()
{
    QTest::addColumn<QString>("loss");
    QTest::addColumn<bool>("taken");
    QTest::newRow("above 100") << QStringLiteral("120") << false;
    QTest::newRow("below 0") << QStringLiteral("-5") << false;
    QTest::newRow("100") << QStringLiteral("100") << true;
    QTest::newRow("0") << QStringLiteral("0") << true;
}

// Breaks when a processing loss above 100 % (or below 0) reaches the grid: its weight before
// processing and its price turn negative and are saved so.
void tst_wRecipe::processingLossOutsideRangeRefused()
{
    QFETCH(QString, loss);
    QFETCH(bool, taken);
    newForm();
    edit("edtYldm")->setText(QStringLiteral("011201")); // as the food picker fills them
    edit("edtYlmc")->setText(QStringLiteral("稻米"));
    for (auto [name, text] : {std::pair{"edtYlzl", QStringLiteral("0.5")}, std::pair{"edtJgsh", loss}}) {
        num(name)->selectAll();
        QTest::keyClicks(num(name), text);
    }
    QCOMPARE(num("edtJgsh")->AsFloat(), loss.toDouble());
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("btnDetailSave")), Qt::LeftButton);
    auto *grid = form->findChild<TvxStringGrid *>(QStringLiteral("grdODetail"));
    QCOMPARE(grid->GetCellByKey(QStringLiteral("cYldm"), 1).isEmpty(), !taken);
    QCOMPARE(fx->messages.texts().contains(QStringLiteral("<加工损耗>必须在0到100之间！")), !taken);
}

void tst_wRecipe::copyGetsNextCode()
{
    newForm();
    edit("edtSpmc")->setText(QStringLiteral("米饭"));
    addLine(QStringLiteral("011201"), QStringLiteral("稻米"), 0.5);
    save();
    form->findChild<QToolButton *>(QStringLiteral("btnClone"))->click();
    QCOMPARE(edit("edtSpmc")->text(), QStringLiteral("复件 米饭"));
    QVERIFY(edit("edtRCode")->text().isEmpty());
    QVERIFY(edit("edtRCode")->isReadOnly());
    QCOMPARE(form->RowIndex(), -1);
    save();
    QCOMPARE(edit("edtRCode")->text(), QStringLiteral("4Z00002"));
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM TRecipe")), 2);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM TRecipeItems")), 2);
}

// 2 kg in 4 servings printed for 10: the report "Recipe" gets a query whose scaled weight is
// 5.000; cancelling the dialog prints nothing.
void tst_wRecipe::printForServings()
{
    QStringList printed;
    ReportPrinting::SetPrinter([&](const QString &key, const QString &sql, QString &) {
        TClientDataSet ds(fx->db->connection());
        ds.SetCommandText(sql);
        ds.Open();
        printed << key + QLatin1Char('|') + QString::number(ds.FieldByName(QStringLiteral("cYlzl_Print")).AsFloat());
        return 0;
    });
    newForm();
    num("edtJgfs")->SetAsFloat(4);
    addLine(QStringLiteral("011201"), QStringLiteral("稻米"), 2);
    WhenModal<TfmRecipePrintSetup>([](TfmRecipePrintSetup *dialog) {
        dialog->findChild<TvxCurEdit *>(QStringLiteral("edtPrint_Jgfs"))->SetAsFloat(10);
        dialog->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    });
    form->btnprintClick();
    QCOMPARE(printed, QStringList{QStringLiteral("Recipe|5")});
    QVERIFY(form->Recipe()->Stored()); // saved before printing
    WhenModal<TfmRecipePrintSetup>([](TfmRecipePrintSetup *dialog) { dialog->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click(); });
    form->btnprintClick();
    QCOMPARE(printed.size(), 1);
}

void tst_wRecipe::buttonsThatSaveFirst_data()
{
    QTest::addColumn<int>("rights");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("printed");
    QTest::addColumn<QString>("savedName");
    // With the modify right the change is saved, then printed.
    QTest::newRow("may save") << int(pvModify | pvPrint) << true << true << "白米饭";
    // Without it the stored recipe is printed as stored while nothing was changed ...
    QTest::newRow("stored as it is") << int(pvPrint) << false << true << "米饭";
    // ... and refused while there is input it cannot save.
    QTest::newRow("unsaved input") << int(pvPrint) << true << false << "米饭";
}

void tst_wRecipe::buttonsThatSaveFirst()
{
    QFETCH(int, rights);
    QFETCH(bool, changed);
    QFETCH(bool, printed);
    QFETCH(QString, savedName);
    auto recipe = manager->NewRecipe();
    recipe->SetRCode(QStringLiteral("4Z00001"));
    recipe->SetSpmc(QStringLiteral("米饭"));
    TRecipeItems *line = recipe->GetItem(recipe->AddItem());
    line->SetYldm(QStringLiteral("011201"));
    line->SetYlmc(QStringLiteral("稻米"));
    line->SetYlzl(0.5);
    recipe->Insert();
    manager->List()->Open();
    fx->rights[smRecipe] = rights;
    newForm(1);
    int prints = 0;
    ReportPrinting::SetPrinter([&prints](const QString &, const QString &, QString &) { return ++prints, 0; });
    if (changed)
        edit("edtSpmc")->setText(QStringLiteral("白米饭"));
    // The print setup comes up only where the recipe prints.
    if (printed)
        WhenModal<TfmRecipePrintSetup>([](TfmRecipePrintSetup *dialog) { dialog->findChild<QPushButton *>(QStringLiteral("btnOK"))->click(); });
    form->btnprintClick();
    QCOMPARE(prints > 0, printed);
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cSpmc FROM TRecipe")).toString(), savedName);
    if (!printed)
        QCOMPARE(fx->messages.texts().last(), QStringLiteral("标准食谱有未保存的修改，不能打印！"));
}

// A recipe whose line names a food the nutrient table no longer holds (a database imported
// before such imports were refused): would break if the editor opened without naming the line,
// or if its save stored totals that leave the food out while saying that all went well.
void tst_wRecipe::lineWithoutItsFoodIsNamedAndNotSaved()
{
    auto recipe = manager->NewRecipe();
    recipe->SetRCode(QStringLiteral("4Z00001"));
    recipe->SetSpmc(QStringLiteral("番茄炒蛋"));
    recipe->SetJgfs(1);
    fx->db->exec(QStringLiteral("INSERT INTO TFoodElement (cFoodCode, cFD_name) VALUES ('111101', '鸡蛋')"));
    for (const auto &[code, name, kg] : {std::tuple{"011201", "稻米", 0.5}, std::tuple{"111101", "鸡蛋", 0.15}}) {
        TRecipeItems *line = recipe->GetItem(recipe->AddItem());
        line->SetYldm(QString::fromUtf8(code));
        line->SetYlmc(QString::fromUtf8(name));
        line->SetYlzl(kg);
    }
    recipe->Insert();
    // The food goes after the recipe was saved, as a bare statement of another program would.
    fx->db->exec(QStringLiteral("DELETE FROM TFoodElement WHERE cFoodCode = '111101'"));
    fx->db->exec(QStringLiteral("UPDATE TRecipe SET cEncal = 2215.5"));
    manager->List()->Open();
    newForm(1);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCOMPARE(fx->messages.texts().size(), 1);
    QVERIFY2(fx->messages.texts().last().contains(QStringLiteral("第2行 鸡蛋（编码111101）")), qPrintable(fx->messages.texts().last()));

    QLineEdit *name = edit("edtSpmc");
    QTest::mouseClick(name, Qt::LeftButton);
    name->selectAll();
    TypeText(name, QStringLiteral("蛋炒饭"));
    QTest::mouseClick(form->findChild<QToolButton *>(QStringLiteral("btnSaveAndClose")), Qt::LeftButton);
    QVERIFY(form->isVisible());
    QVERIFY2(fx->messages.texts().last().contains(QStringLiteral("不能保存"))
                 && fx->messages.texts().last().contains(QStringLiteral("第2行 鸡蛋（编码111101）")),
             qPrintable(fx->messages.texts().last()));
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cSpmc FROM TRecipe")).toString(), QStringLiteral("番茄炒蛋"));
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cEncal FROM TRecipe")).toDouble(), 2215.5);

    // Without the line the recipe saves, on the foods it lists.
    auto *grid = form->findChild<TvxStringGrid *>(QStringLiteral("grdODetail"));
    grid->SetCurrentCell(2, 2);
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("btnDetailDelete")), Qt::LeftButton);
    QTest::mouseClick(form->findChild<QToolButton *>(QStringLiteral("btnSaveAndClose")), Qt::LeftButton);
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cSpmc FROM TRecipe")).toString(), QStringLiteral("蛋炒饭"));
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cEncal FROM TRecipe")).toDouble(), 2000.0); // 400 x 5
}

void tst_wRecipe::lineRefusalLeadsToItsField_data()
{
    QTest::addColumn<bool>("food"); // the line's food is chosen, its weight left at 0
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("field");
    QTest::newRow("no food") << false << QStringLiteral("<食谱编号>不允许是空值！") << QStringLiteral("btnODProduct");
    QTest::newRow("no weight") << true << QStringLiteral("<重量>不允许是空值！") << QStringLiteral("edtYlzl");
}

// Would break if a refused line left the focus on the line's 保存, where the next Enter pressed it
// again and the next Tab went on to 修改 and 删除, instead of leading to the field the refusal
// names: the food's chooser, the weight.
void tst_wRecipe::lineRefusalLeadsToItsField()
{
    QFETCH(bool, food);
    QFETCH(QString, refusal);
    newForm();
    form->show();
    QVERIFY(activate(form.get()));
    if (food) {
        chooseFoodByKeys(QStringLiteral("稻米"));
    } else {
        QVERIFY(tabTo(num("edtYlzl")));
        QTest::keyClick(num("edtYlzl"), Qt::Key_A, Qt::ControlModifier);
        typeKeys(num("edtYlzl"), QStringLiteral("0.15"));
    }
    QVERIFY(tabTo(form->findChild<QPushButton *>(QStringLiteral("btnDetailSave"))));
    press(Qt::Key_Return);
    QCOMPARE(fx->messages.texts(), QStringList{refusal});
    QTEST(QApplication::focusWidget()->objectName(), "field");
    QVERIFY(form->findChild<TvxStringGrid *>(QStringLiteral("grdODetail"))->GetCellByKey(QStringLiteral("cYldm"), 1).isEmpty());
}

// Would break if a line saved by Enter on 保存 left the focus on 修改 beside it, where the next
// Enter said "请选择一行，再重试！": the next line begins at its food's "…", where Enter opens the
// picker, and a picker cancelled adds nothing to the line saved.
void tst_wRecipe::enterAfterASavedLineBeginsTheNext()
{
    newForm();
    form->show();
    QVERIFY(activate(form.get()));
    typeInto(edit("edtSpmc"), QStringLiteral("米饭"));
    chooseFoodByKeys(QStringLiteral("稻米"));
    QCOMPARE(QApplication::focusWidget(), num("edtYlzl"));
    typeKeys(num("edtYlzl"), QStringLiteral("0.15"));
    QVERIFY(tabTo(form->findChild<QPushButton *>(QStringLiteral("btnDetailSave"))));
    press(Qt::Key_Return);
    auto *chooser = form->findChild<QToolButton *>(QStringLiteral("btnODProduct"));
    QCOMPARE(QApplication::focusWidget(), chooser);
    WhenModal<TfmSelectFood>([](TfmSelectFood *picker) {
        QVERIFY(activate(picker));
        press(Qt::Key_Escape);
    });
    press(Qt::Key_Return);
    QVERIFY(VerifyModalsAnswered());
    QVERIFY(activate(form.get()));
    QCOMPARE(QApplication::focusWidget(), chooser);
    QVERIFY(fx->messages.texts().isEmpty());
    save();
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM TRecipeItems")), 1);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM TRecipeItems WHERE cYldm = '011201'")), 1);
}

void tst_wRecipe::noLinesLeadToTheFirstLine_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("save") << "btnSaveAndClose";
    QTest::newRow("print") << "btnprint";
    QTest::newRow("copy") << "btnClone";
}

// Would break if a recipe without lines, refused by Enter on a button that saves, left the focus
// on that button, where the next Enter was refused again, instead of on the food's "…" where the
// first line begins.
void tst_wRecipe::noLinesLeadToTheFirstLine()
{
    QFETCH(QString, button);
    newForm();
    form->show();
    QVERIFY(activate(form.get()));
    typeInto(edit("edtSpmc"), QStringLiteral("米饭"));
    QVERIFY(tabTo(form->findChild<QToolButton *>(button)));
    press(Qt::Key_Return);
    QCOMPARE(fx->messages.texts().size(), 1);
    QVERIFY2(fx->messages.texts().last().endsWith(QStringLiteral("无明细数据，不能保存！")), qPrintable(fx->messages.texts().last()));
    QCOMPARE(QApplication::focusWidget(), form->findChild<QToolButton *>(QStringLiteral("btnODProduct")));
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM TRecipe")), 0);
}

QTEST_MAIN(tst_wRecipe)
#include "tst_wRecipe.moc"
