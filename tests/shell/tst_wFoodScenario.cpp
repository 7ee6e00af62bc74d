// A dietitian fills the food composition and DRIs tables by hand on the program's own windows:
// the base information module opened from the home window, its nutrient list, a food workbook
// imported through the form, "米" typed into the name box and Enter, the list sorted by energy by
// a title click and its widths fitted by the check box; then the DRIs list, both sexes imported
// and narrowed to 女性 / 18 / 轻 (the tab clicked, the age typed, the activity chosen in its
// list). The amino-acid and fatty-acid lists are each filled from a workbook, searched by a typed
// name, and a found food deleted with the list's button. Every window is closed with its close
// button. The foods are made up unless KVS_USDA_ABBREV names the USDA Standard Reference
// abbreviated table (ABBREV.txt), whose English names are then searched for "RICE". With
// KVS_SHOT_DIR set, each step leaves a picture.
#include "ShellFixture.h"
#include "Hand.h"
#include "RealMessageBoxes.h"
#include "TestFoods.h"
#include "TestModal.h"
#include "wAminoElementManager.h"
#include "wDRIsManager.h"
#include "wFatElementManager.h"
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
    void familyListsByHand_data();
    void familyListsByHand();
    void reflexiveDeleteKeepsTheRecord_data();
    void reflexiveDeleteKeepsTheRecord();

private:
    //! The base information module opened from the home window; the step runs on it, then its
    //! 关闭.
    void inBaseInfo(const std::function<void(TfmModuleKvs *)> &step);
    //! The cells of one column, top to bottom, over the rows that hold a record (whose cell of
    //! the filled column is not empty; the amino-acid and fatty-acid lists keep no ID column).
    static QStringList column(TvxStringGrid *grid, const QString &key, const QString &filled = QStringLiteral("@cID"));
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

QStringList tst_wFoodScenario::column(TvxStringGrid *grid, const QString &key, const QString &filled)
{
    QStringList cells;
    for (int r = 1; r < grid->RowCount() - 1; ++r)
        if (!grid->GetCellByKey(filled, r).isEmpty())
            cells << grid->GetCellByKey(key, r);
    return cells;
}

void tst_wFoodScenario::inBaseInfo(const std::function<void(TfmModuleKvs *)> &step)
{
    QVERIFY(f->logIn(QStringLiteral("admin"), QStringLiteral("pw-1")));
    f->controller->toState(asStateHome);
    WhenModal<TfmModuleKvs>([&](TfmModuleKvs *module) {
        module->resize(1366, 738);
        if (activate(module))
            step(module);
        click(moduleClose(module));
    });
    f->controller->toState(asStateBaseInfo);
    QTRY_COMPARE(int(CurrentState), int(asStateHome));
}

