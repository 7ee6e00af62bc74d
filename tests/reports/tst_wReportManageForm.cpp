// The report runner and editor on their real controls: the runner queries at once or after its
// conditions, binds what is typed, sorts and previews; the editor stores what it shows, refuses
// what can never run or what the operator may not do, and asks before dropping changes.
#include "FormFixture.h"
#include "Hand.h"
#include "ReportFixtures.h"
#include "TestModal.h"
#include "TypeText.h"
#include "uTConditionPanelManager.h"
#include "uTReportManager.h"
#include "wConditionProcess.h"
#include "wReportDesigner.h"
#include "wReportManageForm.h"
#include "wReportQueryCondition.h"
#include "wTvxStringGrid.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

const QString kPatients = QStringLiteral("SELECT cPatientCode, cName, cGender FROM TPatientInfo WHERE 1=1 <%CONDITION%> ORDER BY cPatientCode");
const QString kNameCondition = QStringLiteral("否<value>姓名<value>NAME<value>and cName like 'NAME'<value><value><value>1");
const QString kGrid = QStringLiteral("cPatientCode<GRIDSETTING>编号<GRIDSETTING>80<GRIDTITLE>cName<GRIDSETTING>姓名<GRIDSETTING>90");

} // namespace

class tst_wReportManageForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void runnerWaitsForItsConditions();
    void escapeKeepsTheConditions();
    void acceptedConditionsLeadToTheResult_data();
    void acceptedConditionsLeadToTheResult();
    void runnerSortsAndPreviewsWithTheConditions();
    void runnerTakesAnEmployeeAndADepartment();
    void failedQueryLeavesNoRows_data();
    void failedQueryLeavesNoRows();
    void editorStoresWhatItShows();
    void saveRefusals_data();
    void saveRefusals();
    void changesAreAskedAbout();
    void deleteAsksAndTellsTheList();
    void kindWithoutRecordsIsWarnedAbout_data();
    void kindWithoutRecordsIsWarnedAbout();
    void designedTemplatePrintsAtOnce();
    void aReportWithoutItsRowPrintsNothing_data();
    void aReportWithoutItsRowPrintsNothing();
    void titleWidthIsTypedOrRefused_data();
    void titleWidthIsTypedOrRefused();
    void pageTabOrder_data();
    void pageTabOrder();
    void conditionSavedByKeys();

private:
    int addReport(const QString &name, const QString &sql, const QString &conditions, const QByteArray &templ = QByteArray());
    std::unique_ptr<TfmReportManageForm> newForm(int mode, int role = rrAdmin);
    QStringList column(TfmReportManageForm &form, int c) const;
    template <typename T>
    static T *child(QWidget *form, const char *name)
    {
        return form->findChild<T *>(QLatin1String(name));
    }
    //! Clicks a button as the operator does, through its guarded handler.
    static void press(QWidget *form, const char *name) { child<QAbstractButton>(form, name)->click(); }

    TConditionPanelManager kinds;
    TRecordingOutput *output = nullptr;
    std::unique_ptr<TReportOutput> previousOutput;
    std::unique_ptr<TFormFixture> fx;
    std::unique_ptr<TReportManager> manager;
    int deletedCalls = 0;
};

void tst_wReportManageForm::initTestCase()
{
    qInfo("database engine: %s", qPrintable(TTestDatabase::engineName()));
    RegisterStandardConditionKinds(kinds);
    ConditionPanelManager = &kinds;
    auto out = std::make_unique<TRecordingOutput>();
    output = out.get();
    previousOutput = InstallReportOutput(std::move(out));
}

void tst_wReportManageForm::cleanupTestCase()
{
    InstallReportOutput(std::move(previousOutput));
    ConditionPanelManager = nullptr;
}

void tst_wReportManageForm::init()
{
    fx = std::make_unique<TFormFixture>();
    for (const char *row : {"('P001', 'O''Brien', '男')", "('P002', '张三', '男')", "('P003', '李四', '女')", "('P004', '张五', '女')"})
        fx->db->exec(QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName, cGender) VALUES %1").arg(QString::fromUtf8(row)));
    output->previews.clear();
    output->prints.clear();
    deletedCalls = 0;
}

void tst_wReportManageForm::cleanup()
{
    VerifyModalsAnswered();
    manager.reset();
    fx.reset();
}

int tst_wReportManageForm::addReport(const QString &name, const QString &sql, const QString &conditions, const QByteArray &templ)
{
    TReport r(fx->db->connection());
    r.SetKey(QStringLiteral("Centre"));
    r.SetReportName(name);
    r.SetSqlStatement(sql + QStringLiteral("</m></d></s>"));
    r.SetCondition(conditions);
    r.SetGridTitle(kGrid);
    r.SetRight(rrGuest | rrAdmin);
    r.Save();
    if (!templ.isEmpty())
        r.SaveTemplate(templ);
    return r.ID();
}

std::unique_ptr<TfmReportManageForm> tst_wReportManageForm::newForm(int mode, int role)
{
    manager = TReportManager::CreateWithCompanyName(QStringLiteral("市第一人民医院"));
    manager->SetConnection(fx->db->connection());
    manager->Connect();
    manager->SetRole(role);
    manager->SetOperatorID(fx->op->key);
    manager->SetOperatorName(QStringLiteral("王营养师"));
    [&] { QVERIFY(manager->LoadReports()); }();
    return std::make_unique<TfmReportManageForm>(manager.get(), mode, [this] { ++deletedCalls; });
}

