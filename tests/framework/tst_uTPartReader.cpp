// The reader of a list's rest in parts: each part sized by the time the last one took, each
// waiting for the paint of the one before, or for none when it shows nothing; and the work over
// every row waiting for the last part.
#include "uTPartReader.h"

#include <QCoreApplication>
#include <QTest>
#include <memory>

class tst_uTPartReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void partSizeFollowsThePace_data();
    void partSizeFollowsThePace();
    void partsWaitForThePaint();
    void partComesAfterThePassOfItsPaint();
    void partThatShowsNothingWaitsForNoPaint_data();
    void partThatShowsNothingWaitsForNoPaint();
    void heldPartsWaitForResume();
    void wholeListWorkWaitsForTheLastPart();
    void eachWholeListWorkHasAPassOfItsOwn();
    void heldRowsJoinAheadOfTheWork_data();
    void heldRowsJoinAheadOfTheWork();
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

// Would break if the part a paint let go ran in the same pass of the event loop as that paint
// (the operator's key would then wait for the paint and the part together), or if a stopped
// reader still read the part it had posted. A view's paint comes from the event loop's posted
// events, as this one does.
void tst_uTPartReader::partComesAfterThePassOfItsPaint()
{
    QObject owner;
    int parts = 0;
    TPartReader reader(&owner, [&](int) {
        ++parts;
        return true;
    });
    reader.Start();
    reader.WaitForPaint();
    bool painted = false;
    QMetaObject::invokeMethod(
        &owner,
        [&] {
            painted = true;
            reader.Painted();
        },
        Qt::QueuedConnection);
    QCoreApplication::processEvents();
    QVERIFY(painted);
    QCOMPARE(parts, 0);
    QTRY_COMPARE(parts, 1);

    // A part posted and then stopped (a list loaded anew, a window hidden) is not read.
    reader.Start();
    reader.Painted();
    reader.Stop();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(parts, 1);
    QVERIFY(!reader.Reading());
}

void tst_uTPartReader::partThatShowsNothingWaitsForNoPaint_data()
{
    QTest::addColumn<bool>("nothingShown");
    QTest::addColumn<int>("partsAfterFiveTurns");
    QTest::newRow("rows shown: the next part waits for their paint") << false << 1;
    QTest::newRow("nothing shown: a part at each turn") << true << 5;
}

// Would break if a part whose rows wait for the whole list waited for a paint that never comes
// (each part then idle for the wait), or if its next part came in the same turn of the event
// loop (input queued meanwhile would wait for all the parts).
void tst_uTPartReader::partThatShowsNothingWaitsForNoPaint()
{
    QFETCH(bool, nothingShown);
    QFETCH(int, partsAfterFiveTurns);
    QObject owner;
    int parts = 0;
    TPartReader *reader = nullptr;
    TPartReader parted(&owner, [&](int) {
        ++parts;
        if (nothingShown)
            reader->NothingShown();
        return true;
    });
    reader = &parted;
    parted.Start();
    parted.WaitForPaint();
    parted.Painted();
    // One turn of the posted events at a time: what a turn posts comes at the next.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::sendPostedEvents(&parted, 0);
    QCOMPARE(parts, partsAfterFiveTurns);
    QVERIFY(parted.Reading());
}

// Work over every row (a sort, fitting columns) asked while the list is still read in parts is
// done once the last part is in, in the order asked, a step at a time. Would break if it were done
// over the rows read so far, if a work asked later overtook one still in steps, if a list already
// whole made it wait, if work dropped with its list were done over the next one, or if the rest
// read at once by the owner left it waiting.
void tst_uTPartReader::wholeListWorkWaitsForTheLastPart()
{
    QObject owner;
    int partsLeft = 3;
    TPartReader reader(
        &owner,
        [&](int) {
            --partsLeft;
            return partsLeft > 0;
        },
        [&] { return partsLeft == 0; });
    QStringList done;
    const auto work = [&](const QString &name, int steps) {
        auto taken = std::make_shared<int>(0);
        return [&done, name, steps, taken, &partsLeft](const QDeadlineTimer &) {
            if (partsLeft != 0)
                done << name + QStringLiteral(" before the list was whole");
            if (++*taken < steps)
                return false;
            done << name;
            return true;
        };
    };
    reader.Start();
    reader.WhenWhole(work(QStringLiteral("fit"), 3));
    reader.WhenWhole(work(QStringLiteral("sort"), 1));
    QVERIFY(done.isEmpty());
    QVERIFY(reader.WholeListWorkPending());
    QTRY_COMPARE(done, (QStringList{QStringLiteral("fit"), QStringLiteral("sort")}));
    QVERIFY(!reader.WholeListWorkPending());

    reader.WhenWhole(work(QStringLiteral("at once"), 1));
    QCOMPARE(done.last(), QStringLiteral("at once"));
    // Asked for later by the pass that made the list whole (its paint is still to come), the
    // work comes from the next pass.
    reader.WhenWhole(work(QStringLiteral("later"), 1), true);
    QCOMPARE(done.last(), QStringLiteral("at once"));
    QTRY_COMPARE(done.last(), QStringLiteral("later"));

    partsLeft = 2;
    reader.Start();
    reader.WhenWhole(work(QStringLiteral("dropped"), 1));
    reader.DropWholeListWork();
    QTRY_COMPARE(partsLeft, 0);
    QCoreApplication::processEvents();
    QVERIFY(!done.contains(QStringLiteral("dropped")));

    partsLeft = 2;
    reader.Start();
    reader.WhenWhole(work(QStringLiteral("after the rest read at once"), 1));
    reader.Stop();
    partsLeft = 0;
    reader.RestRead();
    QTRY_COMPARE(done.last(), QStringLiteral("after the rest read at once"));
    QVERIFY(!done.join(QLatin1Char(',')).contains(QStringLiteral("before the list was whole")));
}

