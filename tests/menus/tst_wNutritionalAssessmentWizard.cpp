// The assessment wizard: the pages each caller skips, the standard setup page, the 27 result rows
// of a run with their colours and chart, the refusal of a menu that is not stored, the standard
// search, saving and the print of each kind of menu.
#include "Hand.h"
#include "WindowServiceFixture.h"
#include "uTDRIs.h"
#include "uTMenu.h"
#include "uTMenuAssessmentRun.h"
#include "uTPatientInfo.h"
#include "uTdb_BriefnessMenu.h"
#include "uTqrInifile.h"
#include "uTvxSystemSettings.h"
#include "wNutritionalAssessmentWizard.h"
#include "wTvxCurEdit.h"
#include "wTvxStringGrid.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QBarCategoryAxis>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QPushButton>
#include <QAbstractButton>
#include <QTabBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTest>

class tst_wNutritionalAssessmentWizard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void callers_data();
    void callers();
    void welcomeSwitch();
    void patientPage();
    void resultOfOneRun();
    void menuNotStoredStays();
    void storedEnergyInMJStands();
    void setupFiguresShowWhole();
    void standardSearch_data();
    void standardSearch();
    void enterTakesTheChosenStandard_data();
    void enterTakesTheChosenStandard();
    void enterRunsTheSearchTyped_data();
    void enterRunsTheSearchTyped();
    void aRefusedAgeLeadsBackToIt();

private:
    int dris(int type, int age, const QString &stage, const QString &activity, double kcal);
    std::unique_ptr<TfmNutritionalAssessmentWizard> open(TPatientInfo *patient, TDataObjectRoot *menu, TDRIs *standard);
    TvxStringGrid *grid(const char *name) { return wizard->findChild<TvxStringGrid *>(QString::fromLatin1(name)); }
    int rows(TvxStringGrid *g, const QString &key);
    std::unique_ptr<TMenu> storedMenu();

    std::unique_ptr<TWindowServiceFixture> fx;
    std::unique_ptr<TfmNutritionalAssessmentWizard> wizard;
    int female18 = -1;
};

void tst_wNutritionalAssessmentWizard::init()
{
    fx = std::make_unique<TWindowServiceFixture>();
    fx->rights[smMenu] = kAllPrivileges;
    female18 = dris(2, 18, QStringLiteral("孕妇(晚期)"), QStringLiteral("轻"), 2000);
    dris(2, 18, QStringLiteral("孕妇(早期)"), QStringLiteral("轻"), 1800);
    dris(2, 18, QStringLiteral("孕妇(晚期)"), QStringLiteral("中"), 2300);
    dris(2, 30, QStringLiteral("孕妇(晚期)"), QStringLiteral("轻"), 2100);
    dris(1, 18, QString(), QStringLiteral("轻"), 2400);
    QFile::remove(TfmNutritionalAssessmentWizard::SettingsFile());
}

void tst_wNutritionalAssessmentWizard::cleanup()
{
    wizard.reset();
    fx.reset();
}

int tst_wNutritionalAssessmentWizard::dris(int type, int age, const QString &stage, const QString &activity, double kcal)
{
    // Cholesterol 0: its percentage is 0 whatever the menu gives.
    fx->db->exec(QStringLiteral("INSERT INTO TDRIs (cType, cAge_min, cAge_max, cPL, cPAL, cEncal, cEnJ, cPro, cFat, cCHO, "
                                "cPCp, cPCf, cPCc, cCholesterol, cCa) VALUES (%1, %2, %2, '%3', '%4', %5, %6, 60, 50, 297.5, "
                                "12, 22.5, 59.5, 0, 800)")
                     .arg(type)
                     .arg(age)
                     .arg(stage, activity)
                     .arg(kcal)
                     .arg(kcal * 0.004183));
    return fx->scalarInt(QStringLiteral("SELECT MAX(cID) FROM TDRIs"));
}

