// The food composition list forms (nutrients, amino acids, fatty acids) on a real database: the
// import through the form's question, file dialog and progress, a failed import, the query by
// code and name, delete by key or by food code, and the buttons the rights allow.
#include "FormFixture.h"
#include "Hand.h"
#include "TestModal.h"
#include "TestWorkbook.h"
#include "uTAminoElement.h"
#include "uTBackgroundWork.h"
#include "uTBesideReader.h"
#include "uTFatElement.h"
#include "uTFoodElement.h"
#include "uTPartReader.h"
#include "wAminoElementManager.h"
#include "wFatElementManager.h"
#include "wFoodElementManager.h"
#include "wTvxStringGrid.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QToolButton>

namespace {

enum class Kind { Nutrients, Amino, Fat };

//! One of the three forms with a fresh manager of its own.
std::unique_ptr<TfmCompositionManager> openForm(Kind kind, TvxEngine *engine)
{
    std::unique_ptr<TfmCompositionManager> form;
    std::unique_ptr<TDataObjectRoot> manager;
    switch (kind) {
    case Kind::Nutrients:
        form = std::make_unique<TfmFoodElementManager>();
        manager = engine->NewObject<TFoodElementManager>();
        break;
    case Kind::Amino:
        form = std::make_unique<TfmAminoElementManager>();
        manager = engine->NewObject<TAminoElementManager>();
        break;
    case Kind::Fat:
        form = std::make_unique<TfmFatElementManager>();
        manager = engine->NewObject<TFatElementManager>();
        break;
    }
    form->TakeManager(std::move(manager));
    return form;
}

QString tableOf(Kind kind)
{
    return kind == Kind::Nutrients ? QStringLiteral("TFoodElement") : kind == Kind::Amino ? QStringLiteral("TAminoElement")
                                                                                        : QStringLiteral("TFatElement");
}

TvxStringGrid *gridOf(QWidget *form)
{
    return form->findChild<TvxStringGrid *>();
}

//! The food codes the grid shows, top to bottom.
QStringList shownCodes(QWidget *form)
{
    TvxStringGrid *grid = gridOf(form);
    QStringList codes;
    for (int r = 1; r < grid->RowCount() - 1; ++r)
        if (!grid->GetCellByKey(QStringLiteral("cFoodCode"), r).isEmpty())
            codes << grid->GetCellByKey(QStringLiteral("cFoodCode"), r);
    return codes;
}

template <typename T>
T *control(QWidget *form, const char *name)
{
    return form->findChild<T *>(QLatin1String(name));
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class tst_wFoodElementManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void importThroughTheForm_data();
    void importThroughTheForm();
    void failedImportLeavesTheTable();
    void query_data();
    void query();
    void failedQueryShowsNoOldRows();
    void deleteRow_data();
    void deleteRow();
    void rights_data();
    void rights();
    void queryPanelAndFitting();
    void wholeTableThroughTheGrid_data();
    void wholeTableThroughTheGrid();
    void ctrlEndBeforeTheRestIsRead_data();
    void ctrlEndBeforeTheRestIsRead();
    void hiddenFormLetsGoOfItsRows();
    void importReadsNoMoreOfTheOldList();
    void searchTypedAgainWhileTheRestIsRead();
    void rowsOfAnOpenTransactionAreFound();

private:
    void addFoods(const QString &table, const QStringList &codesAndNames);
    //! Many foods in one transaction, each a code and a name.
    void addFoodRows(const QString &table, const QList<QVariantList> &rows);
    std::unique_ptr<TFormFixture> fx;
};

void tst_wFoodElementManager::init()
{
    fx = std::make_unique<TFormFixture>();
    for (int module : {smFoodElement, smAminoElement, smFatElement})
        fx->rights[module] = kAllPrivileges;
}

void tst_wFoodElementManager::cleanup()
{
    VerifyModalsAnswered();
    fx.reset();
}

void tst_wFoodElementManager::addFoods(const QString &table, const QStringList &codesAndNames)
{
    for (int i = 0; i + 1 < codesAndNames.size(); i += 2) {
        TClientDataSet ds(fx->db->connection());
        ds.SetCommandText(QStringLiteral("INSERT INTO %1 (cFoodCode, cFD_name) VALUES (:c, :n)").arg(table));
        ds.SetParam(QStringLiteral("c"), codesAndNames[i]);
        ds.SetParam(QStringLiteral("n"), codesAndNames[i + 1]);
        ds.Execute();
    }
}

void tst_wFoodElementManager::addFoodRows(const QString &table, const QList<QVariantList> &rows)
{
    TClientDataSet insert(fx->db->connection());
    insert.SetCommandText(QStringLiteral("INSERT INTO %1 (cFoodCode, cFD_name) VALUES (:c, :n)").arg(table));
    QVERIFY(fx->db->connection()->BeginTrans());
    insert.ExecuteRows(rows);
    QVERIFY(fx->db->connection()->CommitTrans());
}

void tst_wFoodElementManager::importThroughTheForm_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("done"); // empty: refused, nothing imported
    QTest::newRow("nutrients") << Kind::Nutrients << "fixture.xls" << "食物成分表-营养素数据导入完毕！共读入3行信息。";
    QTest::newRow("amino acids") << Kind::Amino << "fixture.xls" << "食物成分表-氨基酸数据导入完毕！共读入3行信息。";
    QTest::newRow("fatty acids") << Kind::Fat << "fixture.xls" << "食物成分表-脂肪酸数据导入完毕！共读入3行信息。";
    QTest::newRow("capital letters") << Kind::Nutrients << "FIXTURE.XLS" << "食物成分表-营养素数据导入完毕！共读入3行信息。";
    QTest::newRow("not a workbook") << Kind::Nutrients << "fixture.csv" << "";
}

