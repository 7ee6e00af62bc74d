// A record made in an editor that another editor opened is stored when its own editor saves it:
// the operator who then closes the outer editor without saving loses nothing he saw saved. And
// while an editor waits on the operator, another workstation on the same database saves at once:
// the test's own executable, started again as that workstation, connects through the program's
// configuration and saves without waiting at all.
#include "ShellFixture.h"
#include "TestModal.h"
#include "uTBaseSystemDictionary.h"
#include "wBaseDepartment.h"
#include "wBaseEmployee.h"
#include "wBaseEmployeeSimple.h"
#include "wBaseItem.h"
#include "wBaseOrganization.h"
#include "wBaseOrganizationTree.h"
#include "wBaseSystemDictionary.h"
#include "wEmployeeSelectView.h"
#include "wItemSelectView.h"
#include "wLinkRecordTabs.h"
#include "uTqrInifile.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <cstdio>

class tst_wNestedSaveScenario : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void nestedRecordOutlivesItsWindow_data();
    void nestedRecordOutlivesItsWindow();
    void anotherWorkstationSavesWhileAnEditorWaits();

private:
    static QTreeWidgetItem *node(QTreeWidget *tree, const QString &name)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if ((*it)->text(0).endsWith(QLatin1Char(' ') + name))
                return *it;
        }
        return nullptr;
    }
    //! In the employee select view that the step opens: 新建员工 in the first department, the
    //! person saved in the short editor, its node shown, and the view left with 取消.
    static void newEmployeeInSelectView(const QString &surname, const QString &name)
    {
        WhenModal<TfmEmployeeSelectView>([surname, name](TfmEmployeeSelectView *view) {
            QVERIFY(activate(view));
            QTRY_VERIFY_WITH_TIMEOUT(!view->Tree()->Filling(), TestModal::kLaterMs);
            auto *tree = child<QTreeWidget>(view, "TvwInfor");
            clickNode(tree, node(tree, QStringLiteral("默认部门")));
            WhenModal<TfmBaseEmployeeSimple>([surname, name](TfmBaseEmployeeSimple *editor) {
                QVERIFY(activate(editor));
                typeInto(child<QLineEdit>(editor, "edtSurname"), surname);
                typeInto(child<QLineEdit>(editor, "edtName"), name);
                click(child<QPushButton>(editor, "btnSaveAndClose"));
            });
            click(child<QPushButton>(view, "btnNewEmployee"));
            QVERIFY(VerifyModalsAnswered());
            QVERIFY(node(tree, surname + name));
            click(child<QPushButton>(view, "btnDelW"));
        });
    }

    std::unique_ptr<TShellFixture> f;
};

void tst_wNestedSaveScenario::init()
{
    f = std::make_unique<TShellFixture>();
    f->controller->toState(asStateStart);
    InstallDictionaryLookup();
    QVERIFY(f->logIn(QStringLiteral("admin"), QStringLiteral("pw-1")));
}

void tst_wNestedSaveScenario::cleanup()
{
    f.reset();
}

void tst_wNestedSaveScenario::nestedRecordOutlivesItsWindow_data()
{
    QTest::addColumn<int>("path");
    QTest::addColumn<QString>("stored");
    // 新建部门 → 负责人 "…" → 新建员工 李娜 → 取消 → 关闭(W).
    QTest::newRow("a department's new head") << 0 << QStringLiteral("SELECT count(*) FROM BaseLinkMan WHERE cShow = '李娜'");
    // 新建员工 → 相关联系人 "…" → 新建员工 赵六 → 取消 → 关闭(W) → 是.
    QTest::newRow("an employee's new related person") << 1 << QStringLiteral("SELECT count(*) FROM BaseLinkMan WHERE cShow = '赵六'");
    // 新建物料 → 物料类别 → -添加物料类别- → 调料 → 确定 → 取消 → 是.
    QTest::newRow("an item's new category") << 2
                                           << QStringLiteral("SELECT count(*) FROM BaseSystemDictionary WHERE cName = '调料'");
}

