// The roads of a working day taken by keyboard alone: no mouse at all, the program's own message
// boxes answered with Enter. A patient registered after the empty name was refused, an evaluation
// item's range changed, a tag kept, a department, an employee and a depot created, a patient's
// customised one-day menu of three meals built, saved and evaluated. Each road ends in the
// database.
#include "RealMessageBoxes.h"
#include "ShellWithPatient.h"
#include "uTBaseDepartment.h"
#include "uTBaseDepot.h"
#include "uTBaseEmployee.h"
#include "uTReport.h"
#include "uTRecipe.h"
#include "uTReportData.h"
#include "wBaseDepartment.h"
#include "wBaseDepot.h"
#include "wBaseEmployee.h"
#include "wBriefnessMenu_patient.h"
#include "wExamineItem.h"
#include "wExchange.h"
#include "wExamineItemManager.h"
#include "wMedicalPatient.h"
#include "wMedicalPatientInfo.h"
#include "wNutritionalAssessmentManager.h"
#include "wNutritionalAssessmentWizard.h"
#include "wReportManageForm.h"
#include "wReportManager.h"
#include "wReportQueryCondition.h"
#include "wRecipe.h"
#include "wReportService.h"
#include "wSelectFood.h"
#include "wTagManage.h"
#include "wTvxCurEdit.h"
#include "wqrFuntionPanel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace {

//! Every message box of the road answered with Enter on the button it gives the focus; their
//! texts, in order.
class TEnterOnEveryBox
{
public:
    TEnterOnEveryBox()
        : m_standing(WhenEveryModal<QMessageBox>([this](QMessageBox *box) {
              texts << box->text();
              activate(box);
              QWidget *focused = QApplication::focusWidget();
              QTest::keyClick(focused && box->isAncestorOf(focused) ? focused : box, Qt::Key_Return);
          }))
    {
    }
    QStringList texts;

private:
    TRealMessageBoxes m_boxes;
    std::unique_ptr<TestModal::TStanding> m_standing;
};

//! Presses the key on the control that has the focus.
void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    press(k, modifiers);
}

//! Tabs to the control and presses Enter on it.
bool enterOn(QWidget *target)
{
    if (!tabTo(target))
        return false;
    key(Qt::Key_Return);
    return true;
}

//! Tabs to the field and types over what it holds.
bool typeAt(QWidget *field, const QString &text)
{
    if (!tabTo(field))
        return false;
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    typeKeys(field, text);
    return true;
}

//! Moves the grid's current row with the arrow keys to the first row whose cell under the key
//! starts with the text (the grid has the focus); false when no row does.
bool arrowTo(TvxStringGrid *grid, const QString &columnKey, const QString &text)
{
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < grid->RowCount(); ++i) {
        if (grid->GetCellByKey(columnKey, grid->Row()).startsWith(text))
            return true;
        QTest::keyClick(grid, Qt::Key_Down);
    }
    QTest::qFail(qPrintable(QStringLiteral("no row %1 in %2").arg(text, grid->objectName())), __FILE__, __LINE__);
    return false;
}

//! Takes the module's function by keys: Tab to the function bar (one stop, at its current
//! function), the arrow keys along it to the function, Enter.
bool takeFunction(TfmModuleKvs *module, const QString &name)
{
    TqrFuntionPanel *panel = module->FunctionPanel();
    QWidget *target = functionButton(module, name);
    for (int i = 0; i < 80 && !(QApplication::focusWidget() && panel->isAncestorOf(QApplication::focusWidget())); ++i)
        key(Qt::Key_Tab);
    for (int i = 0; i < panel->GetButtonCount() && QApplication::focusWidget() != target; ++i)
        key(Qt::Key_Down);
    for (int i = 0; i < panel->GetButtonCount() && QApplication::focusWidget() != target; ++i)
        key(Qt::Key_Up);
    if (QApplication::focusWidget() != target) {
        QTest::qFail(qPrintable(QStringLiteral("the keys do not reach the function ") + name), __FILE__, __LINE__);
        return false;
    }
    key(Qt::Key_Return);
    return true;
}

using TRoad = std::function<void(QWidget *)>;

} // namespace

class tst_wKeyboardRoads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void patientAfterRefusedName();
    void evaluationRange();
    void tagKept();
    void baseRecordCreated_data();
    void baseRecordCreated();
    void depotMadeInAReportCondition();
    void customisedMenu();
    void recipeLineThroughTheFoodPicker();
    void departmentByEnterAlone();

