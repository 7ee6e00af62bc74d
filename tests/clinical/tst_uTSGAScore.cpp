// SGA: grade counts and the conclusion on every answer.
#include "uTSGAScore.h"

#include <QTest>

class tst_uTSGAScore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void conclusion_data();
    void conclusion();
};

// Five C grades give severe even with nothing else answered; three C with three B, or four C with
// one B, give moderate; four C with only A, two C with two B, or nothing answered give normal.
void tst_uTSGAScore::conclusion_data()
{
    QTest::addColumn<int>("gradeC");
    QTest::addColumn<int>("gradeB");
    QTest::addColumn<int>("gradeA");
    QTest::addColumn<QString>("text");
    const QString severe = QStringLiteral("重度营养不良"), moderate = QStringLiteral("中度营养不良"),
                  normal = QStringLiteral("营养状况正常");
    QTest::newRow("5 C, 3 B") << 5 << 3 << 0 << severe;
    QTest::newRow("5 C, 3 A") << 5 << 0 << 3 << severe;
    QTest::newRow("5 C before the rest is answered") << 5 << 0 << 0 << severe;
    QTest::newRow("3 C, 3 B") << 3 << 3 << 2 << moderate;
    QTest::newRow("4 C, 1 B") << 4 << 1 << 3 << moderate;
    QTest::newRow("4 C, 4 A") << 4 << 0 << 4 << normal;
    QTest::newRow("2 C, 2 B") << 2 << 2 << 4 << normal;
    QTest::newRow("nothing answered") << 0 << 0 << 0 << normal;
}

void tst_uTSGAScore::conclusion()
{
    QFETCH(int, gradeC);
    QFETCH(int, gradeB);
    QFETCH(int, gradeA);
    QFETCH(QString, text);
    TSGAScore score;
    // Items are numbered in order, with C answers first, then B, then A; the second argument of
    // Select is the grade index, 2 for C, 1 for B and 0 for A.
    int item = 0;
    for (int i = 0; i < gradeC; ++i)
        score.Select(item++, 2);
    for (int i = 0; i < gradeB; ++i)
        score.Select(item++, 1);
    for (int i = 0; i < gradeA; ++i)
        score.Select(item++, 0);
    QCOMPARE(score.Answered(), item);
    QCOMPARE(score.GradeCount(0), gradeA);
    QCOMPARE(score.GradeCount(1), gradeB);
    QCOMPARE(score.GradeCount(2), gradeC);
    // Rows with fewer answers than SGA::ItemCount check the conclusion of a score that is not yet
    // complete.
    QCOMPARE(score.IsComplete(), item == SGA::ItemCount);
    QCOMPARE(score.Conclusion(), text);
}

QTEST_GUILESS_MAIN(tst_uTSGAScore)
#include "tst_uTSGAScore.moc"
