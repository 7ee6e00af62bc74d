// The dictionary combo picker on a stand-in look-up: the special items of each style, the add
// entry that inserts a quick-added item or falls back to the first entry, and the chosen key.
// The query combo on a real database: its items and keys from a query, and the refusal of a
// typed text that is no item when the focus leaves. The code-edit picker on a stand-in look-up
// and chooser.
#include "TestSupport.h"
#include "uTControls.h"
#include "uTvxBaseObject.h"
#include "wTvxSelectObject.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

class tst_wTvxSelectObject : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void fillByStyle_data();
    void fillByStyle();
    void addEntry_data();
    void addEntry();
    void queryFill_data();
    void queryFill();
    void queryLeave_data();
    void queryLeave();
    void storedText_data();
    void storedText();
    void codePicker_data();
    void codePicker();

private:
    QStringList askedTypes;
    std::optional<TDictionaryLookup::Item> answer;
    QList<int> loaded;
};

namespace {
QVariantList itemValues(const QComboBox &combo, int role)
{
    QVariantList out;
    for (int i = 0; i < combo.count(); ++i)
        out << combo.itemData(i, role);
    return out;
}

QStringList texts(const QComboBox &combo)
{
    QStringList out;
    for (const QVariant &text : itemValues(combo, Qt::DisplayRole))
        out << text.toString();
    return out;
}
} // namespace

void tst_wTvxSelectObject::init()
{
    askedTypes.clear();
    loaded.clear();
    TDictionaryLookup lookup;
    lookup.Items = [this](const QString &type) {
        askedTypes << type;
        return QList<TDictionaryLookup::Item>{{7, QStringLiteral(" 蒸 ")}, {9, QStringLiteral("煮")}};
    };
    lookup.NewItem = [this](const QString &type) {
        askedTypes << type;
        return answer;
    };
    lookup.Load = [this](int id) -> std::unique_ptr<TDataObjectRoot> {
        loaded << id;
        return nullptr;
    };
    SetDictionaryLookup(std::move(lookup));
}

void tst_wTvxSelectObject::fillByStyle_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("selectedKey");
    QTest::addColumn<bool>("editable");
    QTest::newRow("plain") << 0 << QStringList{QStringLiteral("蒸"), QStringLiteral("煮")} << 7 << true;
    QTest::newRow("add entry last") << 1 << QStringList{QStringLiteral("蒸"), QStringLiteral("煮"), QStringLiteral("-添加新项-")} << 7 << true;
    QTest::newRow("all first, chosen") << 2 << QStringList{QStringLiteral("全部"), QStringLiteral("蒸"), QStringLiteral("煮")} << -1 << false;
}

// Would break if a style lost or misplaced its special item, "全部" counted as a record, the
// type were not passed trimmed, or the picker loaded another key than the chosen one.
void tst_wTvxSelectObject::fillByStyle()
{
    QFETCH(int, style);
    QFETCH(QStringList, items);
    QFETCH(int, selectedKey);
    QFETCH(bool, editable);
    QComboBox combo;
    combo.setEditable(true);
    TvxComboBox_SystemDictionary picker(&combo, QStringLiteral(" CookMethod "), style);
    QCOMPARE(texts(combo), items);
    QCOMPARE(askedTypes, QStringList{QStringLiteral("CookMethod")});
    QCOMPARE(picker.SelectedKey(), selectedKey);
    QCOMPARE(combo.isEditable(), editable);
    picker.GetObject();
    QCOMPARE(loaded, QList<int>{selectedKey});
}

void tst_wTvxSelectObject::addEntry_data()
{
    QTest::addColumn<bool>("added");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("current");
    QTest::newRow("new item inserted before the add entry")
        << true << QStringList{QStringLiteral("蒸"), QStringLiteral("煮"), QStringLiteral("炖"), QStringLiteral("-添加新项-")} << 2;
    QTest::newRow("cancelled: first entry") << false << QStringList{QStringLiteral("蒸"), QStringLiteral("煮"), QStringLiteral("-添加新项-")} << 0;
}

