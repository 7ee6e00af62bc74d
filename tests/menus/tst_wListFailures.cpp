// The list and picker forms outside the list manager base, on a database that fails them: each
// says why its list could not be read and shows no rows as if they were the answer.
#include "FormFixture.h"
#include "Hand.h"
#include "uTBaseSystemDictionary.h"
#include "uTBriefnessMenu.h"
#include "uTExamineItem.h"
#include "uTNutritionalAssessment.h"
#include "uTPatientInfoManager.h"
#include "uTPatientInfos.h"
#include "wBaseDictionaryManage.h"
#include "wExamineItemManager.h"
#include "wItemSort.h"
#include "wNutritionalAssessmentManager.h"
#include "wNutritionalAssessmentWizard.h"
#include "wSelectBriefnessMenu.h"
#include "wSelectFood.h"
#include "wSelectPatient.h"
#include "wSelectRecipe.h"
#include "wTagManage.h"
#include "wTvxStringGrid.h"

#include <QStackedWidget>
#include <QTest>
#include <functional>

namespace {

//! A form opened on the database, the grid that shows its list, and whatever it needs kept alive.
struct TOpened
{
    // Owns the form and whatever it needs, such as its manager, behind a type-erased shared_ptr;
    // form and grid point into what it holds, so they stay valid only while keep is alive.
    std::shared_ptr<void> keep;
    QWidget *form = nullptr;
    TvxStringGrid *grid = nullptr;
};

using TOpen = std::function<TOpened(TvxEngine *engine, const TPatientInfo *patient)>;

// Finds the grid by object name among the form's children, so grid is nullptr when no child has
// that name, which the test checks first; the template keyword is needed because findChild is a
// member template called through a dependent type.
template <typename TForm>
TOpened opened(std::shared_ptr<void> keep, TForm *form, const char *grid)
{
    return {std::move(keep), form, form->template findChild<TvxStringGrid *>(QLatin1String(grid))};
}

//! The rows the grid shows (a key row and a blank row do not count).
int shownRows(const TvxStringGrid *grid)
{
    // Only rows 1 to RowCount() - 2 and columns from 1 are read; a row counts once, through the
    // break, as soon as one of its cells has non-blank text. With RowCount() 4, rows 1 and 2 are
    // checked; with 2 or fewer rows the loop never runs and the result is 0.
    int rows = 0;
    for (int r = 1; r < grid->RowCount() - 1; ++r) {
        for (int c = 1; c < grid->ColCount(); ++c) {
            if (!grid->Cells(c, r).trimmed().isEmpty()) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

} // namespace

// Lets TOpen serve as a QTest data column, for addColumn<TOpen> and QFETCH.
Q_DECLARE_METATYPE(TOpen)

class tst_wListFailures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void failedListIsReported_data();
    void failedListIsReported();
    void wizardsMenuThatCannotBeReadAgainIsSaid();

private:
    // Built anew by init for every test and data row, so each starts on its own database.
    std::unique_ptr<TFormFixture> fx;
};

void tst_wListFailures::init()
{
    fx = std::make_unique<TFormFixture>();
    // Full privileges on these three modules, granted before any form is opened.
    for (int module : {smPatient, smNutritionClinic, smExamineItem})
        fx->rights[module] = kAllPrivileges;
}

void tst_wListFailures::cleanup()
{
    fx.reset();
}

void tst_wListFailures::failedListIsReported_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<TOpen>("open");
    // Each row names the table the form reads, which is renamed on SQLite, and a factory that
    // opens the form only once the database already fails.
    QTest::newRow("evaluation items") << QStringLiteral("TExamineItem") << TOpen([](TvxEngine *engine, const TPatientInfo *) {
        auto manager = std::shared_ptr<TExamineItemManager>(engine->NewObject<TExamineItemManager>());
        auto form = std::make_shared<TfmExamineItemManager>();
        form->SetManager(manager.get());
        // The pair keeps the manager alive beside the form that holds its raw pointer; a pair
        // destroys its second member first, so the form goes before the manager.
        return opened(std::make_shared<std::pair<decltype(manager), decltype(form)>>(manager, form), form.get(), "grdItems");
    });
    QTest::newRow("tags") << QStringLiteral("TTagList") << TOpen([](TvxEngine *, const TPatientInfo *) {
        auto form = std::make_shared<TfmTagManage>();
        return opened(form, form.get(), "grdTagList");
    });
    QTest::newRow("food picker") << QStringLiteral("TFoodElement") << TOpen([](TvxEngine *, const TPatientInfo *) {
        auto form = std::make_shared<TfmSelectFood>();
        return opened(form, form.get(), "GrdSelectBaseItem");
    });
    QTest::newRow("patient picker") << QStringLiteral("TPatientInfo") << TOpen([](TvxEngine *, const TPatientInfo *) {
        auto form = std::make_shared<TfmSelectPatient>();
        // The list is read here, by this explicit call, while the database already fails.
        form->LoadPatients();
        return opened(form, form.get(), "grdSelectPatient");
    });
    QTest::newRow("recipe picker") << QStringLiteral("TRecipe") << TOpen([](TvxEngine *, const TPatientInfo *) {
        auto form = std::make_shared<TfmSelectRecipe>();
        form->LoadRecipes();
        return opened(form, form.get(), "grdSelectRecipe");
    });
    QTest::newRow("one-day menu picker") << QStringLiteral("TBriefnessMenu") << TOpen([](TvxEngine *, const TPatientInfo *) {
        auto form = std::make_shared<TfmSelectBriefnessMenu>(nullptr, -1, nullptr);
        return opened(form, form.get(), "grdBriefnessList");
    });
    QTest::newRow("assessment sheets") << QStringLiteral("TNutritionalAssessment")
                                       << TOpen([](TvxEngine *engine, const TPatientInfo *patient) {
                                              auto manager = std::shared_ptr<TNutritionalAssessmentManager>(
                                                  engine->NewObject<TNutritionalAssessmentManager>());
                                              auto form = std::make_shared<TfmNutritionalAssessmentManager>();
                                              form->SetManager(manager.get());
                                              // TOpen hands the patient over as const while
                                              // SetPatientInfo takes a non-const pointer.
                                              form->SetPatientInfo(const_cast<TPatientInfo *>(patient));
                                              return opened(std::make_shared<std::pair<decltype(manager), decltype(form)>>(manager, form),
                                                            form.get(), "grdNA");
                                          });
    QTest::newRow("item classification") << QStringLiteral("BaseItems") << TOpen([](TvxEngine *engine, const TPatientInfo *) {
        auto form = std::make_shared<TfmItemSort>(engine->Connection());
        return opened(form, form.get(), "GrdBaseItem");
    });
    QTest::newRow("dictionary items") << QStringLiteral("BaseSystemDictionary") << TOpen([](TvxEngine *engine, const TPatientInfo *) {
        auto types = std::shared_ptr<TBaseSystemDictionarysManager>(engine->NewObject<TBaseSystemDictionarysManager>());
        // The dictionary manager for the meal type is wrapped so it is owned here; the tuple keeps
        // it, its parent manager and the form alive together.
        auto manager = std::shared_ptr<TBaseSystemDictionaryManager>(
            types->GetDictionaryManager(QStringLiteral("Cb"), QStringLiteral("餐次"), true));
        auto form = std::make_shared<TfmBaseDictionaryManage>();
        form->SetManager(manager.get());
        return opened(std::make_shared<std::tuple<decltype(types), decltype(manager), decltype(form)>>(types, manager, form),
                      form.get(), "grdDicValues");
    });
    QTest::newRow("assessment wizard's menus") << QStringLiteral("TMenu") << TOpen([](TvxEngine *, const TPatientInfo *) {
        auto form = std::make_shared<TfmNutritionalAssessmentWizard>(nullptr, nullptr, nullptr, nullptr);
        return opened(form, form.get(), "GrdMenuManager");
    });
}

// Breaks when a form whose list cannot be read (a session the server ended, a table gone) stays
// silent, shows a general text in place of the lost connection, or keeps rows on screen.
void tst_wListFailures::failedListIsReported()
{
    QFETCH(QString, table);
    QFETCH(TOpen, open);
    // The patient is stored while the database still works, for the forms that are opened on a
    // patient.
    auto patients = fx->db->engine()->NewObject<TPatientInfoManager>();
    auto patient = patients->NewPatientInfo();
    patient->SetName(QStringLiteral("张三"));
    patient->Insert();
    // On PostgreSQL the server's sessions are ended, a lost connection; on SQLite the table is
    // renamed, so reading it fails. The two failures expect different texts below.
    if (fx->db->isPostgres())
        fx->db->EndSessions();
    else
        fx->db->exec(QStringLiteral("ALTER TABLE %1 RENAME TO %1Gone").arg(table));

    // The form is created only now, so its first read of the list already fails.
    const TOpened form = open(fx->db->engine(), patient.get());
    QVERIFY(form.grid);
    // No rows at all: nothing read in part, and nothing left on screen as an answer.
    QCOMPARE(shownRows(form.grid), 0);
    const QString said = fx->messages.texts().join(QLatin1Char('\n'));
    QVERIFY2(said.contains(fx->db->isPostgres() ? QStringLiteral("连接已断开") : QStringLiteral("数据库操作出现错误")),
             qPrintable(said));
}

// Breaks when a menu double-clicked in the wizard, whose list can no longer be read, opens nothing
// without a word and leaves the menus on screen.
void tst_wListFailures::wizardsMenuThatCannotBeReadAgainIsSaid()
{
    // One stored menu, read while the database works, so the grid starts with exactly one row.
    fx->db->exec(QStringLiteral("INSERT INTO TMenu (cMenuCode, cSpmc) VALUES ('4M00001', '午餐')"));
    TfmNutritionalAssessmentWizard wizard(nullptr, nullptr, nullptr, nullptr);
    wizard.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wizard));
    auto *grid = child<TvxStringGrid>(&wizard, "GrdMenuManager");
    QCOMPARE(shownRows(grid), 1);
    if (fx->db->isPostgres())
        fx->db->EndSessions();
    else
        fx->db->exec(QStringLiteral("ALTER TABLE TMenu RENAME TO TMenuGone"));
    // The menu page, as a caller with a menu not yet stored opens the wizard on it.
    child<QStackedWidget>(&wizard, "pgPages")->setCurrentIndex(TfmNutritionalAssessmentWizard::pgMenu - 1);
    QVERIFY(grid->isVisible());
    // Double-clicking the menu's name makes the wizard read the menus again, which now fails.
    doubleClickRow(grid, 1, QStringLiteral("cSpmc"));
    // The failed read clears the grid instead of keeping the menu read earlier.
    QCOMPARE(shownRows(grid), 0);
    const QString said = fx->messages.texts().join(QLatin1Char('\n'));
    QVERIFY2(said.contains(fx->db->isPostgres() ? QStringLiteral("连接已断开") : QStringLiteral("数据库操作出现错误")),
             qPrintable(said));
}

// Creates the application and runs every test slot in this class.
QTEST_MAIN(tst_wListFailures)
#include "tst_wListFailures.moc"
