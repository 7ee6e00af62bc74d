// A food line saved through its editor while another workstation, a process of its own, replaces
// the food composition table with a workbook that no longer holds the line's food: standard
// recipes, one-day menus, group menus, patients' one-day menus and 24-hour recalls. The import's
// hold on the line tables orders the two commits without timing: the other workstation commits
// only once this one waits on the hold (the server's lock table shows the wait; SQLite's busy
// handler reports it), after the editor's own check has read the table being replaced.
#include "TestFoods.h"
#include "TestModal.h"
#include "TypeText.h"
#include "WindowServiceFixture.h"
#include "uT24hDietaryRecall.h"
#include "uTBriefnessMenu.h"
#include "uTFoodElement.h"
#include "uTPatientInfo.h"
#include "uTRecipe.h"
#include "uTqrInifile.h"
#include "w24hDietaryRecall.h"
#include "wBriefnessMenu_patient.h"
#include "wOrganizationMenu.h"
#include "wRecipe.h"
#include "wTvxCurEdit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSqlDriver>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <sqlite3.h>

namespace {

//! The file by which this workstation, held on SQLite, tells the other that it waits.
QString waitingFile(const QString &home)
{
    return home + QStringLiteral("/waiting");
}

//! The other workstation, started by the test as "--import <workbook> [hold]": imports the
//! workbook into the database that kvs.cfg in KVS_HOME names and prints "done <rows>" or
//! "refused <message>". With hold, it prints "holding" once its transaction holds the line
//! tables and waits there until this workstation waits on them, then goes on to its commit.
int runImport(const QString &workbook, bool hold)
{
    const QString home = qEnvironmentVariable("KVS_HOME");
    QTextStream out(stdout);
    TvxEngine engine({}, std::make_unique<TqrInifile>(home + QStringLiteral("/kvs.cfg")));
    if (!engine.Connection()->Connected()) {
        out << "error connect " << engine.ConnectError() << Qt::endl;
        return 1;
    }
    engine.InitServices();
    auto foods = engine.NewObject<TFoodElementManager>();
    // The server shows a statement waiting on a lock; the import's own connection is busy
    // with its rows, so a second one looks.
    TqrInifile ini(home + QStringLiteral("/kvs.cfg"));
    TClientConnection looker(&ini);
    const bool postgres = engine.Connection()->Dialect().isPostgres();
    if (postgres)
        looker.Connect();
    const auto otherWaits = [&] {
        if (!postgres)
            return QFile::exists(waitingFile(home));
        TClientDataSet ds(&looker);
        ds.SetCommandText(QStringLiteral("SELECT count(*) AS n FROM pg_locks l JOIN pg_database d ON d.oid = l.database "
                                         "WHERE NOT l.granted AND d.datname = current_database()"));
        ds.Open();
        return ds.FieldByName(QStringLiteral("n")).AsInteger() > 0;
    };
    bool held = false;
    try {
        const int rows = foods->ImportFromExcel(workbook, [&](int, int) {
            if (!hold || held || engine.Connection()->TransactionDepth() == 0)
                return;
            held = true;
            out << "holding" << Qt::endl;
            for (int wait = 0; !otherWaits(); ++wait) {
                if (wait > 12000)
                    std::_Exit(3);
                QThread::msleep(5);
            }
        });
        out << "done " << rows << Qt::endl;
    } catch (const EDataError &e) {
        out << "refused " << e.Message().simplified() << Qt::endl;
    }
    return 0;
}

//! SQLite's busy handler of this workstation while the other holds the database: the first call
//! says so through the waiting file, then it waits as the busy timeout would.
int reportWait(void *home, int calls)
{
    if (calls == 0) {
        QFile f(waitingFile(*static_cast<const QString *>(home)));
        f.open(QIODevice::WriteOnly);
    }
    if (calls > 12000)
        return 0;
    QThread::msleep(5);
    return 1;
}

sqlite3 *sqliteHandle(TClientConnection *connection)
{
    const QVariant handle = connection->Database().driver()->handle();
    return qstrcmp(handle.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3 *const *>(handle.constData()) : nullptr;
}

} // namespace

class tst_wFoodLinesDuringImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void lineSavedWhileAnImportRemovesItsFood_data();
    void lineSavedWhileAnImportRemovesItsFood();

private:
    //! A new record in the editor of the kind with one line of 鸡蛋 (099901), shown; nullptr
    //! when the editor did not show.
    std::unique_ptr<TBaseForm> editorWithALine(const QString &kind);
    static bool shown(QWidget *editor)
    {
        editor->show();
        return QTest::qWaitForWindowExposed(editor);
    }
    std::unique_ptr<QProcess> startImport(bool hold);
    QString importResult(QProcess &side);

