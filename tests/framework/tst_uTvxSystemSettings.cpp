// System settings: look-up by name, changes written with their audit line, missing settings.
#include "TestSupport.h"
#include "uTSystemLog.h"
#include "uTvxSystemSettings.h"

#include <QTest>

// Every slot but initTestCase builds its own TTestDatabase, so dropping BaseSystemSetting in one
// does not reach the others.
class tst_uTvxSystemSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void findIgnoresCaseAndBlanks_data();
    void findIgnoresCaseAndBlanks();
    void changeIsWrittenOnceWithAuditLine();
    void missingSettingReadsEmptyAndIsLogged();
    void lowerCodeWinsForDuplicateName();
    void integerValues();
};

namespace {

// Counts today's audit lines whose cOperateMean is the computer name, a colon and text. The day
// table's name comes from the current date and is qualified by the engine's audit log.
int auditLines(TTestDatabase &db, const QString &text)
{
    const QString table = db.engine()->AuditLog()->QualifyLogTableName(TSystemLog_database::DayTableName(QDate::currentDate()));
    TClientDataSet ds(db.connection());
    ds.SetCommandText(QStringLiteral("SELECT count(*) AS n FROM %1 WHERE cOperateMean = :t").arg(table));
    ds.SetParam(QStringLiteral("t"), TRecordState::GetComputerName() + QLatin1Char(':') + text);
    try {
        ds.Open();
    } catch (const EDataError &) {
        return 0; // no audit line today yet: the day table does not exist
    }
    return ds.FieldByName(QStringLiteral("n")).AsInteger();
}

} // namespace

void tst_uTvxSystemSettings::initTestCase()
{
    qInfo("database engine: %s", qPrintable(TTestDatabase::engineName()));
}

void tst_uTvxSystemSettings::findIgnoresCaseAndBlanks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    // Each name differs from the stored one only in letter case or surrounding blanks; code is the
    // row expected back.
    QTest::newRow("company with blanks") << QStringLiteral("  company ") << QStringLiteral("0001");
    QTest::newRow("url stored lower case") << QStringLiteral("URL") << QStringLiteral("0002");
    QTest::newRow("info_file") << QStringLiteral("Info_File") << QStringLiteral("0003");
    QTest::newRow("member count") << QStringLiteral("organization_member") << QStringLiteral("0004");
}

void tst_uTvxSystemSettings::findIgnoresCaseAndBlanks()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    TTestDatabase db;
    TvxSystemSettings *settings = db.engine()->Settings();
    // Settings load on the first Find, not when the database is made.
    QVERIFY(!settings->Loaded()); // the first look-up loads
    TSystemSettingValue *v = settings->Find(name);
    QVERIFY(v);
    QCOMPARE(v->Code(), code);
    QVERIFY(settings->Loaded());
}

void tst_uTvxSystemSettings::changeIsWrittenOnceWithAuditLine()
{
    TTestDatabase db;
    TvxSystemSettings *settings = db.engine()->Settings();
    const QString auditText = QStringLiteral("系统设置修改 Code(0001)");
    // A changed value is written to cValue of its code's row and leaves one audit line; afterwards
    // the setting is no longer marked modified.
    QVERIFY(settings->SetValue(QStringLiteral("company"), QStringLiteral("仁和医院营养科")));
    QCOMPARE(db.scalar(QStringLiteral("SELECT cValue FROM BaseSystemSetting WHERE cCode = '0001'")).toString(), QStringLiteral("仁和医院营养科"));
    QCOMPARE(settings->GetText(QStringLiteral("COMPANY")), QStringLiteral("仁和医院营养科"));
    QCOMPARE(auditLines(db, auditText), 1);
    QVERIFY(!settings->Find(QStringLiteral("COMPANY"))->Modified());

    // The same text again writes nothing and no audit line.
    db.exec(QStringLiteral("UPDATE BaseSystemSetting SET cValue = 'changed elsewhere' WHERE cCode = '0001'"));
    // The text is compared with the value held since loading, not with the table: the same text
    // returns true without writing, so the outside change stays.
    QVERIFY(settings->SetValue(QStringLiteral("COMPANY"), QStringLiteral("仁和医院营养科")));
    QCOMPARE(db.scalar(QStringLiteral("SELECT cValue FROM BaseSystemSetting WHERE cCode = '0001'")).toString(), QStringLiteral("changed elsewhere"));
    QCOMPARE(auditLines(db, auditText), 1);

    // Only the value is written: the stored name keeps its letter case.
    QVERIFY(settings->SetValue(QStringLiteral("URL"), QStringLiteral("http://a.example/")));
    QCOMPARE(db.scalar(QStringLiteral("SELECT cName FROM BaseSystemSetting WHERE cCode = '0002'")).toString(), QStringLiteral("url"));
    // The stored table still matches the declared one, so no differences are listed.
    QCOMPARE(uTvxSystemSettings::Table().DifferencesFrom(db.connection()), QStringList());

    // A failed write answers false and the setting holds what the table held: what is shown
    // next is what is stored.
    db.exec(QStringLiteral("DROP TABLE BaseSystemSetting"));
    // Without the table the write fails, and the setting goes back to its last stored value
    // instead of keeping the new text.
    QVERIFY(!settings->SetValue(QStringLiteral("url"), QStringLiteral("http://update.example/kvs/")));
    QCOMPARE(settings->GetText(QStringLiteral("url")), QStringLiteral("http://a.example/"));
    QVERIFY(!settings->Find(QStringLiteral("url"))->Modified());
}