// Would break if the window did not hand the nutrient form a manager it can import into, the
// import's question, progress or row count went astray, the typed name search missed a food or
// let another through, a title click did not sort by the column's numbers, the fitting left the
// names cut, or the DRIs import or its 女性 / age / activity query, entered by hand, lost a row.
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

    const auto &entries = f->messages->sink().entries;
    QStringList imported;
    QStringList found;
    QList<double> energies;
    QStringList cut;
    QStringList dris;
    inBaseInfo([&](TfmModuleKvs *window) {
        // 食物成分标准表-营养素 is the module's first function: the window opens it itself.
        auto *form = moduleForm<TfmFoodElementManager>(window);
        if (!form)
            return;
        TvxStringGrid *grid = form->findChild<TvxStringGrid *>();

        ChooseFileInNextDialog(workbook);
        click(child<QToolButton>(form, "btnImport"));
        imported << entries.last().text;
        auto *progress = form->findChild<QProgressDialog *>();
        QVERIFY(progress);
        QCOMPARE(progress->value(), progress->maximum());
        // A long list shows its first screen at once and the rest as the event loop runs.
        QTRY_COMPARE(column(grid, QStringLiteral("cFoodCode")).size(), foods.size());
        f->shot(window, QStringLiteral("01-imported"));

        activate(window); // back from the import's dialogs
        if (!child<QWidget>(form, "pnlQuery")->isVisible())
            click(child<QToolButton>(form, "btnQueryState"));
        auto *nameBox = child<QLineEdit>(form, "edtFD_name");
        typeInto(nameBox, term);
        QCOMPARE(nameBox->text(), term);
        QCOMPARE(QApplication::focusWidget(), nameBox);
        press(Qt::Key_Return);
        found = column(grid, QStringLiteral("cFD_name"));
        f->shot(window, QStringLiteral("02-searched"));

        const int energy = grid->IndexOfKey(QStringLiteral("#cEncal"));
        QVERIFY(energy > 0);
        grid->scrollTo(grid->model()->index(0, energy));
        QHeaderView *header = grid->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(energy) + header->sectionSize(energy) / 2, header->height() / 2));
        QCOMPARE(grid->SortedColumn(), energy + 1); // titles count from 1, sections from 0
        for (const QString &cell : column(grid, QStringLiteral("#cEncal")))
            energies << cell.toDouble();

        const int nameIndex = grid->IndexOfKey(QStringLiteral("cFD_name"));
        click(child<QCheckBox>(form, "chkOptimalGridCellWidth"));
        const QFontMetrics metrics(grid->font());
        for (const QString &name : expected)
            if (grid->ColWidths(nameIndex) < metrics.horizontalAdvance(name))
                cut << name;
        grid->scrollTo(grid->model()->index(0, 0));
        f->shot(window, QStringLiteral("03-sorted-by-energy"));

        click(window->FunctionPanel()->GetButton(3));
        auto *list = moduleForm<TfmDRIsManager>(window);
        if (!list)
            return;
        ChooseFileInNextDialog(QFINDTESTDATA("../foodref/data/fixture.xls"));
        click(child<QToolButton>(list, "btnImport"));
        imported << entries.last().text;
        activate(window);
        QVERIFY(clickTab(child<QTabBar>(list, "pgDRIS"), QStringLiteral("女性")));
        if (!child<QWidget>(list, "pnlQuery")->isVisible())
            click(child<QToolButton>(list, "btnQueryState"));
        auto *age = child<QComboBox>(list, "edtAge_Min");
        typeInto(age->lineEdit(), QStringLiteral("18"));
        // The age's list of known ages offers what matches; Tab moves on from it.
        press(Qt::Key_Tab);
        QVERIFY(QTest::qWaitFor([age] { return QApplication::focusWidget() && QApplication::focusWidget() != age; }));
        QVERIFY(chooseInCombo(child<QComboBox>(list, "cboPAL"), QStringLiteral("轻"), false));
        click(child<QToolButton>(list, "btnQuery"));
        TvxStringGrid *drisGrid = list->findChild<TvxStringGrid *>();
        for (const char *key : {"cAge_Min", "cPAL", "cPL"})
            dris << column(drisGrid, QString::fromLatin1(key));
        f->shot(window, QStringLiteral("04-dris-female-18-light"));
    });
    QCOMPARE(imported, (QStringList{QStringLiteral("食物成分表-营养素数据导入完毕！共读入%1行信息。").arg(foods.size()),
                                    QStringLiteral("DRIs评价标准(女性)数据导入完毕！共读入3行信息。")}));
    found.sort();
    expected.sort();
    QCOMPARE(found, expected);
    QCOMPARE(energies.size(), expected.size());
    QVERIFY(std::is_sorted(energies.cbegin(), energies.cend()));
    QCOMPARE(cut, QStringList());
    QCOMPARE(dris, (QStringList{QStringLiteral("18"), QStringLiteral("轻"), QStringLiteral("孕早期")}));
}

void tst_wFoodScenario::familyListsByHand_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("done");
    QTest::newRow("amino acids") << 1 << "TAminoElement" << "食物成分表-氨基酸数据导入完毕！共读入3行信息。";
    QTest::newRow("fatty acids") << 2 << "TFatElement" << "食物成分表-脂肪酸数据导入完毕！共读入3行信息。";
}

