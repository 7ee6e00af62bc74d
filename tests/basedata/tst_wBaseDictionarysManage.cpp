// The list of dictionary types: a new type and its first item typed in by hand, a new type coded
// by its pinyin initials, a system type cannot be deleted, a type with items is refused, an empty
// one goes after Yes.
#include "Hand.h"
#include "TestModal.h"
#include "TestSupport.h"
#include "uTBaseSystemDictionary.h"
#include "wBaseDictionaryManage.h"
#include "wBaseDictionarysManage.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

class tst_wBaseDictionarysManage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typeAndItemByHand();
    void addType();
    void typesOneAfterAnotherByEnter();
    void deleteType_data();
    void deleteType();
    void failedTypeListIsSaid();
};

namespace {
QTreeWidgetItem *rowNamed(QTreeWidget *list, const QString &name)
{
    const auto found = list->findItems(name, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}
} // namespace

// Would break if the new type's name could not be typed in, a double click on it did not open its
// items, or an item typed there with the keyboard were not stored under the new type.
void tst_wBaseDictionarysManage::typeAndItemByHand()
{
    TTestDatabase db;
    TMessageRecorder messages;
    auto types = db.engine()->NewObject<TBaseSystemDictionarysManager>();
    TfmBaseDictionarysManage form;
    form.SetManager(types.get());
    form.show();
    QVERIFY(activate(&form));
    auto *list = child<QTreeWidget>(&form, "lvDicTypeNames");
    typeInto(child<QLineEdit>(&form, "edtNewDicType"), QStringLiteral("饮食习惯"));
    click(child<QPushButton>(&form, "Button1"));
    QTreeWidgetItem *added = rowNamed(list, QStringLiteral("饮食习惯"));
    QVERIFY(added);

    WhenModal<TfmBaseDictionaryManage>([](TfmBaseDictionaryManage *items) {
        QVERIFY(activate(items));
        QCOMPARE(items->windowTitle(), QStringLiteral("饮食习惯 - 数据字典"));
        auto *code = child<QLineEdit>(items, "edtValueCode");
        click(code);
        QVERIFY(!items->CodePromptShown());
        QTest::keyClicks(code, QStringLiteral("01"));
        QTest::keyClick(code, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(items, "edtValueName"));
        CommitText(QApplication::focusWidget(), QStringLiteral("清淡"));
        click(child<QToolButton>(items, "btnSave"));
        QCOMPARE(child<TvxStringGrid>(items, "grdDicValues")->GetCellByKey(QStringLiteral("cName"), 1), QStringLiteral("清淡"));
        click(child<QToolButton>(items, "btnClose"));
        QVERIFY(!items->isVisible());
    });
    clickNode(list, added, true);
    QVERIFY(VerifyModalsAnswered());
    QCOMPARE(db.scalar(QStringLiteral("SELECT cCode || '|' || cName FROM BaseSystemDictionary WHERE cType = 'YSXG'")).toString(),
             QStringLiteral("01|清淡"));
    click(child<QPushButton>(&form, "btnClose"));
    QVERIFY(!form.isVisible());
    QVERIFY(messages.texts().isEmpty());
}

// Would break if the type code were not the name's pinyin initials, the new type were not listed
// (or listed as a system type), or the item editor opened on another type.
void tst_wBaseDictionarysManage::addType()
{
    TTestDatabase db;
    TMessageRecorder messages;
    auto types = db.engine()->NewObject<TBaseSystemDictionarysManager>();
    TfmBaseDictionarysManage form;
    QString opened;
    form.OnShowItems = [&](TBaseSystemDictionaryManager *type) { opened = type->DictType() + QLatin1Char('|') + type->TypeName(); };
    form.SetManager(types.get());
    auto *list = form.findChild<QTreeWidget *>(QStringLiteral("lvDicTypeNames"));
    QVERIFY(rowNamed(list, QStringLiteral("餐次")));

    form.findChild<QLineEdit *>(QStringLiteral("edtNewDicType"))->setText(QStringLiteral(" 饮食习惯 "));
    QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
    QCOMPARE(db.scalar(QStringLiteral("SELECT cType || '|' || CAST(cIsSystem AS INTEGER) FROM BaseSystemDictionaries WHERE cTypeName = '饮食习惯'")).toString(),
             QStringLiteral("YSXG|0"));
    QVERIFY(form.findChild<QLineEdit *>(QStringLiteral("edtNewDicType"))->text().isEmpty());
    list->setCurrentItem(rowNamed(list, QStringLiteral("饮食习惯")));
    QVERIFY(form.findChild<QPushButton *>(QStringLiteral("btnDel"))->isEnabled());
    QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("btnManage")), Qt::LeftButton);
    QCOMPARE(opened, QStringLiteral("YSXG|饮食习惯"));
    QVERIFY(messages.texts().isEmpty());
}

