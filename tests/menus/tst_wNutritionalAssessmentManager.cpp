// The patient clinic view: the patient's sheets and visit records by key, the editors opened
// modal or embedded by screen width, the lists following the editors, and the tabs still to come.
#include "TestModal.h"
#include "WindowServiceFixture.h"
#include "uTMedicalRecord.h"
#include "uTNutritionalAssessment.h"
#include "uTPatientInfoManager.h"
#include "wMedicalRecord.h"
#include "wNotAvailable.h"
#include "wNutritionalAssessment.h"
#include "wNutritionalAssessmentManager.h"
#include "wTvxStringGrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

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
    void noPatient();
    void tabsStillToCome();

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

    QString modalConclusion;
    WhenModal<TfmNutritionalAssessment>([&modalConclusion](TfmNutritionalAssessment *editor) {
        modalConclusion = editor->findChild<QLineEdit *>(QStringLiteral("edtYypjjg"))->text();
        editor->reject();
    });
    view->grdNADblClick();
    if (modalOnDoubleClick)
        QCOMPARE(modalConclusion, QStringLiteral("第二次"));
    else
        QVERIFY(modalConclusion.isEmpty());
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
    QCOMPARE(shown(child<TvxStringGrid>(view.get(), "grdNA"), QStringLiteral("cYypjjg"), QStringLiteral("@cNA_ID")),
             QStringList());
    QVERIFY(child<QLabel>(view.get(), "lblPatientName")->text().isEmpty());
    QVERIFY(!child<QWidget>(view.get(), "pnlNA")->findChild<TfmNutritionalAssessment *>(QString(), Qt::FindDirectChildrenOnly)
                 || !child<QWidget>(view.get(), "pnlNA")->findChild<TfmNutritionalAssessment *>()->isVisible());
}

// Breaks when a tab whose function is not built yet shows an empty page or a dead end instead
// of its notice, or the menu tab keeps the caption of the form definition.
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
    QStringList notices;
    for (const char *page : {"pnlDietaryRecall", "pnlMenu", "pnlKnowledge"})
        notices << child<QWidget>(view.get(), page)->findChild<TfmNotAvailable *>()->Function();
    QCOMPARE(notices, (QStringList{QStringLiteral("24h膳食回顾"), QStringLiteral("定制食谱"), QStringLiteral("营养膳食指导")}));
    QCOMPARE(view->KnowledgePage(), child<QWidget>(view.get(), "pnlKnowledge"));
}

QTEST_MAIN(tst_wNutritionalAssessmentManager)
#include "tst_wNutritionalAssessmentManager.moc"