private:
    //! Opens the module window of the state and walks the road in it; Esc closes it.
    void inModule(int state, const TRoad &road);

    std::unique_ptr<TShellFixture> f;
};

void tst_wKeyboardRoads::init()
{
    f = std::make_unique<TShellFixture>();
    f->controller->toState(asStateStart);
    QVERIFY(f->logIn(QStringLiteral("admin"), QStringLiteral("pw-1")));
    f->controller->toState(asStateHome);
}

void tst_wKeyboardRoads::cleanup()
{
    VerifyModalsAnswered();
    f.reset();
}

void tst_wKeyboardRoads::inModule(int state, const TRoad &road)
{
    WhenModal<TfmModuleKvs>([&](TfmModuleKvs *module) {
        module->resize(1366, 768);
        if (!activate(module)) {
            QTest::qFail("the module window is not the active window", __FILE__, __LINE__);
            module->reject();
            return;
        }
        road(module);
        if (module->isVisible())
            module->reject();
    });
    f->controller->toState(state);
    QTRY_COMPARE(int(CurrentState), int(asStateHome));
}

// Would break if Enter on 新建 left the focus outside the new patient's name (on 返回, where the
// next Enter closes the register), the Enter that closes "请输入姓名。" moved the focus on from the
// name, a list could not be chosen by keys, 完成 did not save on Enter, or the saved patient were
// missing.
void tst_wKeyboardRoads::patientAfterRefusedName()
{
    TEnterOnEveryBox boxes;
    bool closed = false;
    WhenModal<TfmMedicalPatient>([&](TfmMedicalPatient *window) {
        window->resize(1366, 768);
        QVERIFY(activate(window));
        QVERIFY(enterOn(child<QToolButton>(window, "btnAdd")));
        auto *form = window->findChild<TfmMedicalPatientInfo *>();
        QVERIFY(form && form->isVisible());
        auto *name = child<QLineEdit>(form, "edtName");
        QCOMPARE(QApplication::focusWidget(), name); // the new patient is typed from its name on
        QVERIFY(enterOn(child<QPushButton>(form, "btnSave1")));
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("请输入姓名。")});
        QVERIFY(activate(window));
        QCOMPARE(QApplication::focusWidget(), name);
        typeKeys(name, QStringLiteral("李华"));
        auto *gender = child<QComboBox>(form, "cmbGender");
        QVERIFY(tabTo(gender));
        QTest::keyClick(gender, Qt::Key_F4);
        QTRY_VERIFY(gender->view()->isVisible());
        QTest::keyClick(gender->view(), Qt::Key_Home);
        const int women = gender->findText(QStringLiteral("女"));
        for (int i = 0; i < women; ++i)
            QTest::keyClick(gender->view(), Qt::Key_Down);
        QTest::keyClick(gender->view(), Qt::Key_Return);
        QTRY_VERIFY(!gender->view()->isVisible());
        QVERIFY(activate(window));
        QCOMPARE(gender->currentText(), QStringLiteral("女"));
        QVERIFY(typeAt(child<TvxCurEdit>(form, "edtAge"), QStringLiteral("45")));
        QVERIFY(enterOn(child<QPushButton>(form, "btnSave1")));
        QVERIFY(activate(window));
        key(Qt::Key_X, Qt::AltModifier); // 返回(&X), pressed as a click is
        closed = QTest::qWaitFor([window] { return !window->isVisible(); });
    });
    f->controller->toState(asStatePatient);
    QTRY_COMPARE(int(CurrentState), int(asStateHome));
    QVERIFY2(closed, "Alt+X left the register open");
    QCOMPARE(boxes.texts, (QStringList{QStringLiteral("请输入姓名。"), QStringLiteral("病员信息保存成功！")}));
    QCOMPARE(f->scalar(QStringLiteral("SELECT COUNT(*) FROM TPatientInfo WHERE cName = '李华' AND cGender = '女'")), 1);
}

