// The line tabs of the base-data editors, driven by keys in their editors: a stored line taken up
// by a double click, changed, and saved by Enter; then Enter pressed on and on, as a hand resting
// on the key does, and the record saved. The line is stored with the change, never deleted, and
// the storm adds no empty line.
#include "CompanyFixture.h"
#include "FormFixture.h"
#include "Hand.h"
#include "ItemFixture.h"
#include "OrgFixture.h"
#include "RealMessageBoxes.h"
#include "RecordingDialogs.h"
#include "TestModal.h"
#include "uTBaseCorporation.h"
#include "uTBaseDepot.h"
#include "uTBaseEmployee.h"
#include "uTBaseItem.h"
#include "wBaseCorporation.h"
#include "wBaseDepot.h"
#include "wBaseEmployee.h"
#include "wBaseItem.h"
#include "wBaseLinkMan.h"
#include "wLinkRecordTabs.h"
#include "wTvxSelectObject.h"
#include "wTvxStringGrid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace OrgFixture;
using namespace CompanyFixture;
using namespace ItemFixture;

namespace {

enum Editor { Employee, Company, Depot, Item, Contact };

//! How the line's 保存 is pressed.
enum Press { ByEnter, ByClick };

} // namespace

class tst_wLinkRecordTabs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void enterStormKeepsTheSavedLine_data();
    void enterStormKeepsTheSavedLine();
    void lineWithoutItsRecordIsRefused_data();
    void lineWithoutItsRecordIsRefused();

private:
    //! Opens the editor on the stored owner; its record lives as long as the test.
    TBaseForm *open(Editor editor, int owner);
    //! A stored owner for the editor.
    int addOwner(Editor editor, int department);
    //! Opens the editor on the owner, on screen, with the tab of that class brought forward by a
    //! click on its tab.
    TRecordRowTab *openOnTab(Editor editor, int owner, const QString &tab);

    std::unique_ptr<TFormFixture> fx;
    std::unique_ptr<TRecordingDialogs> dialogs;
    std::unique_ptr<TBaseForm> form;
    std::shared_ptr<void> record;
    TDictionaryLookup previous;
};

void tst_wLinkRecordTabs::initTestCase()
{
    // The item editor's sorts and units.
    previous = DictionaryLookup();
    TDictionaryLookup lookup;
    lookup.Items = [](const QString &type) {
        if (type == QStringLiteral("Unit"))
            return QList<TDictionaryLookup::Item>{{1, QStringLiteral("个")}};
        return QList<TDictionaryLookup::Item>{{7, QStringLiteral("调料")}};
    };
    SetDictionaryLookup(lookup);
}

void tst_wLinkRecordTabs::cleanupTestCase()
{
    SetDictionaryLookup(previous);
}

void tst_wLinkRecordTabs::init()
{
    fx = std::make_unique<TFormFixture>();
    dialogs = std::make_unique<TRecordingDialogs>();
}

void tst_wLinkRecordTabs::cleanup()
{
    form.reset();
    record.reset();
    dialogs.reset();
    fx.reset();
}