QStringList tst_wReportManageForm::column(TfmReportManageForm &form, int c) const
{
    QStringList out;
    const TReportGridModel *m = form.GridModel();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->data(m->index(r, c)).toString();
    return out;
}

// Would break if a report without conditions waited for a query, one with conditions ran
// without them, a typed apostrophe broke the query, Cancel dropped the rows shown, or a required
// condition let the dialog close.
void tst_wReportManageForm::runnerWaitsForItsConditions()
{
    const int plain = addReport(QStringLiteral("全部病员"), kPatients, QString());
    const int named = addReport(QStringLiteral("病员名单"), kPatients, kNameCondition);
    auto form = newForm(TfmReportManageForm::Runner);
    QVERIFY(form->SetReport(manager->ReportByID(plain)));
    QCOMPARE(column(*form, 1), (QStringList{"O'Brien", "张三", "李四", "张五"}));

    QVERIFY(form->SetReport(manager->ReportByID(named)));
    QCOMPARE(form->GridModel()->rowCount(), 0);
    const auto query = [&](const QString &typed, bool ok) {
        WhenModal<TfmReportQueryCondition>([typed, ok](TfmReportQueryCondition *d) {
            child<QLineEdit>(d, "edtValue")->setText(typed);
            child<QPushButton>(d, ok ? "btnOK" : "btnCancel")->click();
        });
        press(form.get(), "btnQuery");
    };
    query(QStringLiteral("O'Brien"), true);
    QCOMPARE(column(*form, 1), QStringList{"O'Brien"});
    query(QStringLiteral("张%"), true);
    QCOMPARE(column(*form, 1), (QStringList{"张三", "张五"}));
    query(QStringLiteral("李四"), false);
    QCOMPARE(column(*form, 1), (QStringList{"张三", "张五"}));
    QCOMPARE(child<QTableView>(form.get(), "grdQuery")->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("姓名"));

    // A required condition left empty keeps the dialog open with its message.
    TReport required(fx->db->connection());
    required.SetID(named);
    required.Load();
    required.SetCondition(QString(kNameCondition).replace(QStringLiteral("否"), QStringLiteral("是")));
    required.Save();
    manager->LoadReports();
    QVERIFY(form->SetReport(manager->ReportByID(named)));
    WhenModal<TfmReportQueryCondition>([this](TfmReportQueryCondition *d) {
        child<QPushButton>(d, "btnOK")->click();
        QVERIFY(d->isVisible());
        QCOMPARE(fx->messages.texts().value(0), QStringLiteral("“姓名”信息必须设定。请提供相应的信息。"));
        d->reject();
    });
    press(form.get(), "btnQuery");
    QCOMPARE(form->GridModel()->rowCount(), 0);
}

void tst_wReportManageForm::acceptedConditionsLeadToTheResult_data()
{
    QTest::addColumn<bool>("byMouse");
    QTest::newRow("查询 by Enter") << false;
    QTest::newRow("查询 clicked") << true;
}

// Would break if the focus stayed on 查询 after the conditions were accepted, where every further
// Enter asked for them again, instead of going on to the result.
void tst_wReportManageForm::acceptedConditionsLeadToTheResult()
{
    QFETCH(bool, byMouse);
    const int named = addReport(QStringLiteral("病员名单"), kPatients, kNameCondition);
    auto form = newForm(TfmReportManageForm::Runner);
    QVERIFY(form->SetReport(manager->ReportByID(named)));
    form->resize(900, 600);
    form->show();
    QVERIFY(activate(form.get()));
    auto *query = child<QAbstractButton>(form.get(), "btnQuery");
    WhenModal<TfmReportQueryCondition>([](TfmReportQueryCondition *d) {
        QVERIFY(activate(d));
        typeKeys(QApplication::focusWidget(), QStringLiteral("O%"));
        QCOMPARE(::press(Qt::Key_Return), child<QPushButton>(d, "btnOK"));
        ::press(Qt::Key_Return);
    });
    if (byMouse) {
        click(query);
    } else {
        QVERIFY(tabTo(query));
        ::press(Qt::Key_Return);
    }
    QVERIFY(VerifyModalsAnswered());
    QVERIFY(activate(form.get()));
    QCOMPARE(column(*form, 1), QStringList{"O'Brien"});
    QCOMPARE(QApplication::focusWidget(), child<QWidget>(form.get(), "grdQuery"));
    // Enter goes on from the result without asking for the conditions again (an unexpected dialog
    // fails the test).
    ::press(Qt::Key_Return);
    QVERIFY(VerifyModalsAnswered());
    QCOMPARE(column(*form, 1), QStringList{"O'Brien"});
}