// Would break if Enter on the range line's 保存 left the line as it was while the item's save said
// it was stored, or the list, the range grid or the editor could not be worked by keys.
void tst_wKeyboardRoads::evaluationRange()
{
    TEnterOnEveryBox boxes;
    inModule(asStateBaseInfo, [&](QWidget *window) {
        auto *module = static_cast<TfmModuleKvs *>(window);
        QVERIFY(takeFunction(module, QStringLiteral("评价项目")));
        auto *list = moduleForm<TfmExamineItemManager>(module);
        QVERIFY(list);
        auto *items = child<TvxStringGrid>(list, "grdItems");
        QVERIFY(tabTo(items));
        QVERIFY(arrowTo(items, QStringLiteral("cItemName"), QStringLiteral("体质指数")));
        QVERIFY(enterOn(child<QToolButton>(list, "btnModifie")));
        auto *editor = list->findChild<TfmExamineItem *>();
        QVERIFY(editor && editor->isVisible());
        auto *ranges = child<TvxStringGrid>(editor, "grdDetails");
        QVERIFY(tabTo(ranges));
        QVERIFY(arrowTo(ranges, QStringLiteral("cResult"), QStringLiteral("超重")));
        QVERIFY(enterOn(child<QToolButton>(editor, "btnDetailEdit")));
        QVERIFY(typeAt(child<TvxCurEdit>(editor, "edtMin"), QStringLiteral("24.5")));
        QVERIFY(enterOn(child<QToolButton>(editor, "btnDetailSave")));
        QVERIFY(enterOn(child<QToolButton>(editor, "btnSaveAndClose")));
    });
    QVERIFY2(boxes.texts.join(u'|').contains(QStringLiteral("保存成功")), qPrintable(boxes.texts.join(u'|')));
    QCOMPARE(f->scalar(QStringLiteral("SELECT COUNT(*) FROM TExamineItem_Details d JOIN TExamineItem i ON i.cID = d.cItemID "
                                      "WHERE i.cItemName LIKE '体质指数%' AND d.cResult = '超重' AND d.cMinValue = 24.5")),
             1);
}

// Would break if Enter on the tag manager's 保存 stored nothing or the manager did not open in
// its name.
void tst_wKeyboardRoads::tagKept()
{
    TEnterOnEveryBox boxes;
    inModule(asStateBaseInfo, [&](QWidget *window) {
        auto *module = static_cast<TfmModuleKvs *>(window);
        WhenModal<TfmTagManage>([&](TfmTagManage *manager) {
            QVERIFY(activate(manager));
            auto *name = child<QLineEdit>(manager, "edtValueName");
            QCOMPARE(QApplication::focusWidget(), name);
            typeKeys(name, QStringLiteral("高血压"));
            QVERIFY(enterOn(child<QToolButton>(manager, "btnSave")));
            QVERIFY(activate(manager));
            key(Qt::Key_Escape);
        });
        QVERIFY(takeFunction(module, QStringLiteral("标签管理")));
        QVERIFY(VerifyModalsAnswered());
    });
    QCOMPARE(f->scalar(QStringLiteral("SELECT COUNT(*) FROM TTagList WHERE cName = '高血压'")), 1);
}

void tst_wKeyboardRoads::baseRecordCreated_data()
{
    using TOpen = std::function<void()>;
    using TFields = QList<QPair<QString, QString>>; // control name, text typed over it, in Tab order
    QTest::addColumn<TOpen>("open");
    QTest::addColumn<QString>("first"); // the field the editor opens in
    QTest::addColumn<TFields>("fields"); // an empty text: Enter on the button
    QTest::addColumn<QString>("stored"); // counts the record as saved
    QTest::newRow("department") << TOpen([] {
        auto d = Engine->NewObject<TBaseDepartment>();
        SystemUtilities->GetSubBaseService()->ShowDepartmentForm(d.get(), 0, 0);
    }) << QStringLiteral("edtCode") << TFields{{QStringLiteral("edtCode"), QStringLiteral("0107")}, {QStringLiteral("edtShortName"), QStringLiteral("营养科")}}
                                << QStringLiteral("SELECT COUNT(*) FROM BaseDepartment WHERE cCode = '0107' AND cShortName = '营养科'");
    QTest::newRow("employee") << TOpen([] {
        auto department = Engine->NewObject<TBaseDepartment>(); // the list the employee is added from
        department->SetCode(QStringLiteral("0101"));
        department->SetShortName(QStringLiteral("营养科"));
        department->Insert();
        auto e = Engine->NewObject<TBaseEmployee>();
        SystemUtilities->GetSubBaseService()->ShowEmployeeForm(e.get(), nullptr, department->ID(), -1);
    }) << QStringLiteral("edtCode") << TFields{{QStringLiteral("btnCheckCode"), QString()},
                  {QStringLiteral("edtSurname"), QStringLiteral("王")},
                  {QStringLiteral("edtName"), QStringLiteral("芳")},
                  {QStringLiteral("cboShow"), QStringLiteral("王芳")}}
                              << QStringLiteral("SELECT COUNT(*) FROM BaseLinkMan WHERE cSurname = '王' AND cName = '芳'");
    QTest::newRow("depot") << TOpen([] {
        auto d = Engine->NewObject<TBaseDepot>();
        SystemUtilities->GetSubBaseService()->ShowDepotForm(d.get(), nullptr, -1);
    }) << QStringLiteral("edtCode") << TFields{{QStringLiteral("edtCode"), QStringLiteral("07")}, {QStringLiteral("edtName"), QStringLiteral("营养库房")},
                                                   {QStringLiteral("edtShortName"), QStringLiteral("营养库")}}
                           << QStringLiteral("SELECT COUNT(*) FROM BaseDepot WHERE cName = '营养库房'");
}

