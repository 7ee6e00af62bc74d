// The reader of a list's rest in parts: each part sized by the time the last one took, each
// waiting for the paint of the one before.
#include "uTPartReader.h"

#include <QCoreApplication>
#include <QTest>

class tst_uTPartReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void partSizeFollowsThePace_data();
    void partSizeFollowsThePace();
    void partsWaitForThePaint();
};

void tst_uTPartReader::partSizeFollowsThePace_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<qint64>("elapsedNs");
    QTest::addColumn<int>("next");
    const qint64 ms = 1000000;
    QTest::newRow("slower than the budget: fewer rows") << 500 << 40 * ms << 500 * TPartReader::kBudgetMs / 40;
    QTest::newRow("on budget: as many") << 300 << qint64(TPartReader::kBudgetMs) * ms << 300;
    QTest::newRow("much faster: at most twice as many") << 200 << 1 * ms << 400;
    QTest::newRow("no time measured: twice as many") << 200 << qint64(0) << 400;
    QTest::newRow("never above the ceiling") << TPartReader::kMaxRows << 1 * ms << TPartReader::kMaxRows;
    QTest::newRow("a stalled machine: still the least part") << 100 << 1000 * ms << TPartReader::kMinRows;
}

// Would break if a part's rows were fixed, so that a busy machine or a slow connection made every
// pass of the event loop as long as its rows take, or if the parts could shrink to nothing.
void tst_uTPartReader::partSizeFollowsThePace()
{
    QFETCH(int, rows);
    QFETCH(qint64, elapsedNs);
    QFETCH(int, next);
    QCOMPARE(TPartReader::NextRows(rows, elapsedNs), next);
}

// Would break if a part were read before the first screen was painted, if the first part read
// more than its bound, if a stopped reader read on, or if a list read to its end were read again.
void tst_uTPartReader::partsWaitForThePaint()
{
    QObject owner;
    QList<int> parts;
    bool more = true;
    TPartReader reader(&owner, [&](int rows) {
        parts.append(rows);
        return more;
    });
    reader.Start();
    reader.WaitForPaint(); // on screen: only the paint starts the parts
    QCoreApplication::processEvents();
    QVERIFY(parts.isEmpty());
    reader.Painted();
    QTRY_COMPARE(parts.size(), 1);
    QCOMPARE(parts.first(), int(TPartReader::kStartRows));
    QVERIFY(reader.Reading());

    reader.Stop();
    reader.Painted();
    QCoreApplication::processEvents();
    QCOMPARE(parts.size(), 1);
    QVERIFY(!reader.Reading());

    reader.Start();
    more = false; // the next part is the last
    reader.Painted();
    QTRY_COMPARE(parts.size(), 2);
    QCOMPARE(parts.last(), int(TPartReader::kStartRows));
    QVERIFY(!reader.Reading());
    reader.Painted();
    QCoreApplication::processEvents();
    QCOMPARE(parts.size(), 2);
}

QTEST_GUILESS_MAIN(tst_uTPartReader)
#include "tst_uTPartReader.moc"