    std::unique_ptr<TWindowServiceFixture> fx;
    std::unique_ptr<TRecipeManager> recipes;
    std::unique_ptr<TBriefnessMenuManager> menus;
    std::unique_ptr<T24hDietaryRecallManager> recalls;
    std::unique_ptr<TPatientInfo> patient;
    QString workbook;
};

void tst_wFoodLinesDuringImport::init()
{
    fx = std::make_unique<TWindowServiceFixture>();
    fx->rights[smRecipe] = kAllPrivileges;
    fx->rights[smBriefnessMenu] = kAllPrivileges;
    recipes = fx->db->engine()->NewObject<TRecipeManager>();
    menus = fx->db->engine()->NewObject<TBriefnessMenuManager>();
    recalls = fx->db->engine()->NewObject<T24hDietaryRecallManager>();
    patient = fx->db->engine()->NewObject<TPatientInfo>();
    patient->SetName(QStringLiteral("张三"));
    patient->SetGender(QStringLiteral("男"));
    patient->Insert();
    // The workbook holds three foods; the table holds them and 鸡蛋, which the workbook drops.
    workbook = fx->db->home() + QStringLiteral("/foods.xlsx");
    WriteFoodWorkbook(workbook, SyntheticFoods(3));
    QCOMPARE(fx->db->engine()->NewObject<TFoodElementManager>()->ImportFromExcel(workbook), 3);
    fx->db->exec(QStringLiteral("INSERT INTO TFoodElement (cFoodCode, cFD_name, cEncal, cPro) VALUES ('099901', '鸡蛋', 144, 13.3)"));
    QFile::remove(waitingFile(fx->db->home()));
}

void tst_wFoodLinesDuringImport::cleanup()
{
    VerifyModalsAnswered();
    if (sqlite3 *handle = sqliteHandle(fx->db->connection()))
        sqlite3_busy_timeout(handle, 5000);
    patient.reset();
    recalls.reset();
    menus.reset();
    recipes.reset();
    fx.reset();
}

