// The customised (patient) and group one-day menu editors: the edible part of a group line, the
// group's name rule and head-count print, a customised menu stored with its assessment, copied
// from a one-day menu and tracing its source; the meal list of the three one-day editors, which
// drops down on entry and lets the operator go.
#include "Hand.h"
#include "RealMessageBoxes.h"
#include "TestModal.h"
#include "TypeText.h"
#include "WindowServiceFixture.h"
#include "uTBriefnessMenu.h"
#include "uTMenuAssessment.h"
#include "uTTagCacheManager.h"
#include "uTvxSystemSettings.h"
#include "wBriefnessMenu_patient.h"
#include "wNutrientAnalysisPanel.h"
#include "wOrganizationMenu.h"
#include "wNutritionalAssessmentWizard.h"
#include "wSelectBriefnessMenu.h"
#include "wTvxCurEdit.h"
#include "wTvxStringGrid.h"
#include "wqrCtrls.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

class tst_wCustomMenus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void groupRawWeight_data();
    void groupRawWeight();
    void groupAnalysisUsesWeightAndKeepsEdible();
    void groupNameRequired();
    void refusedLineKeepsTheOthers_data();
    void refusedLineKeepsTheOthers();
    void groupPrintForHeadCount_data();
    void groupPrintForHeadCount();
    void customisedMenuWithItsAssessment();
    void customisedCopyAndSource();
    void evaluationSavesWithItsMessage_data();
    void evaluationSavesWithItsMessage();
    void saveFailureWording_data();
    void processingLossOutsideRangeRefused_data();
    void processingLossOutsideRangeRefused();
    void saveFailureWording();
    void mealListOnEntryOnly_data();
    void mealListOnEntryOnly();
    void headerInReadingOrder_data();
    void headerInReadingOrder();

private:
    TvxCurEdit *num(QWidget *f, const char *name) { return f->findChild<TvxCurEdit *>(QString::fromLatin1(name)); }
    void addLine(TfmBriefnessMenu *f, const QString &code, double grams, double edible = -1);
    std::unique_ptr<TfmOrganizationMenu> groupForm(int row = -1)
    {
        return std::make_unique<TfmOrganizationMenu>(nullptr, manager.get(), TEditorCallback(), row);
    }
    int scalar(const QString &sql) { return fx->scalarInt(sql); }
    //! A new menu in the editor of the kind: "general", "customised" or "group".
    std::unique_ptr<TfmBriefnessMenu> newEditor(const QString &kind);
    //! The same with a name and one line.
    std::unique_ptr<TfmBriefnessMenu> editorWithALine(const QString &kind);

    std::unique_ptr<TWindowServiceFixture> fx;
    std::unique_ptr<TBriefnessMenuManager> manager;
};

void tst_wCustomMenus::init()
{
    fx = std::make_unique<TWindowServiceFixture>();
    fx->rights[smBriefnessMenu] = kAllPrivileges;
    manager = fx->db->engine()->NewObject<TBriefnessMenuManager>();
    fx->db->exec(QStringLiteral("INSERT INTO TFoodElement (cFoodCode, cFD_name, cEncal, cPro, cFat, cCHO, cProSource, cEdible) "
                                "VALUES ('011201', '小米', 350, 12, 2, 70, 0, 100), ('111101', '鸡蛋', 144, 13.3, 8.8, 2.8, 1, 88)"));
    fx->db->exec(QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName) VALUES ('0000000001', '张三')"));
}

void tst_wCustomMenus::cleanup()
{
    VerifyModalsAnswered();
    ReportPrinting::SetPrinter({});
    manager.reset();
    fx.reset();
}

void tst_wCustomMenus::addLine(TfmBriefnessMenu *f, const QString &code, double grams, double edible)
{
    auto *cb = f->findChild<QComboBox *>(QStringLiteral("cmbCb"));
    cb->setCurrentIndex(cb->findText(QStringLiteral("早餐")));
    f->findChild<QLineEdit *>(QStringLiteral("edtFoodCode"))->setText(code);
    f->findChild<QLineEdit *>(QStringLiteral("edtFoodName"))->setText(code);
    if (edible >= 0)
        num(f, "edtEdible")->SetAsFloat(edible);
    num(f, "edtSwzl")->SetAsFloat(grams);
    f->btnDetailSaveClick();
}