// Would break if the question or the file dialog were skipped, a workbook named in capitals were
// refused or another file taken, the progress dialog did not follow the import, the row-count
// message were missing or wrong, or the grid did not show the imported rows.
void tst_wFoodElementManager::importThroughTheForm()
{
    QFETCH(Kind, kind);
    QFETCH(QString, fileName);
    QFETCH(QString, done);
    const QString path = fx->db->home() + QLatin1Char('/') + fileName;
    QVERIFY(QFile::copy(QFINDTESTDATA("data/fixture.xls"), path));
    auto form = openForm(kind, fx->db->engine());
    QVERIFY(shownCodes(form.get()).isEmpty());

    ChooseFileInNextDialog(path);
    control<QToolButton>(form.get(), "btnImport")->click();

    const auto &entries = fx->messages.sink().entries;
    QVERIFY(!entries.isEmpty());
    QCOMPARE(entries.first().kind, TMessageSink::Kind::Question);
    QVERIFY(entries.first().text.startsWith(QStringLiteral("导入数据前会删除掉系统当前的所有")));
    if (done.isEmpty()) {
        QCOMPARE(entries.last().text, QStringLiteral("当前版本的快速导入功能只支持Excel文件(*.xls, *.xlsx)."));
        QCOMPARE(fx->scalarInt(QStringLiteral("SELECT COUNT(*) FROM ") + tableOf(kind)), 0);
        return;
    }
    QCOMPARE(entries.last().text, done);
    QCOMPARE(entries.last().caption, QStringLiteral("提示"));
    QCOMPARE(shownCodes(form.get()), (QStringList{QStringLiteral("010101"), QStringLiteral("010102"), QStringLiteral("10103")}));
    auto *progress = form->findChild<QProgressDialog *>();
    QVERIFY(progress);
    QCOMPARE(progress->maximum(), 3);
    QCOMPARE(progress->value(), 3);
    QVERIFY(!progress->isVisible());
}

// Would break if a failed import emptied the table, showed no warning, or left the grid showing
// what it showed before the attempt instead of what the table holds now.
void tst_wFoodElementManager::failedImportLeavesTheTable()
{
    auto form = openForm(Kind::Nutrients, fx->db->engine());
    addFoods(QStringLiteral("TFoodElement"), {QStringLiteral("010101"), QStringLiteral("稻米"), QStringLiteral("020202"), QStringLiteral("小麦粉")});
    const QString broken = fx->db->home() + QStringLiteral("/broken.xls");
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("this is no workbook at all");
    file.close();

    ChooseFileInNextDialog(broken);
    control<QToolButton>(form.get(), "btnImport")->click();

    QCOMPARE(fx->messages.sink().entries.last().kind, TMessageSink::Kind::Warning);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT COUNT(*) FROM TFoodElement")), 2);
    QCOMPARE(shownCodes(form.get()), (QStringList{QStringLiteral("010101"), QStringLiteral("020202")}));
}

