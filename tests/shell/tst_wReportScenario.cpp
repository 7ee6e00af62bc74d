// A report made and run on the program's own windows: the administrator opens the report manager
// with Ctrl+F8 in the system window and creates a patient list with a name and an operator
// condition, grid titles and rights; a dietitian logs in, opens 统计报表, runs the list with a
// typed wildcard, with her own code as the operator, with a quote and with nothing typed, sorts
// by name twice, previews it and saves the preview as xlsx. The same report is then made and
// run by hand: the definition typed, the roles ticked with Space, the condition kinds chosen in
// their list, the conditions typed into the query dialog, a title clicked to sort, a name found
// with the preview's find box and the preview saved through the file dialog. With KVS_SHOT_DIR
// set, each step leaves a picture there.
#include "ShellFixture.h"
#include "Hand.h"
#include "TestModal.h"
#include "uTReportData.h"
#include "uTReportExport.h"
#include "uTReportManager.h"
#include "uTWorkbook.h"
#include "wConditionPanel.h"
#include "wEmployeeSelectView.h"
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
#include <algorithm>
#include <functional>

class tst_wReportScenario : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void adminMakesAListADietitianRunsIt();
    void madeAndRunByHand();

private:
    //! Shows a module window modally, runs the step on it once it is active, and closes it.
    void inModule(TAppState state, const std::function<void(TfmModuleKvs *)> &step);
    static void press(QWidget *w, const char *name) { child<QAbstractButton>(w, name)->click(); }
    static QStringList names(const TfmReportManageForm *runner);
    //! The (1-based) row of the report centre's list that shows the report; 0 for none.
    static int rowOf(const TfmReportManager *centre, int reportId);
    //! Four patients, the first two registered by the dietitian "diet" (made here); then the
    //! administrator logs in.
    bool seedAndLogInAdministrator();
    //! The operator logs out and the dietitian logs in; the messages so far are forgotten.
    bool dietitianLogsIn();
    //! The cells of the workbook's first sheet that are among the names, in file order.
    static QStringList namesInWorkbook(const QString &path, const QStringList &names);

    std::unique_ptr<TShellFixture> f;
};

void tst_wReportScenario::init()
{
    f = std::make_unique<TShellFixture>();
    InstallReportPreview();
    f->controller->toState(asStateStart);
}

void tst_wReportScenario::cleanup()
{
    f.reset();
}

void tst_wReportScenario::inModule(TAppState state, const std::function<void(TfmModuleKvs *)> &step)
{
    WhenModal<TfmModuleKvs>([step](TfmModuleKvs *module) {
        module->resize(1400, 900);
        // The system window opens the privilege manager first; the fixture closes it.
        QTRY_VERIFY_WITH_TIMEOUT(module->Activated() && QApplication::activeModalWidget() == module, TestModal::kLaterMs);
        step(module);
        module->close();
    });
    f->controller->toState(state);
    QTRY_COMPARE(int(CurrentState), int(asStateHome));
}

QStringList tst_wReportScenario::names(const TfmReportManageForm *runner)
{
    QStringList out;
    const TReportGridModel *m = runner->GridModel();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->data(m->index(r, 1)).toString();
    return out;
}

bool tst_wReportScenario::seedAndLogInAdministrator()
{
    f->addOperator(QStringLiteral("diet"), QStringLiteral("pw-2"), {{smReport, pvAccess}}, rlDietitian);
    const int dietitian = TShellFixture::scalar(QStringLiteral("SELECT cID FROM BaseLinkMan WHERE cCode = 'diet'"));
    TClientDataSet ds(Engine->Connection());
    ds.SetCommandText(QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName, cGender, cCreatorID) VALUES (:c, :n, :g, :o)"));
    const QList<QStringList> rows{{"P001", "O'Brien", "男"}, {"P002", "张三", "男"}, {"P003", "李四", "女"}, {"P004", "张五", "女"}};
    for (qsizetype i = 0; i < rows.size(); ++i) {
        ds.SetParam(QStringLiteral("c"), rows[i][0]);
        ds.SetParam(QStringLiteral("n"), rows[i][1]);
        ds.SetParam(QStringLiteral("g"), rows[i][2]);
        ds.SetParam(QStringLiteral("o"), i < 2 ? dietitian : -1);
        ds.Execute();
    }
    if (!f->logIn(QStringLiteral("admin"), QStringLiteral("pw-1")))
        return false;
    f->controller->toState(asStateHome);
    return true;
}

