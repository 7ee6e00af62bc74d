// The one-day menu editor: the line arithmetic, the live analysis by meal and protein source, the
// cost, saving, copying with tags, a food deleted from the composition table, and stepping.
#include "TestModal.h"
#include "WindowServiceFixture.h"
#include "uTBriefnessMenu.h"
#include "uTTagCacheManager.h"
#include "wBriefnessMenu.h"
#include "wNutritionalAssessmentWizard.h"
#include "wNutrientAnalysisPanel.h"
#include "wTvxCurEdit.h"
#include "wTvxStringGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

class tst_wBriefnessMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void rawWeightAndPrice_data();
    void rawWeightAndPrice();
    void oneBreakfastLine();
    void priceOnlyChangeAndDelete();
    void lineButtonsRefuseAnEmptyRow();
    void emptyGridOnlyWarns();
    void saveThenCopyWithTags();
    void evaluationOpensWizardOnStoredMenu();
    void deletedFoodKeepsStoredTotals();
    void nextOnLastRow();

private:
    void newForm(int row = -1);
    TvxCurEdit *num(const char *name) { return form->findChild<TvxCurEdit *>(QString::fromLatin1(name)); }
    QLineEdit *edit(const char *name) { return form->findChild<QLineEdit *>(QString::fromLatin1(name)); }
    TvxStringGrid *grid() { return form->findChild<TvxStringGrid *>(QStringLiteral("grdODetail")); }
    double analysis(const char *name) { return form->findChild<TNutrientAnalysisPanel *>()->Value(QString::fromLatin1(name)); }
    void addLine(const QString &meal, const QString &code, double grams, double unitPrice = 0, const QString &dish = QString());
    void save();
    int scalar(const QString &sql) { return fx->scalarInt(sql); }

    std::unique_ptr<TWindowServiceFixture> fx;
    std::unique_ptr<TBriefnessMenuManager> manager;
    std::unique_ptr<TfmBriefnessMenu> form;
};

void tst_wBriefnessMenu::init()
{
    fx = std::make_unique<TWindowServiceFixture>();
    fx->rights[smBriefnessMenu] = kAllPrivileges;
    manager = fx->db->engine()->NewObject<TBriefnessMenuManager>();
    // Per 100 g: a grain (plant protein) and an egg (animal protein).
    fx->db->exec(QStringLiteral("INSERT INTO TFoodElement (cFoodCode, cFD_name, cEncal, cPro, cFat, cCHO, cProSource) VALUES "
                                "('011201', '小米', 350, 12, 2, 70, 0), ('111101', '鸡蛋', 144, 13.3, 8.8, 2.8, 1)"));
}

void tst_wBriefnessMenu::cleanup()
{
    VerifyModalsAnswered();
    form.reset();
    manager.reset();
    fx.reset();
}

void tst_wBriefnessMenu::newForm(int row)
{
    form = std::make_unique<TfmBriefnessMenu>(nullptr, manager.get(), TEditorCallback(), row);
}

// Fills the editor's own line fields and presses its detail save, the path an operator takes. The
// food code doubles as the food name, so the grid shows the code. A meal missing from the combo
// gives findText -1, which leaves the combo with no meal. Price and dish default to 0 and empty.
void tst_wBriefnessMenu::addLine(const QString &meal, const QString &code, double grams, double unitPrice, const QString &dish)
{
    auto *cb = form->findChild<QComboBox *>(QStringLiteral("cmbCb"));
    cb->setCurrentIndex(cb->findText(meal));
    edit("edtFoodCode")->setText(code);
    edit("edtFoodName")->setText(code);
    edit("edtCpmc")->setText(dish);
    num("edtSwzl")->SetAsFloat(grams);
    num("edtSwdj")->SetAsFloat(unitPrice);
    form->btnDetailSaveClick();
}

// SaveRecord returns 0 on success; on -1 it leaves the reason in message, as the deleted-food test
// reads.
void tst_wBriefnessMenu::save()
{
    QString message;
    QCOMPARE(form->SaveRecord(message), 0);
}