std::unique_ptr<TMenu> tst_wNutritionalAssessmentWizard::storedMenu()
{
    auto manager = fx->db->engine()->NewObject<TMenuManager>();
    auto menu = manager->NewMenu();
    menu->SetMenuCode(QStringLiteral("2A00001"));
    menu->SetSpmc(QStringLiteral("普食"));
    menu->SetEncal(1200);
    menu->SetPro(60);
    menu->SetCh(300);
    menu->SetCa(400);
    TMenuItems *line = menu->GetItem(menu->AddItem());
    line->SetCb(QStringLiteral("早餐"));
    line->SetRecipeID(1);
    line->SetMffs(2);
    menu->Insert();
    return menu;
}

std::unique_ptr<TfmNutritionalAssessmentWizard> tst_wNutritionalAssessmentWizard::open(TPatientInfo *patient,
                                                                                         TDataObjectRoot *menu, TDRIs *standard)
{
    return std::make_unique<TfmNutritionalAssessmentWizard>(nullptr, patient, standard, menu);
}

int tst_wNutritionalAssessmentWizard::rows(TvxStringGrid *g, const QString &key)
{
    int n = 0;
    for (int row = 1; row < g->RowCount() - 1; ++row) // the last row holds the column keys
        n += g->GetCellByKey(key, row).trimmed().isEmpty() ? 0 : 1;
    return n;
}

void tst_wNutritionalAssessmentWizard::callers_data()
{
    QTest::addColumn<QString>("caller");
    QTest::addColumn<int>("afterWelcome");
    QTest::newRow("nutrition menu editor") << "menu" << int(TfmNutritionalAssessmentWizard::pgDRIs);
    QTest::newRow("patient one-day menu editor") << "patient" << int(TfmNutritionalAssessmentWizard::pgSetup);
    QTest::newRow("group menu editor") << "group" << int(TfmNutritionalAssessmentWizard::pgSetup);
}

void tst_wNutritionalAssessmentWizard::callers()
{
    // Breaks when a page the caller answered is shown again, or a skipped page is unreachable.
    QFETCH(QString, caller);
    QFETCH(int, afterWelcome);
    QStringList printed;
    ReportPrinting::SetPrinter([&](const QString &key, const QString &sql, QString &) {
        TClientDataSet ds(fx->db->connection());
        ds.SetCommandText(sql);
        ds.Open();
        printed << key + QLatin1Char('|') + QString::number(ds.RecordCount()) + QLatin1Char('|')
                       + (ds.FieldIndex(QStringLiteral("cPrint_Jgfs")) >= 0 ? ds.FieldByName(QStringLiteral("cPrint_Jgfs")).AsString()
                                                                               : ds.FieldByName(QStringLiteral("cName")).AsString());
        return 0;
    });
    auto standard = fx->db->engine()->NewObject<TDRIs>();
    standard->Clear();
    auto patient = fx->db->engine()->NewObject<TPatientInfo>();
    auto menu = storedMenu();
    auto oneDay = fx->db->engine()->NewObject<Tdb_BriefnessMenu>();
    oneDay->Clear();
    oneDay->SetBMCode(caller == QLatin1String("group") ? QStringLiteral("OR00001") : QStringLiteral("PR00001"));
    oneDay->SetEdit_type(caller == QLatin1String("group") ? 2 : 1);
    oneDay->SetEncal(1500);
    oneDay->Insert();
    fx->db->exec(QStringLiteral("INSERT INTO TBriefnessMenuItems (cMenuID, cCb, cFoodCode, cFoodName, cYljgqz) VALUES (%1, '早餐', "
                                "'011201', '米', 0.1)")
                     .arg(oneDay->ID()));
    if (caller == QLatin1String("menu")) {
        wizard = open(nullptr, menu.get(), standard.get());
    } else if (caller == QLatin1String("patient")) {
        fx->db->exec(QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName) VALUES ('0000000001', '张三')"));
        patient->SetID(fx->scalarInt(QStringLiteral("SELECT cID FROM TPatientInfo")));
        patient->Load();
        standard->SetID(female18);
        standard->Load();
        wizard = open(patient.get(), oneDay.get(), standard.get());
    } else {
        fx->db->engine()->Settings()->SetValue(QStringLiteral("ORGANIZATION_MEMBER"), QStringLiteral("30"));
        standard->SetID(dris(4, 0, QString(), QString(), 2200));
        standard->Load();
        wizard = open(nullptr, oneDay.get(), standard.get());
    }
    QCOMPARE(wizard->CurrentPage(), int(TfmNutritionalAssessmentWizard::pgWelcome));
    wizard->btnNextClick();
    QCOMPARE(wizard->CurrentPage(), afterWelcome);
    if (caller == QLatin1String("menu")) {
        wizard->btnPreClick();
        QCOMPARE(wizard->CurrentPage(), int(TfmNutritionalAssessmentWizard::pgMenu));
        return;
    }
    wizard->btnNextClick();
    QCOMPARE(wizard->CurrentPage(), int(TfmNutritionalAssessmentWizard::pgResult));
    auto *save = wizard->findChild<QPushButton *>(QStringLiteral("btnSave"));
    QCOMPARE(save->isEnabled(), caller == QLatin1String("patient"));
    if (caller == QLatin1String("patient")) {
        save->click();
        QCOMPARE(fx->messages.texts().last(), QStringLiteral("营养评价信息保存成功！"));
        QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM TMenuAssessment WHERE cMenuType = 2 AND cMenuID = %1 "
                                              "AND cPatientID = %2")
                                   .arg(oneDay->ID())
                                   .arg(patient->ID())),
                 1);
    }
    wizard->btnPrintClick();
    QCOMPARE(printed, QStringList{caller == QLatin1String("group") ? QStringLiteral("OrganizationMenuNA|1|30")
                                                                   : QStringLiteral("BriefnessMenuNA|1|张三")});
}

