// The tag service, the tag edit cache of a record and the tag list, on SQLite and PostgreSQL.
#include "TestSupport.h"
#include "uTTagCacheManager.h"
#include "uTTagList.h"
#include "uTTagManger.h"

#include <QTest>

class tst_uTTagManger : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void addTagSharesEntryAndKeepsOneLink();
    void removeLinksKeepsTerms();
    void addTagsText_data();
    void addTagsText();
    void cacheWritesOnlyTheDifferences();
    void tagListRefusesDuplicateNames();
    void tagListRenameAndDeleteKeepCacheInStep();

private:
    int count(const QString &table) { return db->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(); }
    QStringList storedTags(int objectType, int objectId);

    std::unique_ptr<TTestDatabase> db;
};

void tst_uTTagManger::initTestCase()
{
    qInfo("database engine: %s", qPrintable(TTestDatabase::engineName()));
}

void tst_uTTagManger::init()
{
    db = std::make_unique<TTestDatabase>();
}

void tst_uTTagManger::cleanup()
{
    db.reset();
}

QStringList tst_uTTagManger::storedTags(int objectType, int objectId)
{
    TTagManger tags(db->connection());
    TClientDataSet *ds = tags.OpenObjectTags(objectType, objectId);
    QStringList names;
    for (ds->First(); !ds->Eof(); ds->Next())
        names << ds->FieldByName(QStringLiteral("name")).AsString();
    names.sort();
    return names;
}

void tst_uTTagManger::addTagSharesEntryAndKeepsOneLink()
{
    // Two patients with the same new tag share one term and one taxonomy entry; adding it again
    // to the same patient, or in another letter case, adds no link.
    TTagManger tags(db->connection());
    // The first AddTag for a name creates the term, its taxonomy entry and one link, and returns a
    // positive id that the later calls are compared against.
    const int first = tags.AddTag(toPatient, 10, QStringLiteral("O'Neil 综合征"));
    QVERIFY(first > 0);
    // Patient 11 gets the same id back, so the name reuses the existing term and taxonomy entry,
    // and only a second link is written.
    QCOMPARE(tags.AddTag(toPatient, 11, QStringLiteral("O'Neil 综合征")), first);
    QCOMPARE(tags.AddTag(toPatient, 10, QStringLiteral("O'Neil 综合征")), first);
    // A lower-case spelling also returns the first id, so names match without regard to letter
    // case. The three calls on patient 10 leave one link, and the table holds two links in all:
    // patients 10 and 11.
    QCOMPARE(tags.AddTag(toPatient, 10, QStringLiteral("o'neil 综合征")), first);
    QCOMPARE(count(QStringLiteral("TTerms")), 1);
    QCOMPARE(count(QStringLiteral("TTerm_taxonomy")), 1);
    QCOMPARE(count(QStringLiteral("TTerm_relationships")), 2);
    QCOMPARE(storedTags(toPatient, 11), QStringList{QStringLiteral("O'Neil 综合征")});
    // The same key as a one-day menu is another record.
    QVERIFY(storedTags(toBriefnessMenu, 10).isEmpty());
}

void tst_uTTagManger::removeLinksKeepsTerms()
{
    TTagManger tags(db->connection());
    const int diabetes = tags.AddTag(toPatient, 1, QStringLiteral("糖尿病"));
    tags.AddTag(toPatient, 1, QStringLiteral("高血压"));
    tags.AddTag(toPatient, 2, QStringLiteral("高血压"));
    tags.AddTag(toBriefnessMenu, 1, QStringLiteral("低盐"));

    // RemoveTagLink takes the id that AddTag returned and drops only that one link of patient 1.
    tags.RemoveTagLink(toPatient, 1, diabetes);
    QCOMPARE(storedTags(toPatient, 1), QStringList{QStringLiteral("高血压")});
    // RemoveObjectTags clears patient 1 alone, so the links of patient 2 and of menu 1 are still
    // there afterwards.
    tags.RemoveObjectTags(toPatient, 1);
    QVERIFY(storedTags(toPatient, 1).isEmpty());
    QCOMPARE(storedTags(toPatient, 2), QStringList{QStringLiteral("高血压")});
    QCOMPARE(storedTags(toBriefnessMenu, 1), QStringList{QStringLiteral("低盐")});
    // All three names still have their term and taxonomy entry after their links are gone: 糖尿病,
    // 高血压 and 低盐.
    QCOMPARE(count(QStringLiteral("TTerms")), 3);
    QCOMPARE(count(QStringLiteral("TTerm_taxonomy")), 3);
}