TBaseForm *tst_wLinkRecordTabs::open(Editor editor, int owner)
{
    TvxEngine *engine = fx->db->engine();
    switch (editor) {
    case Employee: {
        auto e = std::shared_ptr<TBaseEmployee>(engine->NewObject<TBaseEmployee>());
        e->Person()->SetID(owner);
        QString message;
        if (e->Load(message) != 0)
            qFatal("no employee %d", owner);
        auto f = std::make_unique<TfmBaseEmployee>();
        f->SetEmployee(e.get());
        record = e;
        form = std::move(f);
        break;
    }
    case Company: {
        auto c = std::shared_ptr<TBaseCorporation>(engine->NewObject<TBaseCorporation>());
        c->SetID(owner);
        if (!c->LoadCompany())
            qFatal("no company %d", owner);
        auto f = std::make_unique<TfmBaseCorporation>();
        f->SetCorporation(c.get());
        f->SetKind(ckCustomer);
        f->SetListButtonsVisible(false);
        record = c;
        form = std::move(f);
        break;
    }
    case Depot: {
        auto d = std::shared_ptr<TBaseDepot>(engine->NewObject<TBaseDepotManager>()->NewDepot());
        d->SetID(owner);
        d->Load();
        auto f = std::make_unique<TfmBaseDepot>();
        f->SetDepot(d.get());
        record = d;
        form = std::move(f);
        break;
    }
    case Contact: {
        auto p = std::shared_ptr<TBaseLinkMan>(engine->NewObject<TBaseLinkMan>());
        p->SetID(owner);
        p->Load();
        auto f = std::make_unique<TfmBaseLinkMan>();
        f->SetLinkMan(p.get());
        f->SetListButtonsVisible(false);
        record = p;
        form = std::move(f);
        break;
    }
    case Item: {
        auto i = std::shared_ptr<TBaseItem>(engine->NewObject<TBaseItemManager>()->NewItem());
        i->Clear();
        i->SetID(owner);
        i->Load();
        auto f = std::make_unique<TfmBaseItem>();
        f->SetItem(i.get());
        record = i;
        form = std::move(f);
        break;
    }
    }
    return form.get();
}

int tst_wLinkRecordTabs::addOwner(Editor editor, int department)
{
    TTestDatabase &db = *fx->db;
    switch (editor) {
    case Employee:
        return AddEmployee(db, QStringLiteral("0202"), QStringLiteral("王伟"), department);
    case Company:
        return AddCompany(db, QStringLiteral("0002"), QStringLiteral("协和医院"), true, false);
    case Depot:
        db.exec(QStringLiteral("INSERT INTO BaseDepot (cCode, cShortName, cName, cDeleteFlag) VALUES ('0001', '中心库房', '中心库房', 0)"));
        return db.scalar(QStringLiteral("SELECT cID FROM BaseDepot WHERE cCode = '0001'")).toInt();
    case Item: {
        const int item = AddItem(db.engine(), QStringLiteral("I01"), QStringLiteral("卤料"));
        db.exec(QStringLiteral("UPDATE BaseItems SET cGoodSortID = 7, cAssemblyAndDisassembly = 1 WHERE cID = %1").arg(item));
        return item;
    }
    case Contact:
        return AddContact(db, QStringLiteral("0102"), QStringLiteral("周主任"));
    }
    return 0;
}

TRecordRowTab *tst_wLinkRecordTabs::openOnTab(Editor editor, int owner, const QString &tab)
{
    TBaseForm *window = open(editor, owner);
    ShownByTheTest(window);
    window->resize(1000, 700);
    window->show();
    if (!activate(window))
        return nullptr;
    TRecordRowTab *rows = nullptr;
    for (TRecordRowTab *t : window->findChildren<TRecordRowTab *>())
        if (QString::fromLatin1(t->metaObject()->className()) == tab)
            rows = t;
    if (!rows)
        return nullptr;
    for (QWidget *w = rows; w && w != window; w = w->parentWidget())
        if (auto *pages = qobject_cast<QTabWidget *>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr);
            pages && pages->indexOf(w) >= 0)
            clickTab(pages, w);
    return rows->isVisible() ? rows : nullptr;
}

