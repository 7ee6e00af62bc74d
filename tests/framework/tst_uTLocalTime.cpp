// The process's local time zone: the zone file read once, and a zone the user chose kept.
#include "uTLocalTime.h"

#include <QTest>

class tst_uTLocalTime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void zoneTheUserChoseIsKept_data();
    void zoneTheUserChoseIsKept();
};

void tst_uTLocalTime::zoneTheUserChoseIsKept_data()
{
    QTest::addColumn<bool>("set");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("none: the system's zone file, read once") << false << QByteArray() << QByteArray(":/etc/localtime");
    QTest::newRow("a zone named") << true << QByteArray("Asia/Shanghai") << QByteArray("Asia/Shanghai");
    QTest::newRow("empty, which the C library reads as UTC") << true << QByteArray() << QByteArray();
}

// Would break if the program put its own zone over one the user (or the session) set, so that
// every time shown and stored moved by the difference.
void tst_uTLocalTime::zoneTheUserChoseIsKept()
{
    QFETCH(bool, set);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    if (set)
        qputenv("TZ", before);
    else
        qunsetenv("TZ");
    ConfigureLocalTime();
    QVERIFY(qEnvironmentVariableIsSet("TZ"));
    QCOMPARE(qgetenv("TZ"), after);
}

QTEST_GUILESS_MAIN(tst_uTLocalTime)
#include "tst_uTLocalTime.moc"
