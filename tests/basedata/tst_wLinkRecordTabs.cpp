// The line tabs of the base-data editors, driven by keys in their editors: a stored line taken up
// by a double click, changed, and saved by Enter; then Enter pressed on and on, as a hand resting
// on the key does, and the record saved. The line is stored with the change, never deleted, and
// the storm adds no empty line.
#include "CompanyFixture.h"
#include "FormFixture.h"
#include "Hand.h"
#include "ItemFixture.h"
#include "OrgFixture.h"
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

enum Editor { Employee, Company, Depot, Item };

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

private:
    //! Opens the editor on the stored owner; its record lives as long as the test.
    TBaseForm *open(Editor editor, int owner);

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
    int ownerKey = 0;
    switch (Editor(editor)) {
    case Employee:
        ownerKey = AddEmployee(db, QStringLiteral("0202"), QStringLiteral("王伟"), department);
        break;
    case Company:
        ownerKey = AddCompany(db, QStringLiteral("0002"), QStringLiteral("协和医院"), true, false);
        break;
    case Depot:
        db.exec(QStringLiteral("INSERT INTO BaseDepot (cCode, cShortName, cName, cDeleteFlag) VALUES ('0001', '中心库房', '中心库房', 0)"));
        ownerKey = db.scalar(QStringLiteral("SELECT cID FROM BaseDepot WHERE cCode = '0001'")).toInt();
        break;
    case Item:
        ownerKey = AddItem(db.engine(), QStringLiteral("I01"), QStringLiteral("卤料"));
        db.exec(QStringLiteral("UPDATE BaseItems SET cGoodSortID = 7, cAssemblyAndDisassembly = 1 WHERE cID = %1").arg(ownerKey));
        break;
    }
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

    TBaseForm *window = open(Editor(editor), ownerKey);
    ShownByTheTest(window);
    window->resize(1000, 700);
    window->show();
    QVERIFY(activate(window));
    TRecordRowTab *rows = nullptr;
    for (TRecordRowTab *t : window->findChildren<TRecordRowTab *>())
        if (QString::fromLatin1(t->metaObject()->className()) == tab)
            rows = t;
    QVERIFY(rows);
    // The tab's page forward by a click on its tab.
    for (QWidget *w = rows; w && w != window; w = w->parentWidget())
        if (auto *pages = qobject_cast<QTabWidget *>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr);
            pages && pages->indexOf(w) >= 0)
            clickTab(pages, w);
    QVERIFY(rows->isVisible());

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

QTEST_MAIN(tst_wLinkRecordTabs)
#include "tst_wLinkRecordTabs.moc"