// Would break if Esc in the condition dialog hid only its conditions: the dialog showed empty from
// then on while its values went on filtering every query, or it dropped the result shown.
void tst_wReportManageForm::escapeKeepsTheConditions()
{
    const int named = addReport(QStringLiteral("病员名单"), kPatients, kNameCondition);
    auto form = newForm(TfmReportManageForm::Runner);
    QVERIFY(form->SetReport(manager->ReportByID(named)));
    form->show();
    auto *query = child<QAbstractButton>(form.get(), "btnQuery");
    // 查询 by keys; the answer closes the dialog that opens in the value.
    const auto queryBy = [&](const std::function<void(TfmReportQueryCondition *, QLineEdit *)> &answer) {
        WhenModal<TfmReportQueryCondition>([answer](TfmReportQueryCondition *d) {
            QVERIFY(activate(d));
            auto *value = child<QLineEdit>(d, "edtValue");
            QVERIFY(value->isVisible());
            QCOMPARE(QApplication::focusWidget(), value);
            answer(d, value);
            QVERIFY2(!d->isVisible(), "the dialog stayed open");
        });
        QVERIFY(activate(form.get()));
        QVERIFY(tabTo(query));
        ::press(Qt::Key_Space);
        QVERIFY(VerifyModalsAnswered());
    };
    // Typed over the value, then Enter on to 确定 and Enter there: the conditions are the
    // dialog's own content, so Enter's walk goes on from them to the dialog's buttons.
    const auto typeAndConfirm = [](TfmReportQueryCondition *d, QLineEdit *value, const QString &typed) {
        QTest::keyClick(value, Qt::Key_A, Qt::ControlModifier);
        typeKeys(value, typed);
        QCOMPARE(::press(Qt::Key_Return), child<QPushButton>(d, "btnOK"));
        ::press(Qt::Key_Return);
    };
    queryBy([&](TfmReportQueryCondition *d, QLineEdit *value) { typeAndConfirm(d, value, QStringLiteral("张%")); });
    QCOMPARE(column(*form, 1), (QStringList{"张三", "张五"}));

    // Esc in the value cancels the dialog as a whole, and what was typed there with it: the
    // preview after it prints what the grid shows.
    QPointer<TfmConditionProcess> conditions;
    queryBy([&conditions](TfmReportQueryCondition *d, QLineEdit *value) {
        conditions = d->ConditionForm();
        QTest::keyClick(value, Qt::Key_A, Qt::ControlModifier);
        typeKeys(value, QStringLiteral("李%"));
        ::press(Qt::Key_Escape);
    });
    QVERIFY(conditions);
    QVERIFY2(!conditions->isHidden(), "Esc hid the conditions inside their dialog");
    QCOMPARE(column(*form, 1), (QStringList{"张三", "张五"}));
    QVERIFY(activate(form.get()));
    QVERIFY(tabTo(child<QAbstractButton>(form.get(), "btnPreview")));
    ::press(Qt::Key_Space);
    QCOMPARE(output->previews.size(), size_t(1));
    const QStringList printed = PageTexts(output->previews[0], 0);
    QVERIFY2(printed.contains(QStringLiteral("张三")) && !printed.contains(QStringLiteral("李四")), qPrintable(printed.join(u'|')));
    QCOMPARE(column(*form, 1), (QStringList{"张三", "张五"}));

    // The next query shows what filters it, and changed there, filters by the change.
    queryBy([&](TfmReportQueryCondition *d, QLineEdit *value) {
        QCOMPARE(value->text(), QStringLiteral("张%"));
        typeAndConfirm(d, value, QStringLiteral("O%"));
    });
    QCOMPARE(column(*form, 1), QStringList{"O'Brien"});
    QVERIFY(fx->messages.texts().isEmpty());
}

// Would break if the title click did not alternate, the preview lacked the rows or the
// condition's value, or a report not designed yet could not be previewed.
void tst_wReportManageForm::runnerSortsAndPreviewsWithTheConditions()
{
    TReportTemplate t;
    TReportBand data = Band(TBandType::MasterData, 6, {TextObject(0, 0, 100, 6, QStringLiteral("[cName]"))});
    data.dataSet = ReportNames::Master;
    t.bands << Band(TBandType::Title, 10, {TextObject(0, 0, 100, 10, QStringLiteral("姓名：[NAME]"))}) << data;
    const int designed = addReport(QStringLiteral("病员名单"), kPatients, kNameCondition, t.ToXml());
    const int plain = addReport(QStringLiteral("全部病员"), kPatients, QString());
    auto form = newForm(TfmReportManageForm::Runner);

    QVERIFY(form->SetReport(manager->ReportByID(designed)));
    WhenModal<TfmReportQueryCondition>([](TfmReportQueryCondition *d) {
        child<QLineEdit>(d, "edtValue")->setText(QStringLiteral("张%"));
        child<QPushButton>(d, "btnOK")->click();
    });
    press(form.get(), "btnQuery");
    form->grdQueryTitleClick(1);
    QCOMPARE(column(*form, 1), (QStringList{"张三", "张五"}));
    form->grdQueryTitleClick(1);
    QCOMPARE(column(*form, 1), (QStringList{"张五", "张三"}));
    QCOMPARE(form->GridModel()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("姓名↓"));
    press(form.get(), "btnPreview");
    QCOMPARE(output->previews.size(), size_t(1));
    // The preview queries again and prints the rows in the order the grid shows.
    QCOMPARE(PageTexts(output->previews[0], 0), (QStringList{"姓名：张%", "张五", "张三"}));
    QCOMPARE(form->GridModel()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("姓名↓"));
    QVERIFY(fx->messages.texts().isEmpty());

    // Not designed yet: the grid's columns as a table.
    QVERIFY(form->SetReport(manager->ReportByID(plain)));
    press(form.get(), "btnPrint");
    QCOMPARE(output->prints.size(), size_t(1));
    const QStringList printed = PageTexts(output->prints[0], 0);
    QVERIFY(printed.contains(QStringLiteral("全部病员")));
    QVERIFY(printed.contains(QStringLiteral("姓名")));
    QVERIFY2(printed.contains(QStringLiteral("O'Brien")), qPrintable(printed.join(QLatin1Char('|'))));
}

