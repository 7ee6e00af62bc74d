// Keyed caches: entries are looked up, renamed and forgotten without freeing their objects.
#include "uTCacheManager.h"

#include <QTest>

namespace {

// Counts live instances through a shared counter: the constructor adds one and the destructor
// takes one away, so a test can see whether anything else destroyed a probe.
struct TProbe
{
    explicit TProbe(int *alive) : m_alive(alive) { ++*m_alive; }
    ~TProbe() { --*m_alive; }
    int *m_alive;
};

} // namespace

class tst_uTCacheManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cacheDoesNotOwnItsObjects();
    void renameOfAbsentKeyRaisesAndChangesNothing();
    void entryOwnsItsObject();
};

void tst_uTCacheManager::cacheDoesNotOwnItsObjects()
{
    int alive = 0;
    TProbe a(&alive), b(&alive);
    TCustomCacheManager<TProbe> cache;
    QCOMPARE(cache.Get(QStringLiteral("never added")), nullptr);
    cache.Add(QStringLiteral("TDRIsManager"), &a);
    cache.Add(QStringLiteral("TTagManger"), &b);
    QCOMPARE(cache.Get(QStringLiteral("TDRIsManager")), &a);
    QCOMPARE(cache.Get(QStringLiteral("tdrismanager")), nullptr); // keys are exact
    cache.Remove(QStringLiteral("TDRIsManager"));
    QCOMPARE(cache.GetCount(), 1);
    cache.Clear();
    QCOMPARE(cache.GetCount(), 0);
    // After Remove and Clear the count is still 2, so neither call destroyed a or b, which live on
    // the stack and are destroyed only when the test returns.
    QCOMPARE(alive, 2);
}

void tst_uTCacheManager::renameOfAbsentKeyRaisesAndChangesNothing()
{
    int alive = 0;
    TProbe a(&alive), b(&alive);
    TCustomCacheManager<TProbe> cache;
    cache.Add(QStringLiteral("糖尿病"), &a);
    cache.Add(QStringLiteral("高血压"), &b);
    // Renaming an absent key throws ECacheError and leaves both entries and the count unchanged.
    try {
        cache.RenameKey(QStringLiteral("贫血"), QStringLiteral("缺铁性贫血"));
        QFAIL("renaming an absent key passed");
    } catch (const ECacheError &e) {
        QCOMPARE(e.Message(), QStringLiteral("Update old key[贫血] is not exist!"));
    }
    QCOMPARE(cache.GetCount(), 2);
    QCOMPARE(cache.Get(QStringLiteral("缺铁性贫血")), nullptr);

    // Renaming a present key moves the same pointer to the new key, so the old key then gives
    // nullptr.
    cache.RenameKey(QStringLiteral("糖尿病"), QStringLiteral("2型糖尿病"));
    QCOMPARE(cache.Get(QStringLiteral("2型糖尿病")), &a);
    QCOMPARE(cache.Get(QStringLiteral("糖尿病")), nullptr);
    QCOMPARE(cache.GetCount(), 2);
    QCOMPARE(alive, 2);
}

void tst_uTCacheManager::entryOwnsItsObject()
{
    int alive = 0;
    {
        // The entry takes the probe through a unique_ptr, so leaving this scope destroys it and
        // the count drops from 1 to 0.
        TCustomCacheObject<TProbe> entry(std::make_unique<TProbe>(&alive));
        QCOMPARE(entry.Tag(), -1);
        QCOMPARE(alive, 1);
    }
    QCOMPARE(alive, 0);
}

QTEST_GUILESS_MAIN(tst_uTCacheManager)
#include "tst_uTCacheManager.moc"