void tst_wNutritionalAssessmentWizard::patientPage()
{
    // The patient page offers every patient in use, read when the page first shows; the row
    // clicked is the patient taken.
    for (int i = 1; i <= 40; ++i)
        fx->db->exec(QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName, cInUse) VALUES ('%1', '病员%2', %3)")
                         .arg(i, 10, 10, QLatin1Char('0'))
                         .arg(i)
                         .arg(i % 10 == 0 ? 1 : 0));
    auto patient = fx->db->engine()->NewObject<TPatientInfo>();
    patient->Clear();
    auto menu = storedMenu();
    auto standard = fx->db->engine()->NewObject<TDRIs>();
    standard->Clear();
    wizard = open(patient.get(), menu.get(), standard.get());
    wizard->resize(900, 600);
    wizard->show();
    QVERIFY(QTest::qWaitForWindowExposed(wizard.get()));
    QTest::mouseClick(wizard->findChild<QPushButton *>(QStringLiteral("btnNext")), Qt::LeftButton);
    QCOMPARE(wizard->CurrentPage(), int(TfmNutritionalAssessmentWizard::pgPatient));
    TvxStringGrid *patients = grid("GrdPatientManager");
    QCOMPARE(rows(patients, QStringLiteral("cName")), 36);
    for (int row = 1; row <= 36; ++row)
        QVERIFY(!patients->GetCellByKey(QStringLiteral("cName"), row).endsWith(QLatin1Char('0'))); // none frozen
    const QModelIndex fifth = patients->model()->index(4, 0);
    QTest::mouseClick(patients->viewport(), Qt::LeftButton, {}, patients->visualRect(fifth).center());
    const QString code = patients->GetCellByKey(QStringLiteral("cPatientCode"), 5);
    QTest::mouseClick(wizard->findChild<QPushButton *>(QStringLiteral("btnNext")), Qt::LeftButton);
    QCOMPARE(wizard->CurrentPage(), int(TfmNutritionalAssessmentWizard::pgDRIs));
    QCOMPARE(patient->ID(), fx->scalarInt(QStringLiteral("SELECT cID FROM TPatientInfo WHERE cPatientCode = '%1'").arg(code)));
}