// Would break if an editor opened with the focus anywhere but its first field, a field could not
// be reached by Tab, or 保存并关闭 by its Alt key did not store the record and close the editor.
void tst_wKeyboardRoads::baseRecordCreated()
{
    QFETCH(std::function<void()>, open);
    QFETCH(QString, first);
    using TFields = QList<QPair<QString, QString>>;
    QFETCH(TFields, fields);
    QFETCH(QString, stored);
    TEnterOnEveryBox boxes;
    bool closed = false;
    WhenModal<TBaseForm>([&](TBaseForm *editor) {
        QVERIFY(activate(editor));
        QCOMPARE(QApplication::focusWidget()->objectName(), first);
        for (const auto &[name, text] : fields) {
            QWidget *control = child<QWidget>(editor, name.toLatin1().constData());
            QVERIFY(text.isEmpty() ? enterOn(control) : typeAt(control, text));
        }
        key(Qt::Key_S, Qt::AltModifier); // 保存并关闭(&S), pressed as a click is
        closed = QTest::qWaitFor([editor] { return !editor->isVisible(); });
        if (!closed)
            editor->reject();
    });
    open();
    QVERIFY(VerifyModalsAnswered());
    QVERIFY2(closed, qPrintable(boxes.texts.join(u'|')));
    QCOMPARE(f->scalar(stored), 1);
}