std::unique_ptr<TBaseForm> tst_wFoodLinesDuringImport::editorWithALine(const QString &kind)
{
    std::unique_ptr<TBaseForm> editor;
    if (kind == QLatin1String("recipe")) {
        auto recipe = std::make_unique<TfmRecipe>(nullptr, recipes.get(), TEditorCallback(), -1);
        if (!shown(recipe.get()))
            return nullptr;
        TypeText(recipe->findChild<QLineEdit *>(QStringLiteral("edtSpmc")), QStringLiteral("番茄炒蛋"));
        recipe->findChild<QLineEdit *>(QStringLiteral("edtYldm"))->setText(QStringLiteral("099901"));
        recipe->findChild<QLineEdit *>(QStringLiteral("edtYlmc"))->setText(QStringLiteral("鸡蛋"));
        recipe->findChild<TvxCurEdit *>(QStringLiteral("edtYlzl"))->SetAsFloat(0.15);
        QTest::mouseClick(recipe->findChild<QAbstractButton *>(QStringLiteral("btnDetailSave")), Qt::LeftButton);
        editor = std::move(recipe);
    } else if (kind == QLatin1String("recall")) {
        auto recall = std::make_unique<Tfm24hDietaryRecall>(nullptr, recalls.get(), TEditorCallback(), -1, patient.get());
        if (!shown(recall.get()))
            return nullptr;
        // As the recall's line editor hands a line back for a new row.
        auto line = fx->db->engine()->NewObject<T24hDietaryRecallItem>();
        line->Clear();
        line->SetCb(QStringLiteral("早餐"));
        line->SetCpmc(QStringLiteral("煮鸡蛋"));
        line->SetFoodCode(QStringLiteral("099901"));
        line->SetFoodName(QStringLiteral("鸡蛋"));
        line->SetSwzl(50);
        line->SetYljgqz(50);
        int row = -1;
        recall->LineSaved(line.get(), row);
        editor = std::move(recall);
    } else {
        std::unique_ptr<TfmBriefnessMenu> menu;
        if (kind == QLatin1String("one-day menu"))
            menu = std::make_unique<TfmBriefnessMenu>(nullptr, menus.get(), TEditorCallback(), -1);
        else if (kind == QLatin1String("group menu"))
            menu = std::make_unique<TfmOrganizationMenu>(nullptr, menus.get(), TEditorCallback(), -1);
        else
            menu = std::make_unique<TfmBriefnessMenu_patient>(nullptr, -1, TEditorCallback(), patient->ID(), -1);
        if (!shown(menu.get()))
            return nullptr;
        TypeText(menu->findChild<QLineEdit *>(QStringLiteral("edtSpmc")), QStringLiteral("职工午餐"));
        auto *meal = menu->findChild<QComboBox *>(QStringLiteral("cmbCb"));
        meal->setCurrentIndex(meal->findText(QStringLiteral("早餐")));
        menu->findChild<QLineEdit *>(QStringLiteral("edtFoodCode"))->setText(QStringLiteral("099901"));
        menu->findChild<QLineEdit *>(QStringLiteral("edtFoodName"))->setText(QStringLiteral("鸡蛋"));
        if (auto *edible = menu->findChild<TvxCurEdit *>(QStringLiteral("edtEdible")); edible && edible->isVisibleTo(menu.get()))
            edible->SetAsFloat(88);
        menu->findChild<TvxCurEdit *>(QStringLiteral("edtSwzl"))->SetAsFloat(50);
        QTest::mouseClick(menu->findChild<QAbstractButton *>(QStringLiteral("btnDetailSave")), Qt::LeftButton);
        editor = std::move(menu);
    }
    return editor;
}

std::unique_ptr<QProcess> tst_wFoodLinesDuringImport::startImport(bool hold)
{
    auto side = std::make_unique<QProcess>();
    side->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{QStringLiteral("--import"), workbook};
    if (hold)
        arguments << QStringLiteral("hold");
    side->start(QCoreApplication::applicationFilePath(), arguments);
    return side;
}

QString tst_wFoodLinesDuringImport::importResult(QProcess &side)
{
    if (!side.waitForFinished(120000) || side.exitCode() != 0)
        return QStringLiteral("the import's process failed: %1").arg(side.exitCode());
    const QStringList lines = QString::fromUtf8(side.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last();
}

void tst_wFoodLinesDuringImport::lineSavedWhileAnImportRemovesItsFood_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("importFirst"); // the import commits while the save waits; otherwise the save commits first
    QTest::addColumn<QString>("records");  // the editor's record table
    QTest::addColumn<QString>("lines");    // the editor's line table and its food column
    QTest::addColumn<QString>("user");     // how the import names the record
    QTest::addColumn<QString>("lead");     // what the editor says before a refusal of its own check
    const struct
    {
        const char *kind;
        const char *records;
        const char *lines;
        const char *user;
        const char *lead;
    } editors[] = {
        {"recipe", "TRecipe", "TRecipeItems WHERE cYldm", "标准食谱“番茄炒蛋”", ""},
        {"one-day menu", "TBriefnessMenu", "TBriefnessMenuItems WHERE cFoodCode", "一日食谱“职工午餐”", ""},
        {"group menu", "TBriefnessMenu", "TBriefnessMenuItems WHERE cFoodCode", "一日食谱“职工午餐”", ""},
        {"patient's one-day menu", "TBriefnessMenu", "TBriefnessMenuItems WHERE cFoodCode", "一日食谱“", ""},
        {"recall", "T24hDietaryRecall", "T24hDietaryRecallItems WHERE cFoodCode", "病员“张三”的24h膳食回顾", "24h膳食回顾保存失败！"},
    };
    for (const auto &e : editors) {
        for (const bool importFirst : {true, false})
            QTest::addRow("%s, %s", e.kind, importFirst ? "import commits first" : "save commits first")
                << QString::fromUtf8(e.kind) << importFirst << QString::fromUtf8(e.records) << QString::fromUtf8(e.lines) << QString::fromUtf8(e.user)
                << QString::fromUtf8(e.lead);
    }
}