// Each row works from 80 g eaten at 12 per kg of raw weight. The raw weight is 80 / (1 -
// loss/100), so 20 % gives 100 g and the price 100 / 1000 * 12 = 1.2. No loss gives 80 g and 0.96.
// A second entry of 100 % would divide by zero, so the raw weight and price stay at 100 and 1.2.
void tst_wBriefnessMenu::rawWeightAndPrice_data()
{
    QTest::addColumn<QList<double>>("losses"); // typed one after the other
    QTest::addColumn<double>("raw");
    QTest::addColumn<double>("price");
    QTest::newRow("20 % of 80 g") << QList<double>{20} << 100.0 << 1.2;
    QTest::newRow("no loss") << QList<double>{0} << 80.0 << 0.96;
    QTest::newRow("100 % keeps the raw weight") << QList<double>{20, 100} << 100.0 << 1.2;
}

// The losses are typed in order, so the 100 % case starts from the values its 20 % left.
void tst_wBriefnessMenu::rawWeightAndPrice()
{
    newForm();
    num("edtSwzl")->SetAsFloat(80);
    num("edtSwdj")->SetAsFloat(12);
    QFETCH(QList<double>, losses);
    for (double loss : losses)
        num("edtJgsh")->SetAsFloat(loss);
    QTEST(num("edtYljgqz")->AsFloat(), "raw");
    QTEST(num("edtSwzj")->AsFloat(), "price");
}

// 100 g of millet gives 350 kcal and 12 g protein. Protein energy is 12*4/350 = 13.71 %,
// carbohydrate 70*4/350 = 80 % and fat 2*9/350 = 5.14 %. All of it is breakfast, and its protein
// has cProSource 0, so it lands in edtPro_fzw. Adding 50 g of egg (cProSource 1) at lunch brings
// 144/2 = 72 kcal and 13.3/2 = 6.65 g in edtPro_fdw. Breakfast's share then falls to 350/422.
void tst_wBriefnessMenu::oneBreakfastLine()
{
    newForm();
    addLine(QStringLiteral("早餐"), QStringLiteral("011201"), 100);
    QCOMPARE(analysis("edtEncal"), 350.0);
    QCOMPARE(analysis("edtPro"), 12.0);
    QCOMPARE(analysis("edtPCp"), 13.71);
    QCOMPARE(analysis("edtPCc"), 80.0);
    QCOMPARE(analysis("edtPCf"), 5.14);
    QCOMPARE(analysis("edtZc"), 350.0);
    QCOMPARE(analysis("edtZc_encal"), 100.0);
    QCOMPARE(analysis("edtPro_Pzc"), 100.0);
    QCOMPARE(analysis("edtAllc"), 350.0);
    QCOMPARE(analysis("edtPro_fzw"), 12.0);
    QCOMPARE(analysis("edtPro_Pfzw"), 100.0);
    addLine(QStringLiteral("午餐"), QStringLiteral("111101"), 50);
    QCOMPARE(analysis("edtPro_fdw"), 6.65);
    QCOMPARE(analysis("edtWuc"), 72.0);
    QCOMPARE(analysis("edtZc_encal"), 82.94); // 350 / 422
}

// Costs are grams/1000 * price per kg: 100 g at 10 and 50 g at 20 make 1.0 + 1.0 = 2.0. Repricing
// the egg to 30 makes its cost 1.5 and the total 2.5, and leaves energy and animal protein as they
// were. The second argument of SetCurrentCell is the row: deleting row 1 removes the grain. What
// stays is the egg alone: 72 kcal, all at lunch, and 1.5 in cost.
void tst_wBriefnessMenu::priceOnlyChangeAndDelete()
{
    newForm();
    addLine(QStringLiteral("早餐"), QStringLiteral("011201"), 100, 10);
    addLine(QStringLiteral("午餐"), QStringLiteral("111101"), 50, 20);
    QCOMPARE(num("edtQtzfy")->AsFloat(), 2.0);
    const double energy = analysis("edtEncal");

    grid()->SetCurrentCell(2, 2);
    form->btnDetailEditClick();
    num("edtSwdj")->SetAsFloat(30);
    form->btnDetailSaveClick();
    QCOMPARE(num("edtQtzfy")->AsFloat(), 2.5);
    QCOMPARE(analysis("edtEncal"), energy);
    QCOMPARE(analysis("edtPro_fdw"), 6.65);

    grid()->SetCurrentCell(2, 1);
    form->btnDetailDeleteClick();
    QCOMPARE(grid()->GetCellByKey(QStringLiteral("cFoodCode"), 1), QStringLiteral("111101"));
    QCOMPARE(analysis("edtEncal"), 72.0);
    QCOMPARE(analysis("edtZc"), 0.0);
    QCOMPARE(analysis("edtPro_fzw"), 0.0);
    QCOMPARE(analysis("edtWuc_encal"), 100.0);
    QCOMPARE(num("edtQtzfy")->AsFloat(), 1.5);
}

