// The patient clinic view: the patient's sheets, visit records and hand-outs by key, the editors
// opened modal or embedded by screen width, the lists following the editors, articles handed out
// and deleted, and the tabs still to come.
#include "Hand.h"
#include "TestModal.h"
#include "WindowServiceFixture.h"
#include "uT24hDietaryRecall.h"
#include "uTKnowledge.h"
#include "uTMenuAssessment.h"
#include "uTMedicalRecord.h"
#include "uTNutritionalAssessment.h"
#include "uTPatientInfoManager.h"
#include "uTPatientKnowledge.h"
#include "w24hDietaryRecall.h"
#include "wBriefnessMenu_patient.h"
#include "wFormEntry.h"
#include "wMedicalRecord.h"
#include "wNotAvailable.h"
#include "wNutritionalAssessment.h"
#include "wNutritionalAssessmentManager.h"
#include "wPatientKnowledge.h"
#include "wSelectKnowledge.h"
#include "wTvxCurEdit.h"
#include "wTvxStringGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

class tst_wNutritionalAssessmentManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void namesakesShareNoSheets();
    void editorByScreenWidth_data();
    void editorByScreenWidth();
    void sheetRowsFollowTheEditor();
    void visitRecords();
    void savedVisitRecordLeadsToItsList();
    void noPatient();
    void tabsStillToCome();
    void recallsOfThePatient();
    void customisedMenusOfThePatient();
    void menuTabOpensOnItsList();
    void newMenuRight_data();
    void newMenuRight();
    void recallListFolds();
    void handOutArticle_data();
    void handOutArticle();
    void enterGoesOnFromTheHandOutArticle();
    void deleteHandOut_data();
    void deleteHandOut();
    void nameShownAsText();

private:
    template <typename T>
    static T *child(QWidget *w, const char *name)
    {
        T *c = w->findChild<T *>(QLatin1String(name));
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    std::unique_ptr<TPatientInfo> addPatient(const QString &name);
    void addSheet(const TPatientInfo &patient, const QString &conclusion);
    void openView(TPatientInfo *patient);
    //! A stored article filed under the category "糖尿病" of the knowledge tree.
    std::unique_ptr<TKnowledge> addArticle(const QString &title);
    //! The rows of a list grid that hold a record, by their conclusion or title column.
    static QStringList shown(TvxStringGrid *grid, const QString &column, const QString &key);

    std::unique_ptr<TWindowServiceFixture> fx;
    std::unique_ptr<TPatientInfoManager> patients;
    std::unique_ptr<TNutritionalAssessmentManager> sheets;
    std::unique_ptr<TfmNutritionalAssessmentManager> view;
    int screenWidth = 1280;
};

void tst_wNutritionalAssessmentManager::init()
{
    fx = std::make_unique<TWindowServiceFixture>();
    fx->rights[smNutritionClinic] = kAllPrivileges;
    fx->rights[smPatient] = kAllPrivileges;
    TTestDatabase *db = fx->db.get();
    patients = db->engine()->NewObject<TPatientInfoManager>();
    sheets = db->engine()->NewObject<TNutritionalAssessmentManager>();
    screenWidth = 1280;
    TfmNutritionalAssessmentManager::ScreenWidthHook = [this] { return screenWidth; };
}

void tst_wNutritionalAssessmentManager::cleanup()
{
    VerifyModalsAnswered();
    view.reset();
    TfmNutritionalAssessmentManager::ScreenWidthHook = {};
    sheets.reset();
    patients.reset();
    fx.reset();
}

std::unique_ptr<TPatientInfo> tst_wNutritionalAssessmentManager::addPatient(const QString &name)
{
    auto p = patients->NewPatientInfo();
    p->SetName(name);
    p->SetGender(QStringLiteral("女"));
    p->SetHeight(160);
    p->SetWeight(52);
    p->Insert();
    return p;
}

void tst_wNutritionalAssessmentManager::addSheet(const TPatientInfo &patient, const QString &conclusion)
{
    auto sheet = sheets->NewNutritionalAssessment();
    sheet->SetNACode(sheets->GetNewNACode());
    sheet->SetPatientID(patient.ID());
    sheet->SetName(patient.pName());
    sheet->SetYypjjg(conclusion);
    sheet->Insert();
}

void tst_wNutritionalAssessmentManager::openView(TPatientInfo *patient)
{
    view = std::make_unique<TfmNutritionalAssessmentManager>();
    view->resize(1200, 700);
    view->SetManager(sheets.get());
    view->SetPatientInfo(patient);
}