// Would break if the depot made from a report's 仓库 condition ("-添加新项-") were not chosen
// there, Tab from the condition stopped on the condition area itself (where the focus shows
// nowhere and no key does anything) before 确定, or the query did not find the new depot.
void tst_wKeyboardRoads::depotMadeInAReportCondition()
{
    TReport report(Engine->Connection());
    report.SetReportName(QStringLiteral("仓库清单"));
    report.SetSqlStatement(TReportSqlTexts{QStringLiteral("SELECT cCode, cShortName FROM BaseDepot WHERE 1 = 1 <%CONDITION%>"),
                                           QString(), QString()}
                               .Compose());
    report.SetCondition(ComposeReportConditions(
        {TReportConditionDef{false, QStringLiteral("仓库"), QStringLiteral("DEPOT"), QStringLiteral("and cID = DEPOT"), QString(), QString(), 10}}));
    report.SetGridTitle(ComposeReportGridTitle({{QStringLiteral("cCode"), QStringLiteral("编码"), 80},
                                                {QStringLiteral("cShortName"), QStringLiteral("简称"), 120}}));
    report.SetRight(rrAdmin);
    report.SetActived(true);
    QVERIFY(report.Save());

    TEnterOnEveryBox boxes;
    QString afterCondition; // where Tab goes from the condition
    QStringList listed;
    inModule(asStateReport, [&](QWidget *window) {
        auto *module = static_cast<TfmModuleKvs *>(window);
        TfmReportManager *centre = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((centre = qobject_cast<TfmReportManager *>(module->ReportService() ? module->ReportService()->ReportListForm()
                                                                                                    : nullptr)) &&
                                     centre->isVisible(),
                                 TestModal::kLaterMs);
        auto *reports = child<TvxStringGrid>(centre, "grdReports");
        QVERIFY(tabTo(reports));
        QVERIFY(arrowTo(reports, QStringLiteral("cReportName"), QStringLiteral("仓库清单")));
        TfmReportManageForm *runner = centre->ReportForm();
        QVERIFY(runner);
        WhenModal<TfmReportQueryCondition>([&](TfmReportQueryCondition *condition) {
            QVERIFY(activate(condition));
            auto *depots = child<QComboBox>(condition, "cboValue");
            QCOMPARE(QApplication::focusWidget(), depots);
            WhenModal<TfmBaseDepot>([&](TfmBaseDepot *editor) {
                QVERIFY(activate(editor));
                QVERIFY(typeAt(child<QLineEdit>(editor, "edtName"), QStringLiteral("中心库房")));
                QVERIFY(typeAt(child<QLineEdit>(editor, "edtShortName"), QStringLiteral("中心库")));
                key(Qt::Key_S, Qt::AltModifier); // 保存并关闭(&S), pressed as a click is
                if (!QTest::qWaitFor([editor] { return !editor->isVisible(); }))
                    editor->reject();
            });
            key(Qt::Key_Down); // to "-添加新项-"
            QVERIFY(VerifyModalsAnswered());
            QCOMPARE(depots->currentText(), QStringLiteral("0001 中心库"));
            QVERIFY(activate(condition)); // as the window manager gives the window back its focus
            QCOMPARE(QApplication::focusWidget(), depots);
            QWidget *next = press(Qt::Key_Tab);
            afterCondition = next ? next->objectName() : QString();
            if (!enterOn(child<QPushButton>(condition, "btnOK")))
                condition->reject();
        });
        QVERIFY(enterOn(child<QToolButton>(runner, "btnQuery")));
        const TReportGridModel *m = runner->GridModel();
        for (int r = 0; r < m->rowCount(); ++r)
            listed << m->data(m->index(r, 1)).toString();
    });
    QCOMPARE(afterCondition, QStringLiteral("btnOK"));
    QCOMPARE(listed, QStringList{QStringLiteral("中心库")});
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("数据已成功保存。")});
    QCOMPARE(f->scalar(QStringLiteral("SELECT COUNT(*) FROM BaseDepot WHERE cCode = '0001' AND cName = '中心库房'")), 1);
}

namespace {

//! Answers the next food picker by keys: the name typed, Tab to the foods, the arrows to the
//! food, Tab to 确定 and Enter.
void pickFoodByKeys(const QString &food)
{
    WhenModal<TfmSelectFood>([food](TfmSelectFood *picker) {
        QVERIFY(activate(picker));
        QVERIFY(typeAt(child<QLineEdit>(picker, "edtName"), food));
        auto *foods = child<TvxStringGrid>(picker, "GrdSelectBaseItem");
        QTRY_VERIFY_WITH_TIMEOUT(foods->GetCellByKey(QStringLiteral("cFD_name"), 1) == food, TestModal::kLaterMs);
        QVERIFY(tabTo(foods));
        QVERIFY(arrowTo(foods, QStringLiteral("cFD_name"), food));
        QVERIFY(enterOn(child<QPushButton>(picker, "btnOK")));
        if (picker->isVisible()) {
            picker->reject();
            QFAIL("Enter on 确定 left the picker open");
        }
    });
}

//! The menu's lines as the grid shows them: meal, food and weight (the grid's last row holds
//! its column keys).
QStringList linesOf(TvxStringGrid *grid)
{
    QStringList lines;
    for (int row = 1; row < grid->RowCount() - 1; ++row)
        if (!grid->GetCellByKey(QStringLiteral("cFoodCode"), row).isEmpty())
            lines << grid->GetCellByKey(QStringLiteral("cCb"), row) + QLatin1Char(' ')
                         + grid->GetCellByKey(QStringLiteral("cFoodname"), row) + QLatin1Char(' ')
                         + grid->GetCellByKey(QStringLiteral("#cSwzl"), row);
    return lines;
}

struct TMenuLine
{
    QString meal;
    QString food;
    QString dish;
    QString grams;
};

} // namespace