void tst_wCustomMenus::groupRawWeight_data()
{
    QTest::addColumn<double>("edible");
    QTest::addColumn<QList<double>>("losses"); // typed one after the other
    QTest::addColumn<double>("raw");
    QTest::newRow("80 % edible") << 80.0 << QList<double>{0} << 100.0;
    QTest::newRow("100 % edible") << 100.0 << QList<double>{0} << 80.0;
    QTest::newRow("0 means all of it") << 0.0 << QList<double>{0} << 80.0;
    QTest::newRow("edible and 20 % loss") << 80.0 << QList<double>{20} << 125.0;
    QTest::newRow("loss 100 keeps the raw weight") << 80.0 << QList<double>{20, 100} << 125.0;
}

void tst_wCustomMenus::groupRawWeight()
{
    auto f = groupForm();
    QFETCH(double, edible);
    num(f.get(), "edtEdible")->SetAsFloat(edible);
    num(f.get(), "edtSwzl")->SetAsFloat(80);
    QFETCH(QList<double>, losses);
    for (double loss : losses)
        num(f.get(), "edtJgsh")->SetAsFloat(loss);
    QTEST(num(f.get(), "edtYljgqz")->AsFloat(), "raw");
}

void tst_wCustomMenus::groupAnalysisUsesWeightAndKeepsEdible()
{
    auto f = groupForm();
    QCOMPARE(f->windowTitle(), QStringLiteral("团体膳食食谱"));
    QCOMPARE(f->findChild<TNutrientAnalysisPanel *>()->Caption(QStringLiteral("edtPro_fdw")), QStringLiteral("动物性(g)"));
    f->findChild<QLineEdit *>(QStringLiteral("edtSpmc"))->setText(QStringLiteral("职工午餐"));
    addLine(f.get(), QStringLiteral("011201"), 80, 80);
    // The analysis counts the 80 g eaten, not the 100 g bought.
    QCOMPARE(f->findChild<TNutrientAnalysisPanel *>()->Value(QStringLiteral("edtEncal")), 280.0);
    // The edible part stays for the next line until a food is picked or it is typed over.
    QCOMPARE(num(f.get(), "edtEdible")->AsFloat(), 80.0);
    QString message;
    QCOMPARE(f->SaveRecord(message), 0);
    const int key = f->Menu()->ID();
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cEdit_type FROM TBriefnessMenu WHERE cBM_ID = %1").arg(key)).toInt(), 2);
    QVERIFY(fx->db->scalar(QStringLiteral("SELECT cBMCode FROM TBriefnessMenu WHERE cBM_ID = %1").arg(key)).toString().startsWith(QStringLiteral("6J")));
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cEncal FROM TBriefnessMenu WHERE cBM_ID = %1").arg(key)).toDouble(), 280.0);
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cEdible FROM TBriefnessMenuItems WHERE cMenuID = %1").arg(key)).toDouble(), 80.0);
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cYljgqz FROM TBriefnessMenuItems WHERE cMenuID = %1").arg(key)).toDouble(), 100.0);

    // Opened again, the line shows its edible part.
    manager->List()->OpenOrganizationMenus();
    QVERIFY(manager->List()->DataSet()->Locate(QStringLiteral("cBM_ID"), key));
    auto again = groupForm(1);
    QCOMPARE(again->findChild<TvxStringGrid *>(QStringLiteral("grdODetail"))->GetCellByKey(QStringLiteral("#cEdible"), 1).toDouble(), 80.0);
}

