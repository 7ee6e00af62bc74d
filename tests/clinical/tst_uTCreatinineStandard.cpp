// Creatinine excretion standard: the tables the picker lists and the value it hands back.
#include "uTCreatinineStandard.h"

#include <QTest>

class tst_uTCreatinineStandard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tables_data();
    void tables();
    void excretionValue_data();
    void excretionValue();
};

void tst_uTCreatinineStandard::tables_data()
{
    QTest::addColumn<bool>("male");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("height");
    QTest::addColumn<double>("expected");
    QTest::newRow("women") << false << QStringLiteral("147.3") << QStringLiteral("182.9") << QStringLiteral("160.0") << 949.0;
    QTest::newRow("men") << true << QStringLiteral("157.5") << QStringLiteral("193.0") << QStringLiteral("160.0") << 1325.0;
}

// The picker sorts its list by the height text: the rows must already be in that order, and each
// sex's row of a height must give that sex's excretion.
void tst_uTCreatinineStandard::tables()
{
    QFETCH(bool, male);
    QFETCH(QString, height);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(double, expected);
    const auto &rows = CreatinineStandard::Rows(male);
    QCOMPARE(rows.size(), 15);
    QCOMPARE(rows.first().height, first);
    QCOMPARE(rows.last().height, last);
    double excretion = -1;
    for (int i = 0; i < rows.size(); ++i) {
        if (i > 0)
            QVERIFY(rows.at(i - 1).height < rows.at(i).height);
        if (rows.at(i).height == height)
            excretion = CreatinineStandard::ExcretionValue(rows.at(i).excretion);
    }
    QCOMPARE(excretion, expected);
}

void tst_uTCreatinineStandard::excretionValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << QStringLiteral("1288") << 1288.0;
    QTest::newRow("blanks around") << QStringLiteral(" 949 ") << 949.0;
    QTest::newRow("empty") << QString() << -1.0;
    QTest::newRow("blank") << QStringLiteral("  ") << -1.0;
    QTest::newRow("not a number") << QStringLiteral("abc") << -1.0;
}

void tst_uTCreatinineStandard::excretionValue()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(CreatinineStandard::ExcretionValue(text), value);
}

QTEST_GUILESS_MAIN(tst_uTCreatinineStandard)
#include "tst_uTCreatinineStandard.moc"