void tst_wLinkRecordTabs::enterStormKeepsTheSavedLine_data()
{
    // The editor, the tab's class, a text input of the line and its column, the line's table
    // with its key and the column of its owner, and the insert of the stored line (with the keys
    // of its owner and of the records it names).
    QTest::addColumn<int>("editor");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("insert");
    QTest::newRow("education") << int(Employee) << "TLinkEducationTab" << "edtSchool" << "cSchool" << "BaseLinkEducation" << "cID"
                               << "cLinkmanID"
                               << "INSERT INTO BaseLinkEducation (cLinkmanID, cSchool, cDeleteFlag) VALUES ({owner}, 'school', 0)";
    QTest::newRow("work") << int(Employee) << "TLinkWorkTab" << "edtCompanyName" << "cCompanyName" << "BaseLinkWork" << "cID"
                          << "cLinkmanID"
                          << "INSERT INTO BaseLinkWork (cLinkmanID, cCompanyName, cDeleteFlag) VALUES ({owner}, 'company', 0)";
    QTest::newRow("family") << int(Employee) << "TLinkFamilyTab" << "edtAddress1" << "cAddress1" << "BaseLinkFamily" << "cID"
                            << "cLinkmanID"
                            << "INSERT INTO BaseLinkFamily (cLinkmanID, cAddress1, cDeleteFlag) VALUES ({owner}, 'street', 0)";
    QTest::newRow("related contact") << int(Employee) << "TLinkRelationTab" << "edtLinkRelation" << "cLinkRelation"
                                     << "BaseLinkRelation" << "cID" << "cLinkID"
                                     << "INSERT INTO BaseLinkRelation (cLinkID, cLinkmanid, cLinkRelation, cDeleteFlag) "
                                        "VALUES ({owner}, {contact}, 'friend', 0)";
    QTest::newRow("post") << int(Employee) << "TEmployeeWorkTab" << "edtWork_Behave" << "cBehave" << "BaseEmployeeWork" << "cID"
                          << "cEmployeeID"
                          << "INSERT INTO BaseEmployeeWork (cEmployeeID, cDepartmentID, cBehave, cDeleteFlag) "
                             "VALUES ({owner}, {department}, 'behave', 0)";
    QTest::newRow("company contact") << int(Company) << "TCompanyLinkmanTab" << "edtDuty" << "cDuty" << "BaseCompanyLinkman"
                                     << "cID" << "cCompanyID"
                                     << "INSERT INTO BaseCompanyLinkman (cCompanyID, cLinkManID, cDuty, cDeleteFlag) "
                                        "VALUES ({owner}, {contact}, 'duty', 0)";
    QTest::newRow("depot keeper") << int(Depot) << "TDepotKeeperTab" << "edtDuty" << "cDuty" << "BaseDepotKeeper" << "cID"
                                  << "cDepotID"
                                  << "INSERT INTO BaseDepotKeeper (cDepotID, cEmployeeID, cDuty, cJobState, cDeleteFlag) "
                                     "VALUES ({owner}, {keeper}, 'duty', '在职', 0)";
    QTest::newRow("depot place") << int(Depot) << "TDepotPartTab" << "edtPartName" << "cName" << "BaseDepotPart" << "cID"
                                 << "cDepotID"
                                 << "INSERT INTO BaseDepotPart (cDepotID, cCode, cShortName, cName, cDeleteFlag) "
                                    "VALUES ({owner}, '01', 'A1', 'place', 0)";
    QTest::newRow("item part") << int(Item) << "TItemPartTab" << "edtMemo" << "cMemo" << "BaseProductPart" << "cID" << "cGoodsID"
                               << "INSERT INTO BaseProductPart (cGoodsID, cPartID, cMemo, cDeleteFlag) VALUES ({owner}, {part}, 'memo', 0)";
    QTest::newRow("item assembly") << int(Item) << "TItemAssemblyTab" << "edtAADMemo" << "cAADMemo" << "AssemblyAndDisassembly"
                                   << "cAADID" << "cAADGoodsID"
                                   << "INSERT INTO AssemblyAndDisassembly (cAADGoodsID, cAADPartID, cAADQry, cAADMemo) "
                                      "VALUES ({owner}, {part}, 2, 'memo')";
}