int tst_wReportScenario::rowOf(const TfmReportManager *centre, int reportId)
{
    const QList<int> listed = centre->ListedReports();
    for (int i = 0; i < listed.size(); ++i)
        if (centre->Manager()->ReportAt(listed[i])->ID() == reportId)
            return i + 1;
    return 0;
}

bool tst_wReportScenario::dietitianLogsIn()
{
    f->local()->Logout(QString());
    if (!f->logIn(QStringLiteral("diet"), QStringLiteral("pw-2")))
        return false;
    f->controller->toState(asStateHome);
    f->messages->sink().entries.clear();
    return true;
}

QStringList tst_wReportScenario::namesInWorkbook(const QString &path, const QStringList &names)
{
    const TWorkbook book(path);
    const TWorksheet sheet = book.ReadSheet(0);
    QStringList inFile;
    for (size_t r = 0; r < sheet.rows.size(); ++r)
        for (const QVariant &cell : sheet.rows[r])
            if (names.contains(cell.toString()))
                inFile << cell.toString();
    return inFile;
}

// Would break if Ctrl+F8 gave no editor, the definition typed in were stored other than the
// centre then runs it, a dietitian did not see a report shared with her role, a quote, a typed
// wildcard or the chosen operator misled the query, the title clicks did not sort, or the
// preview's xlsx lost the order the grid shows.
void tst_wReportScenario::adminMakesAListADietitianRunsIt()
{
    // The administrator: Ctrl+F8 in the system window, 新建, the definition, 保存.
    QVERIFY(seedAndLogInAdministrator());
    int saved = -1;
    inModule(asStateSystem, [&](TfmModuleKvs *module) {
        QTest::keyRelease(module, Qt::Key_F8, Qt::ControlModifier);
        auto *manager = qobject_cast<TfmReportManager *>(module->ReportService() ? module->ReportService()->ReportDesignerForm() : nullptr);
        QVERIFY(manager && manager->isVisible());
        press(manager, "btnNew");
        TfmReportManageForm *editor = manager->ReportForm();
        QVERIFY(editor);
        child<QLineEdit>(editor, "edtReportName")->setText(QStringLiteral("病员名单"));
        auto *rights = child<QListWidget>(editor, "clbRight");
        for (int i = 0; i < rights->count(); ++i)
            if (rights->item(i)->text() == QStringLiteral("营养师") || rights->item(i)->text() == QStringLiteral("管理员"))
                rights->item(i)->setCheckState(Qt::Checked);
        auto *tabs = child<QTabWidget>(editor, "plReportManager");
        TShellFixture::shot(module, QStringLiteral("01_new_report"));

        tabs->setCurrentWidget(child<QWidget>(editor, "tbSql"));
        auto *sql = child<QPlainTextEdit>(editor, "edtSQL_Main");
        sql->setPlainText(QStringLiteral("SELECT cPatientCode, cName, cGender FROM TPatientInfo WHERE 1=1 "));
        sql->setFocus();
        sql->moveCursor(QTextCursor::End);
        press(editor, "btnConditionTagInsert");
        TShellFixture::shot(module, QStringLiteral("02_sql"));

        tabs->setCurrentWidget(child<QWidget>(editor, "tbCondition"));
        const auto addCondition = [&](int kind, const QString &caption, const QString &variable, const QString &master) {
            auto *kinds = child<QComboBox>(editor, "cbConditionType");
            kinds->setCurrentIndex(kinds->findData(kind));
            child<QLineEdit>(editor, "edtConditionCaption")->setText(caption);
            child<QLineEdit>(editor, "edtConditionVarName")->setText(variable);
            child<QLineEdit>(editor, "edtConditionSQLMain")->setText(master);
            press(editor, "btnConditionOK");
        };
        addCondition(1, QStringLiteral("姓名"), QStringLiteral("NAME"), QStringLiteral("and cName like 'NAME'"));
        addCondition(4, QStringLiteral("录入人员"), QStringLiteral("CREATOR"), QStringLiteral("and cCreatorID=CREATOR"));
        TShellFixture::shot(module, QStringLiteral("03_conditions"));

        tabs->setCurrentWidget(child<QWidget>(editor, "tbGridTitle"));
        const QList<QStringList> titles{{"cPatientCode", "病员编号"}, {"cName", "姓名"}, {"cGender", "性别"}};
        for (const QStringList &title : titles) {
            child<QLineEdit>(editor, "edtTitle_FieldName")->setText(title[0]);
            child<QLineEdit>(editor, "edtTitle_Caption")->setText(title[1]);
            child<QLineEdit>(editor, "edtTitle_Width")->setText(QStringLiteral("100"));
            press(editor, "btnGridTitleOK");
        }
        TShellFixture::shot(module, QStringLiteral("04_grid_titles"));
        tabs->setCurrentWidget(child<QWidget>(editor, "tbConditionPreview"));
        TShellFixture::shot(module, QStringLiteral("05_condition_preview"));

        press(editor, "btnSave");
        QCOMPARE(f->messages->texts().value(0), QStringLiteral("报表已保存！"));
        saved = editor->Report()->ID();
        TShellFixture::shot(module, QStringLiteral("06_saved"));
    });
    QVERIFY(saved > 0);

    // The dietitian: 统计报表, the list, 查询 with a wildcard and with nothing, two title clicks,
    // the preview and its xlsx.
    QVERIFY(dietitianLogsIn());
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("病员名单.xlsx"));
    QStringList shown;
    inModule(asStateReport, [&](TfmModuleKvs *module) {
        // The first activation presses 统计报表, which embeds the centre.
        const auto centreOf = [module] {
            return qobject_cast<TfmReportManager *>(module->ReportService() ? module->ReportService()->ReportListForm() : nullptr);
        };
        QTRY_VERIFY_WITH_TIMEOUT(centreOf() && centreOf()->isVisible(), TestModal::kLaterMs);
        TfmReportManager *centre = centreOf();
        QCOMPARE(centre->Manager()->Role(), int(rlDietitian));
        const int row = rowOf(centre, saved);
        QVERIFY(row > 0);
        centre->ShowReportOfRow(row);
        TfmReportManageForm *runner = centre->ReportForm();
        QVERIFY(runner);
        QCOMPARE(runner->GridModel()->rowCount(), 0); // waits for its conditions

        // The dialog keeps the previous query's input; Backspace clears the employee.
        bool selectViewShown = false;
        const auto query = [&](const QString &typed, const QString &employeeCode, const QString &picture) {
            WhenModal<TfmReportQueryCondition>([&, typed, employeeCode, picture](TfmReportQueryCondition *d) {
                d->resize(420, 200);
                child<QLineEdit>(d, "edtValue")->setText(typed);
                auto *code = child<QLineEdit>(d, "edtCode");
                QTest::keyClick(code, Qt::Key_Backspace);
                if (!employeeCode.isEmpty()) {
                    QTest::keyClicks(code, employeeCode);
                    QTest::keyClick(code, Qt::Key_Return);
                    // "..." opens the employee select view over the dialog; cancelling it keeps
                    // the employee chosen by code.
                    WhenModal<TfmEmployeeSelectView>([&](TfmEmployeeSelectView *view) {
                        selectViewShown = true;
                        view->resize(800, 600);
                        TShellFixture::shot(view, picture + QStringLiteral("_select"));
                        view->reject();
                    });
                    child<QToolButton>(d, "btnChoose")->click();
                }
                TShellFixture::shot(d, picture);
                child<QPushButton>(d, "btnOK")->click();
            });
            press(runner, "btnQuery");
        };
        query(QStringLiteral("张%"), QString(), QStringLiteral("07_condition_dialog"));
        QCOMPARE(names(runner), (QStringList{QStringLiteral("张三"), QStringLiteral("张五")}));
        query(QStringLiteral("张%"), QStringLiteral("diet"), QStringLiteral("07b_condition_employee"));
        QCOMPARE(names(runner), QStringList{QStringLiteral("张三")});
        QVERIFY(selectViewShown);
        query(QStringLiteral("O'Brien"), QString(), QStringLiteral("07c_condition_quote"));
        QCOMPARE(names(runner), QStringList{QStringLiteral("O'Brien")});
        query(QString(), QString(), QStringLiteral("07d_condition_empty"));
        QCOMPARE(names(runner).size(), 4);

        auto *header = child<QTableView>(runner, "grdQuery")->horizontalHeader();
        const QPoint onName(header->sectionViewportPosition(1) + 10, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onName);
        const QStringList ascending = names(runner);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onName);
        shown = names(runner);
        QCOMPARE(runner->GridModel()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("姓名↓"));
        QStringList descending = ascending;
        std::reverse(descending.begin(), descending.end());
        QCOMPARE(shown, descending);
        // Pinyin order, not code points: 李 (li) before 张 (zhang), though U+674E > U+5F20.
        QVERIFY(ascending.indexOf(QStringLiteral("李四")) < ascending.indexOf(QStringLiteral("张三")));
        TShellFixture::shot(module, QStringLiteral("08_sorted"));

        WhenModal<TfmReportPreview>([&](TfmReportPreview *preview) {
            preview->resize(1000, 760);
            TShellFixture::shot(preview, QStringLiteral("09_preview"));
            preview->ExportTo(TReportExportFormat::Xlsx, xlsx);
            preview->close();
        });
        press(runner, "btnPreview");
    });

    QCOMPARE(namesInWorkbook(xlsx, shown), shown);
}