void tst_uTTagManger::addTagsText_data()
{
    // Each row holds an input text and the names expected back, in the order GetTagsText joins
    // them with ','.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("comma") << QStringLiteral("高血压,糖尿病") << QStringList{QStringLiteral("高血压"), QStringLiteral("糖尿病")};
    QTest::newRow("full-width comma") << QStringLiteral("高血压，糖尿病") << QStringList{QStringLiteral("高血压"), QStringLiteral("糖尿病")};
    QTest::newRow("full-width semicolon") << QStringLiteral("高血压；糖尿病") << QStringList{QStringLiteral("高血压"), QStringLiteral("糖尿病")};
    QTest::newRow("one name with a blank") << QStringLiteral("2型 糖尿病") << QStringList{QStringLiteral("2型 糖尿病")};
    QTest::newRow("comma wins over blank") << QStringLiteral("2型 糖尿病,高血压") << QStringList{QStringLiteral("2型 糖尿病"), QStringLiteral("高血压")};
    // With an ASCII comma present, only it splits the text, and the full-width comma stays inside
    // the first name.
    QTest::newRow("comma before full-width comma") << QStringLiteral("甲，乙,丙") << QStringList{QStringLiteral("甲，乙"), QStringLiteral("丙")};
    // Blanks around a name are trimmed and empty pieces are dropped, so " 高血压 ,,糖尿病," gives two
    // names.
    QTest::newRow("empty pieces and blanks") << QStringLiteral(" 高血压 ,,糖尿病,") << QStringList{QStringLiteral("高血压"), QStringLiteral("糖尿病")};
    QTest::newRow("repeated name") << QStringLiteral("痛风,痛风") << QStringList{QStringLiteral("痛风")};
}

void tst_uTTagManger::addTagsText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    // No owner is set, so AddTagsText only fills the cache, and every parsed name should be in
    // state tsAdded.
    TTagCacheManager cache(db->connection());
    cache.AddTagsText(text);
    QCOMPARE(cache.GetTagsText(), names.join(QLatin1Char(',')));
    for (int i = 0; i < cache.GetCount(); ++i)
        QCOMPARE(cache.GetItem(i)->State, tsAdded);
}

void tst_uTTagManger::cacheWritesOnlyTheDifferences()
{
    TTagManger tags(db->connection());
    tags.AddTag(toPatient, 7, QStringLiteral("贫血"));
    tags.AddTag(toPatient, 7, QStringLiteral("痛风"));

    TTagCacheManager cache(db->connection());
    // The owner is set before loading, so that ApplyChanges later knows which record's links to
    // write.
    cache.SetOwner(toPatient, 7);
    // Two tags were stored above, so the loaded cache holds two items.
    cache.LoadFromDataSet(tags.OpenPatientTags(7));
    QCOMPARE(cache.GetCount(), 2);

    // A stored tag that is removed stays in the cache, marked tsRemoved, so that ApplyChanges can
    // still delete its link.
    cache.RemoveTag(QStringLiteral("贫血"));
    QCOMPARE(cache.FindTag(QStringLiteral("贫血"))->State, tsRemoved);
    cache.AddTag(QStringLiteral("贫血")); // back in use: its link stays
    QCOMPARE(cache.FindTag(QStringLiteral("贫血"))->State, tsStored);
    cache.AddTag(QStringLiteral("肥胖"));
    cache.RemoveTag(QStringLiteral("肥胖")); // added and removed in one pass: no trace
    QVERIFY(!cache.FindTag(QStringLiteral("肥胖")));
    // This mark on a stored tag becomes a deleted link when ApplyChanges runs.
    cache.RemoveTag(QStringLiteral("痛风"));
    cache.AddTag(QStringLiteral("便秘"));

    // ApplyChanges deletes the link of 痛风 and inserts 便秘, and leaves 贫血 untouched. Removed items
    // leave the cache, and added ones become tsStored with a relationship id.
    cache.ApplyChanges();
    QCOMPARE(storedTags(toPatient, 7), (QStringList{QStringLiteral("便秘"), QStringLiteral("贫血")}));
    QCOMPARE(cache.GetCount(), 2);
    QVERIFY(!cache.FindTag(QStringLiteral("痛风")));
    const TTagCacheObject *added = cache.FindTag(QStringLiteral("便秘"));
    QCOMPARE(added->State, tsStored);
    QVERIFY(added->GetRelationship()->term_taxonomy_id() > 0);
    // 肥胖 was added and removed before ApplyChanges, so it never reached the TTerms table.
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM TTerms WHERE name = '肥胖'")).toInt(), 0);

    // Removing every tag of the record goes to the database only.
    cache.RemoveAllTags(toPatient, 7);
    QVERIFY(storedTags(toPatient, 7).isEmpty());
    // RemoveAllTags leaves the cache alone: it still holds its two items while the database has
    // none.
    QCOMPARE(cache.GetCount(), 2);
}