// Would break if a group menu without a name were stored, or if the Enter that closes the
// refusal left the focus anywhere but in the name (the name typed next lost).
void tst_wCustomMenus::groupNameRequired()
{
    auto f = groupForm();
    addLine(f.get(), QStringLiteral("011201"), 80, 80);
    f->show();
    QVERIFY(activate(f.get()));
    TRealMessageBoxes boxes;
    QString text;
    EnterOnNextBox(nullptr, &text);
    tabInto(f->findChild<QToolButton *>(QStringLiteral("btnSaveAndClose")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(VerifyModalsAnswered());
    QCOMPARE(text, QStringLiteral("请填写食谱名称。"));
    auto *name = f->findChild<QLineEdit *>(QStringLiteral("edtSpmc"));
    QVERIFY(activate(f.get())); // the window manager gives the focus back to the editor
    QCOMPARE(QApplication::focusWidget(), name);
    CommitText(QApplication::focusWidget(), QStringLiteral("职工午餐"));
    QCOMPARE(name->text(), QStringLiteral("职工午餐"));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM TBriefnessMenu")), 0);
}

void tst_wCustomMenus::refusedLineKeepsTheOthers_data()
{
    QTest::addColumn<QString>("meal");
    QTest::addColumn<QString>("loss");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("field");
    QTest::newRow("processing loss out of range") << QStringLiteral("午餐") << QStringLiteral("150")
                                                  << QStringLiteral("<加工损耗>必须在0到100之间！") << QStringLiteral("edtJgsh");
    QTest::newRow("no meal") << QString() << QStringLiteral("10") << QStringLiteral("<餐别不允许是空值！") << QStringLiteral("cmbCb");
}

// Would break if the Enter that closes the refusal of a line left the focus on the line's 保存,
// from where Down, Down, Enter deleted the selected line without a question: the refusal leads
// to the field it names.
void tst_wCustomMenus::refusedLineKeepsTheOthers()
{
    QFETCH(QString, meal);
    QFETCH(QString, loss);
    QFETCH(QString, refusal);
    QFETCH(QString, field);
    auto f = groupForm();
    addLine(f.get(), QStringLiteral("011201"), 80, 80);
    addLine(f.get(), QStringLiteral("111101"), 50, 88);
    f->show();
    QVERIFY(activate(f.get()));
    auto *grid = f->findChild<TvxStringGrid *>(QStringLiteral("grdODetail"));
    clickRow(grid, 1);
    const double energy = f->findChild<TNutrientAnalysisPanel *>()->Value(QStringLiteral("edtEncal"));
    auto *cb = f->findChild<QComboBox *>(QStringLiteral("cmbCb"));
    cb->setCurrentIndex(cb->findText(meal));
    f->findChild<QLineEdit *>(QStringLiteral("edtFoodCode"))->setText(QStringLiteral("011201")); // as the food picker fills them
    f->findChild<QLineEdit *>(QStringLiteral("edtFoodName"))->setText(QStringLiteral("小米"));
    typeOver(num(f.get(), "edtSwzl"), QStringLiteral("80"));
    typeOver(num(f.get(), "edtJgsh"), loss);

    TRealMessageBoxes boxes;
    QString text;
    EnterOnNextBox(nullptr, &text);
    auto *save = f->findChild<QPushButton *>(QStringLiteral("btnDetailSave"));
    QVERIFY(tabTo(save));
    QTest::keyClick(save, Qt::Key_Return);
    QVERIFY(VerifyModalsAnswered());
    QCOMPARE(text, refusal);
    QVERIFY(activate(f.get()));
    QCOMPARE(QApplication::focusWidget()->objectName(), field);
    // The keys that went on from 保存 to the lines' commands now stay in the line's field; no
    // line goes.
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    QVERIFY(VerifyModalsAnswered());
    QVERIFY(f->isVisible());
    QCOMPARE(grid->GetCellByKey(QStringLiteral("cFoodCode"), 1), QStringLiteral("011201"));
    QCOMPARE(grid->GetCellByKey(QStringLiteral("cFoodCode"), 2), QStringLiteral("111101"));
    QCOMPARE(f->findChild<TNutrientAnalysisPanel *>()->Value(QStringLiteral("edtEncal")), energy);
}

void tst_wCustomMenus::groupPrintForHeadCount_data()
{
    QTest::addColumn<QString>("members");
    QTest::addColumn<QString>("printed"); // key|cYlzl_Print|cPrint_Jgfs, or nothing
    // 10 g at 30 % edible is 33.3333 g raw: three portions print 100.000, not 99.999.
    QTest::newRow("3 persons") << QStringLiteral("3") << QStringLiteral("OrganizationMenu|100|3");
    QTest::newRow("40 persons") << QStringLiteral("40") << QStringLiteral("OrganizationMenu|1333.332|40");
    QTest::newRow("not a number") << QStringLiteral("四十") << QString();
}

void tst_wCustomMenus::groupPrintForHeadCount()
{
    QFETCH(QString, members);
    QVERIFY(fx->db->engine()->Settings()->SetValue(QStringLiteral("ORGANIZATION_MEMBER"), members));
    QString printed;
    ReportPrinting::SetPrinter([&](const QString &key, const QString &sql, QString &) {
        TClientDataSet ds(fx->db->connection());
        ds.SetCommandText(sql);
        ds.Open();
        printed = key + QLatin1Char('|') + QString::number(ds.FieldByName(QStringLiteral("cYlzl_Print")).AsFloat(), 'f', 3).remove(QRegularExpression(QStringLiteral("\\.?0+$")))
                  + QLatin1Char('|') + ds.FieldByName(QStringLiteral("cPrint_Jgfs")).AsString();
        return 0;
    });
    auto f = groupForm();
    f->findChild<QLineEdit *>(QStringLiteral("edtSpmc"))->setText(QStringLiteral("职工午餐"));
    addLine(f.get(), QStringLiteral("011201"), 10, 30);
    QString message;
    const int result = f->PrintRecord(message);
    QTEST(printed, "printed");
    // A missing head count is reported, not raised.
    QCOMPARE(result != 0, printed.isEmpty());
    QCOMPARE(message.contains(QStringLiteral("ORGANIZATION_MEMBER")), printed.isEmpty());
}

void tst_wCustomMenus::customisedMenuWithItsAssessment()
{
    const int patient = scalar(QStringLiteral("SELECT cID FROM TPatientInfo"));
    QList<int> rows;
    TfmBriefnessMenu_patient f(nullptr, -1, [&](TDataObjectRoot *record, int &row) { rows << (record ? row : -9); }, patient, -1);
    QCOMPARE(f.windowTitle(), QStringLiteral("定制食谱"));
    // Its lines show no losses, raw weight or prices.
    auto *grid = f.findChild<TvxStringGrid *>(QStringLiteral("grdODetail"));
    for (const char *key : {"#cJgsh", "#cPtsh", "#cYljgqz", "$cSwdj", "$cSwzj"})
        QCOMPARE(grid->ColWidths(grid->IndexOfKey(QString::fromLatin1(key))), -1);
    QVERIFY(grid->ColWidths(grid->IndexOfKey(QStringLiteral("#cSwzl"))) > 0);
    QVERIFY(f.SelectSourceAction()->isEnabled());
    addLine(&f, QStringLiteral("111101"), 50);
    QString message;
    QCOMPARE(f.SaveRecord(message), 0);
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cBMCode FROM TBriefnessMenu")).toString(), QStringLiteral("PR00001"));
    QCOMPARE(scalar(QStringLiteral("SELECT cEdit_type FROM TBriefnessMenu")), 1);
    QCOMPARE(scalar(QStringLiteral("SELECT cMenuType FROM TMenuAssessment")), 2);
    QCOMPARE(scalar(QStringLiteral("SELECT cMenuID FROM TMenuAssessment")), scalar(QStringLiteral("SELECT cBM_ID FROM TBriefnessMenu")));
    QCOMPARE(scalar(QStringLiteral("SELECT cPatientID FROM TMenuAssessment")), patient);
    // A customised line keeps no losses or prices.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM TBriefnessMenuItems WHERE cYljgqz = 0 AND cSwdj = 0 AND cSwzj = 0")), 1);
    QCOMPARE(rows, QList<int>{-1});
    // Once it has a menu, nothing is copied over it.
    f.actSelectSourceUpdate();
    QVERIFY(!f.SelectSourceAction()->isEnabled());

    // The label prints from the assessment once saved.
    QString printedKey;
    ReportPrinting::SetPrinter([&](const QString &key, const QString &, QString &) {
        printedKey = key;
        return 0;
    });
    f.btnPrintLabelClick();
    QCOMPARE(printedKey, QStringLiteral("BriefnessMenuLabel"));
}

void tst_wCustomMenus::customisedCopyAndSource()
{
    const int patient = scalar(QStringLiteral("SELECT cID FROM TPatientInfo"));
    auto source = manager->NewBriefnessMenu();
    source->Clear();
    source->SetBMCode(manager->GetNewMenuCode(bmkGeneral));
    source->SetSpmc(QStringLiteral("减脂餐"));
    const int line = source->AddItem();
    source->GetItem(line)->SetCb(QStringLiteral("午餐"));
    source->GetItem(line)->SetFoodCode(QStringLiteral("011201"));
    source->GetItem(line)->SetFoodName(QStringLiteral("小米"));
    source->GetItem(line)->SetSwzl(60);
    source->Tags()->AddTag(QStringLiteral("低脂"));
    source->Insert();
    QVERIFY(source->ID() > 0);

    TfmBriefnessMenu_patient f(nullptr, -1, TEditorCallback(), patient, -1);
    WhenModal<TfmSelectBriefnessMenu>([](TfmSelectBriefnessMenu *picker) {
        picker->findChild<TvxStringGrid *>(QStringLiteral("grdBriefnessList"))->SetCurrentCell(1, 1);
        picker->btnOKClick();
    });
    f.actSelectSourceExecute();
    QCOMPARE(f.Menu()->cSpmc(), QStringLiteral("减脂餐 - 张三"));
    QVERIFY(f.Menu()->cBMCode().isEmpty());
    QCOMPARE(f.findChild<TvxStringGrid *>(QStringLiteral("grdODetail"))->GetCellByKey(QStringLiteral("cFoodCode"), 1),
             QStringLiteral("011201"));
    QString message;
    QCOMPARE(f.SaveRecord(message), 0);
    const int copy = f.Menu()->ID();
    QVERIFY(copy != source->ID());
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM TBriefnessMenuItems WHERE cMenuID = %1").arg(copy)), 1);
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cSpmc FROM TBriefnessMenu WHERE cBM_ID = %1").arg(copy)).toString(),
             QStringLiteral("减脂餐 - 张三"));
    const int assessment = f.Assessment()->ID();

    // Opened again, the copy shows its tag and leads to its source until that is deleted.
    TfmBriefnessMenu_patient reopened(nullptr, 1, TEditorCallback(), patient, assessment);
    QVERIFY(reopened.Menu()->Tags()->GetTagsText().contains(QStringLiteral("低脂")));
    reopened.actViewOriginalUpdate();
    QVERIFY(reopened.ViewOriginalAction()->isEnabled());
    source->Delete();
    TfmBriefnessMenu_patient afterDelete(nullptr, 1, TEditorCallback(), patient, assessment);
    afterDelete.actViewOriginalUpdate();
    QVERIFY(afterDelete.ViewOriginalAction()->isEnabled());
    fx->messages.sink().entries.clear();
    afterDelete.actViewOriginalExecute();
    QCOMPARE(fx->messages.texts().join(QLatin1Char('|')), QStringLiteral("原始食谱已删除。"));
}

std::unique_ptr<TfmBriefnessMenu> tst_wCustomMenus::newEditor(const QString &kind)
{
    if (kind == QLatin1String("general"))
        return std::make_unique<TfmBriefnessMenu>(nullptr, manager.get(), TEditorCallback(), -1);
    if (kind == QLatin1String("customised"))
        return std::make_unique<TfmBriefnessMenu_patient>(nullptr, -1, TEditorCallback(),
                                                          scalar(QStringLiteral("SELECT cID FROM TPatientInfo")), -1);
    return groupForm();
}

std::unique_ptr<TfmBriefnessMenu> tst_wCustomMenus::editorWithALine(const QString &kind)
{
    std::unique_ptr<TfmBriefnessMenu> f = newEditor(kind);
    TypeText(f->findChild<QLineEdit *>(QStringLiteral("edtSpmc")), QStringLiteral("职工午餐"));
    addLine(f.get(), QStringLiteral("011201"), 80, kind == QLatin1String("group") ? 100 : -1);
    return f;
}

void tst_wCustomMenus::evaluationSavesWithItsMessage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("saved");
    QTest::newRow("general") << QStringLiteral("general") << QStringLiteral("简单食谱保存成功！");
    QTest::newRow("customised") << QStringLiteral("customised") << QStringLiteral("定制食谱保存成功！");
    // No group members saved: no group DRIs row, so the wizard asks for the standard.
    QTest::newRow("group without group DRIs") << QStringLiteral("group") << QStringLiteral("简单食谱保存成功！");
}

