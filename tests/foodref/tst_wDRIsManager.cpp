// The DRIs list form on a real database: the kinds by tab with the stage column on 女性 only, the
// query by age band, stage and activity, the import of both sexes with a failing female sheet,
// the delete refusals, and the buttons the rights allow.
#include "FormFixture.h"
#include "TestModal.h"
#include "TestWorkbook.h"
#include "uTDRIs.h"
#include "wDRIsManager.h"
#include "wTvxSelectObject.h"
#include "wTvxStringGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace {

template <typename T>
T *control(QWidget *form, const char *name)
{
    return form->findChild<T *>(QLatin1String(name));
}

TvxStringGrid *gridOf(QWidget *form)
{
    return form->findChild<TvxStringGrid *>();
}

//! The grid's rows as "kind age stage activity".
QStringList shownRows(QWidget *form)
{
    TvxStringGrid *grid = gridOf(form);
    QStringList rows;
    for (int r = 1; r < grid->RowCount() - 1; ++r) {
        if (grid->GetCellByKey(QStringLiteral("@cID"), r).isEmpty())
            continue;
        QStringList cells;
        for (const char *key : {"cType", "cAge_Min", "cPL", "cPAL"})
            cells << grid->GetCellByKey(QLatin1String(key), r);
        rows << cells.join(QLatin1Char(' ')).trimmed();
    }
    return rows;
}

//! A sheet in the shipped layout: age from, age to, stage, activity, energy (the key), the other
//! 38 numbers 1 unless a row gives them.
QList<QVariantList> drisSheet(const QList<QVariantList> &rows)
{
    QList<QVariantList> cells{{QStringLiteral("DRIs")}};
    for (QVariantList row : rows) {
        while (row.size() < 43)
            row << 1.0;
        cells << row;
    }
    return cells;
}

} // namespace

class tst_wDRIsManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void tabs_data();
    void tabs();
    void query_data();
    void query();
    void importBothSexes();
    void failingFemaleSheet();
    void deleteRow_data();
    void deleteRow();
    void rights_data();
    void rights();

private:
    int addRow(int type, int age, const QString &stage, const QString &activity);
    std::unique_ptr<TfmDRIsManager> openForm();
    std::unique_ptr<TFormFixture> fx;
    std::unique_ptr<TDRIsManager> manager;
};

void tst_wDRIsManager::init()
{
    fx = std::make_unique<TFormFixture>();
    fx->rights[smDRIs] = kAllPrivileges;
    manager = fx->db->engine()->NewObject<TDRIsManager>();
}

void tst_wDRIsManager::cleanup()
{
    VerifyModalsAnswered();
    manager.reset();
    fx.reset();
}

int tst_wDRIsManager::addRow(int type, int age, const QString &stage, const QString &activity)
{
    auto row = manager->NewDRIs();
    row->SetType(type);
    row->SetAge_min(age);
    row->SetAge_max(age + 10);
    row->SetPL(stage);
    row->SetPAL(activity);
    row->Insert();
    return row->ID();
}

std::unique_ptr<TfmDRIsManager> tst_wDRIsManager::openForm()
{
    auto form = std::make_unique<TfmDRIsManager>();
    form->SetManager(manager.get());
    return form;
}

void tst_wDRIsManager::tabs_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("stageShown");
    QTest::newRow("男性") << 0 << QStringList{QStringLiteral("男 18  轻")} << false;
    QTest::newRow("女性") << 1 << QStringList{QStringLiteral("女 18 乳母 轻")} << true;
    QTest::newRow("自定义") << 2 << QStringList{QStringLiteral("自定义 30  中")} << false;
}

// Would break if a tab showed another kind's rows or the stage column showed outside 女性.
void tst_wDRIsManager::tabs()
{
    QFETCH(int, tab);
    QFETCH(QStringList, rows);
    QFETCH(bool, stageShown);
    addRow(dtMale, 18, QString(), QStringLiteral("轻"));
    addRow(dtFemale, 18, QStringLiteral("乳母"), QStringLiteral("轻"));
    addRow(dtCustom, 30, QString(), QStringLiteral("中"));
    auto form = openForm();
    control<QTabBar>(form.get(), "pgDRIS")->setCurrentIndex(tab);
    QCOMPARE(shownRows(form.get()), rows);
    TvxStringGrid *grid = gridOf(form.get());
    QCOMPARE(grid->ColWidths(grid->IndexOfKey(QStringLiteral("cPL"))) > 0, stageShown);
}

