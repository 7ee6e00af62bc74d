// The form cache: forms kept by class name or a chosen name, the first of a class kept.
#include "wFormCacheManager.h"

#include <QDialog>
#include <QTest>

class TfmFirstKind : public QDialog
{
    Q_OBJECT
};

class TfmOtherKind : public QDialog
{
    Q_OBJECT
};

class tst_wFormCacheManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstFormOfAClassIsKept();
    void wrongClassRaises();
};

void tst_wFormCacheManager::firstFormOfAClassIsKept()
{
    TfmFirstKind first, second;
    TFormCacheManager cache;
    cache.AddForm(&first);
    cache.AddForm(&second);
    QCOMPARE(cache.GetCount(), 1);
    QCOMPARE(cache.GetForm(QStringLiteral("TfmFirstKind")), &first);
    cache.Clear();
    QVERIFY(first.objectName().isNull()); // still alive and usable after Clear
}

void tst_wFormCacheManager::wrongClassRaises()
{
    TfmOtherKind report;
    TFormCacheManager cache;
    cache.Add(QStringLiteral("ModuleReport"), &report);
    QCOMPARE(cache.GetForm<TfmOtherKind>(QStringLiteral("ModuleReport")), &report);
    QCOMPARE(cache.GetForm<TfmFirstKind>(QStringLiteral("absent")), nullptr);
    QVERIFY_THROWS_EXCEPTION(ECacheError, cache.GetForm<TfmFirstKind>(QStringLiteral("ModuleReport")));
}

QTEST_MAIN(tst_wFormCacheManager)
#include "tst_wFormCacheManager.moc"