// Would break if 添加 by Enter left the focus anywhere but 新建类别名称 (关闭 was next, where the
// following Enter closed the window instead of adding the next type).
void tst_wBaseDictionarysManage::typesOneAfterAnotherByEnter()
{
    TTestDatabase db;
    TMessageRecorder messages;
    auto types = db.engine()->NewObject<TBaseSystemDictionarysManager>();
    TfmBaseDictionarysManage form;
    form.OnShowItems = [](TBaseSystemDictionaryManager *) { QTest::qFail("Enter opened a type's items", __FILE__, __LINE__); };
    form.SetManager(types.get());
    form.show();
    QVERIFY(activate(&form));
    auto *name = child<QLineEdit>(&form, "edtNewDicType");
    QCOMPARE(QApplication::focusWidget(), name);
    for (const QString &type : {QStringLiteral("饮食习惯"), QStringLiteral("口味偏好")}) {
        typeKeys(name, type);
        QCOMPARE(press(Qt::Key_Return), child<QPushButton>(&form, "Button1"));
        QCOMPARE(press(Qt::Key_Return), name);
    }
    QVERIFY(form.isVisible());
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM BaseSystemDictionaries WHERE cTypeName IN ('饮食习惯', '口味偏好')")).toInt(), 2);
    QVERIFY(messages.texts().isEmpty());
}

void tst_wBaseDictionarysManage::deleteType_data()
{
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<bool>("withItem");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleteEnabled");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("deleted");
    const QString ask = QStringLiteral("确定要删除选定的数据字典么？");
    QTest::newRow("system type") << QStringLiteral("餐次") << false << int(TMessageSink::Yes) << false << QStringList() << false;
    QTest::newRow("type with items") << QStringLiteral("自定义") << true << int(TMessageSink::Yes) << true
                                     << QStringList{QStringLiteral("选定的数据字典不是空的，不能删除。")} << false;
    QTest::newRow("empty type, No") << QStringLiteral("自定义") << false << int(TMessageSink::No) << true << QStringList{ask} << false;
    QTest::newRow("empty type, Yes") << QStringLiteral("自定义") << false << int(TMessageSink::Yes) << true << QStringList{ask} << true;
}

// Would break if a system type or a type still holding items could be deleted, or a confirmed
// delete left the type in the table or in the list.
void tst_wBaseDictionarysManage::deleteType()
{
    QFETCH(QString, typeName);
    QFETCH(bool, withItem);
    QFETCH(int, answer);
    QFETCH(bool, deleteEnabled);
    QFETCH(QStringList, messages);
    QFETCH(bool, deleted);
    TTestDatabase db;
    TMessageRecorder recorder;
    recorder.sink().answers = {answer};
    db.exec(QStringLiteral("INSERT INTO BaseSystemDictionaries (cTypeName, cType, cIsSystem) VALUES ('自定义', 'ZDY', 0)"));
    if (withItem)
        db.exec(QStringLiteral("INSERT INTO BaseSystemDictionary (cCode, cMemo, cName, cType) VALUES ('001', '', '甲', 'ZDY')"));
    auto types = db.engine()->NewObject<TBaseSystemDictionarysManager>();
    TfmBaseDictionarysManage form;
    form.SetManager(types.get());
    auto *list = form.findChild<QTreeWidget *>(QStringLiteral("lvDicTypeNames"));
    auto *btnDel = form.findChild<QPushButton *>(QStringLiteral("btnDel"));
    list->setCurrentItem(rowNamed(list, typeName));
    QCOMPARE(btnDel->isEnabled(), deleteEnabled);
    form.btnDelClick();
    QCOMPARE(recorder.texts(), messages);
    const QString count = QStringLiteral("SELECT count(*) FROM BaseSystemDictionaries WHERE cTypeName = '%1'").arg(typeName);
    QCOMPARE(db.scalar(count).toInt(), deleted ? 0 : 1);
    QCOMPARE(rowNamed(list, typeName) == nullptr, deleted);
}

// Would break if a type list that cannot be read (a session the server ended, a table gone) left
// the form silent with an empty list, as though there were no types.
void tst_wBaseDictionarysManage::failedTypeListIsSaid()
{
    TTestDatabase db;
    TMessageRecorder messages;
    auto types = db.engine()->NewObject<TBaseSystemDictionarysManager>();
    if (db.isPostgres())
        db.EndSessions();
    else
        db.exec(QStringLiteral("ALTER TABLE BaseSystemDictionaries RENAME TO BaseSystemDictionariesGone"));
    TfmBaseDictionarysManage form;
    form.SetManager(types.get());
    QCOMPARE(child<QTreeWidget>(&form, "lvDicTypeNames")->topLevelItemCount(), 0);
    const QString said = messages.texts().join(QLatin1Char('\n'));
    QVERIFY2(said.contains(db.isPostgres() ? QStringLiteral("连接已断开") : QStringLiteral("数据库操作出现错误")), qPrintable(said));
}

QTEST_MAIN(tst_wBaseDictionarysManage)
#include "tst_wBaseDictionarysManage.moc"