std::unique_ptr<TKnowledge> tst_wNutritionalAssessmentManager::addArticle(const QString &title)
{
    auto article = fx->db->engine()->NewObject<TKnowledge>();
    article->SetTitle(title);
    article->SetContent(QStringLiteral("<p><b>定时定量</b></p>"));
    article->SetCreatorID(fx->op->key);
    article->SetOperatorID(fx->op->key);
    article->Save();
    fx->db->exec(QStringLiteral("INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) "
                                "VALUES (0, '糖尿病', -1, 1, 7)"));
    const int category = fx->scalarInt(QStringLiteral("SELECT MAX(cID) FROM BaseInfoTree"));
    fx->db->exec(QStringLiteral("INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) "
                                "VALUES (%1, '%2', %3, 2, 7)")
                     .arg(category)
                     .arg(title)
                     .arg(article->ID()));
    return article;
}

QStringList tst_wNutritionalAssessmentManager::shown(TvxStringGrid *grid, const QString &column, const QString &key)
{
    QStringList out;
    for (int row = 1; row < grid->RowCount() - 1; ++row)
        if (!grid->GetCellByKey(key, row).trimmed().isEmpty())
            out << grid->GetCellByKey(column, row);
    return out;
}

// Breaks when sheets are found by the patient's name again: a namesake would see, print and
// step through another patient's assessments.
void tst_wNutritionalAssessmentManager::namesakesShareNoSheets()
{
    auto first = addPatient(QStringLiteral("李四"));
    auto second = addPatient(QStringLiteral("李四"));
    addSheet(*first, QStringLiteral("轻度营养不良"));
    addSheet(*first, QStringLiteral("营养正常"));
    openView(second.get());
    auto *grid = child<TvxStringGrid>(view.get(), "grdNA");
    QCOMPARE(shown(grid, QStringLiteral("cYypjjg"), QStringLiteral("@cNA_ID")), QStringList());
    view->SetPatientInfo(first.get());
    QCOMPARE(shown(grid, QStringLiteral("cYypjjg"), QStringLiteral("@cNA_ID")),
             (QStringList{QStringLiteral("轻度营养不良"), QStringLiteral("营养正常")}));
    QCOMPARE(child<QLabel>(view.get(), "lblPatientName")->text(), QStringLiteral("李四"));
}

void tst_wNutritionalAssessmentManager::editorByScreenWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("embeddedOnClick");
    QTest::addColumn<bool>("modalOnDoubleClick");
    QTest::newRow("800 pixels: modal on a double click") << 800 << false << true;
    QTest::newRow("1024 pixels: embedded on a click") << 1024 << true << false;
}

// Breaks when a narrow screen gets the editor squeezed beside the list, or a wide one a window
// over the clinic for a single click.
void tst_wNutritionalAssessmentManager::editorByScreenWidth()
{
    QFETCH(int, width);
    QFETCH(bool, embeddedOnClick);
    QFETCH(bool, modalOnDoubleClick);
    screenWidth = width;
    auto patient = addPatient(QStringLiteral("王五"));
    addSheet(*patient, QStringLiteral("第一次"));
    addSheet(*patient, QStringLiteral("第二次"));
    openView(patient.get());
    auto *panel = child<QWidget>(view.get(), "pnlNA");
    auto *grid = child<TvxStringGrid>(view.get(), "grdNA");
    // Opening the clinic shows the current sheet at once only where it can be embedded.
    QCOMPARE(panel->findChild<TfmNutritionalAssessment *>() != nullptr, embeddedOnClick);

    grid->SetCurrentCell(1, 2);
    view->grdNAClick();
    auto *embedded = panel->findChild<TfmNutritionalAssessment *>();
    QCOMPARE(embedded != nullptr, embeddedOnClick);
    if (embedded)
        QCOMPARE(embedded->findChild<QLineEdit *>(QStringLiteral("edtYypjjg"))->text(), QStringLiteral("第二次"));

    // Where the editor is embedded, a modal one would be rejected and fail the test.
    QString modalConclusion;
    if (modalOnDoubleClick)
        WhenModal<TfmNutritionalAssessment>([&modalConclusion](TfmNutritionalAssessment *editor) {
            modalConclusion = editor->findChild<QLineEdit *>(QStringLiteral("edtYypjjg"))->text();
            editor->reject();
        });
    view->grdNADblClick();
    if (modalOnDoubleClick)
        QCOMPARE(modalConclusion, QStringLiteral("第二次"));
}