// Would break if Enter's move-on from a saved line reached the line's 修改 and 删除 again (the
// line deleted by the third Enter and the record saved without it), or if an Enter on 保存 with
// nothing typed added an empty line.
void tst_wLinkRecordTabs::enterStormKeepsTheSavedLine()
{
    QFETCH(int, editor);
    QFETCH(QString, tab);
    QFETCH(QString, input);
    QFETCH(QString, column);
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, owner);
    QFETCH(QString, insert);

    TTestDatabase &db = *fx->db;
    const int department = AddDepartment(db, QStringLiteral("0001"), QStringLiteral("营养科"));
    const int contact = AddContact(db, QStringLiteral("0101"), QStringLiteral("李经理"));
    const int keeper = AddEmployee(db, QStringLiteral("0201"), QStringLiteral("赵六"), department);
    const int part = AddItem(db.engine(), QStringLiteral("P01"), QStringLiteral("八角"));
    const int ownerKey = addOwner(Editor(editor), department);
    db.exec(insert.replace(QStringLiteral("{owner}"), QString::number(ownerKey))
                .replace(QStringLiteral("{contact}"), QString::number(contact))
                .replace(QStringLiteral("{department}"), QString::number(department))
                .replace(QStringLiteral("{keeper}"), QString::number(keeper))
                .replace(QStringLiteral("{part}"), QString::number(part)));
    const int line = db.scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(key, table)).toInt();
    // An assembly line is deleted with its row; the others are marked.
    const QString live = table == QLatin1String("AssemblyAndDisassembly") ? QString() : QStringLiteral(" AND cDeleteFlag = 0");
    const QString lineLive = QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = %3").arg(table, key).arg(line) + live;
    const QString linesOfOwner = QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = %3").arg(table, owner).arg(ownerKey) + live;

    TRecordRowTab *rows = openOnTab(Editor(editor), ownerKey, tab);
    QVERIFY(rows);
    TBaseForm *window = form.get();

    // The stored line taken up by a double click and changed.
    TvxStringGrid *grid = rows->Grid();
    doubleClickRow(grid, 1, grid->GetColumnKey(1));
    QCOMPARE(rows->EditIndex(), 0);
    auto *text = child<QLineEdit>(rows, input.toLatin1().constData());
    typeOver(text, QStringLiteral("changed"));
    // Enter through the line's inputs to its 保存, which saves the line.
    for (int i = 0; i < 12 && rows->EditIndex() != -1; ++i)
        press(Qt::Key_Return);
    QCOMPARE(rows->EditIndex(), -1);
    QCOMPARE(grid->GetCellByKey(column, 1), QStringLiteral("changed"));
    // The storm: Enter on and on, whatever comes.
    for (int i = 0; i < 16 && QApplication::focusWidget() && window->isVisible(); ++i)
        press(Qt::Key_Return);
    QCOMPARE(db.scalar(lineLive).toInt(), 1);

    // The record saved by its 保存.
    if (window->isVisible())
        click(child<QPushButton>(window, "btnSaveAndClose"));
    QVERIFY2(!window->isVisible(), qPrintable(fx->messages.texts().join(QLatin1Char('|'))));
    QCOMPARE(db.scalar(lineLive).toInt(), 1);
    QCOMPARE(db.scalar(linesOfOwner).toInt(), 1);
    QCOMPARE(db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4").arg(column, table, key).arg(line)).toString(),
             QStringLiteral("changed"));
}

void tst_wLinkRecordTabs::lineWithoutItsRecordIsRefused_data()
{
    // The editor, the tab's class, its 保存, the line's text input clicked into (and typed in
    // when typed), the refusal and the field it leads to (none: an empty line passes silently),
    // and the line's table with the column of its owner.
    QTest::addColumn<int>("editor");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("save");
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<int>("how");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("owner");
    const struct
    {
        const char *name;
        Editor editor;
        const char *tab, *save, *input, *refusal, *field, *table, *owner;
    } lines[] = {
        {"company contact", Company, "TCompanyLinkmanTab", "btnSave_LinkMan", "edtDuty", "请选择一个联系人后再重试。", "edtLinkmanCode",
         "BaseCompanyLinkman", "cCompanyID"},
        {"item part", Item, "TItemPartTab", "btnFrameSave", "edtMemo", "未选择配件信息，请选择所属的配件。", "edtPartCode",
         "BaseProductPart", "cGoodsID"},
        {"related contact", Employee, "TLinkRelationTab", "btnInsertR", "edtLinkRelation", "请选择一个相关联系人后再重试。",
         "edtLinkmanid", "BaseLinkRelation", "cLinkID"},
        {"post", Employee, "TEmployeeWorkTab", "btnWork_Save", "edtWork_Behave", "请选择一个部门后再重试。", "cboWork_Department",
         "BaseEmployeeWork", "cEmployeeID"},
    };
    for (const auto &l : lines) {
        for (const auto &[typed, how, name] : {std::tuple{false, ByEnter, "empty, Enter"}, std::tuple{false, ByClick, "empty, click"},
                                               std::tuple{true, ByEnter, "typed, Enter"}, std::tuple{true, ByClick, "typed, click"}})
            QTest::addRow("%s, %s", l.name, name) << int(l.editor) << l.tab << l.save << l.input << typed << int(how)
                                                  << QString::fromUtf8(l.refusal) << l.field << l.table << l.owner;
    }
    // A contact's relations ask no check: an empty line there is no line, and says nothing; a
    // typed one still needs its related person, which is never lost at the next load.
    for (const auto &[how, name] : {std::pair{ByEnter, "contact's related, empty, Enter"}, std::pair{ByClick, "contact's related, empty, click"}})
        QTest::newRow(name) << int(Contact) << "TLinkRelationTab" << "btnInsertR" << "edtLinkRelation" << false << int(how) << QString()
                            << QString() << "BaseLinkRelation" << "cLinkID";
    QTest::newRow("contact's related, typed, Enter") << int(Contact) << "TLinkRelationTab" << "btnInsertR" << "edtLinkRelation" << true
                                                     << int(ByEnter) << QStringLiteral("请选择一个相关联系人后再重试。") << "edtLinkmanid"
                                                     << "BaseLinkRelation" << "cLinkID";
}

