// DRIs standards: the look-ups the menus use at the edges of the age bands, the delete rules, and a
// re-import of a sex whose rows menu assessments point to.

#include "TestSupport.h"
#include "TestWorkbook.h"
#include "uTDRIs.h"

#include <QtTest>

class TestDRIs : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TTestDatabase> m_db;
    std::unique_ptr<TDRIsManager> m_manager;

    int addRow(int type, int ageMin, int ageMax, const QString &pal, double encal, const QString &stage = QString())
    {
        auto row = m_manager->NewDRIs();
        row->SetPL(stage);
        row->SetType(type);
        row->SetAge_min(ageMin);
        row->SetAge_max(ageMax);
        row->SetPAL(pal);
        row->SetEncal(encal);
        row->Insert();
        return row->ID();
    }
    void useInAssessment(int drisId)
    {
        m_db->exec(QStringLiteral("INSERT INTO TMenuAssessment (cPatientID, cMenuType, cMenuID, cDRIsID) VALUES (7, 2, 1, %1)").arg(drisId));
    }
    //! A male sheet in the shipped layout: ages, stage, activity and energy (the key) as given, the
    //! other 38 columns 1.
    QString maleWorkbook(const QList<QVariantList> &rows)
    {
        QList<QVariantList> cells{{QStringLiteral("DRIs")}};
        for (QVariantList row : rows) {
            while (row.size() < 43)
                row << 1.0;
            cells << row;
        }
        const QString path = m_db->home() + QStringLiteral("/dris.xlsx");
        WriteTestXlsx(path, {{QStringLiteral("male"), cells}});
        return path;
    }