void tst_wReportManageForm::failedQueryLeavesNoRows_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("query") << QStringLiteral("btnQuery");
    QTest::newRow("preview") << QStringLiteral("btnPreview");
    QTest::newRow("print") << QStringLiteral("btnPrint");
}

// Would break if a query that cannot be read (a table gone, a session the server ended) left the
// rows of the earlier query in the grid, previewed or printed them, stayed silent, or said a
// general text in place of the lost connection.
void tst_wReportManageForm::failedQueryLeavesNoRows()
{
    QFETCH(QString, button);
    const int plain = addReport(QStringLiteral("全部病员"), kPatients, QString());
    auto form = newForm(TfmReportManageForm::Runner);
    QVERIFY(form->SetReport(manager->ReportByID(plain)));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCOMPARE(form->GridModel()->rowCount(), 4);
    if (fx->db->isPostgres())
        fx->db->EndSessions();
    else
        fx->db->exec(QStringLiteral("ALTER TABLE TPatientInfo RENAME TO TPatientInfoGone"));
    QTest::mouseClick(child<QAbstractButton>(form.get(), qPrintable(button)), Qt::LeftButton);
    QCOMPARE(form->GridModel()->rowCount(), 0);
    QCOMPARE(output->previews.size() + output->prints.size(), size_t(0));
    const QString said = fx->messages.texts().join(QLatin1Char('\n'));
    QVERIFY2(said.contains(fx->db->isPostgres() ? QStringLiteral("连接已断开") : QStringLiteral("数据库操作出现错误")),
             qPrintable(said));
}

// Would break if the employee or department condition bound another key than the one chosen,
// a typed employee code found a contact person or nothing, the text condition's quote or
// wildcard misled the query beside them, or the report printed no name for the employee.
void tst_wReportManageForm::runnerTakesAnEmployeeAndADepartment()
{
    for (const char *row : {"('1001', '张医生', 1)", "('1002', '李护士', 1)", "('1003', '赵联系', 2)"})
        fx->db->exec(QStringLiteral("INSERT INTO BaseLinkMan (cCode, cShow, cType) VALUES %1").arg(QString::fromUtf8(row)));
    for (const char *row : {"('01', '营养科')", "('02', '内科')"})
        fx->db->exec(QStringLiteral("INSERT INTO BaseDepartment (cCode, cShortName) VALUES %1").arg(QString::fromUtf8(row)));
    const auto key = [this](const QString &sql) { return fx->scalarInt(sql); };
    const int doctor = key(QStringLiteral("SELECT cID FROM BaseLinkMan WHERE cCode = '1001'"));
    const int nurse = key(QStringLiteral("SELECT cID FROM BaseLinkMan WHERE cCode = '1002'"));
    const int internal = key(QStringLiteral("SELECT cID FROM BaseDepartment WHERE cCode = '02'"));
    fx->db->exec(QStringLiteral("INSERT INTO BaseEmployeeDepartment (cEmployeeID, cDepartmentID) VALUES (%1, %2), (%3, %4)")
                     .arg(doctor)
                     .arg(key(QStringLiteral("SELECT cID FROM BaseDepartment WHERE cCode = '01'")))
                     .arg(nurse)
                     .arg(internal));
    fx->db->exec(QStringLiteral("UPDATE TPatientInfo SET cCreatorID = %1 WHERE cPatientCode IN ('P001', 'P002')").arg(doctor));
    fx->db->exec(QStringLiteral("UPDATE TPatientInfo SET cCreatorID = %1 WHERE cPatientCode IN ('P003', 'P004')").arg(nurse));
    const QString conditions =
        QString(kNameCondition) + QStringLiteral("<condition>否<value>录入人员<value>CREATOR<value>and cCreatorID=CREATOR<value><value><value>4"
                                                 "<condition>否<value>部门<value>DEPT<value>and cCreatorID IN (SELECT cEmployeeID FROM "
                                                 "BaseEmployeeDepartment WHERE cDepartmentID=DEPT AND cDeleteFlag=0)<value><value><value>6");
    const int report = addReport(QStringLiteral("病员名单"), kPatients, conditions);
    auto form = newForm(TfmReportManageForm::Runner);
    QVERIFY(form->SetReport(manager->ReportByID(report)));

    const auto query = [&](const QString &name, const QString &employeeCode, const QString &department) {
        QString printedEmployee;
        WhenModal<TfmReportQueryCondition>([&](TfmReportQueryCondition *d) {
            child<QLineEdit>(d, "edtValue")->setText(name);
            // The dialog keeps the previous query's input: Backspace clears the employee first.
            auto *code = child<QLineEdit>(d, "edtCode");
            QTest::keyClick(code, Qt::Key_Backspace);
            if (!employeeCode.isEmpty()) {
                QTest::keyClicks(code, employeeCode);
                QTest::keyClick(code, Qt::Key_Return);
            }
            auto *departments = child<QComboBox>(d, "cboValue");
            departments->setCurrentIndex(department.isEmpty() ? -1 : departments->findText(department, Qt::MatchEndsWith));
            child<QPushButton>(d, "btnOK")->click();
            printedEmployee = d->ConditionForm()->ReportVariables().value(QStringLiteral("CREATOR"));
        });
        press(form.get(), "btnQuery");
        return printedEmployee;
    };
    QCOMPARE(query(QStringLiteral("张%"), QStringLiteral("1002"), QString()), QStringLiteral("1002 李护士"));
    QCOMPARE(column(*form, 1), QStringList{"张五"});
    query(QStringLiteral("O'Brien"), QStringLiteral("1001"), QString());
    QCOMPARE(column(*form, 1), QStringList{"O'Brien"});
    // A contact person's code finds no employee: the choice stays empty and the list unfiltered.
    query(QString(), QStringLiteral("1003"), QString());
    QCOMPARE(column(*form, 1).size(), 4);
    query(QString(), QString(), QStringLiteral("内科"));
    QCOMPARE(column(*form, 1), (QStringList{"李四", "张五"}));
    QVERIFY2(fx->messages.texts().isEmpty(), qPrintable(fx->messages.texts().join(QLatin1Char('|'))));
}