void tst_uTTagManger::tagListRefusesDuplicateNames()
{
    auto manager = db->engine()->NewObject<TTagListManager>();
    auto tag = manager->NewTagList();
    tag->SetName(QStringLiteral("高血压"));
    tag->SetDesc(QStringLiteral("原发性"));
    // For a new tag, the name passed as the second argument is its own name.
    manager->SaveTag(tag.get(), tag->cName());
    QVERIFY(tag->ID() > 0);

    auto same = manager->NewTagList();
    same->SetName(QStringLiteral("高血压"));
    try {
        // Calling Insert directly, without SaveTag, is still refused, and the message carries the
        // duplicate name.
        same->Insert();
        QFAIL("a duplicate name was inserted");
    } catch (const EDataError &e) {
        QCOMPARE(e.Message(), QStringLiteral("标签高血压已存在。"));
    }
    QCOMPARE(count(QStringLiteral("TTagList")), 1);

    // A fresh manager loads the name cache when it is connected.
    auto other = db->engine()->NewObject<TTagListManager>();
    // Loaded is already true without any call to LoadAll, because connecting loads the name cache.
    QVERIFY(other->Cache()->Loaded);
    // An id of -1 excludes no row, so the name counts as used. Passing the tag's own id excludes
    // that row, so the name is free for it.
    QVERIFY(other->NameUsedByOther(QStringLiteral("高血压"), -1));
    QVERIFY(!other->NameUsedByOther(QStringLiteral("高血压"), tag->ID()));
    QCOMPARE(other->FindByName(QStringLiteral("高血压"))->cDesc(), QStringLiteral("原发性"));
}

void tst_uTTagManger::tagListRenameAndDeleteKeepCacheInStep()
{
    auto manager = db->engine()->NewObject<TTagListManager>();
    for (const QString &name : {QStringLiteral("糖尿病"), QStringLiteral("痛风")}) {
        auto tag = manager->NewTagList();
        tag->SetName(name);
        manager->SaveTag(tag.get(), name);
    }
    // This patient link to 痛风 shows at the end that deleting a list entry does not touch the tags
    // of records.
    TTagManger tags(db->connection());
    tags.AddTag(toPatient, 3, QStringLiteral("痛风"));

    // Renaming to another listed name is refused and leaves both rows and the cache as they were.
    auto edit = manager->NewTagList();
    edit->SetName(QStringLiteral("糖尿病"));
    try {
        // The second argument is the name being edited. Renaming 痛风 to 糖尿病 collides with the other
        // entry and is refused.
        manager->SaveTag(edit.get(), QStringLiteral("痛风"));
        QFAIL("a rename to a listed name was saved");
    } catch (const EDataError &e) {
        QCOMPARE(e.Message(), QStringLiteral("标签糖尿病已存在。"));
    }
    QCOMPARE(manager->FindByName(QStringLiteral("痛风"))->cName(), QStringLiteral("痛风"));
    QCOMPARE(manager->FindByName(QStringLiteral("糖尿病"))->cName(), QStringLiteral("糖尿病"));
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM TTagList WHERE cName = '痛风'")).toInt(), 1);

    edit->SetName(QStringLiteral("高尿酸血症"));
    edit->SetDesc(QStringLiteral("痛风前期"));
    // The rename to a free name succeeds and takes the old name out of the cache.
    manager->SaveTag(edit.get(), QStringLiteral("痛风"));
    QVERIFY(!manager->FindByName(QStringLiteral("痛风")));
    QCOMPARE(manager->FindByName(QStringLiteral("高尿酸血症"))->cDesc(), QStringLiteral("痛风前期"));
    // LoadAll(true) reads the list back from the database. Two entries mean the rename updated the
    // row instead of adding one.
    manager->LoadAll(true);
    QCOMPARE(manager->Cache()->GetCount(), 2);
    QVERIFY(manager->FindByName(QStringLiteral("高尿酸血症")));

    // The list is not linked to the records' tags.
    manager->DeleteByName(QStringLiteral("高尿酸血症"));
    QVERIFY(!manager->FindByName(QStringLiteral("高尿酸血症")));
    // Only 糖尿病 is left in TTagList, while patient 3 keeps its 痛风 tag.
    QCOMPARE(count(QStringLiteral("TTagList")), 1);
    QCOMPARE(storedTags(toPatient, 3), QStringList{QStringLiteral("痛风")});
}

QTEST_GUILESS_MAIN(tst_uTTagManger)
#include "tst_uTTagManger.moc"