void tst_wNutritionalAssessmentWizard::welcomeSwitch()
{
    // The box writes its state; with the welcome off the wizard opens on the first question.
    auto menu = storedMenu();
    auto standard = fx->db->engine()->NewObject<TDRIs>();
    standard->Clear();
    wizard = open(nullptr, menu.get(), standard.get());
    auto *box = wizard->findChild<QCheckBox *>(QStringLiteral("cbNoWelcome"));
    box->click();
    const TIniFile ini(TfmNutritionalAssessmentWizard::SettingsFile());
    QCOMPARE(ini.ReadString(QStringLiteral("NutritionalAssessment"), QStringLiteral("ShowWelcom")), QStringLiteral("0"));
    wizard = open(nullptr, menu.get(), standard.get());
    QCOMPARE(wizard->CurrentPage(), int(TfmNutritionalAssessmentWizard::pgDRIs));
    wizard->findChild<QCheckBox *>(QStringLiteral("cbNoWelcome"))->click();
    QCOMPARE(TIniFile(TfmNutritionalAssessmentWizard::SettingsFile())
                 .ReadString(QStringLiteral("NutritionalAssessment"), QStringLiteral("ShowWelcom")),
             QStringLiteral("1"));
}

void tst_wNutritionalAssessmentWizard::resultOfOneRun()
{
    auto menu = storedMenu();
    auto standard = fx->db->engine()->NewObject<TDRIs>();
    standard->Clear();
    wizard = open(nullptr, menu.get(), standard.get());
    wizard->btnNextClick(); // the standard page
    wizard->findChild<QTabBar *>(QStringLiteral("pgDRIS"))->setCurrentIndex(1);
    TvxStringGrid *standards = grid("GrdDRIsManager");
    standards->SetCurrentCell(1, 1);
    const int chosen = standards->GetCellByKey(QStringLiteral("@cID"), 1).toInt();
    wizard->btnNextClick();
    QCOMPARE(wizard->CurrentPage(), int(TfmNutritionalAssessmentWizard::pgSetup));
    // The standard's energy typed in: MJ with the factor 0.004183, rounded to two decimals.
    wizard->findChild<TvxCurEdit *>(QStringLiteral("edtEncal"))->SetAsFloat(2000);
    QCOMPARE(wizard->findChild<TvxCurEdit *>(QStringLiteral("edtEnJ"))->AsFloat(), 8.37);
    wizard->btnNextClick();
    QCOMPARE(wizard->CurrentPage(), int(TfmNutritionalAssessmentWizard::pgResult));
    // The setup's derived values differ from the row: a custom row holds them, the results read it.
    QVERIFY(wizard->DRIs()->ID() != chosen);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT cType FROM TDRIs WHERE cID = %1").arg(wizard->DRIs()->ID())), 3);

    TvxStringGrid *results = grid("grdMenuAssessmentResult");
    QStringList names;
    for (const auto &item : uTMenuAssessmentRun::Items())
        names << item.name;
    QStringList shown;
    for (int row = 1; row <= rows(results, QStringLiteral("cItemName")); ++row)
        shown << results->GetCellByKey(QStringLiteral("cItemName"), row);
    QCOMPARE(shown, names);
    const int cholesterol = int(names.indexOf(QStringLiteral("胆固醇"))) + 1;
    QVERIFY(results->GetCellByKey(QStringLiteral("#cPercent"), cholesterol).trimmed().isEmpty()); // 0, shown blank
    QCOMPARE(results->GetCellByKey(QStringLiteral("#cAdjustValue"), cholesterol).toDouble(), 300.0);
    const QModelIndex cell = results->Model()->index(cholesterol - 1, 0);
    QCOMPARE(cell.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkGreen));
    const int energy = int(names.indexOf(QStringLiteral("能量(Encal)"))) + 1;
    QCOMPARE(results->GetCellByKey(QStringLiteral("#cStandardValue"), energy).remove(QLatin1Char(',')).toDouble(), 2000.0);
    QCOMPARE(results->Model()->index(energy - 1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));

    QChart *chart = wizard->Chart();
    QCOMPARE(chart->series().size(), 1);
    auto *bars = qobject_cast<QAbstractBarSeries *>(chart->series().first());
    QCOMPARE(bars->count(), 2);
    QCOMPARE(bars->barSets().at(0)->label(), QStringLiteral("标准"));
    QCOMPARE(bars->barSets().at(1)->label(), QStringLiteral("实际"));
    auto *itemAxis = qobject_cast<QBarCategoryAxis *>(chart->axes().first());
    QVERIFY(itemAxis);
    QCOMPARE(itemAxis->count(), 27);

    // At the wizard's own size every item's name is written whole on the chart, none cut to dots.
    wizard->show();
    QCOMPARE(wizard->size(), QSize(680, 427));
    auto *tabs = wizard->findChild<QTabWidget *>(QStringLiteral("PageControl2"));
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
    QCOMPARE(tabs->currentIndex(), 1);
    const auto notWritten = [chart, &names] {
        QStringList written;
        for (QGraphicsItem *item : chart->scene()->items())
            if (auto *text = dynamic_cast<QGraphicsTextItem *>(item); text && text->isVisible())
                written << text->toPlainText();
        QStringList missing;
        for (const QString &name : names)
            if (!written.contains(name))
                missing << name;
        return missing;
    };
    QTRY_COMPARE(notWritten(), QStringList());

    // Evaluating again replaces the run's rows.
    wizard->btnPreClick();
    wizard->btnNextClick();
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM TMenuAssessmentResult WHERE cGUID = '%1'").arg(wizard->RunGuid())), 27);
    QCOMPARE(rows(results, QStringLiteral("cItemName")), 27);
    // Each row's audit line, written in one go after its run.
    QCOMPARE(fx->db->auditLines(QStringLiteral("食谱营养评价结果信息信息新增 ID(%")), 2 * 27);
}

