// The 24-hour recall editor and its line editor: the default day, the line arithmetic, the day's
// analysis from the lines (and from the stored totals when a saved recall opens), a removed line
// gone at the next save, one recall a day, and the rights of the buttons.
#include "RealMessageBoxes.h"
#include "TestModal.h"
#include "WindowServiceFixture.h"
#include "uT24hDietaryRecall.h"
#include "uTPatientInfo.h"
#include "w24hDietaryRecall.h"
#include "w24hDietaryRecallItem.h"
#include "wNutrientAnalysisPanel.h"
#include "wTvxCurEdit.h"
#include "wTvxStringGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using TLines = QList<QStringList>; // meal, food code, grams

class tst_w24hDietaryRecall : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void newRecallIsYesterdayAndNeedsLines_data();
    void newRecallIsYesterdayAndNeedsLines();
    void dayAnalysis_data();
    void dayAnalysis();
    void storedRecallShowsStoredTotals();
    void removedLineGoesAtSave();
    void secondRecallOfTheDayRefused();
    void lineArithmetic_data();
    void lineArithmetic();
    void lineEditorButtons();
    void buttonsFollowRights_data();
    void buttonsFollowRights();

private:
    void newForm(int row = -1);
    void addLine(const QString &meal, const QString &code, double grams);
    double analysis(const char *name) { return form->findChild<TNutrientAnalysisPanel *>()->Value(QString::fromLatin1(name)); }
    int scalar(const QString &sql) { return fx->scalarInt(sql); }

    std::unique_ptr<TWindowServiceFixture> fx;
    std::unique_ptr<T24hDietaryRecallManager> manager;
    std::unique_ptr<TPatientInfo> patient;
    std::unique_ptr<Tfm24hDietaryRecall> form;
    QList<int> rowsCalledBack;
};

void tst_w24hDietaryRecall::init()
{
    fx = std::make_unique<TWindowServiceFixture>();
    fx->rights[smBriefnessMenu] = kAllPrivileges;
    manager = fx->db->engine()->NewObject<T24hDietaryRecallManager>();
    patient = fx->db->engine()->NewObject<TPatientInfo>();
    patient->SetName(QStringLiteral("张三"));
    patient->SetGender(QStringLiteral("男"));
    patient->Insert();
    // Per 100 g: rice 400 kcal, 20 g protein, 10 g fat, 50 g carbohydrate; oil 900 kcal, 100 g fat;
    // water nothing.
    fx->db->exec(QStringLiteral("INSERT INTO TFoodElement (cFoodCode, cFD_name, cEncal, cPro, cFat, cCHO, cWater) VALUES "
                                "('011201', '稻米', 400, 20, 10, 50, 13), ('192001', '豆油', 900, 0, 100, 0, 0), "
                                "('999999', '水', 0, 0, 0, 0, 100)"));
    fx->db->exec(QStringLiteral("INSERT INTO TAminoElement (cFoodCode, cIle) VALUES ('011201', 300)"));
    rowsCalledBack.clear();
}

void tst_w24hDietaryRecall::cleanup()
{
    VerifyModalsAnswered();
    form.reset();
    patient.reset();
    manager.reset();
    fx.reset();
}

void tst_w24hDietaryRecall::newForm(int row)
{
    form = std::make_unique<Tfm24hDietaryRecall>(nullptr, manager.get(),
                                                 [this](TDataObjectRoot *, int &r) {
                                                     if (r < 0)
                                                         r = 1;
                                                     rowsCalledBack << r;
                                                 },
                                                 row, patient.get());
}

// As the line editor hands a line back for a new row.
void tst_w24hDietaryRecall::addLine(const QString &meal, const QString &code, double grams)
{
    auto line = fx->db->engine()->NewObject<T24hDietaryRecallItem>();
    line->Clear();
    line->SetCb(meal);
    line->SetCpmc(QStringLiteral("菜"));
    line->SetFoodCode(code);
    line->SetFoodName(code);
    line->SetSwzl(grams);
    line->SetYljgqz(grams);
    int row = -1;
    form->LineSaved(line.get(), row);
}