// Would break if rights, conditions or grid columns were stored other than shown, a gap in the
// condition grid did not end the list, or the editor let a variable inside a longer name through.
void tst_wReportManageForm::editorStoresWhatItShows()
{
    auto form = newForm(TfmReportManageForm::Editor);
    const int index = manager->NewReport();
    QVERIFY(form->SetReport(manager->ReportAt(index)));
    child<QLineEdit>(form.get(), "edtReportName")->setText(QStringLiteral("病员名单"));
    child<QPlainTextEdit>(form.get(), "edtSQL_Main")->setPlainText(QStringLiteral("SELECT cName FROM TPatientInfo WHERE 1=1 "));
    child<QPlainTextEdit>(form.get(), "edtSQL_Main")->moveCursor(QTextCursor::End);
    child<QPlainTextEdit>(form.get(), "edtSQL_Main")->setFocus();
    press(form.get(), "btnConditionTagInsert");
    auto *rights = child<QListWidget>(form.get(), "clbRight");
    QCOMPARE(rights->item(2)->text(), QStringLiteral("营养师"));
    rights->item(0)->setCheckState(Qt::Checked);
    rights->item(5)->setCheckState(Qt::Checked);

    const auto addCondition = [&](int kind, const QString &caption, const QString &variable, const QString &master) {
        auto *kinds = child<QComboBox>(form.get(), "cbConditionType");
        kinds->setCurrentIndex(kinds->findData(kind));
        child<QLineEdit>(form.get(), "edtConditionCaption")->setText(caption);
        child<QLineEdit>(form.get(), "edtConditionVarName")->setText(variable);
        child<QLineEdit>(form.get(), "edtConditionSQLMain")->setText(master);
        press(form.get(), "btnConditionOK");
    };
    addCondition(1, QStringLiteral("姓名"), QStringLiteral("NAME"), QStringLiteral("and cName like 'NAME'"));
    addCondition(4, QStringLiteral("病员"), QStringLiteral("ID"), QStringLiteral("and cPatientID=ID"));
    QVERIFY(fx->messages.texts().value(0).contains(QStringLiteral("cPatientID")));
    QCOMPARE(child<QLineEdit>(form.get(), "edtConditionVarName")->text(), QStringLiteral("ID")); // kept for correction
    press(form.get(), "btnConditionCancel");
    addCondition(2, QStringLiteral("年龄"), QStringLiteral("AGE"), QStringLiteral("and cAge>AGE"));
    auto *grid = child<TvxStringGrid>(form.get(), "grdConditions");
    // A gap between two rows: only the rows above it are stored.
    grid->SetCells(8, 4, QStringLiteral("1"));
    grid->SetCells(3, 4, QStringLiteral("孤立"));

    child<QLineEdit>(form.get(), "edtTitle_FieldName")->setText(QStringLiteral("cName"));
    child<QLineEdit>(form.get(), "edtTitle_Caption")->setText(QStringLiteral("姓名"));
    child<QLineEdit>(form.get(), "edtTitle_Width")->setText(QStringLiteral("90"));
    press(form.get(), "btnGridTitleOK");
    press(form.get(), "btnSave");
    QCOMPARE(fx->messages.texts().last(), QStringLiteral("报表已保存！"));

    const int id = form->Report()->ID();
    TReport stored(fx->db->connection());
    stored.SetID(id);
    stored.Load();
    QCOMPARE(stored.Right(), 33);
    QCOMPARE(stored.OperatorID(), fx->op->key);
    QCOMPARE(stored.SqlStatement(), QStringLiteral("SELECT cName FROM TPatientInfo WHERE 1=1 <%CONDITION%></m></d></s>"));
    QCOMPARE(stored.Condition(), QStringLiteral("否<value>姓名<value>NAME<value>and cName like 'NAME'<value><value><value>1<condition>"
                                                "否<value>年龄<value>AGE<value>and cAge>AGE<value><value><value>2"));
    QCOMPARE(stored.GridTitle(), QStringLiteral("cName<GRIDSETTING>姓名<GRIDSETTING>90"));

    // Shown again from the database: exactly the two rights are checked.
    manager->LoadReports();
    QVERIFY(form->SetReport(manager->ReportByID(id)));
    QList<int> checked;
    for (int i = 0; i < rights->count(); ++i)
        if (rights->item(i)->checkState() == Qt::Checked)
            checked << i;
    QCOMPARE(checked, (QList<int>{0, 5}));
    QVERIFY(!form->HasUnsavedInput());
}