// Breaks when the setup page shows the kcal worked out in MJ in place of the energy the standard
// stores (2,100 kcal stored as 8.79 MJ would read 8.78), and the results compare against that.
void tst_wNutritionalAssessmentWizard::storedEnergyInMJStands()
{
    auto menu = storedMenu();
    fx->db->exec(QStringLiteral("INSERT INTO TDRIs (cType, cAge_min, cAge_max, cEncal, cEnJ, cPro, cFat) VALUES (1, 18, 49, 2100, 8.79, 60, 50)"));
    auto standard = fx->db->engine()->NewObject<TDRIs>();
    standard->SetID(fx->scalarInt(QStringLiteral("SELECT MAX(cID) FROM TDRIs")));
    standard->Load();
    wizard = open(nullptr, menu.get(), standard.get());
    auto *next = wizard->findChild<QAbstractButton *>(QStringLiteral("btnNext"));
    while (wizard->CurrentPage() != int(TfmNutritionalAssessmentWizard::pgSetup) && next->isEnabled())
        QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(wizard->CurrentPage(), int(TfmNutritionalAssessmentWizard::pgSetup));
    QCOMPARE(wizard->findChild<TvxCurEdit *>(QStringLiteral("edtEncal"))->AsFloat(), 2100.0);
    QCOMPARE(wizard->findChild<TvxCurEdit *>(QStringLiteral("edtEnJ"))->AsFloat(), 8.79);
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(wizard->CurrentPage(), int(TfmNutritionalAssessmentWizard::pgResult));
    TvxStringGrid *results = grid("grdMenuAssessmentResult");
    int energy = 0;
    for (int row = 1; row <= rows(results, QStringLiteral("cItemName")); ++row)
        if (results->GetCellByKey(QStringLiteral("cItemName"), row) == QStringLiteral("能量(EnJ)"))
            energy = row;
    QVERIFY(energy > 0);
    QCOMPARE(results->GetCellByKey(QStringLiteral("#cStandardValue"), energy).toDouble(), 8.79);
}