void tst_w24hDietaryRecall::newRecallIsYesterdayAndNeedsLines_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("save") << "btnSaveAndClose";
    QTest::newRow("print") << "btnPrint";
}

// Would break if a new recall were dated today, or an empty grid were saved or said more than the
// one warning, or the warning left the focus on its button, where the next Enter refused again
// instead of adding the first line.
void tst_w24hDietaryRecall::newRecallIsYesterdayAndNeedsLines()
{
    QFETCH(QString, button);
    newForm();
    QCOMPARE(form->findChild<QDateEdit *>(QStringLiteral("dtpDate"))->date(), QDate::currentDate().addDays(-1));
    TRealMessageBoxes boxes;
    form->show();
    QVERIFY(activate(form.get()));
    QCOMPARE(enterAnsweringBox(form->findChild<QToolButton *>(button)), QStringLiteral("无明细数据，不能保存！"));
    QVERIFY(form->isVisible());
    QCOMPARE(QApplication::focusWidget(), form->findChild<QToolButton *>(QStringLiteral("btnAdd")));
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM T24hDietaryRecall")), 0);
    QVERIFY(rowsCalledBack.isEmpty());
}

void tst_w24hDietaryRecall::dayAnalysis_data()
{
    QTest::addColumn<TLines>("lines");
    QTest::addColumn<double>("encal");
    QTest::addColumn<double>("pcf");     // fat's share of the energy
    QTest::addColumn<double>("snack");   // 加餐's share
    QTest::addColumn<double>("breakfast");
    QTest::newRow("breakfast and a snack") << TLines{{"早餐", "011201", "100"}, {"加餐", "192001", "10"}} << 490.0 << 36.73
                                           << 18.37 << 81.63;
    QTest::newRow("a meal outside the four counts in the day only") << TLines{{"早餐", "011201", "50"}, {"夜宵", "011201", "50"}}
                                                                    << 400.0 << 22.5 << 0.0 << 50.0;
    QTest::newRow("no energy: every share 0") << TLines{{"早餐", "999999", "100"}} << 0.0 << 0.0 << 0.0 << 0.0;
}

// Would break if the sums, the energy shares, the meal a line counts in, or the shares without
// energy went wrong, or the analysis page showed numbers of lines no longer in the grid.
void tst_w24hDietaryRecall::dayAnalysis()
{
    QFETCH(TLines, lines);
    newForm();
    for (const QStringList &l : lines)
        addLine(l[0], l[1], l[2].toDouble());
    // The page is worked out again as the operator turns to it.
    form->findChild<QTabWidget *>(QStringLiteral("pgcMain"))->setCurrentIndex(1);
    QTEST(analysis("edtEncal"), "encal");
    QTEST(analysis("edtPCf"), "pcf");
    QTEST(analysis("edtJc_encal"), "snack");
    QTEST(analysis("edtZc_encal"), "breakfast");

    QString message;
    QCOMPARE(form->SaveRecord(message), 0);
    auto stored = manager->NewDietaryRecall();
    stored->SetID(form->Recall()->ID());
    stored->Load();
    QTEST(stored->cEncal(), "encal");
    QTEST(stored->cPCf(), "pcf");
    QTEST(stored->cJc_encal(), "snack");
    QCOMPARE(stored->GetItemCount(), int(lines.size()));
    QCOMPARE(stored->cDate(), QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0)));
    QCOMPARE(stored->cPatientID(), patient->ID());
    QCOMPARE(rowsCalledBack, QList<int>{1});
}