// Would break if a window kept a transaction open around the editor it opened: the records saved
// in the editors opened from it went with its rollback when it closed without a save.
void tst_wNestedSaveScenario::nestedRecordOutlivesItsWindow()
{
    QFETCH(int, path);
    QFETCH(QString, stored);
    if (path == 2) {
        WhenModal<TfmItemSelectView>([this](TfmItemSelectView *view) {
            QVERIFY(activate(view));
            // 新建物料 stays off until the tree has been read.
            QTRY_VERIFY_WITH_TIMEOUT(!view->Tree()->Filling(), TestModal::kLaterMs);
            WhenModal<TfmBaseItem>([this](TfmBaseItem *editor) {
                QVERIFY(activate(editor));
                typeInto(child<QLineEdit>(editor, "edtShortName"), QStringLiteral("花椒"));
                WhenModal<TfmBaseSystemDictionary>([](TfmBaseSystemDictionary *dialog) {
                    QVERIFY(activate(dialog));
                    typeInto(child<QLineEdit>(dialog, "edtCode"), QStringLiteral("01"));
                    typeInto(child<QLineEdit>(dialog, "edtName"), QStringLiteral("调料"));
                    click(child<QPushButton>(dialog, "btnOK"));
                });
                QVERIFY(chooseInCombo(child<QComboBox>(editor, "cboGoodSort"), QStringLiteral("-添加物料类别-"), false,
                                      QStringLiteral("调料")));
                QVERIFY(VerifyModalsAnswered());
                QVERIFY(activate(editor));
                f->messages->sink().answers = {TMessageSink::Yes};
                click(child<QPushButton>(editor, "btnClose"));
            });
            click(child<QPushButton>(view, "btnNewItem"));
            QVERIFY(VerifyModalsAnswered());
            click(child<QPushButton>(view, "btnCancel"));
        });
        QVERIFY(!BaseDataDialogs()->SelectItem(nullptr));
    } else {
        TfmBaseOrganization org(Engine->Connection());
        org.resize(900, 600);
        org.show();
        org.EnsureLoaded();
        QTRY_VERIFY_WITH_TIMEOUT(!org.Tree()->Filling(), TestModal::kLaterMs);
        QTreeWidget *tree = org.Tree()->View();
        if (path == 0) {
            clickNode(tree, tree->topLevelItem(0));
            WhenModal<TfmBaseDepartment>([](TfmBaseDepartment *editor) {
                QVERIFY(activate(editor));
                typeInto(child<QLineEdit>(editor, "edtShortName"), QStringLiteral("营养科"));
                newEmployeeInSelectView(QStringLiteral("李"), QStringLiteral("娜"));
                click(child<QToolButton>(editor, "btnFindLeader"));
                QVERIFY(VerifyModalsAnswered());
                click(child<QPushButton>(editor, "btnClose"));
            });
            click(child<QToolButton>(&org, "btnNewDepartment"));
            QVERIFY(!node(tree, QStringLiteral("营养科")));
        } else {
            clickNode(tree, node(tree, QStringLiteral("默认部门")));
            WhenModal<TfmBaseEmployee>([this](TfmBaseEmployee *editor) {
                QVERIFY(activate(editor));
                typeInto(child<QLineEdit>(editor, "edtSurname"), QStringLiteral("王"));
                typeInto(child<QLineEdit>(editor, "edtName"), QStringLiteral("五"));
                clickTab(child<QTabWidget>(editor, "pgcEmployee"), child<QWidget>(editor, "TabSheet5"));
                newEmployeeInSelectView(QStringLiteral("赵"), QStringLiteral("六"));
                click(child<QAbstractButton>(editor->RelationTab(), "btnFindLinkMan"));
                QVERIFY(VerifyModalsAnswered());
                f->messages->sink().answers = {TMessageSink::Yes};
                click(child<QPushButton>(editor, "btnClose"));
            });
            click(child<QToolButton>(&org, "btnNewEmployee"));
            QVERIFY(!node(tree, QStringLiteral("王五")));
        }
        QVERIFY(VerifyModalsAnswered());
    }
    QCOMPARE(TShellFixture::scalar(stored), 1);
}

// Would break if opening an editor took the database's write lock (or a transaction) before
// anything was saved: another workstation's save waited on this operator's thinking.
void tst_wNestedSaveScenario::anotherWorkstationSavesWhileAnEditorWaits()
{
    TfmBaseOrganization org(Engine->Connection());
    org.show();
    org.EnsureLoaded();
    QTRY_VERIFY_WITH_TIMEOUT(!org.Tree()->Filling(), TestModal::kLaterMs);
    QTreeWidget *tree = org.Tree()->View();
    clickNode(tree, tree->topLevelItem(0));
    QString otherSave;
    WhenModal<TfmBaseDepartment>([&](TfmBaseDepartment *editor) {
        QVERIFY(activate(editor));
        typeInto(child<QLineEdit>(editor, "edtShortName"), QStringLiteral("营养科"));
        // The other workstation: a process of its own on the same database, not waiting at all.
        QProcess other;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KVS_TEST_OTHER_WORKSTATION"), QStringLiteral("1"));
        other.setProcessEnvironment(env);
        other.setProcessChannelMode(QProcess::MergedChannels);
        other.start(QCoreApplication::applicationFilePath(), {});
        if (!other.waitForFinished(TestModal::kLaterMs) || other.exitStatus() != QProcess::NormalExit || other.exitCode() != 0)
            otherSave = QStringLiteral("the other workstation did not save: ") + QString::fromUtf8(other.readAll());
        click(child<QPushButton>(editor, "btnSaveAndClose"));
    });
    click(child<QToolButton>(&org, "btnNewDepartment"));
    QVERIFY(VerifyModalsAnswered());
    QVERIFY2(otherSave.isEmpty(), qPrintable(otherSave));
    QVERIFY(node(tree, QStringLiteral("营养科")));
}

namespace {

//! The other workstation: connects through the configuration of the test's home folder (KVS_HOME,
//! inherited) and saves a setting without waiting for any lock. Exit code 0 when it saved.
int saveAsOtherWorkstation(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TqrInifile ini(qEnvironmentVariable("KVS_HOME") + QStringLiteral("/kvs.cfg"));
    TClientConnection connection(&ini);
    if (!connection.Connect()) {
        std::fprintf(stderr, "no connection\n");
        return 1;
    }
    QString error;
    {
        QSqlDatabase other = connection.DataService()->OpenAuxConnection(QStringLiteral("other"));
        QSqlQuery q(other);
        const bool sqlite = other.driverName() == QLatin1String("QSQLITE");
        if (!(sqlite ? q.exec(QStringLiteral("PRAGMA busy_timeout = 0")) : q.exec(QStringLiteral("SET lock_timeout = 1"))) ||
            !q.exec(QStringLiteral("UPDATE BaseSystemSetting SET cValue = cValue WHERE cCode = '0001'")))
            error = q.lastError().text();
        connection.DataService()->CloseAuxConnection(other.connectionName());
    }
    connection.Disconnect();
    if (!error.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(error));
    return error.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("KVS_TEST_OTHER_WORKSTATION"))
        return saveAsOtherWorkstation(argc, argv);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_wNestedSaveScenario test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_wNestedSaveScenario.moc"