// Edit on the empty first row only warns. A save with food and weight but no meal is refused with
// a message. The line added afterwards lands in row 1, so the refused save put nothing in the
// grid.
void tst_wBriefnessMenu::lineButtonsRefuseAnEmptyRow()
{
    newForm();
    grid()->SetCurrentCell(1, 1);
    form->btnDetailEditClick();
    QCOMPARE(fx->messages.texts().last(), QStringLiteral("请选择一行，再重试！"));
    edit("edtFoodCode")->setText(QStringLiteral("011201"));
    num("edtSwzl")->SetAsFloat(100);
    form->btnDetailSaveClick(); // no meal
    QCOMPARE(fx->messages.texts().last(), QStringLiteral("<餐别不允许是空值！"));
    addLine(QStringLiteral("早餐"), QStringLiteral("011201"), 100);
    QCOMPARE(grid()->GetCellByKey(QStringLiteral("cCb"), 1), QStringLiteral("早餐"));
}

// Both save and copy check the lines first, each saying the same warning once, and nothing reaches
// TBriefnessMenu.
void tst_wBriefnessMenu::emptyGridOnlyWarns()
{
    newForm();
    fx->messages.sink().entries.clear();
    form->findChild<QToolButton *>(QStringLiteral("btnSaveAndClose"))->click();
    form->findChild<QToolButton *>(QStringLiteral("btnClone"))->click();
    QCOMPARE(fx->messages.texts(), QStringList({QStringLiteral("无明细数据，不能保存！"), QStringLiteral("无明细数据，不能保存！")}));
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM TBriefnessMenu")), 0);
}

// A new menu's code is read-only until the save assigns 6J00001. The stored totals match the live
// analysis: 350 kcal at breakfast, 12 g in cPro_fzw, and 100 g at 10 per kg for a cost of 1.0. The
// copy renames the menu with a 复件 prefix, clears the code and sets RowIndex to -1. Its save
// therefore inserts a second menu, 6J00002, with its own line and its own 糖尿病 tag.
void tst_wBriefnessMenu::saveThenCopyWithTags()
{
    newForm();
    QVERIFY(edit("edtBMCode")->isReadOnly());
    edit("edtSpmc")->setText(QStringLiteral("糖尿病一日"));
    addLine(QStringLiteral("早餐"), QStringLiteral("011201"), 100, 10, QStringLiteral("小米粥"));
    form->Menu()->Tags()->AddTag(QStringLiteral("糖尿病"));
    save();
    QCOMPARE(edit("edtBMCode")->text(), QStringLiteral("6J00001"));
    QVERIFY(!edit("edtBMCode")->isReadOnly());
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cEncal_zc FROM TBriefnessMenu")).toDouble(), 350.0);
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cPro_fzw FROM TBriefnessMenu")).toDouble(), 12.0);
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cQtzfy FROM TBriefnessMenu")).toDouble(), 1.0);

    form->findChild<QToolButton *>(QStringLiteral("btnClone"))->click();
    QCOMPARE(edit("edtSpmc")->text(), QStringLiteral("复件 糖尿病一日"));
    QVERIFY(edit("edtBMCode")->text().isEmpty());
    QCOMPARE(form->RowIndex(), -1);
    save();
    QCOMPARE(edit("edtBMCode")->text(), QStringLiteral("6J00002"));
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM TBriefnessMenuItems")), 2);
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM vTerm_relationships WHERE object_type = 4 AND name = '糖尿病'")), 2);
}

