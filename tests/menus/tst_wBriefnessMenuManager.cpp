// The one-day menu lists and the one-day menu picker: the kinds and the query, the row an editor
// saves, the rights of the buttons, and the picker's pages, filter and OK.
#include "TestModal.h"
#include "WindowServiceFixture.h"
#include "uTBriefnessMenu.h"
#include "wBriefnessMenu.h"
#include "wBriefnessMenuManager.h"
#include "wSelectBriefnessMenu.h"
#include "wTvxStringGrid.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

class tst_wBriefnessMenuManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void listsByKindAndQuery_data();
    void listsByKindAndQuery();
    void modifyOpensTheRowsMenu();
    void emptyRowRefused();
    void rightsFollowTheOneDayMenuModule_data();
    void rightsFollowTheOneDayMenuModule();
    void pickerFilter_data();
    void pickerFilter();
    void pickerPages();
    void pickerOk();

private:
    int menu(const QString &code, const QString &name, int kind);
    QStringList column(TvxStringGrid *grid, const QString &key);

    std::unique_ptr<TWindowServiceFixture> fx;
};

// Four menus, one of each kind and a second general one, all at full rights on smBriefnessMenu.
// The general list holds two of them, the group list one, and the customised one only the picker
// shows.
void tst_wBriefnessMenuManager::init()
{
    fx = std::make_unique<TWindowServiceFixture>();
    fx->rights[smBriefnessMenu] = kAllPrivileges;
    menu(QStringLiteral("6J00001"), QStringLiteral("青菜"), bmkGeneral);
    menu(QStringLiteral("6J00002"), QStringLiteral("100%蔬菜"), bmkGeneral);
    menu(QStringLiteral("6J00003"), QStringLiteral("团体午餐"), bmkOrganization);
    menu(QStringLiteral("PR00001"), QStringLiteral("张三定制"), bmkCustomised);
}

void tst_wBriefnessMenuManager::cleanup()
{
    VerifyModalsAnswered();
    fx.reset();
}

// Inserts through a bare menu object, cleared first. It returns the new ID so a test can load the
// menu back.
int tst_wBriefnessMenuManager::menu(const QString &code, const QString &name, int kind)
{
    auto m = fx->db->engine()->NewObject<TBriefnessMenu>();
    m->Clear();
    m->SetBMCode(code);
    m->SetSpmc(name);
    m->SetEdit_type(kind);
    m->Insert();
    return m->ID();
}

// Reads rows 1 to RowCount() - 2 and drops blank cells, so the expected lists name only filled
// rows.
QStringList tst_wBriefnessMenuManager::column(TvxStringGrid *grid, const QString &key)
{
    QStringList cells;
    for (int row = 1; row < grid->RowCount() - 1; ++row)
        if (!grid->GetCellByKey(key, row).trimmed().isEmpty())
            cells << grid->GetCellByKey(key, row).trimmed();
    return cells;
}

// A typed % is taken literally and matches only 100%蔬菜, not every name. A typed ' matches nothing
// and does not break the query. The group window lists only the bmkOrganization menu.
void tst_wBriefnessMenuManager::listsByKindAndQuery_data()
{
    QTest::addColumn<bool>("group");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("general, no filter") << false << QString() << QStringList({QStringLiteral("青菜"), QStringLiteral("100%蔬菜")});
    QTest::newRow("general, % literal") << false << QStringLiteral("%") << QStringList({QStringLiteral("100%蔬菜")});
    QTest::newRow("general, ' literal") << false << QStringLiteral("'") << QStringList();
    QTest::newRow("group") << true << QString() << QStringList({QStringLiteral("团体午餐")});
}

void tst_wBriefnessMenuManager::listsByKindAndQuery()
{
    QFETCH(bool, group);
    QFETCH(QString, name);
    std::unique_ptr<TfmBriefnessMenuManager> form(group ? new TfmOrganizationMenuManager : new TfmBriefnessMenuManager);
    QCOMPARE(form->windowTitle(), group ? QStringLiteral("团体膳食食谱管理") : QStringLiteral("一日食谱管理"));
    form->TakeManager(fx->db->engine()->NewObject<TBriefnessMenuManager>());
    form->findChild<QLineEdit *>(QStringLiteral("edtSpmc"))->setText(name);
    form->btnQueryClick();
    QTEST(column(form->findChild<TvxStringGrid *>(QStringLiteral("GrdBriefnessManager")), QStringLiteral("cSpmc")), "expected");
}