// Breaks when saving a new sheet twice adds two rows, a saved sheet's row does not show it, or
// a sheet deleted in its editor stays listed.
void tst_wNutritionalAssessmentManager::sheetRowsFollowTheEditor()
{
    auto patient = addPatient(QStringLiteral("赵六"));
    openView(patient.get());
    auto *grid = child<TvxStringGrid>(view.get(), "grdNA");
    child<QToolButton>(view.get(), "btnNew")->click();
    auto *editor = child<QWidget>(view.get(), "pnlNA")->findChild<TfmNutritionalAssessment *>();
    QVERIFY(editor);
    editor->findChild<QLineEdit *>(QStringLiteral("edtYypjjg"))->setText(QStringLiteral("营养风险"));
    auto *save = editor->findChild<QToolButton *>(QStringLiteral("btnSaveAndClose"));
    save->click();
    save->click();
    QCOMPARE(shown(grid, QStringLiteral("cYypjjg"), QStringLiteral("@cNA_ID")), QStringList{QStringLiteral("营养风险")});
    QCOMPARE(grid->GetCellByKey(QStringLiteral("cOperator"), 1), QStringLiteral("王营养师"));
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT cPatientID FROM TNutritionalAssessment")), patient->ID());

    editor->findChild<QToolButton *>(QStringLiteral("btnDelete"))->click();
    QCOMPARE(shown(grid, QStringLiteral("cYypjjg"), QStringLiteral("@cNA_ID")), QStringList());
}

// Breaks when the visit records are not the patient's, the current one is not shown, or a new
// one is not listed once.
void tst_wNutritionalAssessmentManager::visitRecords()
{
    auto patient = addPatient(QStringLiteral("孙七"));
    auto other = addPatient(QStringLiteral("孙七"));
    auto records = fx->db->engine()->NewObject<TMedicalRecordManager>();
    for (auto [owner, title] : {std::pair{patient.get(), QStringLiteral("初诊")}, std::pair{other.get(), QStringLiteral("别人的记录")}}) {
        auto r = records->NewMedicalRecord();
        r->SetPatientID(owner->ID());
        r->SetTitle(title);
        r->Insert();
    }
    openView(patient.get());
    auto *grid = child<TvxStringGrid>(view.get(), "grdMedicalRecord");
    QCOMPARE(shown(grid, QStringLiteral("cTitle"), QStringLiteral("@cID")), QStringList{QStringLiteral("初诊")});
    auto *panel = child<QWidget>(view.get(), "pnlMedicalRecord");
    auto *editor = panel->findChild<TfmMedicalRecord *>();
    QVERIFY(editor);
    QCOMPARE(editor->findChild<QLineEdit *>(QStringLiteral("edtTitle"))->text(), QStringLiteral("初诊"));

    child<QToolButton>(view.get(), "btnNewMedicalRecord")->click();
    editor = panel->findChild<TfmMedicalRecord *>();
    editor->findChild<QToolButton *>(QStringLiteral("btnSaveAndClose"))->click();
    QCOMPARE(shown(grid, QStringLiteral("cTitle"), QStringLiteral("@cID")).size(), 2);
    QCOMPARE(child<QTabWidget>(view.get(), "pgc1")->currentWidget()->objectName(), QStringLiteral("tsMedicalRecord"));
}

// Would break if the focus stayed on the visit record's 保存 after a save by Enter, where the next
// Enter saved the same record again, instead of going to the list of the patient's records.
void tst_wNutritionalAssessmentManager::savedVisitRecordLeadsToItsList()
{
    auto patient = addPatient(QStringLiteral("孙七"));
    openView(patient.get());
    view->show();
    QVERIFY(activate(view.get()));
    QVERIFY(clickTab(child<QTabWidget>(view.get(), "pgc1"), QStringLiteral("就诊记录")));
    click(child<QToolButton>(view.get(), "btnNewMedicalRecord"));
    auto *editor = child<QWidget>(view.get(), "pnlMedicalRecord")->findChild<TfmMedicalRecord *>();
    QVERIFY(editor);
    auto *save = editor->findChild<QToolButton *>(QStringLiteral("btnSaveAndClose"));
    QVERIFY(tabTo(save));
    press(Qt::Key_Return);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT COUNT(*) FROM TMedicalRecord WHERE cPatientID = %1").arg(patient->ID())), 1);
    auto *grid = child<TvxStringGrid>(view.get(), "grdMedicalRecord");
    QCOMPARE(shown(grid, QStringLiteral("cTitle"), QStringLiteral("@cID")).size(), 1);
    QCOMPARE(QApplication::focusWidget(), grid);
}