// Would break if the setup page's number boxes were narrower than their figures: a line edit
// shows the end of a text it cannot hold, so 铁 14.6667 read "4.6667" and 维生素A 766.6667
// "6.6667" (the print was right).
void tst_wNutritionalAssessmentWizard::setupFiguresShowWhole()
{
    auto menu = storedMenu();
    fx->db->exec(QStringLiteral("INSERT INTO TDRIs (cType, cAge_min, cAge_max, cEncal, cEnJ, cPro, cFat, cFe, cVA, cZn, cNa, cK, cCa, "
                                "cP, cMg, cVC, cFA, cCholesterol) VALUES (1, 18, 49, 2400, 10.04, 66.6667, 66.6667, 14.6667, "
                                "766.6667, 10.8333, 2266.6667, 2066.6667, 866.6667, 766.6667, 366.6667, 116.6667, 433.3333, "
                                "316.6667)"));
    auto standard = fx->db->engine()->NewObject<TDRIs>();
    standard->SetID(fx->scalarInt(QStringLiteral("SELECT MAX(cID) FROM TDRIs")));
    standard->Load();
    wizard = open(nullptr, menu.get(), standard.get());
    wizard->show();
    QVERIFY(QTest::qWaitForWindowExposed(wizard.get()));
    auto *next = wizard->findChild<QAbstractButton *>(QStringLiteral("btnNext"));
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(wizard->CurrentPage(), int(TfmNutritionalAssessmentWizard::pgSetup));
    QStringList cut;
    for (TvxCurEdit *box : wizard->findChildren<TvxCurEdit *>()) {
        if (!box->isVisibleTo(wizard.get()))
            continue;
        // The room a line edit gives its text: its width less its frame and margins.
        QStyleOptionFrame option;
        option.initFrom(box);
        const QRect room = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
        const int needed = box->fontMetrics().horizontalAdvance(box->text()) + 2 * 2; // the edit's own inner margin
        if (needed > room.width())
            cut << QStringLiteral("%1 %2 (%3 > %4)").arg(box->objectName(), box->text()).arg(needed).arg(room.width());
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
}

void tst_wNutritionalAssessmentWizard::menuNotStoredStays()
{
    // A menu that is gone gives no result: the wizard says so and stays on the setup page.
    auto menu = storedMenu();
    auto standard = fx->db->engine()->NewObject<TDRIs>();
    standard->SetID(female18);
    standard->Load();
    fx->db->exec(QStringLiteral("DELETE FROM TMenu"));
    wizard = open(nullptr, menu.get(), standard.get());
    wizard->btnNextClick();
    QCOMPARE(wizard->CurrentPage(), int(TfmNutritionalAssessmentWizard::pgSetup));
    wizard->btnNextClick();
    QCOMPARE(wizard->CurrentPage(), int(TfmNutritionalAssessmentWizard::pgSetup));
    QVERIFY(fx->messages.texts().last().contains(QStringLiteral("不能评价")));
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM TMenuAssessmentResult")), 0);
}

void tst_wNutritionalAssessmentWizard::standardSearch_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("age");
    QTest::addColumn<QString>("stage");
    QTest::addColumn<QString>("activity");
    QTest::addColumn<int>("found");
    QTest::newRow("女性 18 晚期 轻") << 1 << "18" << "晚期" << "轻" << 1;
    QTest::newRow("乳母 and 无 do not restrict") << 1 << "18" << "乳母" << "无" << 3;
    QTest::newRow("activity only") << 1 << "" << "" << "轻" << 3;
    QTest::newRow("男性") << 0 << "18" << "" << "" << 1;
}

void tst_wNutritionalAssessmentWizard::standardSearch()
{
    // Breaks when a condition is dropped, joined wrongly, or a typed text reaches the SQL text.
    QFETCH(int, tab);
    QFETCH(QString, age);
    QFETCH(QString, stage);
    QFETCH(QString, activity);
    auto menu = storedMenu();
    wizard = open(nullptr, menu.get(), nullptr);
    wizard->findChild<QTabBar *>(QStringLiteral("pgDRIS"))->setCurrentIndex(tab);
    wizard->findChild<QComboBox *>(QStringLiteral("edtAge_Min"))->setEditText(age);
    wizard->findChild<QComboBox *>(QStringLiteral("cboPL"))->setCurrentText(stage);
    wizard->findChild<QComboBox *>(QStringLiteral("cboPAL"))->setCurrentText(activity);
    wizard->btnQueryClick();
    QTEST(rows(grid("GrdDRIsManager"), QStringLiteral("@cID")), "found");
    if (tab == 1 && stage == QLatin1String("晚期"))
        QCOMPARE(grid("GrdDRIsManager")->GetCellByKey(QStringLiteral("@cID"), 1).toInt(), female18);
}