// The editor opens on the row's menu; a save writes the row's cells back.
void tst_wBriefnessMenuManager::modifyOpensTheRowsMenu()
{
    // Row 2 opens 100%蔬菜, and the handler closes the editor so the click returns. UpdateRow with
    // row -1 appends the saved menu at row 3 and hands that row back. The same row with nullptr
    // takes it out again, leaving the first two codes.
    TfmBriefnessMenuManager form;
    form.TakeManager(fx->db->engine()->NewObject<TBriefnessMenuManager>());
    auto *grid = form.findChild<TvxStringGrid *>(QStringLiteral("GrdBriefnessManager"));
    grid->SetCurrentCell(1, 2);
    QString shown;
    WhenModal<TfmBriefnessMenu>([&shown](TfmBriefnessMenu *editor) {
        shown = editor->findChild<QLineEdit *>(QStringLiteral("edtSpmc"))->text();
        editor->close();
    });
    form.btnModifieClick();
    QCOMPARE(shown, QStringLiteral("100%蔬菜"));

    auto m = fx->db->engine()->NewObject<TBriefnessMenu>();
    m->SetID(menu(QStringLiteral("6J00009"), QStringLiteral("新的"), bmkGeneral));
    m->Load();
    int row = -1;
    form.UpdateRow(m.get(), row);
    QCOMPARE(row, 3);
    QCOMPARE(grid->GetCellByKey(QStringLiteral("cBMCode"), 3), QStringLiteral("6J00009"));
    form.UpdateRow(nullptr, row);
    QCOMPARE(column(grid, QStringLiteral("cBMCode")), QStringList({QStringLiteral("6J00001"), QStringLiteral("6J00002")}));
}

// Row 3 holds no menu, so Modify only warns.
void tst_wBriefnessMenuManager::emptyRowRefused()
{
    TfmBriefnessMenuManager form;
    form.TakeManager(fx->db->engine()->NewObject<TBriefnessMenuManager>());
    form.findChild<TvxStringGrid *>(QStringLiteral("GrdBriefnessManager"))->SetCurrentCell(1, 3);
    form.btnModifieClick();
    QCOMPARE(fx->messages.texts().last(), QStringLiteral("未选择食谱。请选择单据后重试！"));
}

// The group list also follows smBriefnessMenu. smOrganizationMenu is given every right so a list
// reading it would wrongly enable New. Browse alone keeps Modify, for viewing, but not New; add
// alone is the reverse.
void tst_wBriefnessMenuManager::rightsFollowTheOneDayMenuModule_data()
{
    QTest::addColumn<bool>("group");
    QTest::addColumn<int>("rights");
    QTest::addColumn<bool>("mayNew");
    QTest::addColumn<bool>("mayModify");
    QTest::newRow("browse only") << false << int(pvBrowse) << false << true;
    QTest::newRow("add only") << false << int(pvAdd) << true << false;
    QTest::newRow("group list, browse only") << true << int(pvBrowse) << false << true;
}

void tst_wBriefnessMenuManager::rightsFollowTheOneDayMenuModule()
{
    QFETCH(bool, group);
    QFETCH(int, rights);
    fx->rights[smBriefnessMenu] = rights;
    fx->rights[smOrganizationMenu] = kAllPrivileges; // not the group list's module
    std::unique_ptr<TfmBriefnessMenuManager> form(group ? new TfmOrganizationMenuManager : new TfmBriefnessMenuManager);
    form->ApplyRights();
    QTEST(form->findChild<QToolButton *>(QStringLiteral("btnNew"))->isEnabled(), "mayNew");
    QTEST(form->findChild<QToolButton *>(QStringLiteral("btnModifie"))->isEnabled(), "mayModify");
}