void tst_wFoodElementManager::query_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("a code anywhere") << "101" << "" << QStringList{QStringLiteral("010101")};
    QTest::newRow("percent sign is a letter") << "%" << "" << QStringList{QStringLiteral("10%01")};
    QTest::newRow("underscore is a letter") << "1_1" << "" << QStringList{QStringLiteral("1_1")};
    QTest::newRow("a quote is a letter") << "'" << "" << QStringList{QStringLiteral("O'K")};
    QTest::newRow("the code as typed") << " 101" << "" << QStringList{};
    QTest::newRow("the name trimmed, any letter case") << "" << " rice " << QStringList{QStringLiteral("1a1")};
    QTest::newRow("both must hold") << "0" << "麦" << QStringList{QStringLiteral("020202")};
    QTest::newRow("nothing asked: everything")
        << "" << ""
        << QStringList{QStringLiteral("010101"), QStringLiteral("020202"), QStringLiteral("10%01"), QStringLiteral("1_1"),
                       QStringLiteral("1a1"), QStringLiteral("O'K")};
}

// Would break if typed text reached the SQL text (a quote would fail the query, "%" and "_" would
// match everything), the code were trimmed or matched only at its start, or the name compared by
// letter case.
void tst_wFoodElementManager::query()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QStringList, found);
    addFoods(QStringLiteral("TFoodElement"),
             {QStringLiteral("010101"), QStringLiteral("稻米"), QStringLiteral("020202"), QStringLiteral("小麦粉"),
              QStringLiteral("10%01"), QStringLiteral("百分"), QStringLiteral("1_1"), QStringLiteral("下划线"),
              QStringLiteral("1a1"), QStringLiteral("RICE, WHITE"), QStringLiteral("O'K"), QStringLiteral("引号")});
    auto form = openForm(Kind::Nutrients, fx->db->engine());
    control<QLineEdit>(form.get(), "edtFoodCode")->setText(code);
    control<QLineEdit>(form.get(), "edtFD_name")->setText(name);
    control<QToolButton>(form.get(), "btnQuery")->click();
    QCOMPARE(shownCodes(form.get()), found);
    QVERIFY(fx->messages.sink().entries.isEmpty());
}

// Would break if a query that fails (a connection the server ended, a table gone) left the rows
// of the last query in the grid as its answer, or failed without a word.
void tst_wFoodElementManager::failedQueryShowsNoOldRows()
{
    addFoods(QStringLiteral("TFoodElement"), {QStringLiteral("010101"), QStringLiteral("稻米"), QStringLiteral("020202"),
                                              QStringLiteral("小麦粉")});
    auto form = openForm(Kind::Nutrients, fx->db->engine());
    QTest::mouseClick(control<QToolButton>(form.get(), "btnQuery"), Qt::LeftButton);
    QCOMPARE(shownCodes(form.get()).size(), 2);
    if (fx->db->isPostgres()) {
        fx->db->EndSessions();
    } else {
        fx->db->exec(QStringLiteral("ALTER TABLE TFoodElement RENAME TO TFoodElementGone"));
    }
    QTest::keyClicks(control<QLineEdit>(form.get(), "edtFD_name"), QStringLiteral("rice"));
    QTest::mouseClick(control<QToolButton>(form.get(), "btnQuery"), Qt::LeftButton);
    QCOMPARE(shownCodes(form.get()), QStringList());
    const QString said = fx->messages.texts().join(QLatin1Char('\n'));
    QVERIFY2(said.contains(fx->db->isPostgres() ? QStringLiteral("连接已断开") : QStringLiteral("数据库操作出现错误")), qPrintable(said));
}

void tst_wFoodElementManager::deleteRow_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("warning");
    // The table holds 010101 twice; the first row of the grid is chosen.
    QTest::newRow("amino acids: every row of the code")
        << Kind::Amino << 1 << QStringList{QStringLiteral("020202")} << QString();
    QTest::newRow("fatty acids: every row of the code")
        << Kind::Fat << 1 << QStringList{QStringLiteral("020202")} << QString();
    QTest::newRow("nutrients: the chosen row")
        << Kind::Nutrients << 1 << QStringList{QStringLiteral("020202"), QStringLiteral("010101")} << QString();
    QTest::newRow("no row chosen")
        << Kind::Amino << 0 << QStringList{QStringLiteral("010101"), QStringLiteral("020202"), QStringLiteral("010101")}
        << QStringLiteral("未选择信息。请选择信息后重试！");
}