void tst_wReportManageForm::saveRefusals_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");
    QTest::newRow("second statement") << int(rrAdmin) << kPatients + QStringLiteral("; DELETE FROM TPatientInfo") << "不能包含第二条语句";
    QTest::newRow("write statement") << int(rrAdmin) << "DELETE FROM TPatientInfo" << "只能是 SELECT 语句";
    QTest::newRow("dietitian without the administrator role") << 4 << kPatients << "只有管理员可以保存报表。";
}

// Would break if a statement that can never run, or a save by an operator without the
// administrator role, reached the database.
void tst_wReportManageForm::saveRefusals()
{
    QFETCH(int, role);
    QFETCH(QString, sql);
    QFETCH(QString, message);
    const int id = addReport(QStringLiteral("病员名单"), kPatients, QString());
    auto form = newForm(TfmReportManageForm::Editor, role);
    QVERIFY(form->SetReport(manager->ReportByID(id)));
    child<QPlainTextEdit>(form.get(), "edtSQL_Main")->setPlainText(sql);
    // The button follows the role; the manager refuses even when the handler is called directly.
    QCOMPARE(child<QAbstractButton>(form.get(), "btnSave")->isEnabled(), (role & rrAdmin) != 0);
    RunGuarded(form.get(), [&] { form->btnSaveClick(); });
    QVERIFY2(fx->messages.texts().value(0).contains(message), qPrintable(fx->messages.texts().join(QLatin1Char('|'))));
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cSqlStatement FROM SystemReports WHERE cID = %1").arg(id)).toString(),
             kPatients + QStringLiteral("</m></d></s>"));
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT COUNT(*) FROM TPatientInfo")).toInt(), 4);
}

// Would break if showing another report or closing dropped typed changes without a question,
// or a No let them go anyway.
void tst_wReportManageForm::changesAreAskedAbout()
{
    const int first = addReport(QStringLiteral("甲"), kPatients, QString());
    const int second = addReport(QStringLiteral("乙"), kPatients, QString());
    auto form = newForm(TfmReportManageForm::Editor);
    QVERIFY(form->SetReport(manager->ReportByID(first)));
    QVERIFY(form->SetReport(manager->ReportByID(second)));
    QVERIFY(fx->messages.texts().isEmpty());

    child<QLineEdit>(form.get(), "edtReportName")->setText(QStringLiteral("乙（改）"));
    fx->messages.sink().answers = {TMessageSink::No};
    QVERIFY(!form->SetReport(manager->ReportByID(first)));
    QCOMPARE(fx->messages.texts(), QStringList{QStringLiteral("数据已更改但还没有保存，确认要关闭吗？")});
    QCOMPARE(form->Report()->ID(), second);
    QCOMPARE(child<QLineEdit>(form.get(), "edtReportName")->text(), QStringLiteral("乙（改）"));
    fx->messages.sink().answers = {TMessageSink::Yes};
    QVERIFY(form->SetReport(manager->ReportByID(first)));
    QCOMPARE(child<QLineEdit>(form.get(), "edtReportName")->text(), QStringLiteral("甲"));
}

// Would break if a delete went without asking, did not tell the report list, left the report
// live, or an unsaved report could be deleted.
void tst_wReportManageForm::deleteAsksAndTellsTheList()
{
    const int id = addReport(QStringLiteral("待删除"), kPatients, QString());
    auto form = newForm(TfmReportManageForm::Editor);
    QVERIFY(form->SetReport(manager->ReportAt(manager->NewReport())));
    press(form.get(), "btnDelete");
    QCOMPARE(fx->messages.texts(), QStringList{QStringLiteral("当前报表并未保存，不能执行删除操作！")});

    QVERIFY(form->SetReport(manager->ReportByID(id)));
    fx->messages.sink().entries.clear();
    fx->messages.sink().answers = {TMessageSink::No};
    press(form.get(), "btnDelete");
    QCOMPARE(deletedCalls, 0);
    press(form.get(), "btnDelete");
    QCOMPARE(fx->messages.texts(), (QStringList{QStringLiteral("确定删除报表：待删除吗？"), QStringLiteral("确定删除报表：待删除吗？"),
                                                QStringLiteral("报表已删除！")}));
    QCOMPARE(deletedCalls, 1);
    QCOMPARE(fx->db->scalar(QStringLiteral("SELECT cDeleteFlag FROM SystemReports WHERE cID = %1").arg(id)).toInt(), 1);
}

void tst_wReportManageForm::kindWithoutRecordsIsWarnedAbout_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("warned");
    QTest::newRow("check-out date") << 15 << true;
    QTest::newRow("text") << 1 << false;
}

// Would break if the editor let the check-out date kind, which no table of this system fills,
// be chosen without saying that it will never have a value.
void tst_wReportManageForm::kindWithoutRecordsIsWarnedAbout()
{
    QFETCH(int, kind);
    QFETCH(bool, warned);
    auto form = newForm(TfmReportManageForm::Editor);
    QVERIFY(form->SetReport(manager->ReportAt(manager->NewReport())));
    auto *kinds = child<QComboBox>(form.get(), "cbConditionType");
    kinds->setCurrentIndex(kinds->findData(kind));
    Q_EMIT kinds->activated(kinds->currentIndex());
    QCOMPARE(fx->messages.texts().size(), warned ? 1 : 0);
    if (warned)
        QVERIFY(fx->messages.texts().first().contains(QStringLiteral("结帐日")));
}