// Would break if a part of the customised menu's road needed the mouse: the clinic's page, the
// menu's name, the meal list, the food picker, the line's 保存 by Enter, the refusal of a line
// closed by Enter with the focus where the line can be mended, a line lost on the way, the menu's
// save, or the evaluation against a standard chosen in the wizard.
void tst_wKeyboardRoads::customisedMenu()
{
    TClientDataSet data(Engine->Connection());
    data.SetCommandText(QStringLiteral("INSERT INTO TFoodElement (cFoodCode, cFD_name, cEdible, "
                                       "cEncal, cEnJ, cPro, cFat, cCHO, cProSource) VALUES "
                                       "('011201', '稻米', 100, 346, 1.448, 7.4, 0.8, 77.9, 0), "
                                       "('101101', '牛奶', 100, 54, 0.226, 3.0, 3.2, 3.4, 1), "
                                       "('192001', '豆油', 100, 899, 3.761, 0, 99.9, 0, 0)"));
    data.Execute();
    data.SetCommandText(QStringLiteral("INSERT INTO TDRIs (cType, cAge_min, cAge_max, cPL, cPAL, "
                                       "cEncal, cPro, cRVp, cRVf) VALUES "
                                       "(1, 18, 80, '', '轻', 2400, 75, '', '')"));
    data.Execute();
    AddAssessedPatient();
    const QList<TMenuLine> lines{{QStringLiteral("早餐"), QStringLiteral("牛奶"), QStringLiteral("热牛奶"), QStringLiteral("250")},
                                 {QStringLiteral("午餐"), QStringLiteral("稻米"), QStringLiteral("米饭"), QStringLiteral("150")},
                                 {QStringLiteral("晚餐"), QStringLiteral("豆油"), QStringLiteral("清炒时蔬"), QStringLiteral("10")}};

    TEnterOnEveryBox boxes;
    bool evaluated = false;
    QString energy; // standard / provided
    QStringList shownLines;
    WhenModal<TfmMedicalPatient>([&](TfmMedicalPatient *window) {
        window->resize(1366, 768);
        QVERIFY(activate(window));
        auto *patients = child<TvxStringGrid>(window, "GrdPatientManager");
        QVERIFY(tabTo(patients));
        QVERIFY(arrowTo(patients, QStringLiteral("cName"), QStringLiteral("陈明")));
        key(Qt::Key_N, Qt::AltModifier); // 医嘱(&N), pressed as a click is
        TfmNutritionalAssessmentManager *clinic = nullptr;
        QTRY_VERIFY((clinic = window->findChild<TfmNutritionalAssessmentManager *>()) && clinic->isVisible());
        auto *pages = child<QTabWidget>(clinic, "pgc1");
        QVERIFY(tabTo(pages->tabBar()));
        for (int i = 0; i < pages->count() && pages->tabText(pages->currentIndex()) != QStringLiteral("定制食谱"); ++i)
            key(Qt::Key_Right);
        QCOMPARE(pages->tabText(pages->currentIndex()), QStringLiteral("定制食谱"));
        WhenModal<TfmBriefnessMenu_patient>([&](TfmBriefnessMenu_patient *editor) {
            QVERIFY(activate(editor));
            auto *name = child<QLineEdit>(editor, "edtSpmc");
            QCOMPARE(QApplication::focusWidget(), name);
            typeKeys(name, QStringLiteral("低盐一日食谱"));
            auto *grid = child<TvxStringGrid>(editor, "grdODetail");
            auto *weight = child<TvxCurEdit>(editor, "edtSwzl");
            auto *lineSave = child<QPushButton>(editor, "btnDetailSave");
            for (const TMenuLine &line : lines) {
                auto *meals = child<QComboBox>(editor, "cmbCb");
                QVERIFY(tabTo(meals));
                QVERIFY(chooseInCombo(meals, line.meal, false));
                pickFoodByKeys(line.food);
                QVERIFY(enterOn(child<QToolButton>(editor, "btnODProduct")));
                QVERIFY(activate(editor));
                QCOMPARE(child<QLineEdit>(editor, "edtFoodName")->text(), line.food);
                QVERIFY(typeAt(child<QLineEdit>(editor, "edtCpmc"), line.dish));
                if (line.meal == QStringLiteral("午餐")) {
                    // The weight left at 0: the line is refused. The Enter that closes the refusal
                    // leaves the focus in the weight it names and the line's inputs as they were,
                    // and acts on nothing else (no line deleted).
                    const int before = boxes.texts.size();
                    QVERIFY(enterOn(lineSave));
                    QCOMPARE(boxes.texts.mid(before), QStringList{QStringLiteral("<食物重量>不允许是空值！！")});
                    QVERIFY(activate(editor));
                    QCOMPARE(QApplication::focusWidget(), weight);
                    QCOMPARE(linesOf(grid), QStringList{QStringLiteral("早餐 牛奶 250")});
                    QCOMPARE(child<QComboBox>(editor, "cmbCb")->currentText(), line.meal);
                    QCOMPARE(child<QLineEdit>(editor, "edtFoodName")->text(), line.food);
                }
                QVERIFY(typeAt(weight, line.grams));
                QVERIFY(enterOn(lineSave));
            }
            shownLines = linesOf(grid);
            QVERIFY(enterOn(child<QToolButton>(editor, "btnSaveAndClose")));
            QVERIFY(activate(editor));
            WhenModal<TfmNutritionalAssessmentWizard>([&](TfmNutritionalAssessmentWizard *wizard) {
                QVERIFY(activate(wizard));
                for (int step = 0; step < 6 && wizard->CurrentPage() != TfmNutritionalAssessmentWizard::pgResult; ++step) {
                    if (wizard->CurrentPage() == TfmNutritionalAssessmentWizard::pgDRIs) {
                        QVERIFY(enterOn(child<QPushButton>(wizard, "btnQuery")));
                        auto *standards = child<TvxStringGrid>(wizard, "GrdDRIsManager");
                        QVERIFY(tabTo(standards));
                        QVERIFY(arrowTo(standards, QStringLiteral("#cEncal"), QStringLiteral("2400")));
                    }
                    QVERIFY(enterOn(child<QPushButton>(wizard, "btnNext")));
                }
                // The energy of the three lines (135 + 519 + 89.9 kcal) beside the standard's.
                auto *results = child<TvxStringGrid>(wizard, "grdMenuAssessmentResult");
                for (int row = 1; row < results->RowCount() - 1; ++row)
                    if (results->GetCellByKey(QStringLiteral("cItemName"), row) == QStringLiteral("能量(Encal)"))
                        energy = results->GetCellByKey(QStringLiteral("#cStandardValue"), row) + QLatin1Char('/')
                                 + results->GetCellByKey(QStringLiteral("#cValue"), row);
                evaluated = wizard->CurrentPage() == TfmNutritionalAssessmentWizard::pgResult && wizard->isVisible();
                key(Qt::Key_C, Qt::AltModifier); // 完成(&C)
                QTRY_VERIFY(!wizard->isVisible());
            });
            QVERIFY(enterOn(child<QToolButton>(editor, "btnNA")));
            QVERIFY(activate(editor));
            key(Qt::Key_Escape);
            QTRY_VERIFY(!editor->isVisible());
        });
        QVERIFY(enterOn(child<QToolButton>(clinic, "btnMenuAdd")));
        QVERIFY(activate(window));
        QCOMPARE(child<TvxStringGrid>(clinic, "grdMenu")->GetCellByKey(QStringLiteral("cMenuName"), 1), QStringLiteral("低盐一日食谱"));
        key(Qt::Key_Escape); // the clinic gives the register back
        QVERIFY(!clinic->isVisible());
        key(Qt::Key_X, Qt::AltModifier); // 返回(&X), pressed as a click is
        QTRY_VERIFY(!window->isVisible());
    });
    f->controller->toState(asStatePatient);
    QTRY_COMPARE(int(CurrentState), int(asStateHome));
    QCOMPARE(shownLines, (QStringList{QStringLiteral("早餐 牛奶 250"), QStringLiteral("午餐 稻米 150"), QStringLiteral("晚餐 豆油 10")}));
    QVERIFY2(evaluated, qPrintable(boxes.texts.join(u'|')));
    QCOMPARE(energy, QStringLiteral("2400/743.9"));
    // The refusal, the save, and the save 营养评价 makes before the wizard.
    QCOMPARE(boxes.texts, (QStringList{QStringLiteral("<食物重量>不允许是空值！！"), QStringLiteral("定制食谱保存成功！"),
                                       QStringLiteral("定制食谱保存成功！")}));
    QCOMPARE(f->scalar(QStringLiteral("SELECT COUNT(*) FROM TBriefnessMenu m JOIN TBriefnessMenuItems "
                                      "i ON i.cMenuID = m.cBM_ID "
                                      "WHERE m.cSpmc = '低盐一日食谱' AND m.cEdit_type = 1")),
             3);
}