// Accepts takes the typed code and name, then the row's code and name. j0 matches inside 6J00001
// whatever its case. qc matches 青菜 by initials, and a name part matches as typed. With PR typed,
// the code fails even though QC would match the name, so both must hold.
void tst_wBriefnessMenuManager::pickerFilter_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("nothing typed") << QString() << QString() << true;
    QTest::newRow("pinyin initials") << QString() << QStringLiteral("qc") << true;
    QTest::newRow("name part") << QString() << QStringLiteral("菜") << true;
    QTest::newRow("code anywhere") << QStringLiteral("j0") << QString() << true;
    QTest::newRow("both must hold") << QStringLiteral("PR") << QStringLiteral("QC") << false;
}

void tst_wBriefnessMenuManager::pickerFilter()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QTEST(TfmSelectBriefnessMenu::Accepts(code, name, QStringLiteral("6J00001"), QStringLiteral("青菜")), "accepted");
}

// Without a patient the picker has three pages, the first listing the general menus. Typing qc
// narrows that list to 青菜. Turning to the next page clears the name and lists the customised menu.
// An assessment row for patient 12 adds a fourth page, which lists the menu that assessment names.
void tst_wBriefnessMenuManager::pickerPages()
{
    auto m = fx->db->engine()->NewObject<TBriefnessMenu>();
    TfmSelectBriefnessMenu none(nullptr, -1, m.get());
    auto *pages = none.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    QCOMPARE(pages->count(), 3);
    auto *grid = none.findChild<TvxStringGrid *>(QStringLiteral("grdBriefnessList"));
    QCOMPARE(column(grid, QStringLiteral("cSpmc")), QStringList({QStringLiteral("青菜"), QStringLiteral("100%蔬菜")}));
    none.findChild<QLineEdit *>(QStringLiteral("edtName"))->setText(QStringLiteral("qc"));
    QCOMPARE(column(grid, QStringLiteral("cSpmc")), QStringList({QStringLiteral("青菜")}));
    pages->setCurrentIndex(1);
    QVERIFY(none.findChild<QLineEdit *>(QStringLiteral("edtName"))->text().isEmpty());
    QCOMPARE(column(grid, QStringLiteral("cSpmc")), QStringList({QStringLiteral("张三定制")}));

    fx->db->exec(QStringLiteral("INSERT INTO TMenuAssessment (cPatientID, cMenuType, cMenuID, cDRIsID) "
                                "SELECT 12, 2, cBM_ID, 1 FROM TBriefnessMenu WHERE cBMCode = 'PR00001'"));
    TfmSelectBriefnessMenu patient(nullptr, 12, m.get());
    pages = patient.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    QCOMPARE(pages->count(), 4);
    pages->setCurrentIndex(3);
    QCOMPARE(column(patient.findChild<TvxStringGrid *>(QStringLiteral("grdBriefnessList")), QStringLiteral("cSpmc")),
             QStringList({QStringLiteral("张三定制")}));
}

// The ID starts at 4242 so its reset shows. OK on an empty row sets it to -1 and warns, and the
// dialog stays unaccepted. OK on row 2 loads 100%蔬菜 into the menu and accepts.
void tst_wBriefnessMenuManager::pickerOk()
{
    auto m = fx->db->engine()->NewObject<TBriefnessMenu>();
    m->SetID(4242);
    TfmSelectBriefnessMenu picker(nullptr, -1, m.get());
    auto *grid = picker.findChild<TvxStringGrid *>(QStringLiteral("grdBriefnessList"));
    grid->SetCurrentCell(1, 3); // an empty row: cleared, and the picker stays
    picker.btnOKClick();
    QCOMPARE(m->ID(), -1);
    QCOMPARE(fx->messages.texts().last(), QStringLiteral("请选择食谱。"));
    QCOMPARE(picker.result(), int(QDialog::Rejected));
    grid->SetCurrentCell(1, 2);
    picker.btnOKClick();
    QCOMPARE(m->cSpmc(), QStringLiteral("100%蔬菜"));
    QCOMPARE(picker.result(), int(QDialog::Accepted));
}

QTEST_MAIN(tst_wBriefnessMenuManager)
#include "tst_wBriefnessMenuManager.moc"