// Breaks when the clinic without a patient lets a sheet or visit record be added or shows the
// lists of the patient before.
void tst_wNutritionalAssessmentManager::noPatient()
{
    auto patient = addPatient(QStringLiteral("周八"));
    addSheet(*patient, QStringLiteral("有一张"));
    openView(patient.get());
    QVERIFY(child<QToolButton>(view.get(), "btnNew")->isEnabled());
    view->SetPatientInfo(nullptr);
    QVERIFY(!child<QToolButton>(view.get(), "btnNew")->isEnabled());
    QVERIFY(!child<QToolButton>(view.get(), "btnNewMedicalRecord")->isEnabled());
    QVERIFY(!child<QToolButton>(view.get(), "btnAddKnowledge")->isEnabled());
    QCOMPARE(shown(child<TvxStringGrid>(view.get(), "grdNA"), QStringLiteral("cYypjjg"), QStringLiteral("@cNA_ID")),
             QStringList());
    QVERIFY(child<QLabel>(view.get(), "lblPatientName")->text().isEmpty());
    QVERIFY(!child<QWidget>(view.get(), "pnlNA")->findChild<TfmNutritionalAssessment *>(QString(), Qt::FindDirectChildrenOnly)
                 || !child<QWidget>(view.get(), "pnlNA")->findChild<TfmNutritionalAssessment *>()->isVisible());
}

// Breaks when the menu tab, whose function is not built yet, shows an empty page or a dead end
// instead of its notice, the recall tab still shows one, or the menu tab keeps the caption of
// the form definition.
void tst_wNutritionalAssessmentManager::tabsStillToCome()
{
    auto patient = addPatient(QStringLiteral("吴九"));
    openView(patient.get());
    auto *tabs = child<QTabWidget>(view.get(), "pgc1");
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i)
        captions << tabs->tabText(i);
    QCOMPARE(captions, (QStringList{QStringLiteral("24h膳食回顾"), QStringLiteral("生理评价"), QStringLiteral("就诊记录"),
                                    QStringLiteral("定制食谱"), QStringLiteral("营养膳食指导")}));
    QVERIFY(!child<QWidget>(view.get(), "pnlMenu")->findChild<TfmNotAvailable *>());
    QVERIFY(!child<QWidget>(view.get(), "pnlDietaryRecall")->findChild<TfmNotAvailable *>());
}

// Would break if a saved customised menu did not reach the patient's list (with its type, name,
// dietitian, date and hidden keys), another patient's did, "查看定制食谱(&M)" opened another
// menu than the row's, or said nothing on a nutrition menu's row.
void tst_wNutritionalAssessmentManager::customisedMenusOfThePatient()
{
    fx->rights[smBriefnessMenu] = kAllPrivileges;
    fx->db->exec(QStringLiteral("INSERT INTO TFoodElement (cFoodCode, cFD_name, cEncal, cPro, cFat, cCHO) VALUES ('011201', '小米', 350, 12, 2, 70)"));
    auto patient = addPatient(QStringLiteral("郑十"));
    auto other = addPatient(QStringLiteral("冯一"));
    openView(patient.get());
    WhenModal<TfmBriefnessMenu_patient>([](TfmBriefnessMenu_patient *editor) {
        editor->findChild<QLineEdit *>(QStringLiteral("edtSpmc"))->setText(QStringLiteral("低盐餐"));
        auto *cb = editor->findChild<QComboBox *>(QStringLiteral("cmbCb"));
        cb->setCurrentIndex(cb->findText(QStringLiteral("早餐")));
        editor->findChild<QLineEdit *>(QStringLiteral("edtFoodCode"))->setText(QStringLiteral("011201"));
        editor->findChild<TvxCurEdit *>(QStringLiteral("edtSwzl"))->SetAsFloat(50);
        editor->btnDetailSaveClick();
        QString message;
        QCOMPARE(editor->SaveRecord(message), 0);
        editor->close();
    });
    auto *add = child<QToolButton>(view.get(), "btnMenuAdd");
    QCOMPARE(add->text(), QStringLiteral("添加定制食谱(&M)"));
    QTest::mouseClick(add, Qt::LeftButton);
    auto *grid = child<TvxStringGrid>(view.get(), "grdMenu");
    QCOMPARE(grid->toolTip(), QStringLiteral("点击鼠标右键选择查看选项"));
    const int assessment = fx->scalarInt(QStringLiteral("SELECT cID FROM TMenuAssessment"));
    const int menu = fx->scalarInt(QStringLiteral("SELECT cBM_ID FROM TBriefnessMenu"));
    const QStringList row{QStringLiteral("定制食谱"), QStringLiteral("低盐餐"), QStringLiteral("王营养师"),
                          QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), QString::number(assessment),
                          QStringLiteral("2"), QString::number(menu)};
    auto cells = [](TvxStringGrid *g) {
        QStringList c;
        for (const char *key : {"cMenuTypeName", "cMenuName", "cCreator", "cCreatDatetime", "@cID", "@cMenuType", "@cMenuID"})
            c << g->GetCellByKey(QLatin1String(key), 1);
        return c;
    };
    QCOMPARE(cells(grid), row);
    QStringList captions;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            captions << grid->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(captions, (QStringList{QStringLiteral("菜单类型"), QStringLiteral("菜单名称"), QStringLiteral("营养医师"),
                                    QStringLiteral("记录日期")}));

    // Shown again from the database, for this patient only.
    openView(patient.get());
    grid = child<TvxStringGrid>(view.get(), "grdMenu");
    QCOMPARE(cells(grid), row);
    int opened = 0;
    WhenModal<TfmBriefnessMenu_patient>([&opened](TfmBriefnessMenu_patient *editor) {
        opened = editor->Assessment()->ID();
        editor->close();
    });
    auto *viewButton = child<QToolButton>(view.get(), "btnMenuView");
    QCOMPARE(viewButton->text(), QStringLiteral("查看定制食谱(&M)"));
    QTest::mouseClick(viewButton, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(opened, assessment, 5000);
    openView(other.get());
    grid = child<TvxStringGrid>(view.get(), "grdMenu");
    QVERIFY(grid->GetCellByKey(QStringLiteral("cMenuName"), 1).isEmpty());

    // A nutrition menu's assessment has no customised menu to open: the operator is told so.
    fx->db->exec(QStringLiteral("INSERT INTO TMenuAssessment (cPatientID, cMenuType, cMenuID, cDRIsID) VALUES (%1, 1, 1, 1)")
                     .arg(other->ID()));
    openView(other.get());
    grid = child<TvxStringGrid>(view.get(), "grdMenu");
    QCOMPARE(grid->GetCellByKey(QStringLiteral("@cMenuType"), 1), QStringLiteral("1"));
    const int before = fx->messages.texts().size();
    QTest::mouseClick(child<QToolButton>(view.get(), "btnMenuView"), Qt::LeftButton);
    QCOMPARE(fx->messages.texts().size(), before + 1);
    QCOMPARE(fx->messages.sink().entries.last().kind, TMessageSink::Kind::Information);
    QVERIFY(fx->messages.texts().last().contains(QStringLiteral("没有可查看的定制食谱")));
}

