// The report centre window and the template wizards: which reports an operator sees, the
// wizards' pages, one status line per file with the run going on after a failure, an export
// and import round trip, the list refreshed under an open editor, and a report chosen and begun
// with the keys.
#include "FormFixture.h"
#include "TestModal.h"
#include "Hand.h"
#include "ReportFixtures.h"
#include "uTConditionPanelManager.h"
#include "uTReportManager.h"
#include "wReportManageForm.h"
#include "wReportManager.h"
#include "wTvxStringGrid.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

class tst_wReportManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void listShowsWhatTheOperatorMaySee_data();
    void listShowsWhatTheOperatorMaySee();
    void wizardPages_data();
    void wizardPages();
    void importGivesEachFileItsLine();
    void exportThenImportRoundTrip();
    void refreshUnderAnOpenEditor();
    void chosenAndBegunByKeys();
    void wizardByEnterAlone_data();
    void wizardByEnterAlone();
    void saveStoresOnlyAChangedReport_data();
    void saveStoresOnlyAChangedReport();

private:
    int addReport(const QString &name, int right, bool actived = true, const QByteArray &templ = QByteArray());
    std::unique_ptr<TReportManager> newManager(int role);
    QStringList listed(TfmReportManager &window) const;
    template <typename T = QPushButton>
    static T *child(QWidget *w, const char *name)
    {
        return w->findChild<T *>(QLatin1String(name));
    }
    static void next(TfmReportWizard &w) { child(&w, "btnNext")->click(); }

    TConditionPanelManager kinds;
    std::unique_ptr<TFormFixture> fx;
};

void tst_wReportManager::initTestCase()
{
    qInfo("database engine: %s", qPrintable(TTestDatabase::engineName()));
    RegisterStandardConditionKinds(kinds);
    ConditionPanelManager = &kinds;
}

void tst_wReportManager::cleanupTestCase()
{
    ConditionPanelManager = nullptr;
}

void tst_wReportManager::init()
{
    fx = std::make_unique<TFormFixture>();
    // The reports printed by key come with the database; these tests bring their own.
    fx->db->exec(QStringLiteral("UPDATE SystemReports SET cDeleteFlag = 1"));
}

void tst_wReportManager::cleanup()
{
    fx.reset();
}

int tst_wReportManager::addReport(const QString &name, int right, bool actived, const QByteArray &templ)
{
    TReport r(fx->db->connection());
    r.SetKey(QStringLiteral("K") + name);
    r.SetReportName(name);
    r.SetReportDesc(QStringLiteral("说明：") + name);
    r.SetSqlStatement(QStringLiteral("SELECT cName FROM TPatientInfo WHERE cName = 'x' <%CONDITION%></m></d></s>"));
    r.SetCondition(QStringLiteral("否<value>姓名<value>NAME<value>and cName='NAME'<value><value><value>1"));
    r.SetGridTitle(QStringLiteral("cName<GRIDSETTING>姓名<GRIDSETTING>90"));
    r.SetReportType(2);
    r.SetRight(right);
    r.SetActived(actived);
    r.Save();
    if (!templ.isEmpty())
        r.SaveTemplate(templ);
    return r.ID();
}

std::unique_ptr<TReportManager> tst_wReportManager::newManager(int role)
{
    auto m = TReportManager::CreateWithCompanyName(QStringLiteral("市第一人民医院"));
    m->SetConnection(fx->db->connection());
    m->Connect();
    m->SetRole(role);
    m->SetOperatorID(fx->op->key);
    return m;
}

QStringList tst_wReportManager::listed(TfmReportManager &window) const
{
    QStringList out;
    for (int index : window.ListedReports())
        out << window.Manager()->ReportAt(index)->ReportName();
    return out;
}

void tst_wReportManager::listShowsWhatTheOperatorMaySee_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("role");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("centre, visitor") << int(TfmReportManager::kCentre) << int(rrGuest) << QStringList{"访客可见"};
    QTest::newRow("centre, dietitian and director") << int(TfmReportManager::kCentre) << (4 | 16) << QStringList{"营养师可见"};
    QTest::newRow("manager lists every report") << int(TfmReportManager::kManager) << int(rrGuest)
                                                << QStringList{"访客可见", "停用", "营养师可见"};
}