// Would break if a quick-added item were not offered and chosen, a cancelled quick add left the
// add entry chosen, or the form were not told of the change.
void tst_wTvxSelectObject::addEntry()
{
    QFETCH(bool, added);
    QFETCH(QStringList, items);
    QFETCH(int, current);
    answer = added ? std::optional<TDictionaryLookup::Item>({12, QStringLiteral("炖 ")}) : std::nullopt;
    QComboBox combo;
    TvxComboBox_SystemDictionary picker(&combo, QStringLiteral("CookMethod"), 1);
    int changes = 0;
    picker.OnChange = [&](QObject *) { ++changes; };
    combo.setCurrentIndex(combo.count() - 1);
    Q_EMIT combo.activated(combo.count() - 1);
    QCOMPARE(texts(combo), items);
    QCOMPARE(combo.currentIndex(), current);
    QCOMPARE(picker.SelectedKey(), added ? 12 : 7);
    QCOMPARE(changes, 1);
    QCOMPARE(askedTypes.size(), 2);
}

namespace {
// Two rows of constants that both engines read alike.
const QString kTwoRows = QStringLiteral("SELECT 7 AS cID, 'Abc' AS cName UNION ALL SELECT 9, '煮'");
} // namespace

void tst_wTvxSelectObject::queryFill_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("keyField");
    QTest::addColumn<QString>("nameField");
    QTest::addColumn<QString>("codeField");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QVariantList>("keys");
    QTest::addColumn<int>("warnings");
    const QString meals = QStringLiteral("select cID,cCode,cName from BaseSystemDictionary where cType='Cb' order by cCode");
    QTest::newRow("code and name, keyed")
        << meals << " cID " << "cName" << " cCode "
        << QStringList{QStringLiteral("001 早餐"), QStringLiteral("002 午餐"), QStringLiteral("003 晚餐"), QStringLiteral("004 加餐")}
        << QVariantList{-1} << 0; // keys checked against the table below
    QTest::newRow("distinct ages, one key for all")
        << QStringLiteral("select distinct 0 as cID, cAge_min from TDRIs ORDER BY cAge_min") << "cID" << "cAge_min" << ""
        << QStringList{QStringLiteral("14"), QStringLiteral("18"), QStringLiteral("50")} << QVariantList{0, 0, 0} << 0;
    QTest::newRow("no key field: no item data")
        << QStringLiteral("select cName from BaseSystemDictionary where cType='Cb' order by cCode") << "" << "cName" << ""
        << QStringList{QStringLiteral("早餐"), QStringLiteral("午餐"), QStringLiteral("晚餐"), QStringLiteral("加餐")}
        << QVariantList{QVariant(), QVariant(), QVariant(), QVariant()} << 0;
    QTest::newRow("failing query: empty list, a warning")
        << QStringLiteral("select cID, cName from NoSuchTable") << "cID" << "cName" << "" << QStringList{} << QVariantList{} << 1;
}

// Would break if the query's rows, their order or their trimming were lost, a code were not put
// before the name, the key were not kept as item data (or invented without a key field), or a
// failing query went unreported.
void tst_wTvxSelectObject::queryFill()
{
    QFETCH(QString, sql);
    QFETCH(QString, keyField);
    QFETCH(QString, nameField);
    QFETCH(QString, codeField);
    QFETCH(QStringList, items);
    QFETCH(QVariantList, keys);
    QFETCH(int, warnings);
    TTestDatabase db;
    TMessageRecorder messages;
    for (int age : {50, 18, 14, 18})
        db.exec(QStringLiteral("INSERT INTO TDRIs (cType, cAge_min) VALUES (1, %1)").arg(age));
    if (keys == QVariantList{-1}) {
        keys.clear();
        for (const char *code : {"001", "002", "003", "004"})
            keys << db.scalar(QStringLiteral("SELECT cID FROM BaseSystemDictionary WHERE cType='Cb' AND cCode='%1'")
                                  .arg(QLatin1String(code))).toInt();
    }
    QComboBox combo;
    TvxComboBox_Query picker(&combo, sql, keyField, nameField, codeField);
    QCOMPARE(texts(combo), items);
    QCOMPARE(itemValues(combo, Qt::UserRole), keys);
    QCOMPARE(messages.sink().entries.size(), warnings);
    QVERIFY_THROWS_EXCEPTION(EControlError, picker.GetObject());
}

