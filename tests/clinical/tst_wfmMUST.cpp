/*
 * Drives the MUST screening dialog TfmMUST through its named child widgets and checks the scores
 * and conclusion it shows against a table of cases. Each case fills a TMUST record with BMI and
 * current weight, answers the previous weight and the acute-disease question, accepts the dialog
 * and saves the record to JSON. It then loads the JSON into a fresh record and reopens the form to
 * check that the answers come back. Two further tests cover OK being refused on an unanswered form
 * and a previous weight of zero.
 */
#include "QuestionnaireDriver.h"
#include "TestSupport.h"
#include "wfmMUST.h"

#include <QtTest>

using namespace Driver;

class TestMUSTForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answeredFormScoresAndReopens_data()
    {
        QTest::addColumn<double>("bmi");
        QTest::addColumn<int>("weight");
        QTest::addColumn<int>("previous");
        QTest::addColumn<int>("acute");
        QTest::addColumn<QString>("bmiScore");
        QTest::addColumn<QString>("lossScore");
        QTest::addColumn<QString>("lossLine");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("text");
        // The expected total is BMI score plus loss score plus 2 when acute answer index 0 is
        // chosen: here 1 + 0 + 2 = 3. A total of 0 reads low risk, 1 moderate risk, and 2 or more
        // high risk.
        QTest::newRow("acute disease") << 19.0 << 60 << 60 << 0 << "1" << "0" << "体重丢失百分率（％）＝0.00%" << 3 << "高风险";
        QTest::newRow("nothing") << 22.0 << 60 << 60 << 1 << "0" << "0" << "体重丢失百分率（％）＝0.00%" << 0 << "低风险";
        // The loss is taken against the previous weight: (60 - 56) / 60 = 6.67 %, which scores 1,
        // like the 5.00 % row below, while 11.67 % scores 2.
        QTest::newRow("BMI 18.5, loss 6.7 %") << 18.5 << 56 << 60 << 1 << "1" << "1" << "体重丢失百分率（％）＝6.67%" << 2 << "高风险";
        QTest::newRow("BMI 20.1, loss 3.3 %") << 20.1 << 58 << 60 << 1 << "0" << "0" << "体重丢失百分率（％）＝3.33%" << 0 << "低风险";
        QTest::newRow("BMI 20, loss 11.7 %") << 20.0 << 53 << 60 << 1 << "1" << "2" << "体重丢失百分率（％）＝11.67%" << 3 << "高风险";
        // A gain gives a negative percentage that scores nothing. BMI 18.4 scores 2, 18.5 to 20.0
        // score 1, and 20.1 and above score 0.
        QTest::newRow("BMI 18.4, gain") << 18.4 << 62 << 60 << 1 << "2" << "0" << "体重丢失百分率（％）＝-3.33%" << 2 << "高风险";
        QTest::newRow("loss 5 %") << 21.0 << 57 << 60 << 1 << "0" << "1" << "体重丢失百分率（％）＝5.00%" << 1 << "中度风险";
    }
    void answeredFormScoresAndReopens()
    {
        QFETCH(double, bmi);
        QFETCH(int, weight);
        QFETCH(int, previous);
        QFETCH(int, acute);
        QFETCH(QString, bmiScore);
        QFETCH(QString, lossScore);
        QFETCH(QString, lossLine);
        QFETCH(int, total);
        QFETCH(QString, text);
        // Only BMI and current weight are set; the dialog writes the answers and results into the
        // record.
        TMUST record;
        record.BMI = bmi;
        record.Weight = weight;
        QString json;
        {
            TfmMUST form(nullptr, record);
            form.show();
            QCOMPARE(Spin(&form, "udWeight"), weight); // a new screening starts at the current weight
            QCOMPARE(Text(&form, "lblMust2"), QStringLiteral("现在体重是 %1 kg，3～6个月前的体重：").arg(weight));
            SetSpin(&form, "udWeight", previous);
            Choose(&form, "rg3", acute);
            QCOMPARE(Text(&form, "lblResult1"), bmiScore);
            QCOMPARE(Text(&form, "lblResult2"), lossScore);
            QCOMPARE(Text(&form, "lblMUST_tzdsbfl"), lossLine);
            QCOMPARE(Text(&form, "lblResult"), QString::number(total));
            QCOMPARE(Text(&form, "lbResultValue"), QStringLiteral("评价得分:%1").arg(total));
            QCOMPARE(Text(&form, "lblConclusion"), text);
            QCOMPARE(Control(&form, "lblConclusion")->toolTip(), MUST::Hint(total));
            ClickOK(&form);
            QCOMPARE(form.result(), int(QDialog::Accepted));
            // Saved only after OK is accepted, so the JSON holds what the dialog wrote into the
            // record.
            record.SaveToJSON(json);
        }
        TMUST reopened;
        reopened.LoadFromJSON(json);
        TfmMUST form(nullptr, reopened);
        form.show();
        // The stored previous weight and acute-disease answer come back, not the current weight.
        QCOMPARE(Spin(&form, "udWeight"), previous);
        QCOMPARE(Chosen(&form, "rg3"), acute);
        QCOMPARE(Text(&form, "lblQ1"), QStringLiteral("1. BMI：%1（kg/m2）").arg(bmi, 0, 'f', 2));
        QCOMPARE(Text(&form, "lblResult2"), lossScore);
        QCOMPARE(Text(&form, "lblConclusion"), text);
        // The reopened record keeps the total as a double in Value.
        QCOMPARE(reopened.Value, double(total));
        ClickOK(&form);
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }

    void okIsRefusedWithoutTheAcuteDiseaseAnswer()
    {
        // Collects the message boxes shown while it lives, so their text and caption can be
        // checked.
        TMessageRecorder messages;
        TMUST record;
        record.BMI = 22;
        record.Weight = 60;
        TfmMUST form(nullptr, record);
        form.show();
        ClickOK(&form);
        QVERIFY(form.isVisible());
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("营养不良通用筛查工具（MUST）还没有完成。")});
        QCOMPARE(messages.sink().entries.at(0).caption, QStringLiteral("提示"));
        // With OK refused and no acute answer, no conclusion is shown.
        QVERIFY(Text(&form, "lblConclusion").isEmpty());
    }

    void previousWeightOfZeroGivesNoLoss()
    {
        TMUST record;
        record.BMI = 22;
        record.Weight = 60;
        TfmMUST form(nullptr, record);
        form.show();
        // With a zero previous weight the loss score is expected blank, and the percentage line
        // stops after the equals sign with no number.
        SetSpin(&form, "udWeight", 0);
        QVERIFY(Text(&form, "lblResult2").isEmpty());
        QCOMPARE(Text(&form, "lblMUST_tzdsbfl"), QStringLiteral("体重丢失百分率（％）＝"));
    }
};

QTEST_MAIN(TestMUSTForm)
#include "tst_wfmMUST.moc"
