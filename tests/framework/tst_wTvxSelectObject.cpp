// The dictionary combo picker on a stand-in look-up: the special items of each style, the add
// entry that inserts a quick-added item or falls back to the first entry, and the chosen key.
#include "uTvxBaseObject.h"
#include "wTvxSelectObject.h"

#include <QComboBox>
#include <QTest>

class tst_wTvxSelectObject : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void fillByStyle_data();
    void fillByStyle();
    void addEntry_data();
    void addEntry();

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

QTEST_MAIN(tst_wTvxSelectObject)
#include "tst_wTvxSelectObject.moc"
