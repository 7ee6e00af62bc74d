// A dietitian fills the food composition and DRIs tables on the program's own windows: the base
// information window's nutrient list, a food workbook imported through the form, a search for
// "米", the list sorted by energy by a title click and its widths fitted; then the DRIs list,
// both sexes imported and narrowed to 女性 / 18 / 轻. The foods are made up unless
// KVS_USDA_ABBREV names the USDA Standard Reference abbreviated table (ABBREV.txt), whose
// English names are then searched for "RICE". With KVS_SHOT_DIR set, each step leaves a picture.
#include "ShellFixture.h"
#include "TestFoods.h"
#include "TestModal.h"
#include "wDRIsManager.h"
#include "wFoodElementManager.h"
#include "wModuleKvs.h"
#include "wTvxStringGrid.h"
#include "wqrFuntionPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QProgressDialog>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

class tst_wFoodScenario : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void foodsAndDRIsFilled();

private:
    //! The cells of one column, top to bottom, over the rows that hold a record.
    static QStringList column(TvxStringGrid *grid, const QString &key);
    std::unique_ptr<TShellFixture> f;
};

void tst_wFoodScenario::init()
{
    f = std::make_unique<TShellFixture>();
    f->controller->toState(asStateStart);
}

void tst_wFoodScenario::cleanup()
{
    f.reset();
}

QStringList tst_wFoodScenario::column(TvxStringGrid *grid, const QString &key)
{
    QStringList cells;
    for (int r = 1; r < grid->RowCount() - 1; ++r)
        if (!grid->GetCellByKey(QStringLiteral("@cID"), r).isEmpty())
            cells << grid->GetCellByKey(key, r);
    return cells;
}