// 营养评价 saves the new menu first and hands the stored one to the wizard, which skips its menu page.
void tst_wBriefnessMenu::evaluationOpensWizardOnStoredMenu()
{
    newForm();
    edit("edtSpmc")->setText(QStringLiteral("低盐一日"));
    addLine(QStringLiteral("早餐"), QStringLiteral("011201"), 100);
    int page = 0;
    bool opened = false;
    WhenModal<TfmNutritionalAssessmentWizard>([&](TfmNutritionalAssessmentWizard *wizard) {
        opened = true;
        wizard->btnNextClick();
        page = wizard->CurrentPage();
        // Rejecting closes the wizard so the click below returns and the checks can run.
        wizard->reject();
    });
    form->findChild<QToolButton *>(QStringLiteral("btnNA"))->click();
    QVERIFY(opened);
    QVERIFY(form->Menu()->ID() > 0);
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM TBriefnessMenuItems")), 1);
    QCOMPARE(page, int(TfmNutritionalAssessmentWizard::pgDRIs));
}

// A menu whose food is gone from the composition table opens with its stored totals and the
// stored food name, and names the line: would break if it opened without a word, or if its
// save stored totals that leave the food out (350 kcal for 422).
void tst_wBriefnessMenu::deletedFoodKeepsStoredTotals()
{
    // The form is dropped before the food row is deleted, and the list is reopened so row 1 is the
    // saved menu. It opens on the stored 422 = 350 + 72 and on 350/422 = 82.94 %. Row 2 keeps the
    // stored name, here the code addLine put there. The save is refused with -1, and the new name
    // never reaches the table.
    newForm();
    addLine(QStringLiteral("早餐"), QStringLiteral("011201"), 100);
    addLine(QStringLiteral("午餐"), QStringLiteral("111101"), 50);
    save();
    form.reset();
    fx->db->exec(QStringLiteral("DELETE FROM TFoodElement WHERE cFoodCode = '111101'"));
    manager->List()->OpenGeneral();
    newForm(1);
    QCOMPARE(analysis("edtEncal"), 422.0);
    QCOMPARE(analysis("edtZc_encal"), 82.94);
    QCOMPARE(grid()->GetCellByKey(QStringLiteral("cFoodname"), 2), QStringLiteral("111101"));
    QVERIFY2(fx->messages.texts().last().contains(QStringLiteral("第2行 111101（编码111101）")), qPrintable(fx->messages.texts().last()));
    edit("edtSpmc")->setText(QStringLiteral("再存"));
    QString message;
    QCOMPARE(form->SaveRecord(message), -1);
    QVERIFY2(message.contains(QStringLiteral("不能保存")) && message.contains(QStringLiteral("第2行 111101（编码111101）")), qPrintable(message));
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cEncal FROM TBriefnessMenu")).toDouble(), 422.0);
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT COUNT(*) FROM TBriefnessMenu WHERE cSpmc = '再存'")).toInt(), 0);
}

// The two menus get consecutive general codes. Moving the list's cursor to its second row matches
// opening the editor on row 2. Next on the last row disables itself and stays on 乙; Pre still
// steps back to 甲.
void tst_wBriefnessMenu::nextOnLastRow()
{
    for (const QString &name : {QStringLiteral("甲"), QStringLiteral("乙")}) {
        auto m = manager->NewBriefnessMenu();
        m->SetSpmc(name);
        m->SetBMCode(manager->GetNewMenuCode(bmkGeneral));
        m->Insert();
    }
    manager->List()->OpenGeneral();
    manager->List()->DataSet()->Next();
    newForm(2);
    QCOMPARE(edit("edtSpmc")->text(), QStringLiteral("乙"));
    auto *next = form->findChild<QToolButton *>(QStringLiteral("btnNext"));
    next->click();
    QVERIFY(!next->isEnabled());
    QCOMPARE(edit("edtSpmc")->text(), QStringLiteral("乙"));
    form->findChild<QToolButton *>(QStringLiteral("btnPre"))->click();
    QCOMPARE(edit("edtSpmc")->text(), QStringLiteral("甲"));
}

QTEST_MAIN(tst_wBriefnessMenu)
#include "tst_wBriefnessMenu.moc"