void tst_wNutritionalAssessmentWizard::enterTakesTheChosenStandard_data()
{
    QTest::addColumn<QString>("from"); // where the Enter after the row's choice is pressed
    QTest::newRow("the list") << QStringLiteral("GrdDRIsManager");
    QTest::newRow("体力活动") << QStringLiteral("cboPAL");
}

// Would break if Enter from the standards walked on to 立即搜索 (the list reloaded and the row
// went back to the first: the menu was evaluated against the wrong standard), or to 上一步 or
// 取消: in a wizard's list Enter takes the row and goes on to 下一步, and Enter from the search
// fields passes over the buttons that reload, step back or cancel.
void tst_wNutritionalAssessmentWizard::enterTakesTheChosenStandard()
{
    QFETCH(QString, from);
    auto menu = storedMenu();
    wizard = open(nullptr, menu.get(), nullptr);
    wizard->show();
    QVERIFY(activate(wizard.get()));
    auto *next = child<QPushButton>(wizard.get(), "btnNext");
    QCOMPARE(QApplication::focusWidget(), next);
    press(Qt::Key_Return);
    QCOMPARE(wizard->CurrentPage(), int(TfmNutritionalAssessmentWizard::pgDRIs));
    QCOMPARE(QApplication::focusWidget(), next);
    // 女性, whose standards are four, and the second of them by Down.
    QVERIFY(tabTo(child<QTabBar>(wizard.get(), "pgDRIS")));
    press(Qt::Key_Right);
    TvxStringGrid *standards = grid("GrdDRIsManager");
    QVERIFY(tabTo(standards));
    QVERIFY(rows(standards, QStringLiteral("@cID")) >= 2);
    QTest::keyClick(standards, Qt::Key_Home, Qt::ControlModifier);
    press(Qt::Key_Down);
    QCOMPARE(standards->Row(), 2);
    const double energy = standards->GetCellByKey(QStringLiteral("#cEncal"), 2).remove(QLatin1Char(',')).toDouble();
    QVERIFY(tabTo(child<QWidget>(wizard.get(), from.toLatin1().constData())));
    QCOMPARE(press(Qt::Key_Return), next);
    QCOMPARE(standards->Row(), 2);
    press(Qt::Key_Return);
    QCOMPARE(wizard->CurrentPage(), int(TfmNutritionalAssessmentWizard::pgSetup));
    QCOMPARE(wizard->findChild<TvxCurEdit *>(QStringLiteral("edtEncal"))->AsFloat(), energy);
    press(Qt::Key_Return);
    QCOMPARE(wizard->CurrentPage(), int(TfmNutritionalAssessmentWizard::pgResult));
    QVERIFY(wizard->isVisible());
    // With no patient the result is not stored: Enter leads to 完成, which ends the wizard, not
    // into the print's window (Tab reaches 打印).
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>(wizard.get(), "btnFunction"));
    press(Qt::Key_Return);
    QVERIFY(!wizard->isVisible());
}

void tst_wNutritionalAssessmentWizard::enterRunsTheSearchTyped_data()
{
    QTest::addColumn<QString>("age");
    QTest::addColumn<QString>("activity");
    // Where the search has run, the second row chosen and the focus back in 体力活动.
    QTest::addColumn<bool>("backToTheBoxes");
    QTest::addColumn<double>("energy");
    QTest::newRow("an age typed") << QStringLiteral("50") << QString() << false << 2200.0;
    QTest::newRow("体力活动 chosen, the second row taken") << QString() << QStringLiteral("轻") << true << 2200.0;
}