// Would break if the centre listed a report sharing no role with the operator, or an inactive
// one, or the manager hid any.
void tst_wReportManager::listShowsWhatTheOperatorMaySee()
{
    QFETCH(int, kind);
    QFETCH(int, role);
    QFETCH(QStringList, names);
    addReport(QStringLiteral("访客可见"), rrGuest | rrAdmin);
    addReport(QStringLiteral("营养师可见"), 4);
    addReport(QStringLiteral("停用"), rrGuest | 4, false);
    auto manager = newManager(role);
    TfmReportManager window(kind);
    window.SetManager(manager.get());
    QCOMPARE(listed(window), names);
}

void tst_wReportManager::wizardPages_data()
{
    QTest::addColumn<bool>("import");
    QTest::addColumn<QString>("folder"); // "": none; "empty": a folder without files; "missing"
    QTest::addColumn<bool>("withReports");
    QTest::addColumn<QList<int>>("pages"); // after each Next
    QTest::addColumn<QString>("message");
    QTest::newRow("import, no folder") << true << "" << true << QList<int>{2, 2} << "未提供导入目录或提供的导入目录不存在！";
    QTest::newRow("import, missing folder") << true << "missing" << true << QList<int>{2, 2} << "未提供导入目录或提供的导入目录不存在！";
    QTest::newRow("import, folder without .Rpi") << true << "empty" << true << QList<int>{2, 4} << "";
    QTest::newRow("export, no folder") << false << "" << true << QList<int>{2, 3, 3} << "未提供导入目录！";
    QTest::newRow("export, nothing to export") << false << "empty" << false << QList<int>{3, 4} << "";
}

// Would break if a page were skipped or repeated, a missing folder let the wizard on, or Back
// were left enabled after a run (a second run would import every file again).
void tst_wReportManager::wizardPages()
{
    QFETCH(bool, import);
    QFETCH(QString, folder);
    QFETCH(bool, withReports);
    QFETCH(QList<int>, pages);
    QFETCH(QString, message);
    if (withReports)
        addReport(QStringLiteral("一"), rrAdmin);
    QTemporaryDir dir;
    const QString path = folder == QLatin1String("empty") ? dir.path() : folder == QLatin1String("missing") ? dir.filePath(QStringLiteral("无")) : QString();
    auto manager = newManager(rrAdmin);
    std::unique_ptr<TfmReportWizard> wizard;
    if (import)
        wizard = std::make_unique<TfmReportImportWizard>(manager.get(), path);
    else
        wizard = std::make_unique<TfmReportExportWizard>(manager.get(), path);
    QCOMPARE(wizard->Page(), 1);
    QVERIFY(!child(wizard.get(), "btnPre")->isEnabled());
    for (int expected : pages) {
        next(*wizard);
        QCOMPARE(wizard->Page(), expected);
    }
    QCOMPARE(fx->messages.texts().value(0), message);
    if (wizard->Page() == 4) {
        QVERIFY(!child(wizard.get(), "btnPre")->isEnabled());
        QVERIFY(!child(wizard.get(), "btnNext")->isEnabled());
        QCOMPARE(child(wizard.get(), "btnFunction")->text(), QStringLiteral("完成(&C)"));
        QCOMPARE(wizard->Count(), 0);
        QCOMPARE(wizard->ResultLines().last(), import ? QStringLiteral("报表导入完毕！导入报表数：0") : QStringLiteral("报表导出完毕！导出报表数：0"));
    } else {
        QVERIFY(child(wizard.get(), "btnPre")->isEnabled());
        child(wizard.get(), "btnPre")->click();
        QCOMPARE(wizard->Page(), pages.last() - 1);
    }
}