// Would break if the 定制食谱 page brought forward by a click left the focus on 添加定制食谱(&M),
// its first stop, where the next Enter opened a new menu, instead of on the page's list.
void tst_wNutritionalAssessmentManager::menuTabOpensOnItsList()
{
    auto patient = addPatient(QStringLiteral("郑十"));
    openView(patient.get());
    view->show();
    QVERIFY(activate(view.get()));
    auto *sheets = child<TvxStringGrid>(view.get(), "grdNA");
    QTest::mouseClick(sheets->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(QApplication::focusWidget(), sheets);
    QVERIFY(clickTab(child<QTabWidget>(view.get(), "pgc1"), QStringLiteral("定制食谱")));
    QCOMPARE(QApplication::focusWidget(), child<TvxStringGrid>(view.get(), "grdMenu"));
}

void tst_wNutritionalAssessmentManager::newMenuRight_data()
{
    QTest::addColumn<int>("clinic");
    QTest::addColumn<int>("menus");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("clinic special right") << int(pvAccess | pvSpecial) << 0 << true;
    QTest::newRow("one-day menus' add right only") << int(pvAccess | pvAdd) << kAllPrivileges << false;
}

// Breaks when "添加定制食谱(&M)" follows another right than the clinic's special one.
void tst_wNutritionalAssessmentManager::newMenuRight()
{
    QFETCH(int, clinic);
    QFETCH(int, menus);
    fx->rights[smNutritionClinic] = clinic;
    fx->rights[smBriefnessMenu] = menus;
    auto patient = addPatient(QStringLiteral("郑十"));
    openView(patient.get());
    QTEST(child<QToolButton>(view.get(), "btnMenuAdd")->isEnabled(), "enabled");
    QVERIFY(child<QToolButton>(view.get(), "btnMenuView")->isEnabled());
}

// Breaks when a click on the recall list's tab does not fold the side page to 28 px, the next
// click does not give back the width it had, or a view does not unfold to the width that the
// last fold in any view remembered.
void tst_wNutritionalAssessmentManager::recallListFolds()
{
    auto patient = addPatient(QStringLiteral("郑十"));
    openView(patient.get());
    view->show();
    auto *split = child<QSplitter>(view.get(), "splitgrdSSHG");
    child<QTabWidget>(view.get(), "pgc1")->setCurrentWidget(child<QWidget>(view.get(), "tsSSHG"));
    auto *side = child<QTabWidget>(view.get(), "pgcSSHG");
    auto clickTab = [](QTabWidget *pages) {
        QTabBar *bar = pages->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    };
    const int total = split->sizes().value(0) + split->sizes().value(1);
    split->setSizes({260, total - 260});
    clickTab(side);
    QTRY_COMPARE(split->sizes().value(0), int(TfmNutritionalAssessmentManager::kRecallListFolded));
    QVERIFY(!child<QWidget>(view.get(), "grdSSHG")->isVisible());
    clickTab(side);
    QTRY_COMPARE(split->sizes().value(0), 260);

    // A second view folds at 230; unfolding the first one then gives it 230.
    clickTab(side);
    TfmNutritionalAssessmentManager other;
    other.resize(1200, 700);
    other.show();
    other.findChild<QTabWidget *>(QStringLiteral("pgc1"))->setCurrentWidget(other.findChild<QWidget *>(QStringLiteral("tsSSHG")));
    auto *otherSplit = other.findChild<QSplitter *>(QStringLiteral("splitgrdSSHG"));
    otherSplit->setSizes({230, total - 230});
    clickTab(other.findChild<QTabWidget *>(QStringLiteral("pgcSSHG")));
    QTRY_COMPARE(otherSplit->sizes().value(0), int(TfmNutritionalAssessmentManager::kRecallListFolded));
    clickTab(side);
    QTRY_COMPARE(split->sizes().value(0), 230);
}

// Would break if the recall tab listed another patient's recalls, opened another recall than the
// row's, kept the row of a deleted recall, or "+" did not start a recall of yesterday.
void tst_wNutritionalAssessmentManager::recallsOfThePatient()
{
    fx->rights[smBriefnessMenu] = kAllPrivileges;
    auto patient = addPatient(QStringLiteral("郑十"));
    auto other = addPatient(QStringLiteral("冯一"));
    auto recalls = fx->db->engine()->NewObject<T24hDietaryRecallManager>();
    for (const auto &[who, day] : {std::pair{patient->ID(), QDate(2026, 3, 1)}, std::pair{patient->ID(), QDate(2026, 3, 5)},
                                   std::pair{other->ID(), QDate(2026, 3, 3)}}) {
        auto recall = recalls->NewDietaryRecall();
        recall->SetPatientID(who);
        recall->SetDate(QDateTime(day, QTime(0, 0)));
        recall->Insert();
    }
    openView(patient.get());
    auto *grid = child<TvxStringGrid>(view.get(), "grdSSHG");
    QCOMPARE(shown(grid, QStringLiteral("cDate"), QStringLiteral("@cDR_ID")),
             (QStringList{QStringLiteral("2026-03-05"), QStringLiteral("2026-03-01")}));
    QVERIFY(!grid->isHidden());

    grid->SetCurrentCell(1, 2);
    view->grdSSHGClick();
    auto *panel = child<QWidget>(view.get(), "pnlSSHG");
    auto *editor = panel->findChild<Tfm24hDietaryRecall *>();
    QVERIFY(editor);
    QCOMPARE(child<QDateEdit>(editor, "dtpDate")->date(), QDate(2026, 3, 1));
    child<QToolButton>(editor, "btnDelete")->click(); // asked, answered Yes
    QCOMPARE(shown(grid, QStringLiteral("cDate"), QStringLiteral("@cDR_ID")), QStringList{QStringLiteral("2026-03-05")});
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM T24hDietaryRecall")), 2);

    child<QToolButton>(view.get(), "btnDietaryRecallAdd")->click();
    editor = panel->findChild<Tfm24hDietaryRecall *>();
    QVERIFY(editor && !editor->isHidden() && editor->RowIndex() == -1);
    QCOMPARE(child<QDateEdit>(editor, "dtpDate")->date(), QDate::currentDate().addDays(-1));
}

void tst_wNutritionalAssessmentManager::handOutArticle_data()
{
    QTest::addColumn<bool>("picked");
    QTest::newRow("article picked") << true;
    QTest::newRow("picker cancelled") << false;
}

// Breaks when the guidance list shows a namesake's hand-outs or not the patient's current one,
// when a picked article is not handed out with its attachment by the operator, listed and shown,
// or when a cancelled picker still hands something out.
void tst_wNutritionalAssessmentManager::handOutArticle()
{
    QFETCH(bool, picked);
    auto patient = addPatient(QStringLiteral("张三"));
    auto namesake = addPatient(QStringLiteral("张三"));
    auto handOuts = fx->db->engine()->NewObject<TPatientKnowledgeManager>();
    auto earlier = addArticle(QStringLiteral("低盐饮食"));
    handOuts->HandOut(patient->ID(), *earlier, fx->op->key);
    handOuts->HandOut(namesake->ID(), *earlier, fx->op->key);
    auto article = addArticle(QStringLiteral("糖尿病饮食原则"));
    QTemporaryDir disk;
    QFile pdf(disk.filePath(QStringLiteral("食物交换份.pdf")));
    QVERIFY(pdf.open(QIODevice::WriteOnly) && pdf.write("%PDF-1.4") > 0);
    pdf.close();
    article->AttachFile(pdf.fileName());
    QVERIFY(article->HasFile());

    openView(patient.get());
    auto *grid = child<TvxStringGrid>(view.get(), "grdKnowledge");
    QCOMPARE(shown(grid, QStringLiteral("cTitle"), QStringLiteral("@cID")), QStringList{QStringLiteral("低盐饮食")});
    auto viewerTitle = [this] {
        auto *viewer = view->KnowledgePage()->findChild<TfmPatientKnowledge *>();
        return viewer && viewer->isVisibleTo(view->KnowledgePage()) ? viewer->findChild<QLineEdit *>(QStringLiteral("edtTitle"))->text()
                                                         : QString();
    };
    QCOMPARE(viewerTitle(), QStringLiteral("低盐饮食"));

    WhenModal<TfmSelectKnowledge>([picked](TfmSelectKnowledge *picker) {
        auto *tree = picker->findChild<QTreeWidget *>(QStringLiteral("tvBaseInfo"));
        QTreeWidgetItem *articleNode = nullptr;
        QTRY_VERIFY(tree->topLevelItemCount() == 1 && tree->topLevelItem(0)->childCount() == 2);
        for (int i = 0; i < tree->topLevelItem(0)->childCount(); ++i) {
            QTreeWidgetItem *category = tree->topLevelItem(0)->child(i);
            if (category->childCount() == 1 && category->child(0)->text(0) == QStringLiteral("糖尿病饮食原则"))
                articleNode = category->child(0);
        }
        QVERIFY(articleNode);
        if (picked) {
            picker->tvBaseInfoDblClick(articleNode);
        } else {
            picker->tvBaseInfoClick(articleNode);
            picker->btnCancelClick();
        }
    });
    child<QToolButton>(view.get(), "btnAddKnowledge")->click();

    const QString stored = QStringLiteral("SELECT COUNT(*) FROM TPatientKnowledge WHERE cPatientID = %1 AND cKnowledgeID = %2 "
                                          "AND cFileID = %3 AND cCreatorID = %4 AND cOperatorID = %4")
                               .arg(patient->ID())
                               .arg(article->ID())
                               .arg(article->cFileID())
                               .arg(fx->op->key);
    QCOMPARE(fx->scalarInt(stored), picked ? 1 : 0);
    if (!picked) {
        QCOMPARE(shown(grid, QStringLiteral("cTitle"), QStringLiteral("@cID")), QStringList{QStringLiteral("低盐饮食")});
        return;
    }
    QCOMPARE(fx->messages.texts().last(), QStringLiteral("病人相关营养知识保存成功！"));
    QCOMPARE(shown(grid, QStringLiteral("cTitle"), QStringLiteral("@cID")),
             (QStringList{QStringLiteral("低盐饮食"), QStringLiteral("糖尿病饮食原则")}));
    QCOMPARE(viewerTitle(), QStringLiteral("糖尿病饮食原则"));
    QCOMPARE(grid->GetCellByKey(QStringLiteral("cCreator"), grid->Row()), QStringLiteral("王营养师"));
}

// Breaks when Enter from the hand-out list goes into the article, which is only read, and stays
// there: the walk round the viewer's own stops found no other one. From a text only read, Enter
// goes on where Tab goes.
void tst_wNutritionalAssessmentManager::enterGoesOnFromTheHandOutArticle()
{
    auto patient = addPatient(QStringLiteral("张三"));
    auto article = addArticle(QStringLiteral("低盐饮食"));
    fx->db->engine()->NewObject<TPatientKnowledgeManager>()->HandOut(patient->ID(), *article, fx->op->key);
    // The view lies in the clinic's window, as the window service lays it.
    TBaseForm host;
    host.resize(1200, 700);
    auto *layout = new QVBoxLayout(&host);
    openView(patient.get());
    layout->addWidget(view.get());
    const auto forget = qScopeGuard([this] { view.release(); }); // the host owns it now
    host.show();
    QVERIFY(activate(&host));
    auto *pages = child<QTabWidget>(view.get(), "pgc1");
    auto *tabPage = child<QWidget>(view.get(), "tsKnowledge");
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(pages->indexOf(tabPage)).center());
    auto *grid = child<TvxStringGrid>(view.get(), "grdKnowledge");
    QTRY_VERIFY(grid->isVisible());
    clickRow(grid, 1);
    auto *body = view->KnowledgePage()->findChild<QTextBrowser *>(QStringLiteral("redtContent"));
    QVERIFY(body && body->isVisible());
    QCOMPARE(press(Qt::Key_Return), body);
    // Where Tab goes from the article, past the buttons Enter passes over (返回),
    QWidget *byTab = press(Qt::Key_Tab);
    while (byTab && byTab != body && PassedOverByEnter(byTab))
        byTab = press(Qt::Key_Tab);
    QVERIFY(byTab != body);
    // Enter goes too.
    QTest::mouseClick(body->viewport(), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), body);
    QCOMPARE(press(Qt::Key_Return), byTab);
}