// Would break if the design button still showed a notice, the designer lacked the report's rows,
// a moved field was not stored, the next preview did not show it, the datasets stayed open after
// the design, or a report not stored yet opened the designer.
void tst_wReportManageForm::designedTemplatePrintsAtOnce()
{
    TReportTemplate t;
    TReportBand data = Band(TBandType::MasterData, 8, {TextObject(0, 0, 40, 6, QStringLiteral("[cName]"))});
    t.bands << data;
    const int id = addReport(QStringLiteral("病员名单"), kPatients, QString(), t.ToXml());
    auto form = newForm(TfmReportManageForm::Editor);
    QVERIFY(form->SetReport(manager->ReportByID(id)));
    auto previous = InstallReportDesigner(std::make_unique<TReportDesignerWindows>());

    bool opened = false;
    QStringList fields;
    WhenModal<TfmReportDesigner>([&](TfmReportDesigner *d) {
        opened = true;
        auto *list = child<QTreeWidget>(d, "lvFields");
        for (QTreeWidgetItem *item : list->findItems(QStringLiteral("c"), Qt::MatchStartsWith | Qt::MatchRecursive))
            fields << item->text(0);
        // Drag the name 20 mm to the right.
        TReportDesignCanvas *canvas = d->Canvas();
        const QPointF from = canvas->ObjectRect(0, 0).center();
        const QPointF to = from + QPointF(20 * canvas->PixelsPerMm(), 0);
        for (const auto &[type, at, held] : {std::tuple{QEvent::MouseButtonPress, from, Qt::LeftButton},
                                             std::tuple{QEvent::MouseMove, (from + to) / 2, Qt::LeftButton},
                                             std::tuple{QEvent::MouseMove, to, Qt::LeftButton},
                                             std::tuple{QEvent::MouseButtonRelease, to, Qt::NoButton}}) {
            QMouseEvent e(type, at, canvas->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          Qt::MouseButtons(held), Qt::NoModifier);
            QApplication::sendEvent(canvas, &e);
        }
        fx->messages.sink().answers << TMessageSink::Yes;
        d->findChild<QAction *>(QStringLiteral("actSave"))->trigger();
        d->close();
    });
    press(form.get(), "btnDesign");
    InstallReportDesigner(std::move(previous));
    QVERIFY(opened);
    // Spelled as the report's SQL writes them, also where PostgreSQL answers in lower case.
    QCOMPARE(fields, (QStringList{"cPatientCode", "cName", "cGender"}));
    QVERIFY2(!fx->messages.texts().isEmpty() && fx->messages.texts().first().startsWith(QStringLiteral("要将报表保存回数据库吗")),
             qPrintable(fx->messages.texts().join(QLatin1Char('|'))));
    QCOMPARE(fx->messages.texts().size(), 1);
    QVERIFY(!form->Data().Master()->Active());

    TReport stored(fx->db->connection());
    stored.SetID(id);
    QCOMPARE(TReportTemplate::FromXml(stored.ReadTemplate()).bands[0].objects[0].rect.x(), 20.0);
    press(form.get(), "btnPreview");
    QCOMPARE(output->previews.size(), size_t(1));
    const auto name = FindText(output->previews[0], 0, QStringLiteral("O'Brien"));
    QVERIFY(name);
    TReportTemplate plainPage;
    QCOMPARE(name->rect.x(), plainPage.page.leftMargin + 20.0);

    // A report not stored yet is refused before any designer opens.
    fx->messages.sink().entries.clear();
    manager->NewReport();
    QVERIFY(form->SetReport(manager->ReportAt(int(manager->ReportList().size()) - 1)));
    press(form.get(), "btnDesign");
    QCOMPARE(fx->messages.texts(), QStringList{QStringLiteral("当前报表并未保存，不能进行设计操作！")});
}

void tst_wReportManageForm::aReportWithoutItsRowPrintsNothing_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("button");
    QTest::newRow("not saved yet, preview") << false << "btnPreview";
    QTest::newRow("not saved yet, print") << false << "btnPrint";
    QTest::newRow("gone in between, preview") << true << "btnPreview";
    QTest::newRow("gone in between, print") << true << "btnPrint";
}

// Would break if a report with no row behind it reported a deletion, or printed anything.
void tst_wReportManageForm::aReportWithoutItsRowPrintsNothing()
{
    QFETCH(bool, stored);
    QFETCH(QString, button);
    auto form = newForm(TfmReportManageForm::Editor);
    form->show();
    if (stored) {
        const int id = addReport(QStringLiteral("病员名单"), kPatients, QString(), SampleTemplate(QStringLiteral("病员名单")));
        manager->LoadReports();
        QVERIFY(form->SetReport(manager->ReportByID(id)));
        fx->db->exec(QStringLiteral("DELETE FROM SystemReports WHERE cID = %1").arg(id));
    } else {
        QVERIFY(form->SetReport(manager->ReportAt(manager->NewReport())));
        auto *sql = child<QPlainTextEdit>(form.get(), "edtSQL_Main");
        sql->setFocus();
        QTest::keyClicks(sql, QStringLiteral("SELECT cName FROM TPatientInfo"));
    }
    fx->messages.sink().entries.clear();
    QTest::mouseClick(child<QAbstractButton>(form.get(), button.toLatin1().constData()), Qt::LeftButton);
    // The queries ran; nothing was shown, printed or said.
    QVERIFY(child<QPlainTextEdit>(form.get(), "edtDebugInfo")->toPlainText().contains(QStringLiteral("主查询：SELECT")));
    QVERIFY2(fx->messages.texts().isEmpty(), qPrintable(fx->messages.texts().join(QLatin1Char('|'))));
    QCOMPARE(output->previews.size(), size_t(0));
    QCOMPARE(output->prints.size(), size_t(0));
}