void tst_wTvxSelectObject::queryLeave_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    QTest::newRow("an item in other letter case") << "aBC" << false;
    QTest::newRow("an item with blanks around it") << " 煮 " << false;
    QTest::newRow("nothing typed") << "" << false;
    QTest::newRow("no such item") << "Abd" << true;
}

// Would break if an unknown text were let through, a known one refused for its letter case or
// blanks, the message were not captioned with the window's title, or the focus did not return.
void tst_wTvxSelectObject::queryLeave()
{
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    TTestDatabase db;
    TMessageRecorder messages;
    QWidget window;
    window.setWindowTitle(QStringLiteral("DRIs标准"));
    auto *layout = new QVBoxLayout(&window);
    auto *combo = new QComboBox(&window);
    combo->setEditable(true);
    auto *next = new QLineEdit(&window);
    layout->addWidget(combo);
    layout->addWidget(next);
    TvxComboBox_Query picker(combo, kTwoRows, QStringLiteral("cID"), QStringLiteral("cName"));
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    combo->setFocus();
    combo->setEditText(typed);
    next->setFocus();
    QCOMPARE(messages.sink().entries.size(), refused ? 1 : 0);
    QCOMPARE(picker.Refusals(), refused ? 1 : 0);
    QCOMPARE(QApplication::focusWidget() == next, !refused);
    if (refused) {
        QCOMPARE(messages.sink().entries[0].text, QStringLiteral("所输入的信息不存在！"));
        QCOMPARE(messages.sink().entries[0].caption, QStringLiteral("DRIs标准"));
        QCOMPARE(combo->currentText(), typed); // the text stays for the operator to mend
    }
}

void tst_wTvxSelectObject::storedText_data()
{
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("items");
    const QStringList listed{QStringLiteral("蒸"), QStringLiteral("煮"), QStringLiteral("-添加新项-")};
    QTest::newRow("listed") << false << QStringLiteral(" 煮") << QStringLiteral("煮") << 9 << listed;
    QTest::newRow("empty") << false << QString() << QString() << -1 << listed;
    QTest::newRow("unlisted, before the add entry")
        << false << QStringLiteral("kg/m2") << QStringLiteral("kg/m2") << -1
        << QStringList{QStringLiteral("蒸"), QStringLiteral("煮"), QStringLiteral("kg/m2"), QStringLiteral("-添加新项-")};
    QTest::newRow("unlisted, editable") << true << QStringLiteral("×10⁹/L") << QStringLiteral("×10⁹/L") << -1 << listed;
}

// Would break if a stored value the list lacks were shown as another item or as nothing (a save
// would then rewrite it), or an unlisted text were given a key.
void tst_wTvxSelectObject::storedText()
{
    QFETCH(bool, editable);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(int, key);
    QFETCH(QStringList, items);
    QComboBox combo;
    combo.setEditable(editable);
    TvxComboBox_SystemDictionary picker(&combo, QStringLiteral("Unit"), 1);
    picker.SetText(stored);
    QCOMPARE(picker.Text(), shown);
    QCOMPARE(picker.SelectedKey(), key);
    QCOMPARE(texts(combo), items);
}