void tst_wNutritionalAssessmentManager::deleteHandOut_data()
{
    QTest::addColumn<bool>("handedOut");
    QTest::addColumn<int>("clinicRights");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("deleted");
    const int all = kAllPrivileges;
    QTest::newRow("nothing listed") << false << all << int(TMessageSink::Yes) << QStringLiteral("未选择信息。请选择信息后重试！")
                                    << false;
    QTest::newRow("answered No") << true << all << int(TMessageSink::No) << QStringLiteral("确定删除当前病人相关营养知识吗？")
                                 << false;
    QTest::newRow("answered Yes") << true << all << int(TMessageSink::Yes) << QStringLiteral("确定删除当前病人相关营养知识吗？")
                                  << true;
    QTest::newRow("no delete right") << true << int(pvAccess | pvBrowse | pvAdd | pvModify) << int(TMessageSink::Yes) << QString()
                                     << false;
}

// Breaks when a hand-out is deleted without the question, against a No, or without the delete
// right, when its row stays listed, or when the viewer goes on showing a deleted hand-out.
void tst_wNutritionalAssessmentManager::deleteHandOut()
{
    QFETCH(bool, handedOut);
    QFETCH(int, clinicRights);
    QFETCH(int, answer);
    QFETCH(QString, message);
    QFETCH(bool, deleted);
    fx->rights[smNutritionClinic] = clinicRights;
    auto patient = addPatient(QStringLiteral("张三"));
    auto article = addArticle(QStringLiteral("低盐饮食"));
    if (handedOut)
        fx->db->engine()->NewObject<TPatientKnowledgeManager>()->HandOut(patient->ID(), *article, fx->op->key);
    openView(patient.get());
    auto *del = child<QToolButton>(view.get(), "btnDelKnowledge");
    QCOMPARE(del->isEnabled(), HasPrivilege(clinicRights, pvDelete));
    fx->messages.sink().answers = {answer};
    const int before = fx->messages.texts().size();
    del->click();
    const QStringList said = fx->messages.texts().mid(before);
    QCOMPARE(said.isEmpty() ? QString() : said.first(), message);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT COUNT(*) FROM TPatientKnowledge")), handedOut && !deleted ? 1 : 0);
    auto *grid = child<TvxStringGrid>(view.get(), "grdKnowledge");
    QCOMPARE(shown(grid, QStringLiteral("cTitle"), QStringLiteral("@cID")).size(), handedOut && !deleted ? 1 : 0);
    auto *viewer = view->KnowledgePage()->findChild<TfmPatientKnowledge *>();
    QCOMPARE(viewer && viewer->isVisibleTo(view->KnowledgePage()), handedOut && !deleted);
}

// Breaks when a stored name that looks like markup is laid out as rich text: Qt would read the
// file its "<img>" names (a device such as /dev/zero never ends, and aborts the view).
void tst_wNutritionalAssessmentManager::nameShownAsText()
{
    QTemporaryDir dir;
    WriteWidePicture(dir.filePath(QStringLiteral("w.png")));
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString name = QStringLiteral("<img src=\"w.png\">");
    auto patient = addPatient(name);
    openView(patient.get());
    auto *label = child<QLabel>(view.get(), "lblPatientName");
    const int width = label->sizeHint().width();
    QDir::setCurrent(cwd);
    QVERIFY(label->text().contains(name));
    QVERIFY2(width < 1000, qPrintable(QString::number(width)));
}

QTEST_MAIN(tst_wNutritionalAssessmentManager)
#include "tst_wNutritionalAssessmentManager.moc"