// Would break if the window did not hand the nutrient form a manager it can import into, the
// import's question, progress or row count went astray, the name search missed a food or let
// another through, a title click did not sort by the column's numbers, the fitting left the
// names cut, or the DRIs import or its 女性 / age / activity query lost a row.
void tst_wFoodScenario::foodsAndDRIsFilled()
{
    QList<QVariantList> foods;
    QString term = QStringLiteral("米");
    const QString usda = qEnvironmentVariable("KVS_USDA_ABBREV");
    if (!usda.isEmpty()) {
        foods = UsdaFoods(usda);
        term = QStringLiteral("RICE");
    } else {
        foods = SyntheticFoods(300);
        const int name = int(FoodWorkbookColumns().indexOf(QStringLiteral("cFD_name")));
        foods[7][name] = QStringLiteral("粳米（标一）");
        foods[120][name] = QStringLiteral("小米");
        foods[251][name] = QStringLiteral("糯米（江米）");
    }
    const int nameColumn = int(FoodWorkbookColumns().indexOf(QStringLiteral("cFD_name")));
    QStringList expected;
    for (const QVariantList &food : foods)
        if (food[nameColumn].toString().contains(term, Qt::CaseInsensitive))
            expected << food[nameColumn].toString();
    QVERIFY(!expected.isEmpty());
    const QString workbook = f->home.path() + QStringLiteral("/食物成分表.xlsx");
    WriteFoodWorkbook(workbook, foods);

    QVERIFY(f->logIn(QStringLiteral("admin"), QStringLiteral("pw-1")));
    TfmModuleKvs window(nullptr, TfmModuleKvs::kBaseInfo);
    window.resize(1366, 738);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.FunctionPanel()->GetButton(0)->click();
    auto *form = window.RightPanel()->findChild<TfmFoodElementManager *>();
    QVERIFY(form);
    TvxStringGrid *grid = form->findChild<TvxStringGrid *>();

    ChooseFileInNextDialog(workbook);
    child<QToolButton>(form, "btnImport")->click();
    const auto &entries = f->messages->sink().entries;
    QCOMPARE(entries.last().text, QStringLiteral("食物成分表-营养素数据导入完毕！共读入%1行信息。").arg(foods.size()));
    auto *progress = form->findChild<QProgressDialog *>();
    QVERIFY(progress);
    QCOMPARE(progress->value(), progress->maximum());
    QCOMPARE(column(grid, QStringLiteral("cFoodCode")).size(), foods.size());
    f->shot(&window, QStringLiteral("01-imported"));

    if (!child<QWidget>(form, "pnlQuery")->isVisible())
        child<QToolButton>(form, "btnQueryState")->click();
    auto *nameBox = child<QLineEdit>(form, "edtFD_name");
    QApplication::setActiveWindow(&window); // back from the import's dialogs
    nameBox->setFocus();
    // Chinese comes in through the input method, as committed text.
    QInputMethodEvent typed;
    typed.setCommitString(term);
    QApplication::sendEvent(nameBox, &typed);
    QCOMPARE(nameBox->text(), term);
    QCOMPARE(QApplication::focusWidget(), nameBox);
    QTest::keyClick(nameBox, Qt::Key_Return);
    QStringList found = column(grid, QStringLiteral("cFD_name"));
    QStringList wanted = expected;
    found.sort();
    wanted.sort();
    QCOMPARE(found, wanted);
    f->shot(&window, QStringLiteral("02-searched"));

    const int energy = grid->IndexOfKey(QStringLiteral("#cEncal"));
    QVERIFY(energy > 0);
    grid->scrollTo(grid->model()->index(0, energy));
    QHeaderView *header = grid->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(energy) + header->sectionSize(energy) / 2, header->height() / 2));
    QCOMPARE(grid->SortedColumn(), energy + 1); // titles count from 1, sections from 0
    QList<double> energies;
    for (const QString &cell : column(grid, QStringLiteral("#cEncal")))
        energies << cell.toDouble();
    QCOMPARE(energies.size(), expected.size());
    QVERIFY(std::is_sorted(energies.cbegin(), energies.cend()));

    const int nameIndex = grid->IndexOfKey(QStringLiteral("cFD_name"));
    child<QCheckBox>(form, "chkOptimalGridCellWidth")->click();
    const QFontMetrics metrics(grid->font());
    for (const QString &name : expected)
        QVERIFY2(grid->ColWidths(nameIndex) >= metrics.horizontalAdvance(name), qPrintable(name));
    grid->scrollTo(grid->model()->index(0, 0));
    f->shot(&window, QStringLiteral("03-sorted-by-energy"));

    window.FunctionPanel()->GetButton(3)->click();
    auto *dris = window.RightPanel()->findChild<TfmDRIsManager *>();
    QVERIFY(dris);
    ChooseFileInNextDialog(QFINDTESTDATA("../foodref/data/fixture.xls"));
    child<QToolButton>(dris, "btnImport")->click();
    QCOMPARE(entries.last().text, QStringLiteral("DRIs评价标准(女性)数据导入完毕！共读入3行信息。"));
    child<QTabBar>(dris, "pgDRIS")->setCurrentIndex(1);
    if (!child<QWidget>(dris, "pnlQuery")->isVisible())
        child<QToolButton>(dris, "btnQueryState")->click();
    auto *age = child<QComboBox>(dris, "edtAge_Min");
    age->setFocus();
    age->setEditText(QStringLiteral("18"));
    auto *activity = child<QComboBox>(dris, "cboPAL");
    activity->setCurrentIndex(activity->findText(QStringLiteral("轻")));
    child<QToolButton>(dris, "btnQuery")->click();
    TvxStringGrid *drisGrid = dris->findChild<TvxStringGrid *>();
    QCOMPARE(column(drisGrid, QStringLiteral("cAge_Min")), QStringList{QStringLiteral("18")});
    QCOMPARE(column(drisGrid, QStringLiteral("cPAL")), QStringList{QStringLiteral("轻")});
    QCOMPARE(column(drisGrid, QStringLiteral("cPL")), QStringList{QStringLiteral("孕早期")});
    f->shot(&window, QStringLiteral("04-dris-female-18-light"));
    f->local()->Logout(QString());
}

QTEST_MAIN(tst_wFoodScenario)
#include "tst_wFoodScenario.moc"