void tst_wDRIsManager::query_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("age");
    QTest::addColumn<QString>("stage");
    QTest::addColumn<QString>("activity");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("message");
    QTest::newRow("男性, 18, 轻") << 0 << "18" << "" << "轻" << QStringList{QStringLiteral("男 18  轻")} << "";
    QTest::newRow("女性, 乳母 narrows") << 1 << "" << "乳母" << "" << QStringList{QStringLiteral("女 18 乳母 轻")} << "";
    QTest::newRow("女性, 无 does not")
        << 1 << "" << "无" << "" << QStringList{QStringLiteral("女 18 乳母 轻"), QStringLiteral("女 18 孕早期 中")} << "";
    QTest::newRow("an age that starts no band")
        << 0 << "17" << "" << "" << QStringList{QStringLiteral("男 18  轻"), QStringLiteral("男 18  中"), QStringLiteral("男 50  轻")}
        << "所输入的信息不存在！";
}

// Would break if the age, stage or activity did not narrow the list of the tab's kind, "无" did,
// or an age that starts no band ran a query instead of being refused.
void tst_wDRIsManager::query()
{
    QFETCH(int, tab);
    QFETCH(QString, age);
    QFETCH(QString, stage);
    QFETCH(QString, activity);
    QFETCH(QStringList, rows);
    QFETCH(QString, message);
    addRow(dtMale, 18, QString(), QStringLiteral("轻"));
    addRow(dtMale, 18, QString(), QStringLiteral("中"));
    addRow(dtMale, 50, QString(), QStringLiteral("轻"));
    addRow(dtFemale, 18, QStringLiteral("乳母"), QStringLiteral("轻"));
    addRow(dtFemale, 18, QStringLiteral("孕早期"), QStringLiteral("中"));
    auto form = openForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    control<QTabBar>(form.get(), "pgDRIS")->setCurrentIndex(tab);
    control<QToolButton>(form.get(), "btnQueryState")->click();
    auto *ageCombo = control<QComboBox>(form.get(), "edtAge_Min");
    ageCombo->setFocus();
    ageCombo->setEditText(age);
    control<QComboBox>(form.get(), "cboPL")->setCurrentIndex(control<QComboBox>(form.get(), "cboPL")->findText(stage));
    control<QComboBox>(form.get(), "cboPAL")->setCurrentIndex(control<QComboBox>(form.get(), "cboPAL")->findText(activity));
    control<QToolButton>(form.get(), "btnQuery")->click();
    QCOMPARE(shownRows(form.get()), rows);
    QCOMPARE(fx->messages.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    if (!message.isEmpty())
        QCOMPARE(QApplication::focusWidget(), ageCombo);
}

// Would break if a sex were not imported, the row-count messages were missing, or the age combo
// did not offer the bands the import brought.
void tst_wDRIsManager::importBothSexes()
{
    auto form = openForm();
    ChooseFileInNextDialog(QFINDTESTDATA("data/fixture.xls"));
    control<QToolButton>(form.get(), "btnImport")->click();
    QCOMPARE(fx->messages.texts().mid(1),
             (QStringList{QStringLiteral("DRIs评价标准(男性)数据导入完毕！共读入3行信息。"),
                          QStringLiteral("DRIs评价标准(女性)数据导入完毕！共读入3行信息。")}));
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT COUNT(*) FROM TDRIs WHERE cType = 1")), 3);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT COUNT(*) FROM TDRIs WHERE cType = 2")), 3);
    QCOMPARE(shownRows(form.get()).size(), 3);
    auto *ages = control<QComboBox>(form.get(), "edtAge_Min");
    QStringList offered;
    for (int i = 0; i < ages->count(); ++i)
        offered << ages->itemText(i);
    QCOMPARE(offered, (QStringList{QStringLiteral("14"), QStringLiteral("18"), QStringLiteral("50")}));
}