// Would break if a food chosen in the picker left the focus on its "…" (the weight typed next
// went nowhere, and the Enter meant to move on opened the picker again), if a cancelled picker
// moved the focus off the "…", or if Enter or Space there did not open it.
void tst_wKeyboardRoads::recipeLineThroughTheFoodPicker()
{
    TClientDataSet data(Engine->Connection());
    data.SetCommandText(QStringLiteral("INSERT INTO TFoodElement (cFoodCode, cFD_name, cEdible, cEncal, cPro, cFat, cCHO) "
                                       "VALUES ('011201', '稻米', 100, 346, 7.4, 0.8, 77.9)"));
    data.Execute();
    WhenModal<TfmRecipe>([](TfmRecipe *recipe) {
        QVERIFY(activate(recipe));
        auto *chooser = child<QToolButton>(recipe, "btnODProduct");
        QVERIFY(tabTo(chooser));
        // Cancelled: the focus stays on the "…".
        WhenModal<TfmSelectFood>([](TfmSelectFood *picker) {
            QVERIFY(activate(picker));
            key(Qt::Key_Escape);
        });
        key(Qt::Key_Return);
        QVERIFY(VerifyModalsAnswered());
        QVERIFY(activate(recipe));
        QCOMPARE(QApplication::focusWidget(), chooser);
        // Chosen: the weight is typed next.
        pickFoodByKeys(QStringLiteral("稻米"));
        key(Qt::Key_Space);
        QVERIFY(VerifyModalsAnswered());
        QVERIFY(activate(recipe));
        auto *weight = child<TvxCurEdit>(recipe, "edtYlzl");
        QCOMPARE(QApplication::focusWidget(), weight);
        typeKeys(weight, QStringLiteral("0.15"));
        QVERIFY(enterOn(child<QPushButton>(recipe, "btnDetailSave")));
        auto *lines = child<TvxStringGrid>(recipe, "grdODetail");
        QCOMPARE(lines->GetCellByKey(QStringLiteral("cYldm"), 1), QStringLiteral("011201"));
        QCOMPARE(DetailCellValue(lines, QStringLiteral("#cYlzl"), 1), 0.15);
        recipe->reject();
    });
    auto recipes = Engine->NewObject<TRecipeManager>();
    f->ui()->ShowRecipeForm(recipes.get(), -1, {});
}