// Would break if the grid and the table disagreed after a delete (also once a title sorts the
// grid again), a code held twice lost only one row in the amino or fat table, a nutrient delete
// took more than its row, or a delete ran without a chosen row or without asking.
void tst_wFoodElementManager::deleteRow()
{
    QFETCH(Kind, kind);
    QFETCH(int, row);
    QFETCH(QStringList, left);
    QFETCH(QString, warning);
    addFoods(tableOf(kind), {QStringLiteral("010101"), QStringLiteral("稻米"), QStringLiteral("020202"), QStringLiteral("小麦粉"),
                             QStringLiteral("010101"), QStringLiteral("稻米")});
    auto form = openForm(kind, fx->db->engine());
    TvxStringGrid *grid = gridOf(form.get());
    grid->SetCurrentCell(1, row);
    if (row == 0)
        grid->setCurrentIndex(QModelIndex());

    control<QToolButton>(form.get(), "btnDelete")->click();

    const auto &entries = fx->messages.sink().entries;
    if (!warning.isEmpty()) {
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].text, warning);
    } else {
        QCOMPARE(entries[0].kind, TMessageSink::Kind::Question);
    }
    QStringList stored;
    TClientDataSet ds(fx->db->connection());
    ds.SetCommandText(QStringLiteral("SELECT cFoodCode FROM %1 ORDER BY cID").arg(tableOf(kind)));
    ds.Open();
    for (; !ds.Eof(); ds.Next())
        stored << ds.FieldByName(QStringLiteral("cFoodCode")).AsString();
    QCOMPARE(stored, left);
    QCOMPARE(shownCodes(form.get()), left);
    grid->TitleClick(1);
    QCOMPARE(shownCodes(form.get()).size(), left.size());
}

void tst_wFoodElementManager::rights_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("canDelete");
    QTest::addColumn<bool>("canImport");
    QTest::newRow("nutrients, every bit") << Kind::Nutrients << kAllPrivileges << true << true;
    QTest::newRow("nutrients, no delete bit") << Kind::Nutrients << (kAllPrivileges & ~pvDelete) << false << true;
    QTest::newRow("amino acids, no special bit") << Kind::Amino << (kAllPrivileges & ~pvSpecial) << true << false;
    QTest::newRow("fatty acids, access only") << Kind::Fat << int(pvAccess) << false << false;
}

// Would break if a form read another module's rights or mixed up the delete and special bits.
void tst_wFoodElementManager::rights()
{
    QFETCH(Kind, kind);
    QFETCH(int, value);
    QFETCH(bool, canDelete);
    QFETCH(bool, canImport);
    const int module = kind == Kind::Nutrients ? smFoodElement : kind == Kind::Amino ? smAminoElement : smFatElement;
    fx->rights.clear();
    fx->rights[module] = value;
    auto form = openForm(kind, fx->db->engine());
    QCOMPARE(control<QToolButton>(form.get(), "btnDelete")->isEnabled(), canDelete);
    QCOMPARE(control<QToolButton>(form.get(), "btnImport")->isEnabled(), canImport);
}

// Would break if the query panel did not follow its button, Enter in its name box did not run the
// query, or fitting left the columns at their designed widths or showed the hidden key column.
void tst_wFoodElementManager::queryPanelAndFitting()
{
    addFoods(QStringLiteral("TFoodElement"), {QStringLiteral("010101"), QStringLiteral("一个名称相当长的食物（生，可食部）"),
                                              QStringLiteral("020202"), QStringLiteral("小麦粉")});
    auto form = openForm(Kind::Nutrients, fx->db->engine());
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    auto *panel = control<QWidget>(form.get(), "pnlQuery");
    auto *toggle = control<QToolButton>(form.get(), "btnQueryState");
    QVERIFY(!panel->isVisible());
    toggle->click();
    QVERIFY(panel->isVisible());
    QVERIFY(toggle->isChecked());
    auto *nameBox = control<QLineEdit>(form.get(), "edtFD_name");
    nameBox->setFocus();
    nameBox->insert(QStringLiteral("食物"));
    QTest::keyClick(nameBox, Qt::Key_Return);
    QCOMPARE(shownCodes(form.get()), QStringList{QStringLiteral("010101")});
    toggle->click();
    QVERIFY(!panel->isVisible());
    QVERIFY(!toggle->isChecked());

    TvxStringGrid *grid = gridOf(form.get());
    const int name = grid->IndexOfKey(QStringLiteral("cFD_name"));
    const int id = grid->IndexOfKey(QStringLiteral("@cID"));
    QCOMPARE(grid->ColWidths(name), 150);
    control<QCheckBox>(form.get(), "chkOptimalGridCellWidth")->click();
    QVERIFY(grid->ColWidths(name) > 150);
    QCOMPARE(grid->ColWidths(id), -1);
}

namespace {

void clickTitle(TvxStringGrid *grid, const QString &key)
{
    QHeaderView *header = grid->horizontalHeader();
    const int logical = grid->IndexOfKey(key) - 1;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(logical) + 5, header->height() / 2));
}

QString cellOf(TvxStringGrid *grid, const char *key, int row)
{
    return grid->GetCellByKey(QLatin1String(key), row);
}

} // namespace