void tst_wReportManageForm::titleWidthIsTypedOrRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("refusal");
    const QString range = QStringLiteral("宽度只能是1到5000之间的整数，“%1”不能输入。");
    QTest::newRow("whole number") << "120" << "120" << QString();
    QTest::newRow("decimal point") << "120." << "100" << range.arg(QStringLiteral("120."));
    QTest::newRow("above the range") << "6000" << "100" << range.arg(QStringLiteral("6000"));
    QTest::newRow("zero") << "0" << "100" << range.arg(QStringLiteral("0"));
    QTest::newRow("letters are not taken") << "12a" << "12" << QString();
}

// Breaks when a typed width is changed without a word ("120.5" became a 1205-pixel column) or
// a refused one is kept in part.
void tst_wReportManageForm::titleWidthIsTypedOrRefused()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, refusal);
    auto form = newForm(2);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QTabBar *tabs = child<QTabWidget>(form.get(), "plReportManager")->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    auto *width = child<QLineEdit>(form.get(), "edtTitle_Width");
    QCOMPARE(width->text(), QStringLiteral("100"));
    QTest::mouseClick(width, Qt::LeftButton);
    QTest::keyClick(width, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(width, typed);
    QCOMPARE(width->text(), shown);
    QCOMPARE(fx->messages.texts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
}

void tst_wReportManageForm::pageTabOrder_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("stops");
    QTest::newRow("数据来源") << 1 << QStringList{"edtSQL_Main", "edtSQL_Detail", "edtSQL_Sum", "btnConditionTagInsert"};
    QTest::newRow("查询网格标题") << 2
                                  << QStringList{"grdTitlePreview", "edtTitle_FieldName", "edtTitle_Caption", "edtTitle_Width",
                                                 "btnGridTitleOK", "btnGridTitleCancel", "btnClear"}; // 删除: no title taken
    QTest::newRow("条件设置") << 3
                              << QStringList{"grdConditions", "cbConditionType", "edtConditionCaption", "edtConditionVarName",
                                             "edtConditionSQLMain", "edtConditionSQLDetail", "edtConditionSQLSum", "chkNeeded",
                                             "btnConditionOK", "btnConditionCancel", "btnConditionDelete"};
}

// Breaks when Tab on a page of the editor skips a command or a list the page shows, or goes
// through them out of their reading order (the list between a line's 保存 and 取消).
void tst_wReportManageForm::pageTabOrder()
{
    QFETCH(int, page);
    QFETCH(QStringList, stops);
    auto form = newForm(TfmReportManageForm::Editor);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    auto *pages = child<QTabWidget>(form.get(), "plReportManager");
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(page).center());
    auto *first = form->findChild<QWidget *>(stops.first());
    QTest::mouseClick(qobject_cast<QAbstractScrollArea *>(first) ? qobject_cast<QAbstractScrollArea *>(first)->viewport() : first,
                      Qt::LeftButton);
    QStringList walked;
    for (QWidget *at = QApplication::focusWidget(); at && pages->widget(page)->isAncestorOf(at) && walked.size() < 30;
         at = QApplication::focusWidget()) {
        walked << at->objectName();
        QTest::keyClick(at, Qt::Key_Tab);
    }
    QCOMPARE(walked, stops);
}

// Breaks when Enter on a condition line's 保存 leaves the focus anywhere but where the next
// condition is begun, or the line typed by keys alone does not reach the list.
void tst_wReportManageForm::conditionSavedByKeys()
{
    auto form = newForm(TfmReportManageForm::Editor);
    const int index = manager->NewReport();
    QVERIFY(form->SetReport(manager->ReportAt(index)));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    auto *pages = child<QTabWidget>(form.get(), "plReportManager");
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(3).center());
    auto *kind = child<QComboBox>(form.get(), "cbConditionType");
    QVERIFY(tabTo(kind));
    QCOMPARE(kind->currentData().toInt(), 1);
    QTest::keyClick(kind, Qt::Key_Tab);
    TypeText(QApplication::focusWidget(), QStringLiteral("姓名"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("NAME"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("and cName like 'NAME'"));
    auto *save = child<QAbstractButton>(form.get(), "btnConditionOK");
    QVERIFY(tabTo(save));
    QTest::keyClick(save, Qt::Key_Return);
    QVERIFY(fx->messages.texts().isEmpty());
    auto *grid = child<TvxStringGrid>(form.get(), "grdConditions");
    QCOMPARE(grid->Cells(3, 1), QStringLiteral("姓名"));
    QCOMPARE(QApplication::focusWidget(), kind);
    QVERIFY(child<QLineEdit>(form.get(), "edtConditionCaption")->text().isEmpty());
}

QTEST_MAIN(tst_wReportManageForm)
#include "tst_wReportManageForm.moc"
