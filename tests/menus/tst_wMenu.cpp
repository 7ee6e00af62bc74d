// The nutrition menu editor: the analysis that follows each line (portions x the recipe's values
// per portion, by day and by meal), saving with a new code, removed lines, the delete refusal and
// the list form around it.
#include "Hand.h"
#include "TestModal.h"
#include "WindowServiceFixture.h"
#include "uTMenu.h"
#include "wMenu.h"
#include "wMenuManager.h"
#include "wNutrientAnalysisPanel.h"
#include "wNutritionalAssessmentWizard.h"
#include "wTvxCurEdit.h"
#include "wTvxStringGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

class tst_wMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void analysisByMeal_data();
    void analysisByMeal();
    void editAndRemoveLines();
    void saveGivesCodeAndDropsRemovedLine();
    void deleteRefusedKeepsEditor();
    void lineRefusalLeadsToItsField_data();
    void lineRefusalLeadsToItsField();
    void evaluationOpensWizardOnStoredMenu();
    void listFormFollowsEditor();

private:
    void newForm(int row = -1);
    void addLine(const QString &meal, int recipe, double portions);
    double analysis(const char *name) { return form->findChild<TNutrientAnalysisPanel *>()->Value(QString::fromLatin1(name)); }
    TvxStringGrid *grid() { return form->findChild<TvxStringGrid *>(QStringLiteral("grdODetail")); }
    int recipe(const QString &code, double kcalPerPortion);
    void save();

    std::unique_ptr<TWindowServiceFixture> fx;
    std::unique_ptr<TMenuManager> manager;
    std::unique_ptr<TfmMenu> form;
    int r300 = -1;
    int r600 = -1;
};

void tst_wMenu::init()
{
    fx = std::make_unique<TWindowServiceFixture>();
    fx->rights[smMenu] = kAllPrivileges;
    manager = fx->db->engine()->NewObject<TMenuManager>();
    // Per 100 g: 300 kcal, 15 g protein, 10 g fat, 37.5 g CHO; one portion is 100 g of it.
    fx->db->exec(QStringLiteral("INSERT INTO TFoodElement (cFoodCode, cFD_name, cEncal, cPro, cFat, cCHO) VALUES "
                                "('011201', '米', 300, 15, 10, 37.5), ('000000', '水', 0, 0, 0, 0)"));
    // A meal name the analysis does not know, as a hospital may add to the meal dictionary.
    fx->db->exec(QStringLiteral("INSERT INTO BaseSystemDictionary (cCode, cMemo, cName, cType) VALUES ('005', '', '夜宵', 'Cb')"));
    r300 = recipe(QStringLiteral("4Z00001"), 300);
    r600 = recipe(QStringLiteral("4Z00002"), 600);
}

void tst_wMenu::cleanup()
{
    VerifyModalsAnswered();
    form.reset();
    manager.reset();
    fx.reset();
}

int tst_wMenu::recipe(const QString &code, double kcalPerPortion)
{
    // One serving of kcalPerPortion / 3 g x 100 of rice (or of water for 0 kcal).
    fx->db->exec(QStringLiteral("INSERT INTO TRecipe (cRCode, cSpmc, cJgfs, cMfzl) VALUES ('%1', '菜%1', 1, 100)").arg(code));
    const int key = fx->scalarInt(QStringLiteral("SELECT cRID FROM TRecipe WHERE cRCode = '%1'").arg(code));
    fx->db->exec(QStringLiteral("INSERT INTO TRecipeItems (cRecipeID, cYldm, cYlmc, cYlzl) VALUES (%1, '%2', 'x', %3)")
                     .arg(key)
                     .arg(kcalPerPortion > 0 ? QStringLiteral("011201") : QStringLiteral("000000"))
                     .arg(kcalPerPortion > 0 ? kcalPerPortion / 300 / 10 : 0.1));
    return key;
}

void tst_wMenu::newForm(int row)
{
    form = std::make_unique<TfmMenu>(nullptr, manager.get(), TEditorCallback(), row);
}

void tst_wMenu::addLine(const QString &meal, int recipe, double portions)
{
    form->findChild<QComboBox *>(QStringLiteral("cmbCb"))->setCurrentText(meal);
    auto *code = form->findChild<QLineEdit *>(QStringLiteral("edtRecipeCode"));
    code->setText(QStringLiteral("R%1").arg(recipe));
    code->setProperty("Tag", recipe);
    form->findChild<QLineEdit *>(QStringLiteral("edtRecipeName"))->setText(QStringLiteral("菜"));
    form->findChild<TvxCurEdit *>(QStringLiteral("edtMffs"))->SetAsFloat(portions);
    form->btnDetailSaveClick();
}