// Breaks when 营养评价 saves without saying so, or the group editor refuses the wizard for want of
// a group DRIs row instead of letting the wizard ask for a standard.
void tst_wCustomMenus::evaluationSavesWithItsMessage()
{
    QFETCH(QString, kind);
    QFETCH(QString, saved);
    auto f = editorWithALine(kind);
    fx->messages.sink().entries.clear();
    QStringList shownFirst;
    int page = -1;
    WhenModal<TfmNutritionalAssessmentWizard>([&](TfmNutritionalAssessmentWizard *wizard) {
        shownFirst = fx->messages.texts();
        while (wizard->CurrentPage() != int(TfmNutritionalAssessmentWizard::pgDRIs)
               && wizard->findChild<QAbstractButton *>(QStringLiteral("btnNext"))->isEnabled()
               && wizard->CurrentPage() != int(TfmNutritionalAssessmentWizard::pgSetup))
            QTest::mouseClick(wizard->findChild<QAbstractButton *>(QStringLiteral("btnNext")), Qt::LeftButton);
        page = wizard->CurrentPage();
        wizard->reject();
    });
    QTest::mouseClick(f->findChild<QToolButton *>(QStringLiteral("btnNA")), Qt::LeftButton);
    QCOMPARE(shownFirst, QStringList{saved});
    QCOMPARE(page, int(TfmNutritionalAssessmentWizard::pgDRIs));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM TBriefnessMenuItems")), 1);
}