// Each work over every row starts a pass of the event loop of its own, and work asked by the part
// that completes the list comes from the next pass. Would break if a work that does not look at
// the deadline (Ctrl+End's move and the patient shown beside the row it reaches) ran in what is
// left of the pass of the work before it, or in the pass that read the last part: each such pass
// then took as long as both.
void tst_uTPartReader::eachWholeListWorkHasAPassOfItsOwn()
{
    QObject owner;
    bool whole = false;
    int turn = 0;
    QStringList done;
    const auto work = [&](const QString &name) {
        return [&done, &turn, name](const QDeadlineTimer &) {
            done << QStringLiteral("%1 at turn %2").arg(name).arg(turn);
            return true;
        };
    };
    TPartReader *reader = nullptr;
    TPartReader parted(
        &owner,
        [&](int) {
            whole = true;
            reader->WhenWhole(work(QStringLiteral("asked by the last part")));
            return false;
        },
        [&] { return whole; });
    reader = &parted;
    parted.Start();
    parted.WhenWhole(work(QStringLiteral("fit")));
    parted.WhenWhole(work(QStringLiteral("Ctrl+End")));
    parted.WaitForPaint();
    parted.Painted();
    // One turn of the posted events at a time: the last part is read at the first.
    for (; turn < 5; ++turn)
        QCoreApplication::sendPostedEvents(&parted, 0);
    QCOMPARE(done, (QStringList{QStringLiteral("fit at turn 1"), QStringLiteral("Ctrl+End at turn 2"),
                                QStringLiteral("asked by the last part at turn 3")}));
}

void tst_uTPartReader::heldRowsJoinAheadOfTheWork_data()
{
    QTest::addColumn<int>("rest");        // the rows left to read when the work is asked
    QTest::addColumn<bool>("readAtOnce"); // the owner reads what is left itself after the first part
    QTest::newRow("the last part brings rows") << TPartReader::kStartRows + 50 << false;
    QTest::newRow("the last part brings none, only the end") << int(TPartReader::kStartRows) << false;
    QTest::newRow("the rest read at once by the owner") << TPartReader::kStartRows + 50 << true;
}

// The rows an owner holds back while work waits for the whole list join the view ahead of that
// work, however the list became whole. Would break if the work ran over the rows shown before it
// was asked (Ctrl+End then stayed on the last row read at the key, as it did when the part that
// completed the list brought no row and so never asked for the join), or if the held rows joined
// twice.
void tst_uTPartReader::heldRowsJoinAheadOfTheWork()
{
    QFETCH(int, rest);
    QFETCH(bool, readAtOnce);
    QObject owner;
    int left = rest;
    int shown = 0;
    int held = 0;
    bool whole = false;
    QStringList done;
    TPartReader *reader = nullptr;
    const auto join = [&](const QDeadlineTimer &) {
        if (const int rows = std::exchange(held, 0); rows > 0) {
            shown += rows;
            done << QStringLiteral("joined");
        }
        return true;
    };
    TPartReader parted(
        &owner,
        [&](int rows) {
            const int read = std::min(rows, left);
            left -= read;
            whole = read < rows; // as a page that brings fewer rows than asked finds the end
            if (read > 0 && reader->RowsMayWait()) {
                held += read;
                reader->RowsWait(join);
                reader->NothingShown();
            } else {
                shown += read;
            }
            if (readAtOnce && !whole) {
                // As the owner does: what is left read, and with it the held rows shown.
                reader->Stop();
                shown += std::exchange(held, 0) + std::exchange(left, 0);
                whole = true;
                reader->RestRead();
            }
            return !whole;
        },
        [&] { return whole; });
    reader = &parted;
    parted.WhenWhole([&](const QDeadlineTimer &) {
        done << QStringLiteral("work over %1 rows").arg(shown);
        return true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(whole && !parted.WholeListWorkPending(), 20000);
    const QString work = QStringLiteral("work over %1 rows").arg(rest);
    QCOMPARE(done, readAtOnce ? QStringList{work} : QStringList({QStringLiteral("joined"), work}));
}

// Would break if a part that fell due while held were read before Resume, if it were lost (the
// list then never read to its end), or if it came in Resume's own call rather than at the event
// loop's next turn.
void tst_uTPartReader::heldPartsWaitForResume()
{
    QObject owner;
    int parts = 0;
    TPartReader reader(&owner, [&](int) {
        ++parts;
        return true;
    });
    reader.Start();
    reader.Hold();
    reader.Painted();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(parts, 0);
    QVERIFY(reader.Reading());
    reader.Resume();
    QCOMPARE(parts, 0);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(parts, 1);
}

int main(int argc, char *argv[])
{
    // Qt's dispatcher without GLib runs the due timers after the posted events of the same turn,
    // where a paint comes from; the GLib one runs them at a later turn. The tests run on the
    // former, which shows a part that would share its paint's turn.
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    tst_uTPartReader test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_uTPartReader.moc"