void tst_wMenu::save()
{
    QString message;
    QCOMPARE(form->SaveRecord(message), 0);
}

void tst_wMenu::analysisByMeal_data()
{
    QTest::addColumn<QString>("firstMeal");
    QTest::addColumn<QString>("secondMeal");
    QTest::addColumn<double>("day");
    QTest::addColumn<QList<double>>("shares"); // breakfast, lunch, dinner, snack
    QTest::newRow("2 x 300 breakfast, 600 lunch") << "早餐" << "午餐" << 1200.0 << QList<double>{50, 50, 0, 0};
    QTest::newRow("dinner and snack") << "晚餐" << "加餐" << 1200.0 << QList<double>{0, 0, 50, 50};
    // A meal the analysis does not know counts in the day only.
    QTest::newRow("unknown meal") << "早餐" << "夜宵" << 1200.0 << QList<double>{50, 0, 0, 0};
}

void tst_wMenu::analysisByMeal()
{
    // Breaks when portions do not multiply the per-portion values or a meal is booked wrongly.
    QFETCH(QString, firstMeal);
    QFETCH(QString, secondMeal);
    QFETCH(QList<double>, shares);
    newForm();
    addLine(firstMeal, r300, 2);
    addLine(secondMeal, r600, 1);
    QTEST(analysis("edtEncal"), "day");
    QCOMPARE(analysis("edtPro"), 60.0);
    QCOMPARE(analysis("edtPCp"), 20.0);
    const char *edits[] = {"edtZc_encal", "edtWuc_encal", "edtWanc_encal", "edtJc_encal"};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(analysis(edits[i]), shares[i]);
}

void tst_wMenu::editAndRemoveLines()
{
    newForm();
    addLine(QStringLiteral("早餐"), r300, 2);
    addLine(QStringLiteral("午餐"), r600, 1);
    // Only the portions change: the old line goes out, the new one comes in.
    grid()->SetCurrentCell(2, 1);
    form->btnDetailEditClick();
    form->findChild<TvxCurEdit *>(QStringLiteral("edtMffs"))->SetAsFloat(3);
    form->btnDetailSaveClick();
    QCOMPARE(analysis("edtEncal"), 1500.0);
    QCOMPARE(analysis("edtZc"), 900.0);
    // Written back unchanged: nothing moves.
    grid()->SetCurrentCell(2, 1);
    form->btnDetailEditClick();
    form->btnDetailSaveClick();
    QCOMPARE(analysis("edtEncal"), 1500.0);
    // The lunch goes: the day's energy is breakfast alone, its share 100.
    grid()->SetCurrentCell(2, 2);
    form->btnDetailDeleteClick();
    QCOMPARE(analysis("edtEncal"), 900.0);
    QCOMPARE(analysis("edtZc_encal"), 100.0);
    // A recipe without energy: every share 0.
    grid()->SetCurrentCell(2, 1);
    form->btnDetailDeleteClick();
    addLine(QStringLiteral("早餐"), recipe(QStringLiteral("4Z00003"), 0), 1);
    QCOMPARE(analysis("edtEncal"), 0.0);
    QCOMPARE(analysis("edtPCp"), 0.0);
    QCOMPARE(analysis("edtZc_encal"), 0.0);
}

void tst_wMenu::saveGivesCodeAndDropsRemovedLine()
{
    newForm();
    auto *code = form->findChild<QLineEdit *>(QStringLiteral("edtMenuCode"));
    QVERIFY(code->text().isEmpty());
    QVERIFY(code->isReadOnly());
    QString message;
    QCOMPARE(form->SaveRecord(message), -1);
    QCOMPARE(message, QStringLiteral("无明细数据，不能保存！"));
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM TMenu")), 0);

    form->findChild<QLineEdit *>(QStringLiteral("edtSpmc"))->setText(QStringLiteral("普食"));
    addLine(QStringLiteral("早餐"), r300, 2);
    addLine(QStringLiteral("午餐"), r600, 1);
    save();
    QCOMPARE(code->text(), QStringLiteral("2A00001"));
    QVERIFY(!code->isReadOnly());
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cEncal FROM TMenu")).toDouble(), 1200.0);
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cZc_encal FROM TMenu")).toDouble(), 50.0);
    grid()->SetCurrentCell(2, 1);
    form->btnDetailDeleteClick();
    QVERIFY(form->HasUnsavedInput());
    save();
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM TMenuItems")), 1);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM TMenu")), 1);
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cEncal FROM TMenu")).toDouble(), 600.0);
}