// Would break if a save checked its lines' foods only before its transaction (the editor's
// check reads the table the import is replacing, and the line waits on the import's hold and is
// then stored without its food, both workstations told they succeeded), if an editor's save did
// not check them at all, or if a line saved before the import began were not seen by it.
void tst_wFoodLinesDuringImport::lineSavedWhileAnImportRemovesItsFood()
{
    QFETCH(QString, kind);
    QFETCH(bool, importFirst);
    QFETCH(QString, records);
    QFETCH(QString, lines);
    QFETCH(QString, user);
    QFETCH(QString, lead);
    const QString linesOfTheFood = QStringLiteral("SELECT count(*) FROM %1 = '099901'").arg(lines);
    const QString theFood = QStringLiteral("SELECT count(*) FROM TFoodElement WHERE cFoodCode = '099901'");
    std::unique_ptr<TBaseForm> editor = editorWithALine(kind);
    QVERIFY(editor);
    auto *save = editor->findChild<QToolButton *>(QStringLiteral("btnSaveAndClose"));
    QVERIFY(save);
    fx->messages.sink().entries.clear();

    if (!importFirst) {
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(fx->scalarInt(linesOfTheFood), 1);
        auto side = startImport(false);
        const QString result = importResult(*side);
        QVERIFY2(result.startsWith(QStringLiteral("refused ")) && result.contains(QStringLiteral("鸡蛋（编码099901）：") + user),
                 qPrintable(result));
        QCOMPARE(fx->scalarInt(theFood), 1);
        QCOMPARE(fx->scalarInt(linesOfTheFood), 1);
        return;
    }

    auto side = startImport(true);
    QVERIFY(side->waitForStarted());
    while (!side->canReadLine())
        QVERIFY2(side->waitForReadyRead(60000), "the import did not come to its hold");
    QCOMPARE(side->readLine().trimmed(), QByteArray("holding"));
    QString home = fx->db->home();
    if (sqlite3 *handle = sqliteHandle(fx->db->connection()))
        sqlite3_busy_handler(handle, reportWait, &home);
    QTest::mouseClick(save, Qt::LeftButton);
    const QString result = importResult(*side);
    QCOMPARE(result, QStringLiteral("done 3"));
    QCOMPARE(fx->scalarInt(theFood), 0);
    QCOMPARE(fx->scalarInt(linesOfTheFood), 0);
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT count(*) FROM ") + records), 0);
    const QString said = fx->messages.texts().join(QLatin1Char('\n'));
    // Said as the editor says a refusal of its own check: not as a failure to try again.
    QVERIFY2(said.startsWith(lead + QStringLiteral("以下明细行的食物已不在食物成分表中")) && said.contains(QStringLiteral("不能保存"))
                 && said.contains(QStringLiteral("第1行 鸡蛋（编码099901）")),
             qPrintable(said));
    QVERIFY(editor->isVisible());
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc >= 3 && qstrcmp(argv[1], "--import") == 0)
        return runImport(QString::fromLocal8Bit(argv[2]), argc >= 4 && qstrcmp(argv[3], "hold") == 0);
    tst_wFoodLinesDuringImport test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_wFoodLinesDuringImport.moc"