private Q_SLOTS:
    void init()
    {
        m_db = std::make_unique<TTestDatabase>();
        m_manager = m_db->engine()->NewObject<TDRIsManager>();
    }
    void cleanup()
    {
        m_manager.reset();
        m_db.reset();
    }

    void findByTypeAgePAL_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("age");
        QTest::addColumn<QString>("pal");
        QTest::addColumn<double>("encal"); // identifies the row found; 0 = none
        QTest::newRow("inside a band") << 1 << 30 << QString() << 2250.0;
        QTest::newRow("last year of a band") << 1 << 17 << QString() << 2500.0;
        QTest::newRow("first year of a band") << 1 << 18 << QString() << 2250.0;
        QTest::newRow("first year of the last band") << 1 << 50 << QString() << 2100.0;
        QTest::newRow("beyond the last band") << 1 << 120 << QString() << 2100.0;
        QTest::newRow("below the first band") << 1 << 13 << QString() << 0.0;
        QTest::newRow("activity narrows the rows") << 1 << 30 << QStringLiteral("中") << 2600.0;
        QTest::newRow("activity without a row") << 1 << 30 << QStringLiteral("重") << 0.0;
        QTest::newRow("activity with a quote") << 1 << 30 << QStringLiteral("o'k") << 0.0;
        QTest::newRow("other sex") << 2 << 30 << QString() << 1800.0;
        QTest::newRow("staged rows of the band stored first") << 2 << 30 << QStringLiteral("轻") << 1800.0;
        QTest::newRow("band of staged rows only") << 2 << 55 << QString() << 0.0;
    }
    void findByTypeAgePAL()
    {
        QFETCH(int, type);
        QFETCH(int, age);
        QFETCH(QString, pal);
        QFETCH(double, encal);
        addRow(dtMale, 14, 17, QStringLiteral("轻"), 2500);
        addRow(dtMale, 18, 49, QStringLiteral("轻"), 2250);
        addRow(dtMale, 18, 49, QStringLiteral("中"), 2600);
        addRow(dtMale, 50, 64, QStringLiteral("轻"), 2100);
        // Pregnancy and lactation rows of a band come first, as an import of the women's sheet
        // may store them; a women's group must never be averaged with them.
        addRow(dtFemale, 18, 49, QStringLiteral("轻"), 2100, QStringLiteral("孕早期"));
        addRow(dtFemale, 18, 49, QStringLiteral("轻"), 2300, QStringLiteral("乳母"));
        addRow(dtFemale, 18, 49, QStringLiteral("轻"), 1800);
        addRow(dtFemale, 50, 64, QStringLiteral("轻"), 2200, QStringLiteral("乳母"));

        const auto found = m_manager->FindByTypeAgePAL(type, age, pal);
        QVERIFY(found);
        if (encal == 0) {
            QCOMPARE(found->ID(), -1);
        } else {
            QVERIFY(found->ID() > 0);
            QCOMPARE(found->cEncal(), encal);
            QCOMPARE(found->cType(), type);
        }
    }

    // A person's standard looked up while the database fails must not read as "no standard".
    void failedLookUpRaises()
    {
        addRow(dtMale, 18, 49, QStringLiteral("轻"), 2250);
        m_db->exec(QStringLiteral("ALTER TABLE TDRIs RENAME TO TDRIs_away"));
        QVERIFY_THROWS_EXCEPTION(EDataError, m_manager->FindByTypeAgePAL(dtMale, 30, QStringLiteral("轻")));
        QVERIFY(!m_manager->GetByType(dtMale)); // the finder by kind answers nothing, as before
        m_db->exec(QStringLiteral("ALTER TABLE TDRIs_away RENAME TO TDRIs"));
        // The look-up's order was for the look-up only.
        QCOMPARE(m_manager->DRIss()->Order(), QString());
        QCOMPARE(m_manager->FindByTypeAgePAL(dtMale, 30, QStringLiteral("轻"))->cEncal(), 2250.0);
    }

    void listAndTypeLookups()
    {
        addRow(dtMale, 50, 64, QStringLiteral("轻"), 2100);
        const int band18 = addRow(dtMale, 18, 49, QStringLiteral("轻"), 2250);
        addRow(dtMale, 14, 17, QStringLiteral("轻"), 2500);

        const auto lowest = m_manager->GetByType(dtMale);
        QVERIFY(lowest);
        QCOMPARE(lowest->cAge_min(), 14);
        const auto group = m_manager->GetByType(dtGroup);
        QVERIFY(group);
        QCOMPARE(group->ID(), -1);

        // The list shows the kind as text; a row read from it equals the row loaded by key.
        QCOMPARE(m_manager->OpenByTypeAge(dtMale, 30), 0);
        TClientDataSet *list = m_manager->DRIss()->DataSet();
        QCOMPARE(list->RecordCount(), 2);
        QCOMPARE(list->FieldByName(QStringLiteral("cType")).AsString(), QStringLiteral("男"));
        auto fromList = m_manager->NewDRIs();
        fromList->LoadFromDataSet(list);
        auto byKey = m_manager->NewDRIs();
        byKey->SetID(band18);
        byKey->Load();
        QCOMPARE(fromList->ID(), band18);
        QCOMPARE(fromList->cType(), byKey->cType());
        QCOMPARE(fromList->cAge_max(), byKey->cAge_max());

        // Changing the upper age bound alone is a change that Update writes.
        byKey->SetAge_max(59);
        QVERIFY(byKey->Modified());
        byKey->Update();
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT cAge_max FROM TDRIs WHERE cID = %1").arg(band18)).toInt(), 59);
    }

    void deleteRules_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("used");
        QTest::addColumn<QString>("refusal"); // empty: the row is deleted
        QTest::newRow("unused custom row") << int(dtCustom) << false << QString();
        QTest::newRow("custom row in use") << int(dtCustom) << true << QStringLiteral("已经分配给病员");
        QTest::newRow("standard row") << int(dtMale) << false << QStringLiteral("当前DRIs标准项目是标准项目，不能删除！");
        QTest::newRow("group row") << int(dtGroup) << false << QStringLiteral("只有自定义项目才能被删除。");
    }
    void deleteRules()
    {
        QFETCH(int, type);
        QFETCH(bool, used);
        QFETCH(QString, refusal);
        const int id = addRow(type, 18, 49, QString(), 2000);
        if (used)
            useInAssessment(id);
        auto row = m_manager->NewDRIs();
        row->SetID(id);
        try {
            row->Delete();
            QVERIFY2(refusal.isEmpty(), "the delete was not refused");
        } catch (const EDataError &e) {
            QVERIFY2(e.Message().contains(refusal) && !refusal.isEmpty(), qPrintable(e.Message()));
            QCOMPARE(e.category(), EDataError::Category::InUse);
        }
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM TDRIs WHERE cID = %1").arg(id)).toInt(), refusal.isEmpty() ? 0 : 1);
    }

    void reimportKeepsRowsInUse()
    {
        const QVariantList band14{14.0, 17.0, QString(), QStringLiteral("轻"), 2500.0};
        const QVariantList band18{QStringLiteral("18~"), 49.0, QString(), QStringLiteral("轻"), 2250.0};
        QCOMPARE(m_manager->ImportFromExcel(maleWorkbook({band14, band18}), true), 2);
        const int used = m_db->scalar(QStringLiteral("SELECT cID FROM TDRIs WHERE cAge_min = 18")).toInt();
        useInAssessment(used);

        // The row in use keeps its key and takes the new values of its group.
        QVariantList corrected = band18;
        corrected[4] = 2300.0;
        QCOMPARE(m_manager->ImportFromExcel(maleWorkbook({band14, corrected}), true), 2);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM TDRIs WHERE cType = 1")).toInt(), 2);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT cEncal FROM TDRIs WHERE cID = %1").arg(used)).toDouble(), 2300.0);

        // A workbook without that group is refused and changes nothing.
        const QVariantList band19{19.0, 49.0, QString(), QStringLiteral("轻"), 2400.0};
        try {
            m_manager->ImportFromExcel(maleWorkbook({band14, band19}), true);
            QFAIL("the import was not refused");
        } catch (const EDataError &e) {
            QVERIFY2(e.Message().contains(QStringLiteral("18～49岁")), qPrintable(e.Message()));
        }
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM TDRIs WHERE cType = 1")).toInt(), 2);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT cEncal FROM TDRIs WHERE cID = %1").arg(used)).toDouble(), 2300.0);
    }
};

QTEST_GUILESS_MAIN(TestDRIs)
#include "tst_uTDRIs.moc"
