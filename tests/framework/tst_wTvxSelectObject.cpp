// The dictionary combo picker on a stand-in look-up: the special items of each style, the add
// entry that inserts a quick-added item or falls back to the first entry, and the chosen key.
// The typed-text check of the combo base, and the code-edit picker on a stand-in look-up and
// chooser.
#include "TestSupport.h"
#include "uTControls.h"
#include "uTvxBaseObject.h"
#include "wTvxSelectObject.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

class tst_wTvxSelectObject : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void fillByStyle_data();
    void fillByStyle();
    void addEntry_data();
    void addEntry();
    void typedTextLeavingCombo_data();
    void typedTextLeavingCombo();
    void codePicker_data();
    void codePicker();

private:
    QStringList askedTypes;
    std::optional<TDictionaryLookup::Item> answer;
    QList<int> loaded;
};

namespace {
QStringList texts(const QComboBox &combo)
{
    QStringList out;
    for (int i = 0; i < combo.count(); ++i)
        out << combo.itemText(i);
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
class TDepartmentLikeCombo : public TvxComboBox
{
public:
    explicit TDepartmentLikeCombo(QComboBox *combo) : TvxComboBox(combo, 1) { takeOver(); }
    void FillList() override
    {
        Combo()->clear();
        Combo()->addItem(QStringLiteral("0001 营养科"), 1);
        Combo()->addItem(QStringLiteral("0002 Kitchen"), 2);
    }

protected:
    QString MissingItemText() const override { return QStringLiteral("所输入的<部门信息>不存在！"); }
};
} // namespace

void tst_wTvxSelectObject::typedTextLeavingCombo_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    QTest::newRow("no such item") << QStringLiteral("abc") << true;
    QTest::newRow("an item, other letter case and blanks") << QStringLiteral(" 0002 kitchen ") << false;
    QTest::newRow("nothing typed") << QStringLiteral("  ") << false;
}

// Would break if typed text that names no record were let through (the form would read a key
// the text does not stand for), or an item typed in another letter case were refused.
void tst_wTvxSelectObject::typedTextLeavingCombo()
{
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    TMessageRecorder recorder;
    QWidget window;
    window.setWindowTitle(QStringLiteral("-员工资料"));
    auto *combo = new QComboBox(&window);
    combo->setEditable(true);
    auto *next = new QLineEdit(&window);
    TDepartmentLikeCombo picker(combo);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    combo->setFocus();
    combo->setEditText(typed);
    next->setFocus();
    QTest::qWait(20);
    QCOMPARE(recorder.texts(), refused ? QStringList{QStringLiteral("所输入的<部门信息>不存在！")} : QStringList{});
    if (refused) {
        QCOMPARE(recorder.sink().entries.first().caption, QStringLiteral("-员工资料"));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(combo));
    }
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