void tst_wFoodElementManager::wholeTableThroughTheGrid_data()
{
    QTest::addColumn<Kind>("kind");
    // With a transaction open on the form's connection the rest is read there, in parts; without,
    // beside the window on a connection of its own, and joined whole.
    QTest::addColumn<bool>("inTransaction");
    QTest::newRow("nutrients") << Kind::Nutrients << false;
    QTest::newRow("amino acids") << Kind::Amino << false;
    QTest::newRow("fatty acids") << Kind::Fat << false;
    QTest::newRow("nutrients, a transaction open") << Kind::Nutrients << true;
}

// A long table shows its first screen before the rest is read and takes the rest in parts while
// the event loop runs; what needs every row must still see every row. Would break if the rest never
// came or came twice, if the count were short, if fitting the columns or a sort by a title worked
// over the rows read so far, read the rest in the click's own pass or lost a click that came
// meanwhile, if the rows that waited for the last part joined the grid in the pass that read it,
// or if the current row moved as the parts came in.
void tst_wFoodElementManager::wholeTableThroughTheGrid()
{
    QFETCH(Kind, kind);
    QFETCH(bool, inTransaction);
    const int foods = 2500; // a first screen and several parts
    const QString longName = QStringLiteral("最后一行里的一个名称特别长的食物（干，可食部，未经加工）");
    const auto codeOf = [](int i) { return QStringLiteral("5%1").arg(i, 5, 10, QLatin1Char('0')); };
    {
        QList<QVariantList> rows;
        for (int i = 0; i < foods - 1; ++i)
            rows.append({codeOf(i), QStringLiteral("食物%1").arg(i)});
        rows.append({QStringLiteral("000001"), longName}); // read last, sorted first
        addFoodRows(tableOf(kind), rows);
    }
    TClientConnection *connection = fx->db->connection();
    if (inTransaction)
        QVERIFY(connection->BeginTrans());
    const auto rollBack = qScopeGuard([&] {
        if (inTransaction)
            connection->RollbackTrans();
    });
    auto form = openForm(kind, fx->db->engine());
    form->resize(900, 500);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    TvxStringGrid *grid = gridOf(form.get());
    QTRY_VERIFY(form->ListComplete());
    QCOMPARE(grid->RowCount() - 2, foods);
    QCOMPARE(cellOf(grid, "cFoodCode", 1), codeOf(0));
    QCOMPARE(cellOf(grid, "cFoodCode", foods - 1), codeOf(foods - 2));
    QCOMPARE(cellOf(grid, "cFoodCode", foods), QStringLiteral("000001"));
    QCOMPARE(grid->Cells(0, foods), QString::number(foods));
    QVERIFY(grid->rowViewportPosition(foods - 1) > grid->viewport()->height()); // out of sight

    // The query runs again: the first screen shows at once, the rest not read yet.
    click(control<QToolButton>(form.get(), "btnQueryState"));
    auto *query = control<QToolButton>(form.get(), "btnQuery");
    const auto queryAgain = [&] {
        click(query);
        QVERIFY(!form->ListComplete());
        QVERIFY(grid->RowCount() - 2 < foods);
        QCOMPARE(cellOf(grid, "cFoodCode", 1), codeOf(0));
    };
    queryAgain();
    // The row numbers' column keeps its width as the rest comes: widened, it would move and
    // repaint every cell.
    const int numbersWidth = grid->verticalHeader()->width();
    // The first part after the first screen keeps to its bound: a part is sized by time, not by
    // the rows left.
    const int firstScreen = grid->RowCount() - 2;
    QDeadlineTimer hangGuard(20000);
    while (grid->RowCount() - 2 == firstScreen && !hangGuard.hasExpired())
        QCoreApplication::processEvents();
    // Read beside the window, the rest joins whole.
    QCOMPARE(grid->RowCount() - 2, inTransaction ? firstScreen + TPartReader::kStartRows : foods);
    QTRY_VERIFY(form->ListComplete());
    QCOMPARE(grid->verticalHeader()->width(), numbersWidth);
    // Fitting and sorting wait for the rest, which keeps coming in parts: the click itself reads
    // no more than the rows shown.
    queryAgain();
    const int name = grid->IndexOfKey(QStringLiteral("cFD_name"));
    const int nameWidth = grid->ColWidths(name);
    click(control<QCheckBox>(form.get(), "chkOptimalGridCellWidth"));
    QVERIFY(!form->ListComplete());
    QCOMPARE(grid->ColWidths(name), nameWidth);
    QTRY_VERIFY(!form->WholeListWorkPending());
    QCOMPARE(grid->ColWidths(name), QFontMetrics(grid->font()).horizontalAdvance(longName) + 14);
    QCOMPARE(grid->RowCount() - 2, foods);
    click(control<QCheckBox>(form.get(), "chkOptimalGridCellWidth")); // off: the query no longer fits

    queryAgain();
    clickTitle(grid, QStringLiteral("cFoodCode"));
    QVERIFY(!form->ListComplete());
    // The pass that reads the last part does not also put every row that waited for it in the
    // grid: they join in a pass of their own.
    QDeadlineTimer readGuard(20000);
    while (!form->ListComplete() && !readGuard.hasExpired())
        QCoreApplication::processEvents();
    QVERIFY(form->ListComplete());
    if (inTransaction)
        QVERIFY(grid->RowCount() - 2 < foods);
    QTRY_VERIFY(!form->WholeListWorkPending());
    QCOMPARE(grid->RowCount() - 2, foods);
    QCOMPARE(cellOf(grid, "cFoodCode", 1), QStringLiteral("000001"));
    QCOMPARE(cellOf(grid, "cFD_name", 1), longName);
    QCOMPARE(cellOf(grid, "cFoodCode", foods), codeOf(foods - 2));
    clickTitle(grid, QStringLiteral("cFoodCode")); // the list whole: sorted at once
    QCOMPARE(cellOf(grid, "cFoodCode", 1), codeOf(foods - 2));
    QCOMPARE(cellOf(grid, "cFoodCode", foods), QStringLiteral("000001"));
    QCOMPARE(grid->RowCount() - 2, foods);

    // Clicks that come while the rest is read are none of them lost, and are done in their order:
    // ascending, descending and ascending again by the code, then the fitting of the name column
    // by a double click on its border.
    queryAgain();
    for (int i = 0; i < 3; ++i)
        clickTitle(grid, QStringLiteral("cFoodCode"));
    grid->SetColWidths(name, 40);
    QHeaderView *titles = grid->horizontalHeader();
    QTest::mouseDClick(titles->viewport(), Qt::LeftButton, {},
                       QPoint(titles->sectionViewportPosition(name - 1) + titles->sectionSize(name - 1) - 1, titles->height() / 2));
    QVERIFY(!form->ListComplete());
    QTRY_VERIFY(!form->WholeListWorkPending());
    QCOMPARE(cellOf(grid, "cFoodCode", 1), QStringLiteral("000001"));
    QCOMPARE(cellOf(grid, "cFoodCode", foods), codeOf(foods - 2));
    QVERIFY(grid->Cells(grid->IndexOfKey(QStringLiteral("cFoodCode")), 0).endsWith(QStringLiteral("↑")));
    QCOMPARE(grid->ColWidths(name), QFontMetrics(grid->font()).horizontalAdvance(longName) + 14);

    // The row the operator chose stays chosen while the rest comes in.
    queryAgain();
    clickRow(grid, 5);
    QCOMPARE(grid->Row(), 5);
    QTRY_VERIFY(form->ListComplete());
    QCOMPARE(grid->Row(), 5);
    QCOMPARE(cellOf(grid, "cFoodCode", grid->Row()), codeOf(4));
    QCOMPARE(grid->RowCount() - 2, foods);
    QCOMPARE(cellOf(grid, "cFoodCode", foods), QStringLiteral("000001"));
}