//! Clicks the tab of the page below the report editor's tab widget.
static void clickTab(QWidget *form, const char *page)
{
    auto *tabs = child<QTabWidget>(form, "plReportManager");
    const int index = tabs->indexOf(child<QWidget>(form, page));
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
}

// Would break if the report editor could not be filled by hand (a role not ticked by Space, a
// condition kind not chosen in its list, a typed title or condition lost), the condition dialog
// did not take typed values, the title click did not sort, or the preview's find box or its
// save through the file dialog did not work when used with keys and clicks.
void tst_wReportScenario::madeAndRunByHand()
{
    QVERIFY(seedAndLogInAdministrator());
    int saved = -1;
    inModule(asStateSystem, [&](TfmModuleKvs *module) {
        QVERIFY(activate(module));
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
        TShellFixture::shot(module, QStringLiteral("hand_01_new_report"));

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
        TShellFixture::shot(module, QStringLiteral("hand_02_conditions"));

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
        TShellFixture::shot(module, QStringLiteral("hand_03_grid_titles"));

        click(child<QToolButton>(editor, "btnSave"));
        QCOMPARE(f->messages->texts().value(0), QStringLiteral("报表已保存！"));
        saved = editor->Report()->ID();
    });
    QVERIFY(saved > 0);

    QVERIFY(dietitianLogsIn());
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("病员名单.xlsx"));
    QStringList shown;
    int foundPage = -1;
    inModule(asStateReport, [&](TfmModuleKvs *module) {
        QVERIFY(activate(module));
        const auto centreOf = [module] {
            return qobject_cast<TfmReportManager *>(module->ReportService() ? module->ReportService()->ReportListForm() : nullptr);
        };
        QTRY_VERIFY_WITH_TIMEOUT(centreOf() && centreOf()->isVisible(), TestModal::kLaterMs);
        TfmReportManager *centre = centreOf();
        const int row = rowOf(centre, saved);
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
            TShellFixture::shot(d, QStringLiteral("hand_04_condition_dialog"));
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
        QCOMPARE(names(runner).size(), 4);
        auto *header = child<QTableView>(runner, "grdQuery")->horizontalHeader();
        const QPoint onName(header->sectionViewportPosition(1) + 10, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onName);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onName);
        shown = names(runner);
        QStringList chinese = shown;
        chinese.removeAll(QStringLiteral("O'Brien"));
        QCOMPARE(chinese, (QStringList{QStringLiteral("张五"), QStringLiteral("张三"), QStringLiteral("李四")}));
        TShellFixture::shot(module, QStringLiteral("hand_05_sorted"));

        // 预览: 李四 typed into the find box and Enter; 保存 through the file dialog; 关闭.
        WhenModal<TfmReportPreview>([&](TfmReportPreview *preview) {
            QVERIFY(activate(preview));
            typeInto(child<QLineEdit>(preview, "edtFind"), QStringLiteral("李四"));
            QTest::keyClick(child<QLineEdit>(preview, "edtFind"), Qt::Key_Return);
            foundPage = preview->FoundPage();
            TShellFixture::shot(preview, QStringLiteral("hand_06_found"));
            ChooseFileInNextDialog(xlsx);
            click(child<QToolButton>(preview, "btnExport"));
            click(child<QToolButton>(preview, "btnClose"));
            QVERIFY(!preview->isVisible());
        });
        click(child<QToolButton>(runner, "btnPreview"));
    });
    QCOMPARE(foundPage, 0);

    QCOMPARE(namesInWorkbook(xlsx, shown), shown);
}

QTEST_MAIN(tst_wReportScenario)
#include "tst_wReportScenario.moc"