void tst_wCustomMenus::saveFailureWording_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("lead");
    QTest::newRow("general") << QStringLiteral("general") << QStringLiteral("简单食谱保存失败！请重试。\r\n错误信息：");
    QTest::newRow("customised") << QStringLiteral("customised") << QStringLiteral("定制食谱保存失败！请重试。\r\n错误信息：");
    QTest::newRow("group") << QStringLiteral("group") << QStringLiteral("简单食谱保存失败！");
}

// Breaks when a failed save shows only the error, without the words that say what failed.
void tst_wCustomMenus::saveFailureWording()
{
    QFETCH(QString, kind);
    QFETCH(QString, lead);
    auto f = editorWithALine(kind);
    fx->messages.sink().entries.clear();
    fx->db->exec(QStringLiteral("ALTER TABLE TBriefnessMenuItems RENAME TO TBriefnessMenuItems_away"));
    QTest::mouseClick(f->findChild<QToolButton *>(QStringLiteral("btnSaveAndClose")), Qt::LeftButton);
    fx->db->exec(QStringLiteral("ALTER TABLE TBriefnessMenuItems_away RENAME TO TBriefnessMenuItems"));
    QCOMPARE(fx->messages.texts().size(), 1);
    const QString shown = fx->messages.texts().first();
    QVERIFY2(shown.startsWith(lead) && shown.size() > lead.size(), qPrintable(shown));
    QVERIFY(!shown.mid(lead.size()).startsWith(QStringLiteral("请重试"))); // the group editor's words are shorter
    QVERIFY2(!shown.mid(lead.size()).contains(QStringLiteral("食谱失败")), qPrintable(shown)); // said once
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM TBriefnessMenu")), 0);
}