namespace {
//! A record as a group picker sees it.
struct TFakeRecord : TDataObjectRoot
{
    TFakeRecord(int k, const QString &c, const QString &n) : key(k), code(c), name(n) {}
    int key;
    QString code;
    QString name;
};

//! A picker whose look-up knows code "0002" and whose chooser answers what the test queued.
class TFakeGroup : public TvxGroup
{
public:
    using TvxGroup::TvxGroup;
    std::unique_ptr<TDataObjectRoot> FindByCode(const QString &code) override
    {
        lookedUp << code;
        return code == QStringLiteral("0002") ? std::make_unique<TFakeRecord>(2, QStringLiteral("0002 "), QStringLiteral(" 王伟"))
                                              : nullptr;
    }
    QStringList lookedUp;
    int chooserOpened = 0;
    bool chooserPicks = false;

protected:
    std::unique_ptr<TDataObjectRoot> Choose() override
    {
        ++chooserOpened;
        return chooserPicks ? std::make_unique<TFakeRecord>(9, QStringLiteral("0009"), QStringLiteral("李娜")) : nullptr;
    }
    bool Describe(TDataObjectRoot *record, int &key, QString &code, QString &name) const override
    {
        auto *r = static_cast<TFakeRecord *>(record);
        key = r->key;
        code = r->code;
        name = r->name;
        return true;
    }
};
} // namespace

void tst_wTvxSelectObject::codePicker_data()
{
    QTest::addColumn<QString>("typed"); // null: the operator does not type
    QTest::addColumn<int>("key");       // Qt key pressed in the code edit, 0: the edit is left
    QTest::addColumn<bool>("chooserPicks");
    QTest::addColumn<int>("chooserOpened");
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("changes");
    QTest::newRow("Backspace clears") << QString() << int(Qt::Key_Backspace) << false << 0 << -1 << QString() << QString() << 1;
    QTest::newRow("Delete clears") << QString() << int(Qt::Key_Delete) << false << 0 << -1 << QString() << QString() << 1;
    QTest::newRow("left untouched: nothing") << QString() << 0 << false << 0 << 5 << QStringLiteral("0005") << QStringLiteral("赵敏") << 0;
    QTest::newRow("known code, blanks around") << QStringLiteral(" 0002 ") << 0 << false << 0 << 2 << QStringLiteral("0002")
                                               << QStringLiteral("王伟") << 1;
    QTest::newRow("empty code: the chooser") << QStringLiteral("") << 0 << true << 1 << 9 << QStringLiteral("0009")
                                             << QStringLiteral("李娜") << 1;
    QTest::newRow("unknown code: the pick stays") << QStringLiteral("0077") << 0 << true << 1 << 9 << QStringLiteral("0009")
                                                  << QStringLiteral("李娜") << 1;
    QTest::newRow("unknown code, chooser cancelled") << QStringLiteral("0077") << 0 << false << 1 << -1 << QString()
                                                     << QString() << 1;
}

// Would break if a cleared or unknown code left the previous key in the Tag (the form would
// save a record the edit no longer shows), if leaving an untouched edit looked anything up, or
// if a pick in the chooser were dropped.
void tst_wTvxSelectObject::codePicker()
{
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(bool, chooserPicks);
    QFETCH(int, chooserOpened);
    QFETCH(int, tag);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(int, changes);
    QWidget window;
    auto *edtCode = new QLineEdit(&window);
    auto *edtName = new QLineEdit(&window);
    auto *btn = new QToolButton(&window);
    auto *next = new QLineEdit(&window);
    TFakeGroup picker(edtCode, edtName, btn);
    QVERIFY(edtName->isReadOnly());
    TFakeRecord shown(5, QStringLiteral("0005"), QStringLiteral("赵敏"));
    picker.ShowObject(&shown);
    int fired = 0;
    picker.OnChange = [&](QObject *) { ++fired; };
    picker.chooserPicks = chooserPicks;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    edtCode->setFocus();
    if (!typed.isNull()) {
        edtCode->setText(typed);
        edtCode->setModified(true); // as the operator's typing leaves it
    }
    if (key != 0)
        QTest::keyClick(edtCode, Qt::Key(key));
    else
        next->setFocus();
    QCOMPARE(picker.chooserOpened, chooserOpened);
    QCOMPARE(picker.SelectedKey(), tag);
    QCOMPARE(ControlTag(edtCode), tag);
    QCOMPARE(edtCode->text(), code);
    QCOMPARE(edtName->text(), name);
    QCOMPARE(fired, changes);
}

QTEST_MAIN(tst_wTvxSelectObject)
#include "tst_wTvxSelectObject.moc"