// Would break if a file that cannot be imported stopped the run or lost the count of the files
// before it, or a definition whose SQL is not a single SELECT were stored by the import.
void tst_wReportManager::importGivesEachFileItsLine()
{
    QTemporaryDir dir;
    auto manager = newManager(rrAdmin);
    for (const QString &name : {QStringLiteral("A甲"), QStringLiteral("B乙")}) {
        TReport r(fx->db->connection());
        r.SetID(addReport(name, rrAdmin, true, SampleTemplate(name)));
        r.Load();
        r.ExportToFolder(dir.path(), true);
        r.Delete();
    }
    // Placed last by name: a definition with a second statement appended by hand.
    QFile good(dir.filePath(QStringLiteral("A甲.Rpi")));
    QVERIFY(good.open(QIODevice::ReadOnly));
    QByteArray bad = good.readAll();
    good.close();
    bad.replace("cName = 'x' ", "cName = 'x'; DELETE FROM TPatientInfo ");
    QFile broken(dir.filePath(QStringLiteral("Z坏.Rpi")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write(bad);
    broken.close();
    const int live = fx->db->scalar(QStringLiteral("SELECT COUNT(*) FROM SystemReports WHERE cDeleteFlag = 0")).toInt();

    TfmReportImportWizard wizard(manager.get(), dir.path());
    next(wizard);
    next(wizard);
    QCOMPARE(child<QListWidget>(&wizard, "chkReports")->count(), 3);
    next(wizard);
    QCOMPARE(wizard.Page(), 4);
    const QStringList lines = wizard.ResultLines();
    QCOMPARE(lines.mid(0, 6), (QStringList{QStringLiteral("已取得执行报表导入的任务信息，准备进行报表导入操作..."), QStringLiteral("正在导入：A甲.Rpi..."),
                                           QStringLiteral("A甲.Rpi成功导入！"), QStringLiteral("正在导入：B乙.Rpi..."),
                                           QStringLiteral("B乙.Rpi成功导入！"), QStringLiteral("正在导入：Z坏.Rpi...")}));
    QVERIFY2(lines.value(6).startsWith(QStringLiteral("导入失败：Z坏.Rpi：")) && lines.value(6).contains(QStringLiteral("第二条语句")),
             qPrintable(lines.value(6)));
    QCOMPARE(lines.mid(7), (QStringList{QStringLiteral("报表导入完毕！导入报表数：2"), QStringLiteral("导入失败的报表数：1")}));
    QCOMPARE(wizard.Count(), 2);
    QVERIFY(!child(&wizard, "btnPre")->isEnabled());
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT COUNT(*) FROM SystemReports WHERE cDeleteFlag = 0")).toInt(), live + 2);
}

// Would break if an export and an import lost any part of a definition or changed a template,
// two reports of one name overwrote each other's files, or a declined overwrite counted as
// exported.
void tst_wReportManager::exportThenImportRoundTrip()
{
    const int first = addReport(QStringLiteral("同名"), rrGuest | rrAdmin, true, SampleTemplate(QStringLiteral("一")));
    const int second = addReport(QStringLiteral("同名"), 8, false, SampleTemplate(QStringLiteral("二")));
    QTemporaryDir dir;
    auto manager = newManager(rrAdmin);
    const auto exportAll = [&] {
        TfmReportExportWizard wizard(manager.get(), dir.path());
        next(wizard);
        next(wizard);
        next(wizard);
        return wizard.ResultLines();
    };
    QCOMPARE(exportAll().last(), QStringLiteral("报表导出完毕！导出报表数：2"));
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.Rpi")}, QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("同名.Rpi"), QStringLiteral("同名_%1.Rpi").arg(second)}));
    fx->messages.sink().answers = {TMessageSink::No, TMessageSink::No, TMessageSink::No, TMessageSink::No};
    const QStringList again = exportAll();
    QCOMPARE(again.filter(QStringLiteral("已跳过（未覆盖）")).size(), 2);
    QCOMPARE(again.last(), QStringLiteral("报表导出完毕！导出报表数：0"));

    // Back into the database after both were deleted.
    for (int id : {first, second}) {
        TReport r(fx->db->connection());
        r.SetID(id);
        r.Load();
        r.Delete();
    }
    TfmReportImportWizard wizard(manager.get(), dir.path());
    next(wizard);
    next(wizard);
    next(wizard);
    QCOMPARE(wizard.Count(), 2);
    QVERIFY(manager->LoadReports());
    QCOMPARE(manager->ReportList().size(), size_t(2));
    for (int id : {first, second}) {
        TReport original(fx->db->connection());
        original.SetID(id);
        original.Load();
        std::shared_ptr<TReport> back;
        for (const auto &r : manager->ReportList())
            if (r->Actived() == original.Actived())
                back = r;
        QVERIFY(back);
        QCOMPARE(back->ReportName(), original.ReportName());
        QCOMPARE(back->Key(), original.Key());
        QCOMPARE(back->ReportDesc(), original.ReportDesc());
        QCOMPARE(back->SqlStatement(), original.SqlStatement());
        QCOMPARE(back->Condition(), original.Condition());
        QCOMPARE(back->GridTitle(), original.GridTitle());
        QCOMPARE(back->ReportType(), original.ReportType());
        QCOMPARE(back->Right(), original.Right());
        QCOMPARE(back->ReadTemplate(), original.ReadTemplate());
    }
}

// Would break if a refresh freed the report the editor works on (the save after it would write
// through a dangling object), the editor kept a stale object, or a refresh that cannot read the
// list (a table gone, a session the server ended) kept the old rows on screen, said a general
// text in place of the lost connection, or took the editor's report away.
void tst_wReportManager::refreshUnderAnOpenEditor()
{
    const int id = addReport(QStringLiteral("编辑中"), rrAdmin);
    addReport(QStringLiteral("另一个"), rrAdmin);
    auto manager = newManager(rrAdmin);
    TfmReportManager window(TfmReportManager::kManager);
    window.SetManager(manager.get());
    window.ShowReportOfRow(1);
    TfmReportManageForm *editor = window.ReportForm();
    QVERIFY(editor);
    QCOMPARE(editor->Report()->ID(), id);
    window.findChild<QAbstractButton *>(QStringLiteral("btnRefresh"))->click();
    QCOMPARE(editor->Report(), manager->ReportByID(id));
    editor->findChild<QLineEdit *>(QStringLiteral("edtReportName"))->setText(QStringLiteral("编辑后"));
    editor->findChild<QAbstractButton *>(QStringLiteral("btnSave"))->click();
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cReportName FROM SystemReports WHERE cID = %1").arg(id)).toString(), QStringLiteral("编辑后"));
    QCOMPARE(listed(window), (QStringList{QStringLiteral("编辑后"), QStringLiteral("另一个")}));

    fx->messages.sink().entries.clear();
    if (fx->db->isPostgres())
        fx->db->EndSessions();
    else
        fx->db->exec(QStringLiteral("ALTER TABLE SystemReports RENAME TO SystemReportsAway"));
    window.findChild<QAbstractButton *>(QStringLiteral("btnRefresh"))->click();
    const QString said = fx->messages.texts().join(QLatin1Char('\n'));
    QVERIFY2(said.contains(fx->db->isPostgres() ? QStringLiteral("连接已断开") : QStringLiteral("数据库操作出现错误")),
             qPrintable(said));
    QCOMPARE(listed(window), QStringList());
    QCOMPARE(editor->Report()->ReportName(), QStringLiteral("编辑后"));
}

// Would break if a report of the list could be chosen only with the mouse (the centre has no
// button to open it), if filling the list chose one, or if a new report opened with the focus
// left on the tool bar instead of in its name.
void tst_wReportManager::chosenAndBegunByKeys()
{
    addReport(QStringLiteral("A报表"), rrAdmin);
    addReport(QStringLiteral("B报表"), rrAdmin);
    auto manager = newManager(rrAdmin);
    TfmReportManager centre(TfmReportManager::kCentre);
    centre.SetManager(manager.get());
    centre.show();
    QVERIFY(activate(&centre));
    auto *grid = child<TvxStringGrid>(&centre, "grdReports");
    clickRow(grid, 1);
    QVERIFY(centre.ReportForm());
    QCOMPARE(centre.ReportForm()->Report()->ReportName(), QStringLiteral("A报表"));
    QCOMPARE(press(Qt::Key_Down), grid);
    QCOMPARE(centre.ReportForm()->Report()->ReportName(), QStringLiteral("B报表"));
    press(Qt::Key_Up);
    QCOMPARE(centre.ReportForm()->Report()->ReportName(), QStringLiteral("A报表"));
    centre.ReportForm()->close();
    clickRow(grid, 2);
    centre.ReportForm()->close();
    centre.FillList();
    QVERIFY(!centre.ReportForm() || !centre.ReportForm()->isVisible());

    TfmReportManager editor(TfmReportManager::kManager);
    editor.SetManager(manager.get());
    editor.show();
    QVERIFY(activate(&editor));
    auto *newButton = child<QToolButton>(&editor, "btnNew");
    QVERIFY(tabTo(newButton));
    press(Qt::Key_Return);
    QVERIFY(editor.ReportForm());
    QCOMPARE(QApplication::focusWidget(), editor.ReportForm()->findChild<QLineEdit *>(QStringLiteral("edtReportName")));
}

void tst_wReportManager::wizardByEnterAlone_data()
{
    QTest::addColumn<bool>("import");
    QTest::addColumn<bool>("folderByItsDialog"); // else typed into the folder field
    QTest::newRow("export, folder typed") << false << false;
    QTest::newRow("export, folder chosen") << false << true;
    QTest::newRow("import, folder chosen") << true << true;
    QTest::newRow("import, folder typed") << true << false;
}

// Would break if Enter on 下一步 left the focus to move on to 取消 (the next Enter cancelled the
// wizard), if Enter from the list of reports pressed 全选, 清空 or 上一步 (the report unchecked by
// Space checked again, or the page left), if Enter from the folder opened the folder dialog, or
// if a folder chosen there left the focus on its "…". From an empty folder, one report unchecked,
// Enter alone reaches 完成 and the files are written or read.
void tst_wReportManager::wizardByEnterAlone()
{
    QFETCH(bool, import);
    QFETCH(bool, folderByItsDialog);
    addReport(QStringLiteral("一"), rrAdmin, true, SampleTemplate(QStringLiteral("一")));
    addReport(QStringLiteral("二"), rrAdmin, true, SampleTemplate(QStringLiteral("二")));
    QTemporaryDir dir;
    auto manager = newManager(rrAdmin);
    if (import) {
        TfmReportExportWizard files(manager.get(), dir.path());
        next(files);
        next(files);
        next(files);
        QCOMPARE(files.Count(), 2);
    }
    std::unique_ptr<TfmReportWizard> wizard;
    if (import)
        wizard = std::make_unique<TfmReportImportWizard>(manager.get(), QString());
    else
        wizard = std::make_unique<TfmReportExportWizard>(manager.get(), QString());
    wizard->show();
    QVERIFY(activate(wizard.get()));
    auto *list = child<QListWidget>(wizard.get(), "chkReports");
    auto *folder = child<QLineEdit>(wizard.get(), "edtSelectDirectory");
    QStringList walked;
    bool unchecked = false;
    for (int i = 0; i < 20 && wizard->isVisible(); ++i) {
        QWidget *now = QApplication::focusWidget();
        QVERIFY(now);
        if (list->isVisible() && !unchecked) {
            // One report unchecked by Space, as the operator who reached the list does.
            QVERIFY(tabTo(list));
            QTest::keyClick(list, Qt::Key_Home);
            QTest::keyClick(list, Qt::Key_Space);
            unchecked = true;
            now = list;
        } else if (now == folder) {
            QVERIFY(folder->text().isEmpty());
            if (folderByItsDialog) {
                QVERIFY(tabTo(child<QToolButton>(wizard.get(), "btnSelectDir")));
                ChooseFileInNextDialog(dir.path());
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
                QVERIFY(VerifyModalsAnswered());
                QVERIFY(activate(wizard.get()));
                QCOMPARE(QDir(folder->text()), QDir(dir.path()));
                QCOMPARE(QApplication::focusWidget(), import ? child(wizard.get(), "btnNext") : child<QWidget>(wizard.get(), "chkForceOverwrite"));
                now = QApplication::focusWidget();
            } else {
                typeKeys(folder, dir.path());
            }
        }
        walked << now->objectName();
        QTest::keyClick(now, Qt::Key_Return);
    }
    QVERIFY2(!wizard->isVisible(), qPrintable(walked.join(u' ')));
    QVERIFY2(wizard->result() == QDialog::Accepted, qPrintable(walked.join(u' ')));
    QVERIFY(unchecked);
    QCOMPARE(wizard->Count(), 1);
    if (!import)
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.Rpi")}, QDir::Files).size(), 1);
    QCOMPARE(walked.filter(QRegularExpression(QStringLiteral("^(btnSelectAll|btnSelectNone|btnPre|btnSelectDir)$"))), QStringList());
}

void tst_wReportManager::saveStoresOnlyAChangedReport_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("nothing changed") << QString();
    QTest::newRow("its name changed") << QStringLiteral("X");
}

// Would break if 保存, reached by Enter from the report list, wrote a report left as it was
// (each further save naming today's operator its designer, on today's date), or stopped
// stamping one that changed.
void tst_wReportManager::saveStoresOnlyAChangedReport()
{
    QFETCH(QString, typed);
    const int id = addReport(QStringLiteral("月报"), rrAdmin);
    // Designed by someone else, long ago.
    fx->db->exec(QStringLiteral("UPDATE SystemReports SET cOperatorID = 0, cOperateDate = '2020-01-02' WHERE cID = %1").arg(id));
    const QString row = QStringLiteral("SELECT cReportName || '|' || cOperatorID || '|' || CAST(cOperateDate AS VARCHAR(30)) FROM SystemReports WHERE cID = %1").arg(id);
    const QString before = fx->db->scalar(row).toString();
    auto manager = newManager(rrAdmin);
    TfmReportManager window(TfmReportManager::kManager);
    window.SetManager(manager.get());
    window.show();
    QVERIFY(activate(&window));
    clickRow(child<TvxStringGrid>(&window, "grdReports"), 1);
    QVERIFY(window.ReportForm());
    if (!typed.isEmpty()) {
        auto *name = window.ReportForm()->findChild<QLineEdit *>(QStringLiteral("edtReportName"));
        click(name);
        QTest::keyClick(name, Qt::Key_End);
        QTest::keyClicks(name, typed);
        QVERIFY(tabTo(window.ReportForm()->findChild<QAbstractButton *>(QStringLiteral("btnSave"))));
    } else {
        QVERIFY(QApplication::focusWidget() == child<TvxStringGrid>(&window, "grdReports"));
    }
    // Enter on to 保存 and through it, then the further Enters of a storm.
    for (int i = 0; i < 8; ++i)
        press(Qt::Key_Return);
    QVERIFY2(fx->messages.texts().contains(QStringLiteral("报表已保存！")), qPrintable(fx->messages.texts().join(u'\n')));
    if (typed.isEmpty()) {
        QCOMPARE(fx->db->scalar(row).toString(), before);
        return;
    }
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cReportName FROM SystemReports WHERE cID = %1").arg(id)).toString(), QStringLiteral("月报X"));
    QCOMPARE(fx->scalarInt(QStringLiteral("SELECT cOperatorID FROM SystemReports WHERE cID = %1").arg(id)), fx->op->key);
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cOperateDate FROM SystemReports WHERE cID = %1").arg(id)).toDate(), QDate::currentDate());
}

QTEST_MAIN(tst_wReportManager)
#include "tst_wReportManager.moc"