void tst_wCustomMenus::processingLossOutsideRangeRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("loss");
    QTest::addColumn<bool>("taken");
    QTest::newRow("general, above 100") << QStringLiteral("general") << QStringLiteral("120") << false;
    QTest::newRow("general, below 0") << QStringLiteral("general") << QStringLiteral("-5") << false;
    QTest::newRow("general, 100") << QStringLiteral("general") << QStringLiteral("100") << true;
    QTest::newRow("group, above 100") << QStringLiteral("group") << QStringLiteral("150") << false;
    QTest::newRow("group, 0") << QStringLiteral("group") << QStringLiteral("0") << true;
}

// Breaks when a one-day menu line takes a processing loss above 100 % (or below 0): its raw
// weight and price turn negative and are saved so.
void tst_wCustomMenus::processingLossOutsideRangeRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, loss);
    QFETCH(bool, taken);
    std::unique_ptr<TfmBriefnessMenu> f = newEditor(kind);
    auto *cb = f->findChild<QComboBox *>(QStringLiteral("cmbCb"));
    cb->setCurrentIndex(cb->findText(QStringLiteral("午餐")));
    f->findChild<QLineEdit *>(QStringLiteral("edtFoodCode"))->setText(QStringLiteral("011201")); // as the food picker fills them
    f->findChild<QLineEdit *>(QStringLiteral("edtFoodName"))->setText(QStringLiteral("小米"));
    for (auto [name, text] : {std::pair{"edtSwzl", QStringLiteral("80")}, std::pair{"edtJgsh", loss}}) {
        num(f.get(), name)->selectAll();
        QTest::keyClicks(num(f.get(), name), text);
    }
    QCOMPARE(num(f.get(), "edtJgsh")->AsFloat(), loss.toDouble());
    QTest::mouseClick(f->findChild<QPushButton *>(QStringLiteral("btnDetailSave")), Qt::LeftButton);
    auto *grid = f->findChild<TvxStringGrid *>(QStringLiteral("grdODetail"));
    QCOMPARE(grid->GetCellByKey(QStringLiteral("cFoodCode"), 1).isEmpty(), !taken);
    QCOMPARE(fx->messages.texts().contains(QStringLiteral("<加工损耗>必须在0到100之间！")), !taken);
}