void tst_wFoodElementManager::ctrlEndBeforeTheRestIsRead_data()
{
    QTest::addColumn<bool>("thenUp"); // Up pressed after Ctrl+End, before the rest is in
    QTest::newRow("Ctrl+End") << false;
    QTest::newRow("Ctrl+End, then Up") << true;
}

// Would break if Ctrl+End pressed right after the list showed stopped on the last row read so far
// and stayed there once the rest was in, or if, carried out for the whole list, it undid a move
// the operator made after it.
void tst_wFoodElementManager::ctrlEndBeforeTheRestIsRead()
{
    QFETCH(bool, thenUp);
    const int foods = 2500; // a first screen and several parts
    QList<QVariantList> rows;
    for (int i = 1; i <= foods; ++i)
        rows.append({QStringLiteral("5%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("食物%1").arg(i)});
    addFoodRows(tableOf(Kind::Nutrients), rows);
    auto form = openForm(Kind::Nutrients, fx->db->engine());
    form->resize(900, 500);
    form->show();
    QVERIFY(activate(form.get()));
    TvxStringGrid *grid = gridOf(form.get());
    QTRY_VERIFY(form->ListComplete());
    // The query runs again: the first screen shows at once, the rest not read yet.
    click(control<QToolButton>(form.get(), "btnQueryState"));
    click(control<QToolButton>(form.get(), "btnQuery"));
    QVERIFY(!form->ListComplete());
    clickRow(grid, 2);
    press(Qt::Key_End, Qt::ControlModifier);
    const int reached = grid->Row();
    QVERIFY(!form->ListComplete());
    QVERIFY2(reached > 2 && reached < foods, qPrintable(QString::number(reached)));
    if (thenUp)
        press(Qt::Key_Up);
    QTRY_VERIFY(form->ListComplete() && !form->WholeListWorkPending());
    QCOMPARE(grid->RowCount() - 2, foods);
    const int expected = thenUp ? reached - 1 : foods;
    QCOMPARE(grid->Row(), expected);
    QCOMPARE(cellOf(grid, "cFoodCode", expected), rows[expected - 1][0].toString());
    QVERIFY(grid->viewport()->rect().contains(grid->visualRect(grid->currentIndex()).center()));
}

// Would break if a form out of sight kept its rows, or came back with an empty grid, with the
// rows of before (a food added meanwhile missing) or without the query it showed.
void tst_wFoodElementManager::hiddenFormLetsGoOfItsRows()
{
    addFoods(QStringLiteral("TFoodElement"), {QStringLiteral("010101"), QStringLiteral("稻米"), QStringLiteral("020202"),
                                              QStringLiteral("小麦粉"), QStringLiteral("030303"), QStringLiteral("黑米")});
    auto form = openForm(Kind::Nutrients, fx->db->engine());
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    click(control<QToolButton>(form.get(), "btnQueryState"));
    auto *nameBox = control<QLineEdit>(form.get(), "edtFD_name");
    nameBox->setFocus();
    nameBox->insert(QStringLiteral("米"));
    QTest::keyClick(nameBox, Qt::Key_Return);
    QCOMPARE(shownCodes(form.get()), (QStringList{QStringLiteral("010101"), QStringLiteral("030303")}));

    form->hide();
    TvxStringGrid *grid = gridOf(form.get());
    QCOMPARE(grid->RowCount(), 3); // titles, one blank row, keys
    QVERIFY(shownCodes(form.get()).isEmpty());
    QVERIFY(!grid->DataSet());

    addFoods(QStringLiteral("TFoodElement"), {QStringLiteral("040404"), QStringLiteral("小米"), QStringLiteral("050505"),
                                              QStringLiteral("玉米面")});
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCOMPARE(shownCodes(form.get()), (QStringList{QStringLiteral("010101"), QStringLiteral("030303"), QStringLiteral("040404"),
                                                  QStringLiteral("050505")}));
    clickTitle(grid, QStringLiteral("cFoodCode")); // bound again: a title still sorts
    clickTitle(grid, QStringLiteral("cFoodCode"));
    // A title's sort is work over the whole list: it comes after the work asked before it, which
    // may still wait for a later pass.
    QTRY_COMPARE(shownCodes(form.get()).value(0), QStringLiteral("050505"));
}

// The list of the table as it was is shown again once an import is done. Would break if the rest of
// it were still read in parts while the import's progress dialog lets the event loop run: work
// thrown away, on a table of tens of thousands of foods, while the operator waits.
void tst_wFoodElementManager::importReadsNoMoreOfTheOldList()
{
    // 20,000 foods 700000 to 719999, made by the database in one statement: a row at a time, the
    // fill alone cost more than the rest of the test on a busy server.
    fx->db->exec(QStringLiteral("INSERT INTO TFoodElement (cFoodCode, cFD_name) "
                                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19999) "
                                "SELECT CAST(700000 + i AS VARCHAR(10)), '食物' || CAST(i AS VARCHAR(10)) FROM n"));
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT COUNT(*) FROM TFoodElement WHERE cFoodCode LIKE '7%'")).toInt(), 20000);
    const QString path = fx->db->home() + QStringLiteral("/fixture.xls");
    QVERIFY(QFile::copy(QFINDTESTDATA("data/fixture.xls"), path));
    auto form = openForm(Kind::Nutrients, fx->db->engine());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    TvxStringGrid *grid = gridOf(form.get());
    QVERIFY(!form->ListComplete());

    // The grid's rows as the progress dialog shows and as it goes, before the list is read again.
    struct TProgressWatch : QObject
    {
        TvxStringGrid *grid = nullptr;
        QList<int> rowsShown;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && qobject_cast<QProgressDialog *>(watched))
                rowsShown << grid->RowCount();
            return false;
        }
    } watch;
    watch.grid = grid;
    qApp->installEventFilter(&watch);
    ChooseFileInNextDialog(path);
    click(control<QToolButton>(form.get(), "btnImport"));
    qApp->removeEventFilter(&watch);

    QCOMPARE(fx->messages.sink().entries.last().text, QStringLiteral("食物成分表-营养素数据导入完毕！共读入3行信息。"));
    QCOMPARE(watch.rowsShown.size(), 2);
    QCOMPARE(watch.rowsShown[1], watch.rowsShown[0]);
    QCOMPARE(shownCodes(form.get()), (QStringList{QStringLiteral("010101"), QStringLiteral("010102"), QStringLiteral("10103")}));
}