// Would break if a line that must name a record were passed over silently when nothing else was
// typed, if a refusal left the focus on 保存 (where the next Enter only refused again) instead of
// on the field it names, or if a refused line were listed or stored with the record.
void tst_wLinkRecordTabs::lineWithoutItsRecordIsRefused()
{
    QFETCH(int, editor);
    QFETCH(QString, tab);
    QFETCH(QString, save);
    QFETCH(QString, input);
    QFETCH(bool, typed);
    QFETCH(int, how);
    QFETCH(QString, refusal);
    QFETCH(QString, field);
    QFETCH(QString, table);
    QFETCH(QString, owner);

    TTestDatabase &db = *fx->db;
    const int department = AddDepartment(db, QStringLiteral("0001"), QStringLiteral("营养科"));
    const int ownerKey = addOwner(Editor(editor), department);
    TRecordRowTab *rows = openOnTab(Editor(editor), ownerKey, tab);
    QVERIFY(rows);
    TBaseForm *window = form.get();
    auto *saveLine = child<QPushButton>(rows, save.toLatin1().constData());
    auto *text = child<QLineEdit>(rows, input.toLatin1().constData());
    click(text);
    if (typed)
        typeKeys(text, QStringLiteral("abc"));
    if (how == ByEnter) {
        for (int i = 0; i < 12 && QApplication::focusWidget() != saveLine; ++i)
            press(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), saveLine);
    }
    {
        // The refusal in the program's own box, answered by Enter: the box hands the focus back
        // to the window as the operator meets it.
        TRealMessageBoxes boxes;
        QString said;
        if (!refusal.isEmpty())
            EnterOnNextBox(nullptr, &said);
        if (how == ByClick)
            click(saveLine);
        else
            press(Qt::Key_Return);
        QVERIFY(VerifyModalsAnswered());
        QVERIFY(activate(window));
        QCOMPARE(said, refusal);
        if (!field.isEmpty()) {
            QVERIFY(QApplication::focusWidget());
            QCOMPARE(QApplication::focusWidget()->objectName(), field);
            // The next Enter goes on from the field, not into the same refusal again.
            press(Qt::Key_Return);
            QVERIFY(VerifyModalsAnswered());
        }
    }
    QCOMPARE(rows->Grid()->Cells(1, 1), QString());

    click(child<QPushButton>(window, "btnSaveAndClose"));
    QVERIFY2(!window->isVisible(), qPrintable(fx->messages.texts().join(QLatin1Char('|'))));
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = %3").arg(table, owner).arg(ownerKey)).toInt(), 0);
}

QTEST_MAIN(tst_wLinkRecordTabs)
#include "tst_wLinkRecordTabs.moc"