// Would break if Enter from the search boxes passed over 立即搜索 (the wizard went on with the
// row the unfiltered list had current: the menu evaluated against another age's standard), or,
// once the list shows the search, ran it again on the way to 下一步 (the row chosen went back
// to the first).
void tst_wNutritionalAssessmentWizard::enterRunsTheSearchTyped()
{
    QFETCH(QString, age);
    QFETCH(QString, activity);
    QFETCH(bool, backToTheBoxes);
    QFETCH(double, energy);
    dris(1, 50, QString(), QStringLiteral("轻"), 2200);
    auto menu = storedMenu();
    wizard = open(nullptr, menu.get(), nullptr);
    wizard->show();
    QVERIFY(activate(wizard.get()));
    auto *next = child<QPushButton>(wizard.get(), "btnNext");
    press(Qt::Key_Return);
    QCOMPARE(wizard->CurrentPage(), int(TfmNutritionalAssessmentWizard::pgDRIs));
    TvxStringGrid *standards = grid("GrdDRIsManager");
    QCOMPARE(rows(standards, QStringLiteral("@cID")), 2);
    auto *ageBox = child<QComboBox>(wizard.get(), "edtAge_Min");
    auto *activityBox = child<QComboBox>(wizard.get(), "cboPAL");
    QVERIFY(tabTo(ageBox));
    QTest::keyClicks(ageBox, age);
    QCOMPARE(press(Qt::Key_Return), activityBox); // 孕妇/乳母 is for women only
    if (!activity.isEmpty())
        QVERIFY(chooseInCombo(activityBox, activity, false));
    QCOMPARE(press(Qt::Key_Return), child<QPushButton>(wizard.get(), "btnQuery"));
    QCOMPARE(press(Qt::Key_Return), standards);
    if (backToTheBoxes) {
        QCOMPARE(rows(standards, QStringLiteral("@cID")), 2);
        press(Qt::Key_Down);
        QCOMPARE(standards->Row(), 2);
        QVERIFY(tabTo(activityBox));
    } else {
        QCOMPARE(rows(standards, QStringLiteral("@cID")), 1);
    }
    const int row = standards->Row();
    QCOMPARE(standards->GetCellByKey(QStringLiteral("#cEncal"), row).remove(QLatin1Char(',')).toDouble(), energy);
    QCOMPARE(press(Qt::Key_Return), next);
    QCOMPARE(standards->Row(), row);
    press(Qt::Key_Return);
    QCOMPARE(wizard->CurrentPage(), int(TfmNutritionalAssessmentWizard::pgSetup));
    press(Qt::Key_Return);
    QCOMPARE(wizard->CurrentPage(), int(TfmNutritionalAssessmentWizard::pgResult));
    // The run is measured against the standard searched for.
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cStandardValue FROM TMenuAssessmentResult WHERE cItemName = '能量(Encal)'")).toDouble(),
             energy);
}

// Would break if the refusal of an age that is no whole number left the focus in the list, where
// the next Enter went on to 下一步 with the unfiltered list's row.
void tst_wNutritionalAssessmentWizard::aRefusedAgeLeadsBackToIt()
{
    auto menu = storedMenu();
    wizard = open(nullptr, menu.get(), nullptr);
    wizard->show();
    QVERIFY(activate(wizard.get()));
    press(Qt::Key_Return);
    QCOMPARE(wizard->CurrentPage(), int(TfmNutritionalAssessmentWizard::pgDRIs));
    auto *ageBox = child<QComboBox>(wizard.get(), "edtAge_Min");
    QVERIFY(tabTo(ageBox));
    QTest::keyClicks(ageBox, QStringLiteral("5o"));
    press(Qt::Key_Return);
    QCOMPARE(press(Qt::Key_Return), child<QPushButton>(wizard.get(), "btnQuery"));
    QCOMPARE(press(Qt::Key_Return), ageBox);
    QCOMPARE(fx->messages.texts().value(0), QStringLiteral("年龄必须是整数！"));
    QCOMPARE(ageBox->currentText(), QStringLiteral("5o"));
}

QTEST_MAIN(tst_wNutritionalAssessmentWizard)
#include "tst_wNutritionalAssessmentWizard.moc"