namespace {

//! Foods 500001 to 500000 + count named 食物1 to 食物<count>, in one transaction.
QList<QVariantList> numberedFoods(int count)
{
    QList<QVariantList> rows;
    for (int i = 1; i <= count; ++i)
        rows.append({QStringLiteral("5%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("食物%1").arg(i)});
    return rows;
}

//! The codes of the foods whose name holds the text, in key order.
QStringList codesNamed(const QList<QVariantList> &rows, const QString &text)
{
    QStringList codes;
    for (const QVariantList &row : rows)
        if (row[1].toString().contains(text))
            codes << row[0].toString();
    return codes;
}

} // namespace

// Would break if the rest of a search, read beside the window, joined the list of a search typed
// after it (its answer queued before the new search started), if the new search's answer were
// short or came twice, or if a form that goes while its rest is read waited for the thread, left
// it running or were answered after it went.
void tst_wFoodElementManager::searchTypedAgainWhileTheRestIsRead()
{
    const QList<QVariantList> rows = numberedFoods(3000);
    addFoodRows(tableOf(Kind::Nutrients), rows);
    auto form = openForm(Kind::Nutrients, fx->db->engine());
    form->resize(900, 500);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QTRY_VERIFY(form->ListComplete());
    click(control<QToolButton>(form.get(), "btnQueryState"));
    auto *nameBox = control<QLineEdit>(form.get(), "edtFD_name");
    typeInto(nameBox, QStringLiteral("食物"));
    press(Qt::Key_Return);
    QVERIFY(!form->ListComplete());
    // The rest of the first search is answered and waits in the window's queue, unread, as the
    // operator types the next one.
    QDeadlineTimer answered(20000);
    while (TBackgroundWork::AnswersQueued() == 0 && !answered.hasExpired())
        QThread::msleep(1);
    QVERIFY(TBackgroundWork::AnswersQueued() > 0);
    typeOver(nameBox, QStringLiteral("物2"));
    press(Qt::Key_Return);
    QTRY_VERIFY(form->ListComplete() && TBackgroundWork::AnswersQueued() == 0 && !form->WholeListWorkPending());
    QCOMPARE(shownCodes(form.get()), codesNamed(rows, QStringLiteral("物2")));
    QVERIFY(fx->messages.sink().entries.isEmpty());

    // The form goes while the rest of a search is read: its thread ends on its own, and its
    // answer, if one comes, finds nobody.
    typeOver(nameBox, QStringLiteral("食物"));
    press(Qt::Key_Return);
    QVERIFY(!form->ListComplete());
    form.reset();
    QTRY_COMPARE(TBesideReader::Running(), 0);
    QTRY_COMPARE(TBackgroundWork::AnswersQueued(), 0);
}

// Would break if the rest of a list were read on another connection while the form's own holds a
// transaction open: the other connection does not see the rows that transaction wrote.
void tst_wFoodElementManager::rowsOfAnOpenTransactionAreFound()
{
    const QList<QVariantList> rows = numberedFoods(2500);
    addFoodRows(tableOf(Kind::Nutrients), rows);
    auto form = openForm(Kind::Nutrients, fx->db->engine());
    form->resize(900, 500);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QTRY_VERIFY(form->ListComplete());
    TClientConnection *connection = fx->db->connection();
    QVERIFY(connection->BeginTrans());
    const auto rollBack = qScopeGuard([&] { connection->RollbackTrans(); });
    addFoods(tableOf(Kind::Nutrients), {QStringLiteral("999999"), QStringLiteral("新食物")});
    click(control<QToolButton>(form.get(), "btnQueryState"));
    typeInto(control<QLineEdit>(form.get(), "edtFD_name"), QStringLiteral("食物"));
    press(Qt::Key_Return);
    QVERIFY(!form->ListComplete());
    QTRY_VERIFY(form->ListComplete());
    QCOMPARE(shownCodes(form.get()), codesNamed(rows, QStringLiteral("食物")) << QStringLiteral("999999"));
}

QTEST_MAIN(tst_wFoodElementManager)
#include "tst_wFoodElementManager.moc"
