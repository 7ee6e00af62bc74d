/*
 * Checks the SGA assessment dialog TfmSGA, whose eight graded items are button groups RadioGroup1
 * to RadioGroup8 with ids 0 = A, 1 = B and 2 = C. A table checks the per-grade counts and the
 * conclusion that follows from them. Other tests check that item 4 offers functional-capacity
 * answers and that the conclusion shows before every item is answered while OK is still refused.
 * The last test checks that the legend panel opens centred and closes.
 */
#include "QuestionnaireDriver.h"
#include "TestSupport.h"
#include "wfmSGA.h"

#include <QtTest>

using namespace Driver;

class TestSGAForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void conclusionFollowsTheGrades_data()
    {
        QTest::addColumn<QList<int>>("grades"); // items 1 to 8; 0 = A, 1 = B, 2 = C
        QTest::addColumn<QString>("info");
        QTest::addColumn<QString>("conclusion");
        // Five C reads severe; three C with three B, or four C with one B, reads moderate; two C
        // with two B reads normal.
        QTest::newRow("five C") << QList<int>{2, 2, 2, 2, 2, 0, 0, 0}
                                << "已评测8项。其中3项属于A级，0项属于B级，5项属于C级。" << "重度营养不良";
        QTest::newRow("three C, three B") << QList<int>{2, 2, 2, 1, 1, 1, 0, 0}
                                          << "已评测8项。其中2项属于A级，3项属于B级，3项属于C级。" << "中度营养不良";
        QTest::newRow("four C, one B") << QList<int>{2, 2, 2, 2, 1, 0, 0, 0}
                                       << "已评测8项。其中3项属于A级，1项属于B级，4项属于C级。" << "中度营养不良";
        QTest::newRow("two C, two B") << QList<int>{2, 2, 1, 1, 0, 0, 0, 0}
                                      << "已评测8项。其中4项属于A级，2项属于B级，2项属于C级。" << "营养状况正常";
    }
    void conclusionFollowsTheGrades()
    {
        QFETCH(QList<int>, grades);
        QFETCH(QString, info);
        QFETCH(QString, conclusion);
        // Built without a record; the accepted conclusion is read back through Conclusion().
        TfmSGA form;
        form.show();
        for (int i = 0; i < grades.size(); ++i)
            Choose(&form, QStringLiteral("RadioGroup%1").arg(i + 1), grades.at(i));
        QCOMPARE(Text(&form, "lbInfo"), info);
        QCOMPARE(Text(&form, "lbResult"), conclusion);
        ClickOK(&form);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.Conclusion(), conclusion);
    }

    // Breaks when an item offers another item's answers: functional capacity was once asked with
    // the answers of the gastrointestinal symptoms.
    void activityItemOffersFunctionalCapacity()
    {
        TfmSGA form;
        form.show();
        QStringList answers;
        QButtonGroup *group = Group(&form, QStringLiteral("RadioGroup4"));
        for (int grade = 0; grade < 3; ++grade)
            answers << group->button(grade)->text();
        QCOMPARE(answers, (QStringList{QStringLiteral("无/减退"), QStringLiteral("能下床走动"), QStringLiteral("卧床")}));
    }

    void conclusionShowsEarlyButOkWaitsForAllItems()
    {
        TMessageRecorder messages;
        TfmSGA form;
        form.show();
        // Only items 1 to 5 are answered, all with grade C.
        for (int i = 1; i <= 5; ++i)
            Choose(&form, QStringLiteral("RadioGroup%1").arg(i), 2);
        // The summary counts only the answered items.
        QCOMPARE(Text(&form, "lbInfo"), QStringLiteral("已评测5项。其中0项属于A级，0项属于B级，5项属于C级。"));
        QCOMPARE(Text(&form, "lbResult"), QStringLiteral("重度营养不良"));
        ClickOK(&form);
        QVERIFY(form.isVisible());
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("SGA评价还没有完成。")});
        QCOMPARE(messages.sink().entries.at(0).caption, QStringLiteral("提示"));
    }

    void legendOpensInTheMiddleAndCloses()
    {
        TfmSGA form;
        form.show();
        QWidget *legend = Control(&form, "plStandard");
        QVERIFY(!legend->isVisible());
        qobject_cast<QAbstractButton *>(Control(&form, "btnStandard"))->click();
        QVERIFY(legend->isVisible());
        // The panel's centre must sit within one pixel of the form's centre on each axis, which
        // leaves room for integer rounding.
        QVERIFY(qAbs(legend->geometry().center().x() - form.rect().center().x()) <= 1);
        QVERIFY(qAbs(legend->geometry().center().y() - form.rect().center().y()) <= 1);
        qobject_cast<QAbstractButton *>(Control(&form, "btnplStandardClose"))->click();
        QVERIFY(!legend->isVisible());
    }
};

QTEST_MAIN(TestSGAForm)
#include "tst_wfmSGA.moc"