// Would break if the amino-acid or fatty-acid list could not be filled from its workbook through
// the form, the typed name search found another food, or the list's 删除 (asked and answered
// Yes) left the food in the table or in the list.
void tst_wFoodScenario::familyListsByHand()
{
    QFETCH(int, function);
    QFETCH(QString, table);
    QFETCH(QString, done);
    QStringList found;
    QStringList left;
    QString imported;
    inBaseInfo([&](TfmModuleKvs *window) {
        click(window->FunctionPanel()->GetButton(function));
        auto *form = moduleForm<TfmCompositionManager>(window);
        if (!form || form->metaObject() == &TfmFoodElementManager::staticMetaObject) {
            QTest::qFail("the list did not open", __FILE__, __LINE__);
            return;
        }
        TvxStringGrid *grid = form->findChild<TvxStringGrid *>();
        ChooseFileInNextDialog(QFINDTESTDATA("../foodref/data/fixture.xls"));
        click(child<QToolButton>(form, "btnImport"));
        imported = f->messages->sink().entries.last().text;
        activate(window);
        if (!child<QWidget>(form, "pnlQuery")->isVisible())
            click(child<QToolButton>(form, "btnQueryState"));
        typeInto(child<QLineEdit>(form, "edtFD_name"), QStringLiteral("食物2"));
        click(child<QToolButton>(form, "btnQuery"));
        found = column(grid, QStringLiteral("cFD_name"), QStringLiteral("cFoodCode"));
        f->shot(window, table + QStringLiteral("-searched"));
        clickRow(grid, 1);
        click(child<QToolButton>(form, "btnDelete"));
        left = column(grid, QStringLiteral("cFD_name"), QStringLiteral("cFoodCode"));
    });
    QCOMPARE(imported, done);
    QCOMPARE(found, QStringList{QStringLiteral("食物2")});
    QCOMPARE(left, QStringList());
    QStringList asked;
    for (const auto &entry : f->messages->sink().entries)
        if (entry.kind == TMessageSink::Kind::Question)
            asked << entry.text;
    // The import warned that it replaces the table, the deletion asked first.
    QCOMPARE(asked.size(), 2);
    QVERIFY2(asked.last().startsWith(QStringLiteral("确定删除当前")), qPrintable(asked.last()));
    QCOMPARE(TShellFixture::scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)), 2);
    QCOMPARE(TShellFixture::scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE cFD_name = '食物2'").arg(table)), 0);
}

void tst_wFoodScenario::reflexiveDeleteKeepsTheRecord_data()
{
    QTest::addColumn<bool>("dris");
    QTest::newRow("foods") << false;
    QTest::newRow("custom DRIs") << true;
}

// Would break if the delete question gave Yes to Enter: 删除(X) is Alt+X in these lists, and a
// reflexive Alt+X, Enter deleted the food or the DRIs row.
void tst_wFoodScenario::reflexiveDeleteKeepsTheRecord()
{
    QFETCH(bool, dris);
    const QString table = dris ? QStringLiteral("TDRIs") : QStringLiteral("TFoodElement");
    TClientDataSet rows(Engine->Connection());
    rows.SetCommandText(dris ? QStringLiteral("INSERT INTO TDRIs (cType, cAge_min, cAge_max, cEncal) VALUES (3, 18, 49, 2000)")
                             : QStringLiteral("INSERT INTO TFoodElement (cFoodCode, cFD_name, cEdible) VALUES ('011201', '稻米', 100)"));
    rows.Execute();
    QString question;
    inBaseInfo([&](TfmModuleKvs *window) {
        TListManagerForm *form = nullptr;
        if (dris) {
            click(window->FunctionPanel()->GetButton(3));
            form = moduleForm<TfmDRIsManager>(window);
            if (form)
                QVERIFY(clickTab(child<QTabBar>(form, "pgDRIS"), QStringLiteral("自定义")));
        } else {
            form = moduleForm<TfmFoodElementManager>(window);
        }
        QVERIFY(form);
        TvxStringGrid *grid = form->findChild<TvxStringGrid *>();
        QTRY_VERIFY(!grid->GetCellByKey(dris ? QStringLiteral("@cID") : QStringLiteral("cFoodCode"), 1).isEmpty());
        clickRow(grid, 1);
        TRealMessageBoxes boxes;
        EnterOnNextBox(nullptr, &question);
        press(Qt::Key_X, Qt::AltModifier);
        QVERIFY(VerifyModalsAnswered());
        activate(window);
        QVERIFY(!grid->GetCellByKey(dris ? QStringLiteral("@cID") : QStringLiteral("cFoodCode"), 1).isEmpty());
    });
    QVERIFY2(question.startsWith(QStringLiteral("确定删除当前")), qPrintable(question));
    QCOMPARE(TShellFixture::scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)), 1);
}

QTEST_MAIN(tst_wFoodScenario)
#include "tst_wFoodScenario.moc"
