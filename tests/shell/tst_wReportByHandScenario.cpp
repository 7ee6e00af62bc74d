// A report made and run by hand, with mouse and keyboard on the program's own windows: the
// administrator opens the report manager with Ctrl+F8 in the system window, clicks 新建, types
// the name, ticks the roles with Space, types the SQL, puts the condition tag in, chooses the
// condition kinds in their list, types the grid titles and saves; a dietitian clicks the report
// in 统计报表, clicks 查询 and types her conditions into the condition dialog (a name pattern,
// her own code), clicks a grid title to sort, previews, finds a name in the preview with the
// find box and saves the preview as xlsx through the file dialog. Every window is closed with
// its own button. With KVS_SHOT_DIR set, each step leaves a picture there.
#include "ShellFixture.h"
#include "Hand.h"
#include "TestModal.h"
#include "uTReportManager.h"
#include "uTWorkbook.h"
#include "wConditionPanel.h"
#include "wModuleKvs.h"
#include "wReportManageForm.h"
#include "wReportManager.h"
#include "wReportPreview.h"
#include "wReportQueryCondition.h"
#include "wReportService.h"
#include "wTvxStringGrid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {

//! Clicks the tab of the page below the tab widget.
void clickTab(QWidget *form, const char *page)
{
    auto *tabs = child<QTabWidget>(form, "plReportManager");
    const int index = tabs->indexOf(child<QWidget>(form, page));
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
}

//! The names (second column) the runner's grid shows, top to bottom.
QStringList names(const TfmReportManageForm *runner)
{
    QStringList out;
    const TReportGridModel *m = runner->GridModel();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->data(m->index(r, 1)).toString();
    return out;
}

} // namespace

class tst_wReportByHandScenario : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void madeAndRunByHand();

private:
    //! Shows a module window, runs the step on it once it is active, and closes it with 返回.
    void inModule(TAppState state, const std::function<void(TfmModuleKvs *)> &step);
    std::unique_ptr<TShellFixture> f;
};

void tst_wReportByHandScenario::init()
{
    f = std::make_unique<TShellFixture>();
    InstallReportPreview();
    f->controller->toState(asStateStart);
}

void tst_wReportByHandScenario::cleanup()
{
    f.reset();
}

void tst_wReportByHandScenario::inModule(TAppState state, const std::function<void(TfmModuleKvs *)> &step)
{
    WhenModal<TfmModuleKvs>([step](TfmModuleKvs *module) {
        module->resize(1366, 768);
        QTRY_VERIFY_WITH_TIMEOUT(module->Activated() && QApplication::activeModalWidget() == module, TestModal::kLaterMs);
        QVERIFY(activate(module));
        step(module);
        module->close();
    });
    f->controller->toState(state);
    QTRY_COMPARE(int(CurrentState), int(asStateHome));
}