// Would break if Enter's walk through a department stopped on the 负责人's "…" (where the next
// Enter opened the employee picker, and a cancelled one left the walk there for good), or a memo
// took its Enter as a line break: Enter alone from the first field reaches 保存并关闭 and stores
// the department as typed.
void tst_wKeyboardRoads::departmentByEnterAlone()
{
    TEnterOnEveryBox boxes;
    QStringList walked;
    WhenModal<TBaseForm>([&](TBaseForm *editor) {
        QVERIFY(activate(editor));
        const QList<QPair<QString, QString>> typed{{QStringLiteral("edtCode"), QStringLiteral("0107")},
                                                   {QStringLiteral("edtShortName"), QStringLiteral("营养科")},
                                                   {QStringLiteral("edtSurname"), QStringLiteral("临床营养科")}};
        auto *save = child<QPushButton>(editor, "btnSaveAndClose");
        for (int i = 0; i < 40 && QApplication::focusWidget() != save; ++i) {
            QWidget *now = QApplication::focusWidget();
            QVERIFY(now);
            walked << now->objectName();
            for (const auto &[name, text] : typed)
                if (now->objectName() == name)
                    typeKeys(now, text);
            key(Qt::Key_Return);
            QVERIFY2(editor->isVisible(), qPrintable(walked.join(u' ')));
        }
        QVERIFY2(QApplication::focusWidget() == save, qPrintable(walked.join(u' ')));
        QVERIFY(walked.contains(QStringLiteral("edtLeaderCode")));
        key(Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([editor] { return !editor->isVisible(); }));
    });
    auto d = Engine->NewObject<TBaseDepartment>();
    SystemUtilities->GetSubBaseService()->ShowDepartmentForm(d.get(), 0, 0);
    QVERIFY(VerifyModalsAnswered());
    QVERIFY2(!walked.contains(QStringLiteral("btnFindLeader")), qPrintable(walked.join(u' ')));
    QCOMPARE(f->scalar(QStringLiteral("SELECT COUNT(*) FROM BaseDepartment WHERE cCode = '0107' AND cShortName = '营养科' "
                                      "AND cSurname = '临床营养科' AND cAbstract = '' AND cRemark = ''")),
             1);
}

QTEST_MAIN(tst_wKeyboardRoads)
#include "tst_wKeyboardRoads.moc"