void tst_wMenu::deleteRefusedKeepsEditor()
{
    newForm();
    addLine(QStringLiteral("早餐"), r300, 1);
    save();
    fx->db->exec(QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName) VALUES ('0000000001', '张三')"));
    fx->db->exec(QStringLiteral("INSERT INTO TMenuAssessment (cPatientID, cMenuType, cMenuID, cDRIsID) "
                                "SELECT cID, 1, %1, 1 FROM TPatientInfo")
                     .arg(form->Menu()->ID()));
    form->show();
    fx->messages.sink().answers = {TMessageSink::Yes};
    form->btnDeleteClick();
    QVERIFY(form->isVisible());
    QVERIFY(fx->messages.texts().join(QLatin1Char('\n')).contains(QStringLiteral("营养食谱已经分配给病员“张三”使用，不能删除！")));
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM TMenu")), 1);
}

void tst_wMenu::evaluationOpensWizardOnStoredMenu()
{
    // The unsaved menu is saved first; the wizard evaluates the stored one, skipping the menu page.
    newForm();
    addLine(QStringLiteral("早餐"), r300, 2);
    int page = 0;
    int menuKey = 0;
    QStringList shownFirst;
    WhenModal<TfmNutritionalAssessmentWizard>([&](TfmNutritionalAssessmentWizard *wizard) {
        shownFirst = fx->messages.texts();
        wizard->btnNextClick();
        page = wizard->CurrentPage();
        wizard->reject();
    });
    QTest::mouseClick(form->findChild<QToolButton *>(QStringLiteral("btnNA")), Qt::LeftButton);
    menuKey = form->Menu()->ID();
    QVERIFY(menuKey > 0);
    QCOMPARE(page, int(TfmNutritionalAssessmentWizard::pgDRIs));
    // The save says so before the wizard opens, as the save button does.
    QCOMPARE(shownFirst, QStringList{QStringLiteral("营养食谱保存成功！")});
}

void tst_wMenu::listFormFollowsEditor()
{
    // A menu saved in the editor takes the first free row of the list; its delete removes it.
    TfmMenuManager list;
    auto owned = fx->db->engine()->NewObject<TMenuManager>();
    list.SetManager(owned.get());
    auto *listGrid = list.findChild<TvxStringGrid *>(QStringLiteral("GrdMenuManager"));
    newForm();
    int row = -1;
    addLine(QStringLiteral("早餐"), r300, 1);
    save();
    list.UpdateRow(form->Menu(), row);
    QCOMPARE(row, 1);
    QCOMPARE(listGrid->GetCellByKey(QStringLiteral("cMenuCode"), 1), QStringLiteral("2A00001"));
    list.UpdateRow(nullptr, row);
    QVERIFY(listGrid->GetCellByKey(QStringLiteral("@cID"), 1).isEmpty());
    // Browsing alone opens the editor (which governs saving).
    fx->rights[smMenu] = pvAccess | pvBrowse;
    list.ApplyRights();
    QVERIFY(list.findChild<QToolButton *>(QStringLiteral("btnModifie"))->isEnabled());
    QVERIFY(!list.findChild<QToolButton *>(QStringLiteral("btnNew"))->isEnabled());
}

void tst_wMenu::lineRefusalLeadsToItsField_data()
{
    QTest::addColumn<bool>("meal"); // a meal chosen by Down in 餐别
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("field");
    QTest::newRow("no meal") << false << QStringLiteral("<餐别>不允许是空值！") << QStringLiteral("cmbCb");
    QTest::newRow("no recipe") << true << QStringLiteral("<标准食谱>不允许是空值！！") << QStringLiteral("btnODProduct");
}

// Would break if a refused line left the focus on the line's 保存 instead of leading to the field
// the refusal names: 餐别, or the recipe's chooser.
void tst_wMenu::lineRefusalLeadsToItsField()
{
    QFETCH(bool, meal);
    QFETCH(QString, refusal);
    newForm();
    form->show();
    QVERIFY(activate(form.get()));
    auto *meals = form->findChild<QComboBox *>(QStringLiteral("cmbCb"));
    if (meal) {
        QVERIFY(tabTo(meals));
        press(Qt::Key_Down);
        QVERIFY(!meals->currentText().isEmpty());
    }
    QVERIFY(tabTo(form->findChild<QPushButton *>(QStringLiteral("btnDetailSave"))));
    press(Qt::Key_Return);
    QCOMPARE(fx->messages.texts(), QStringList{refusal});
    QTEST(QApplication::focusWidget()->objectName(), "field");
}

QTEST_MAIN(tst_wMenu)
#include "tst_wMenu.moc"