// Would break if the report editor could not be filled by hand (a role not ticked by Space, a
// condition kind not chosen in its list, a typed title or condition lost), the condition dialog
// did not take typed values, the title click did not sort, or the preview's find box or its
// save through the file dialog did not work when used with keys and clicks.
void tst_wReportByHandScenario::madeAndRunByHand()
{
    f->addOperator(QStringLiteral("diet"), QStringLiteral("pw-2"), {{smReport, pvAccess}}, rlDietitian);
    {
        const int dietitian = TShellFixture::scalar(QStringLiteral("SELECT cID FROM BaseLinkMan WHERE cCode = 'diet'"));
        TClientDataSet ds(Engine->Connection());
        ds.SetCommandText(QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName, cGender, cCreatorID) VALUES (:c, :n, :g, :o)"));
        const QList<QStringList> rows{{"P001", "张三", "男"}, {"P002", "李四", "女"}, {"P003", "张五", "女"}};
        for (qsizetype i = 0; i < rows.size(); ++i) {
            ds.SetParam(QStringLiteral("c"), rows[i][0]);
            ds.SetParam(QStringLiteral("n"), rows[i][1]);
            ds.SetParam(QStringLiteral("g"), rows[i][2]);
            ds.SetParam(QStringLiteral("o"), i < 2 ? dietitian : -1);
            ds.Execute();
        }
    }

    QVERIFY(f->logIn(QStringLiteral("admin"), QStringLiteral("pw-1")));
    f->controller->toState(asStateHome);
    int saved = -1;
    inModule(asStateSystem, [&](TfmModuleKvs *module) {
        QTest::keyClick(module, Qt::Key_F8, Qt::ControlModifier);
        auto *manager = qobject_cast<TfmReportManager *>(module->ReportService() ? module->ReportService()->ReportDesignerForm() : nullptr);
        QVERIFY(manager && manager->isVisible());
        click(child<QToolButton>(manager, "btnNew"));
        TfmReportManageForm *editor = manager->ReportForm();
        QVERIFY(editor);
        typeInto(child<QLineEdit>(editor, "edtReportName"), QStringLiteral("病员名单"));
        auto *rights = child<QListWidget>(editor, "clbRight");
        for (int i = 0; i < rights->count(); ++i) {
            if (rights->item(i)->text() != QStringLiteral("营养师") && rights->item(i)->text() != QStringLiteral("管理员"))
                continue;
            QTest::mouseClick(rights->viewport(), Qt::LeftButton, {}, rights->visualItemRect(rights->item(i)).center());
            if (rights->item(i)->checkState() != Qt::Checked)
                QTest::keyClick(rights, Qt::Key_Space);
            QCOMPARE(rights->item(i)->checkState(), Qt::Checked);
        }
        f->shot(module, QStringLiteral("hand_01_new_report"));

        clickTab(editor, "tbSql");
        auto *sql = child<QPlainTextEdit>(editor, "edtSQL_Main");
        click(sql);
        QTest::keyClicks(sql, QStringLiteral("SELECT cPatientCode, cName, cGender FROM TPatientInfo WHERE 1=1 "));
        click(child<QAbstractButton>(editor, "btnConditionTagInsert"));
        QVERIFY(sql->toPlainText().endsWith(QStringLiteral("<%CONDITION%>")));

        clickTab(editor, "tbCondition");
        auto *kinds = child<QComboBox>(editor, "cbConditionType");
        const auto addCondition = [&](int kind, const QString &caption, const QString &variable, const QString &master, bool byMouse) {
            chooseInCombo(kinds, kinds->itemText(kinds->findData(kind)), byMouse);
            typeInto(child<QLineEdit>(editor, "edtConditionCaption"), caption);
            typeInto(child<QLineEdit>(editor, "edtConditionVarName"), variable);
            typeInto(child<QLineEdit>(editor, "edtConditionSQLMain"), master);
            click(child<QAbstractButton>(editor, "btnConditionOK"));
        };
        addCondition(1, QStringLiteral("姓名"), QStringLiteral("NAME"), QStringLiteral("and cName like 'NAME'"), true);
        addCondition(4, QStringLiteral("录入人员"), QStringLiteral("CREATOR"), QStringLiteral("and cCreatorID=CREATOR"), false);
        f->shot(module, QStringLiteral("hand_02_conditions"));

        clickTab(editor, "tbGridTitle");
        const QList<QStringList> titles{{"cPatientCode", "病员编号"}, {"cName", "姓名"}, {"cGender", "性别"}};
        for (const QStringList &title : titles) {
            typeInto(child<QLineEdit>(editor, "edtTitle_FieldName"), title[0]);
            typeInto(child<QLineEdit>(editor, "edtTitle_Caption"), title[1]);
            auto *width = child<QLineEdit>(editor, "edtTitle_Width");
            click(width);
            QTest::keyClick(width, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(width, QStringLiteral("100"));
            click(child<QAbstractButton>(editor, "btnGridTitleOK"));
        }
        f->shot(module, QStringLiteral("hand_03_grid_titles"));

        click(child<QToolButton>(editor, "btnSave"));
        QCOMPARE(f->messages->texts().value(0), QStringLiteral("报表已保存！"));
        saved = editor->Report()->ID();
    });
    QVERIFY(saved > 0);

    f->local()->Logout(QString());
    QVERIFY(f->logIn(QStringLiteral("diet"), QStringLiteral("pw-2")));
    f->controller->toState(asStateHome);
    f->messages->sink().entries.clear();
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("病员名单.xlsx"));
    QStringList shown;
    int foundPage = -1;
    inModule(asStateReport, [&](TfmModuleKvs *module) {
        const auto centreOf = [module] {
            return qobject_cast<TfmReportManager *>(module->ReportService() ? module->ReportService()->ReportListForm() : nullptr);
        };
        QTRY_VERIFY_WITH_TIMEOUT(centreOf() && centreOf()->isVisible(), TestModal::kLaterMs);
        TfmReportManager *centre = centreOf();
        int row = 0;
        const QList<int> listed = centre->ListedReports();
        for (int i = 0; i < listed.size(); ++i)
            if (centre->Manager()->ReportAt(listed[i])->ID() == saved)
                row = i + 1;
        QVERIFY(row > 0);
        clickRow(child<TvxStringGrid>(centre, "grdReports"), row);
        TfmReportManageForm *runner = centre->ReportForm();
        QVERIFY(runner);

        // 查询: the name pattern typed, the operator's own code typed and Enter, OK clicked.
        WhenModal<TfmReportQueryCondition>([&](TfmReportQueryCondition *d) {
            QVERIFY(activate(d));
            const auto texts = d->findChildren<TConditionPanel_Text *>();
            const auto employees = d->findChildren<TConditionPanel_Employee *>();
            QCOMPARE(texts.size(), 1);
            QCOMPARE(employees.size(), 1);
            typeInto(texts.first()->Edit(), QStringLiteral("张%"));
            QLineEdit *code = employees.first()->CodeEdit();
            typeInto(code, QStringLiteral("diet"));
            QTest::keyClick(code, Qt::Key_Return);
            QCOMPARE(employees.first()->NameEdit()->text(), QStringLiteral("李营养"));
            f->shot(d, QStringLiteral("hand_04_condition_dialog"));
            click(child<QPushButton>(d, "btnOK"));
        });
        click(child<QToolButton>(runner, "btnQuery"));
        QCOMPARE(names(runner), QStringList{QStringLiteral("张三")});

        // Again with nothing typed: every patient, then sorted by the name title, descending.
        WhenModal<TfmReportQueryCondition>([&](TfmReportQueryCondition *d) {
            QVERIFY(activate(d));
            QLineEdit *name = d->findChildren<TConditionPanel_Text *>().value(0)->Edit();
            click(name);
            QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(name, Qt::Key_Delete);
            QLineEdit *code = d->findChildren<TConditionPanel_Employee *>().value(0)->CodeEdit();
            click(code);
            QTest::keyClick(code, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(code, Qt::Key_Delete);
            click(child<QPushButton>(d, "btnOK"));
        });
        click(child<QToolButton>(runner, "btnQuery"));
        QCOMPARE(names(runner).size(), 3);
        auto *header = child<QTableView>(runner, "grdQuery")->horizontalHeader();
        const QPoint onName(header->sectionViewportPosition(1) + 10, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onName);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onName);
        shown = names(runner);
        QCOMPARE(shown, (QStringList{QStringLiteral("张五"), QStringLiteral("张三"), QStringLiteral("李四")}));
        f->shot(module, QStringLiteral("hand_05_sorted"));

        // 预览: 李四 typed into the find box and Enter; 保存 through the file dialog; 关闭.
        WhenModal<TfmReportPreview>([&](TfmReportPreview *preview) {
            QVERIFY(activate(preview));
            typeInto(child<QLineEdit>(preview, "edtFind"), QStringLiteral("李四"));
            QTest::keyClick(child<QLineEdit>(preview, "edtFind"), Qt::Key_Return);
            foundPage = preview->FoundPage();
            f->shot(preview, QStringLiteral("hand_06_found"));
            ChooseFileInNextDialog(xlsx);
            click(child<QToolButton>(preview, "btnExport"));
            click(child<QToolButton>(preview, "btnClose"));
            QVERIFY(!preview->isVisible());
        });
        click(child<QToolButton>(runner, "btnPreview"));
    });
    QCOMPARE(foundPage, 0);

    const TWorkbook book(xlsx);
    const TWorksheet sheet = book.ReadSheet(0);
    QStringList inFile;
    for (size_t r = 0; r < sheet.rows.size(); ++r)
        for (const QVariant &cell : sheet.rows[r])
            if (shown.contains(cell.toString()))
                inFile << cell.toString();
    QCOMPARE(inFile, shown);
}

QTEST_MAIN(tst_wReportByHandScenario)
#include "tst_wReportByHandScenario.moc"