void tst_wCustomMenus::mealListOnEntryOnly_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<bool>("dropsOnEntry");
    QTest::addColumn<QString>("leave"); // how the operator leaves the open list
    const QStringList editors{QStringLiteral("general"), QStringLiteral("customised"), QStringLiteral("group")};
    const QStringList ways{QStringLiteral("Enter chooses"), QStringLiteral("Esc"), QStringLiteral("a click chooses"),
                           QStringLiteral("a click outside"), QStringLiteral("another window and back")};
    for (const QString &editor : editors)
        for (const QString &way : ways)
            QTest::addRow("%s, %s", qPrintable(editor), qPrintable(way)) << editor << (editor != QStringLiteral("group")) << way;
}

// Would break if the meal list opened again whenever the focus came back to it (from its own
// list, from another window), so that no line could be entered and the window not closed, if
// the group menu's list dropped down on entry, or if the first Down in the list skipped the first
// meal.
void tst_wCustomMenus::mealListOnEntryOnly()
{
    QFETCH(QString, editor);
    QFETCH(bool, dropsOnEntry);
    QFETCH(QString, leave);
    std::unique_ptr<TfmBriefnessMenu> f;
    if (editor == QStringLiteral("group"))
        f = groupForm();
    else if (editor == QStringLiteral("customised"))
        f = std::make_unique<TfmBriefnessMenu_patient>(nullptr, -1, TEditorCallback(),
                                                       scalar(QStringLiteral("SELECT cID FROM TPatientInfo")), -1);
    else
        f = std::make_unique<TfmBriefnessMenu>(nullptr, manager.get(), TEditorCallback(), -1);
    f->show();
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    auto *meal = f->findChild<QComboBox *>(QStringLiteral("cmbCb"));
    QAbstractItemView *list = meal->view();
    const auto settle = [] { ::settle(); };

    // Tab from the control before it.
    QWidget *before = meal->previousInFocusChain();
    while (before != meal && !(before->isVisibleTo(f.get()) && before->isEnabled() && (before->focusPolicy() & Qt::TabFocus)))
        before = before->previousInFocusChain();
    before->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), meal);
    settle();
    QCOMPARE(list->isVisible(), dropsOnEntry);
    if (!list->isVisible()) {
        QTest::mouseClick(meal, Qt::LeftButton);
        QTRY_VERIFY(list->isVisible());
        settle();
    }

    if (leave == QStringLiteral("Enter chooses")) {
        // Nothing is highlighted in the list yet: the first Down highlights the first meal.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(meal->currentIndex(), 0);
        QVERIFY(!meal->currentText().isEmpty());
    } else if (leave == QStringLiteral("a click chooses")) {
        const QRect second = list->visualRect(list->model()->index(1, meal->modelColumn()));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(meal->currentIndex(), 1);
    } else if (leave == QStringLiteral("a click outside")) {
        QTest::mouseClick(list->window(), Qt::LeftButton, {}, QPoint(-20, -20));
    } else {
        QTest::keyClick(list, Qt::Key_Escape);
        if (leave == QStringLiteral("another window and back")) {
            QWidget other;
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            f->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(f.get()));
        }
    }
    settle();
    QVERIFY(!list->isVisible());
    QCOMPARE(QApplication::focusWidget(), meal);

    QTest::keyClick(meal, Qt::Key_Tab);
    settle();
    QVERIFY(!list->isVisible());
    QVERIFY(QApplication::focusWidget() != meal);
    QTest::mouseClick(f->findChild<QToolButton *>(QStringLiteral("btnClose")), Qt::LeftButton);
    QVERIFY(!f->isVisible());
}