// A saved recall opens on its stored totals (even when the food table has changed since), while
// what a recall does not store comes from the lines. Would break if the editor recomputed the
// stored totals on opening, left the rest at 0, or did not name who took the recall.
void tst_w24hDietaryRecall::storedRecallShowsStoredTotals()
{
    auto recall = manager->NewDietaryRecall();
    recall->SetPatientID(patient->ID());
    recall->SetDate(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    recall->SetEncal(1234);
    recall->SetPCp(11);
    recall->SetZc_encal(77);
    recall->SetCreatorID(fx->op->key);
    T24hDietaryRecallItem *line = recall->GetItem(recall->AddItem());
    line->SetCb(QStringLiteral("早餐"));
    line->SetFoodCode(QStringLiteral("011201"));
    line->SetFoodName(QStringLiteral("稻米"));
    line->SetSwzl(100);
    recall->Insert();
    Tdb_24hDietaryRecalls *list = manager->List();
    QCOMPARE(list->Open(), 0);
    newForm(1);
    QCOMPARE(form->findChild<QDateEdit *>(QStringLiteral("dtpDate"))->date(), QDate(2026, 3, 1));
    QCOMPARE(analysis("edtEncal"), 1234.0);
    QCOMPARE(analysis("edtPCp"), 11.0);
    QCOMPARE(analysis("edtZc_encal"), 77.0);
    QCOMPARE(analysis("edtZc"), 400.0);
    QCOMPARE(analysis("edtIle"), 300.0);
    QCOMPARE(analysis("edtWater"), 13.0);
    QVERIFY(!form->HasUnsavedInput());
    QVERIFY(form->findChild<QLineEdit *>(QStringLiteral("edtCreator"))->text().startsWith(QStringLiteral("王营养师 ")));
}

// Would break if a line taken out of the grid stayed in the table, another line went in its
// place, or a line edited after the removal changed the wrong row.
void tst_w24hDietaryRecall::removedLineGoesAtSave()
{
    newForm();
    addLine(QStringLiteral("早餐"), QStringLiteral("011201"), 100);
    addLine(QStringLiteral("午餐"), QStringLiteral("192001"), 10);
    QString message;
    QCOMPARE(form->SaveRecord(message), 0);
    const int id = form->Recall()->ID();
    // The operator takes the first line out with the Delete key.
    auto *grid = form->findChild<TvxStringGrid *>(QStringLiteral("grdODetail"));
    grid->SetCurrentCell(1, 1);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QVERIFY(form->FormKeyDown(grid, &del));
    QVERIFY(form->HasUnsavedInput());
    QCOMPARE(grid->GetCellByKey(QStringLiteral("cFoodCode"), 1), QStringLiteral("192001"));
    // The oil, now in row 1, is edited to 20 g.
    auto oil = fx->db->engine()->NewObject<T24hDietaryRecallItem>();
    oil->SetCb(QStringLiteral("午餐"));
    oil->SetFoodCode(QStringLiteral("192001"));
    oil->SetFoodName(QStringLiteral("豆油"));
    oil->SetSwzl(20);
    int row = 1;
    form->LineSaved(oil.get(), row);
    QCOMPARE(form->SaveRecord(message), 0);
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM T24hDietaryRecallItems WHERE cDR_ID = %1").arg(id)), 1);
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM T24hDietaryRecallItems WHERE cFoodCode = '192001' AND cSwzl = 20")), 1);
    QCOMPARE(scalar(QStringLiteral("SELECT CAST(cEncal AS INTEGER) FROM T24hDietaryRecall WHERE cDR_ID = %1").arg(id)), 180);
}

// Would break if a second recall of the patient on one day were stored, or the operator were not
// told why in the words of the rule.
void tst_w24hDietaryRecall::secondRecallOfTheDayRefused()
{
    newForm();
    addLine(QStringLiteral("早餐"), QStringLiteral("011201"), 100);
    QString message;
    QCOMPARE(form->SaveRecord(message), 0);
    newForm();
    addLine(QStringLiteral("晚餐"), QStringLiteral("011201"), 100);
    fx->messages.sink().entries.clear();
    form->SaveWithMessage();
    QCOMPARE(fx->messages.texts(), QStringList{QStringLiteral("24h膳食回顾保存失败！24h膳食回顾信息已经存在！")});
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM T24hDietaryRecall")), 1);
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM T24hDietaryRecallItems")), 1);
    QVERIFY(!form->Recall()->Stored());

    // The day before is free.
    form->findChild<QDateEdit *>(QStringLiteral("dtpDate"))->setDate(QDate::currentDate().addDays(-2));
    QCOMPARE(form->SaveRecord(message), 0);
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM T24hDietaryRecallItems")), 2);
}

void tst_w24hDietaryRecall::lineArithmetic_data()
{
    QTest::addColumn<double>("weight");
    QTest::addColumn<QList<double>>("losses"); // typed one after the other
    QTest::addColumn<double>("unitPrice");
    QTest::addColumn<double>("raw");
    QTest::addColumn<double>("price");
    QTest::newRow("hidden fields at 0") << 80.0 << QList<double>{0} << 0.0 << 80.0 << 0.0;
    QTest::newRow("20 % of 80 g, 12 元/kg") << 80.0 << QList<double>{20} << 12.0 << 100.0 << 1.2;
    QTest::newRow("100 % keeps the raw weight") << 80.0 << QList<double>{20, 100} << 12.0 << 100.0 << 1.2;
}

// Would break if the raw weight, the price per kg of the raw weight, or a loss of 100 % (which
// would divide by nothing) went wrong.
void tst_w24hDietaryRecall::lineArithmetic()
{
    QFETCH(double, weight);
    QFETCH(QList<double>, losses);
    QFETCH(double, unitPrice);
    auto line = fx->db->engine()->NewObject<T24hDietaryRecallItem>();
    line->Clear();
    Tfm24hDietaryRecallItem editor(nullptr, line.get(), {}, -1);
    editor.findChild<TvxCurEdit *>(QStringLiteral("edtSwzl"))->SetAsFloat(weight);
    editor.findChild<TvxCurEdit *>(QStringLiteral("edtSwdj"))->SetAsFloat(unitPrice);
    for (double loss : losses)
        editor.findChild<TvxCurEdit *>(QStringLiteral("edtJgsh"))->SetAsFloat(loss);
    QTEST(editor.findChild<TvxCurEdit *>(QStringLiteral("edtYljgqz"))->AsFloat(), "raw");
    QTEST(editor.findChild<TvxCurEdit *>(QStringLiteral("edtSwzj"))->AsFloat(), "price");
}

// Would break if a new line could be "deleted", a line without a food or weight could be saved,
// meal and dish did not carry over to the next line, or the line reached the grid wrongly.
void tst_w24hDietaryRecall::lineEditorButtons()
{
    auto line = fx->db->engine()->NewObject<T24hDietaryRecallItem>();
    line->Clear();
    {
        Tfm24hDietaryRecallItem editor(nullptr, line.get(), {}, -1);
        QVERIFY(!editor.findChild<QPushButton *>(QStringLiteral("btnDetailDelete"))->isEnabled());
        auto *save = editor.findChild<QPushButton *>(QStringLiteral("btnDetailSave"));
        QVERIFY(!save->isEnabled());
        QCOMPARE(editor.Validate(), QStringLiteral("<餐别>不允许是空值！"));
        editor.findChild<QComboBox *>(QStringLiteral("cmbCb"))->setCurrentText(QStringLiteral("午餐"));
        QCOMPARE(editor.Validate(), QStringLiteral("<食物编码>不允许是空值！"));
        editor.findChild<QLineEdit *>(QStringLiteral("edtFoodCode"))->setText(QStringLiteral("011201"));
        QCOMPARE(editor.Validate(), QStringLiteral("<食物重量>不允许是空值！"));
        QVERIFY(!save->isEnabled());
        editor.findChild<TvxCurEdit *>(QStringLiteral("edtSwzl"))->SetAsFloat(150);
        QVERIFY(save->isEnabled());
    }
    {
        Tfm24hDietaryRecallItem editor(nullptr, line.get(), {}, 2);
        QVERIFY(editor.findChild<QPushButton *>(QStringLiteral("btnDetailDelete"))->isEnabled());
    }

    // Through the recall editor: the second line starts with the first one's meal and dish.
    newForm();
    QStringList seen;
    auto fill = [&](Tfm24hDietaryRecallItem *editor) {
        seen << editor->findChild<QComboBox *>(QStringLiteral("cmbCb"))->currentText()
             + editor->findChild<QLineEdit *>(QStringLiteral("edtCpmc"))->text();
        editor->findChild<QComboBox *>(QStringLiteral("cmbCb"))->setCurrentText(QStringLiteral("早餐"));
        editor->findChild<QLineEdit *>(QStringLiteral("edtCpmc"))->setText(QStringLiteral("米饭"));
        editor->findChild<QLineEdit *>(QStringLiteral("edtFoodCode"))->setText(QStringLiteral("011201"));
        editor->findChild<QLineEdit *>(QStringLiteral("edtFoodName"))->setText(QStringLiteral("稻米"));
        editor->findChild<TvxCurEdit *>(QStringLiteral("edtSwzl"))->SetAsFloat(100);
        editor->findChild<QPushButton *>(QStringLiteral("btnDetailSave"))->click();
    };
    WhenModal<Tfm24hDietaryRecallItem>(fill);
    form->btnAddClick();
    WhenModal<Tfm24hDietaryRecallItem>(fill);
    form->btnAddClick();
    QCOMPARE(seen, (QStringList{QString(), QStringLiteral("早餐米饭")}));
    auto *grid = form->findChild<TvxStringGrid *>(QStringLiteral("grdODetail"));
    QCOMPARE(grid->GetCellByKey(QStringLiteral("cFoodname"), 2), QStringLiteral("稻米"));
    QCOMPARE(grid->GetCellByKey(QStringLiteral("#cSwzl"), 2).remove(QLatin1Char(',')).toDouble(), 100.0);
}

void tst_w24hDietaryRecall::buttonsFollowRights_data()
{
    QTest::addColumn<int>("rights");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QList<bool>>("enabled"); // save, delete, print
    QTest::newRow("add right, new recall") << int(pvAdd) << false << QList<bool>{true, false, false};
    QTest::newRow("add right, stored recall") << int(pvAdd) << true << QList<bool>{false, false, false};
    QTest::newRow("modify, delete and print, stored") << int(pvModify | pvDelete | pvPrint) << true
                                                      << QList<bool>{true, true, true};
}

// Would break if the editor offered a save, delete or print the operator holds no right to on
// the one-day menus.
void tst_w24hDietaryRecall::buttonsFollowRights()
{
    QFETCH(int, rights);
    QFETCH(bool, stored);
    QFETCH(QList<bool>, enabled);
    if (stored) {
        newForm();
        addLine(QStringLiteral("早餐"), QStringLiteral("011201"), 100);
        QString message;
        QCOMPARE(form->SaveRecord(message), 0);
        QCOMPARE(manager->List()->Open(), 0);
    }
    fx->rights[smBriefnessMenu] = rights;
    newForm(stored ? 1 : -1);
    QList<bool> shown;
    for (const char *name : {"btnSaveAndClose", "btnDelete", "btnPrint"})
        shown << form->findChild<QToolButton *>(QString::fromLatin1(name))->isEnabled();
    QCOMPARE(shown, enabled);
    QVERIFY(!form->findChild<QToolButton *>(QStringLiteral("btnNA"))->isVisibleTo(form.get()));
}

QTEST_MAIN(tst_w24hDietaryRecall)
#include "tst_w24hDietaryRecall.moc"