void tst_uTvxSystemSettings::missingSettingReadsEmptyAndIsLogged()
{
    TTestDatabase db;
    TvxSystemSettings *settings = db.engine()->Settings();
    QVERIFY(!settings->Find(QStringLiteral("NO_SUCH_SETTING")));
    // A missing name reads empty, GetInteger returns the given default, SetValue returns false,
    // and the miss goes to the local log, which is flushed before the file is read.
    QCOMPARE(settings->GetText(QStringLiteral("NO_SUCH_SETTING")), QString());
    QCOMPARE(settings->GetInteger(QStringLiteral("NO_SUCH_SETTING"), 5), 5);
    QVERIFY(!settings->SetValue(QStringLiteral("NO_SUCH_SETTING"), QStringLiteral("x")));
    LocalLog().Flush();
    QFile f(LocalLog().FileName());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(f.readAll()).contains(QStringLiteral("系统设置“NO_SUCH_SETTING”不存在")));

    // Without a readable table every look-up answers nothing instead of failing.
    TvxSystemSettings unloaded;
    // This second settings object is connected but not yet loaded, so the drop hits its first
    // load, which reports the failure in message.
    unloaded.SetConnection(db.connection());
    unloaded.Connect();
    db.exec(QStringLiteral("DROP TABLE BaseSystemSetting"));
    QString message;
    QVERIFY(!unloaded.Load(message));
    QVERIFY(!message.isEmpty());
    QCOMPARE(unloaded.GetText(QStringLiteral("COMPANY")), QString());
    QVERIFY(!unloaded.Loaded());
}

void tst_uTvxSystemSettings::lowerCodeWinsForDuplicateName()
{
    TTestDatabase db;
    // A second row named Company sits under a lower code: the look-up ignores case, takes code
    // 0000 over 0001, and trims the value.
    db.exec(QStringLiteral("INSERT INTO BaseSystemSetting (cCode, cName, cValue) VALUES ('0000', 'Company', ' first ')"));
    QCOMPARE(db.engine()->Settings()->GetText(QStringLiteral("COMPANY")), QStringLiteral("first"));
}

void tst_uTvxSystemSettings::integerValues()
{
    TTestDatabase db;
    TvxSystemSettings *settings = db.engine()->Settings();
    // A whole number reads as an integer; 12.5 makes AsInteger throw std::runtime_error, which
    // GetInteger turns into the given default.
    QVERIFY(settings->SetValue(QStringLiteral("ORGANIZATION_MEMBER"), QStringLiteral("12")));
    QCOMPARE(settings->Find(QStringLiteral("ORGANIZATION_MEMBER"))->AsInteger(), 12);
    QVERIFY(settings->SetValue(QStringLiteral("ORGANIZATION_MEMBER"), QStringLiteral("12.5")));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, settings->Find(QStringLiteral("ORGANIZATION_MEMBER"))->AsInteger());
    QCOMPARE(settings->GetInteger(QStringLiteral("ORGANIZATION_MEMBER"), 0), 0);
}

QTEST_GUILESS_MAIN(tst_uTvxSystemSettings)
#include "tst_uTvxSystemSettings.moc"