void tst_wCustomMenus::headerInReadingOrder_data()
{
    QTest::addColumn<QString>("editor");
    QTest::newRow("one-day menu") << QStringLiteral("general");
    QTest::newRow("customised menu") << QStringLiteral("customised");
    QTest::newRow("group menu") << QStringLiteral("group");
}

// Would break if Tab left the reading order of a menu editor's head: the tag button reached only
// after the lines' grid instead of between the name and the meal, or the commands of the tool bar
// visited out of the order they are shown in (the customised menu's 打印标签 and 食谱来源 came
// before 保存).
void tst_wCustomMenus::headerInReadingOrder()
{
    QFETCH(QString, editor);
    std::unique_ptr<TfmBriefnessMenu> f = newEditor(editor);
    f->show();
    QVERIFY(activate(f.get()));
    auto *name = f->findChild<QLineEdit *>(QStringLiteral("edtSpmc"));
    QCOMPARE(QApplication::focusWidget(), name);
    auto *tags = f->findChild<TqrCustomTagBox *>(QStringLiteral("tagBox1"));
    QCOMPARE(press(Qt::Key_Tab), static_cast<QWidget *>(tags->AddButton()));
    QCOMPARE(press(Qt::Key_Tab), static_cast<QWidget *>(f->findChild<QComboBox *>(QStringLiteral("cmbCb"))));

    // Walked back from the name, the tool bar's commands come in the reverse of the order shown.
    auto *bar = f->findChild<QLayout *>(QStringLiteral("layoutTool"));
    QVERIFY(bar);
    QList<QWidget *> shown;
    for (int i = 0; i < bar->count(); ++i)
        if (QWidget *w = bar->itemAt(i)->widget(); w && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            shown << w;
    QVERIFY(shown.size() >= 5);
    QVERIFY(tabTo(name));
    QList<QWidget *> walked;
    for (int i = 0; i < 40 && walked.size() < shown.size(); ++i)
        if (QWidget *at = press(Qt::Key_Backtab); shown.contains(at))
            walked.prepend(at);
    const auto names = [](const QList<QWidget *> &ws) {
        QStringList out;
        for (const QWidget *w : ws)
            out << w->objectName();
        return out;
    };
    QCOMPARE(names(walked), names(shown));
}

QTEST_MAIN(tst_wCustomMenus)
#include "tst_wCustomMenus.moc"