// Would break if a failing female sheet took the male import with it, touched the female rows,
// went without a warning, or left the grid unreloaded.
void tst_wDRIsManager::failingFemaleSheet()
{
    addRow(dtMale, 30, QString(), QStringLiteral("轻"));
    addRow(dtFemale, 30, QString(), QStringLiteral("轻"));
    const QString path = fx->db->home() + QStringLiteral("/dris.xlsx");
    const QVariantList good{18.0, 49.0, QString(), QStringLiteral("轻"), 2250.0};
    QVariantList bad{18.0, 49.0, QString(), QStringLiteral("轻"), 1800.0, QStringLiteral("不是数字")};
    WriteTestXlsx(path, {{QStringLiteral("male"), drisSheet({good, good})}, {QStringLiteral("Female"), drisSheet({bad})}});
    auto form = openForm();

    ChooseFileInNextDialog(path);
    control<QToolButton>(form.get(), "btnImport")->click();

    const auto &entries = fx->messages.sink().entries;
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries[1].text, QStringLiteral("DRIs评价标准(男性)数据导入完毕！共读入2行信息。"));
    QCOMPARE(entries[2].kind, TMessageSink::Kind::Warning);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT COUNT(*) FROM TDRIs WHERE cType = 1 AND cAge_min = 18")), 2);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT COUNT(*) FROM TDRIs WHERE cType = 2 AND cAge_min = 30")), 1);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT COUNT(*) FROM TDRIs")), 3);
    QCOMPARE(shownRows(form.get()), (QStringList{QStringLiteral("男 18  轻"), QStringLiteral("男 18  轻")}));
}

void tst_wDRIsManager::deleteRow_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("used");
    QTest::addColumn<QString>("refusal"); // empty: the row goes
    QTest::newRow("standard row") << int(dtMale) << false
                                  << "当前DRIs标准项目是标准项目，不能删除！\n只有自定义项目才能被删除。";
    QTest::newRow("custom row in use") << int(dtCustom) << true << "DRIs标准已经分配给病员“张三”使用，不能删除！";
    QTest::newRow("unused custom row") << int(dtCustom) << false << "";
}

// Would break if a standard row or a custom row a patient's assessment uses could be deleted, the
// refusal did not say why, or an unused custom row stayed in the table or the grid.
void tst_wDRIsManager::deleteRow()
{
    QFETCH(int, type);
    QFETCH(bool, used);
    QFETCH(QString, refusal);
    const int id = addRow(type, 18, QString(), QStringLiteral("轻"));
    if (used) {
        fx->db->exec(QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName) VALUES ('P0001', '张三')"));
        const int patient = fx->scalarInt(QStringLiteral("SELECT cID FROM TPatientInfo WHERE cPatientCode = 'P0001'"));
        fx->db->exec(QStringLiteral("INSERT INTO TMenuAssessment (cPatientID, cMenuType, cMenuID, cDRIsID) VALUES (%1, 2, 1, %2)")
                         .arg(patient)
                         .arg(id));
    }
    auto form = openForm();
    control<QTabBar>(form.get(), "pgDRIS")->setCurrentIndex(type == dtMale ? 0 : 2);
    gridOf(form.get())->SetCurrentCell(2, 1);
    control<QToolButton>(form.get(), "btnDelete")->click();

    const QStringList texts = fx->messages.texts();
    QCOMPARE(texts.value(0), QStringLiteral("确定删除当前DRIs信息吗？"));
    QCOMPARE(texts.value(1), refusal.isEmpty() ? QString() : refusal);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT COUNT(*) FROM TDRIs")), refusal.isEmpty() ? 0 : 1);
    QCOMPARE(shownRows(form.get()).size(), refusal.isEmpty() ? 0 : 1);
}

void tst_wDRIsManager::rights_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("canDelete");
    QTest::addColumn<bool>("canImport");
    QTest::addColumn<bool>("canModify");
    QTest::newRow("every bit") << kAllPrivileges << true << true << true;
    QTest::newRow("no delete bit") << (kAllPrivileges & ~pvDelete) << false << true << true;
    QTest::newRow("no special bit") << (kAllPrivileges & ~pvSpecial) << true << false << true;
    QTest::newRow("browse only") << int(pvAccess | pvBrowse) << false << false << true;
    QTest::newRow("access only") << int(pvAccess) << false << false << false;
}

// Would break if the form read another module's rights or mixed up the bits.
void tst_wDRIsManager::rights()
{
    QFETCH(int, value);
    QFETCH(bool, canDelete);
    QFETCH(bool, canImport);
    QFETCH(bool, canModify);
    fx->rights.clear();
    fx->rights[smDRIs] = value;
    auto form = openForm();
    QCOMPARE(control<QToolButton>(form.get(), "btnDelete")->isEnabled(), canDelete);
    QCOMPARE(control<QToolButton>(form.get(), "btnImport")->isEnabled(), canImport);
    QCOMPARE(control<QToolButton>(form.get(), "btnModifie")->isEnabled(), canModify);
}

QTEST_MAIN(tst_wDRIsManager)
#include "tst_wDRIsManager.moc"
