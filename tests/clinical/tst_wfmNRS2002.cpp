/*
 * Exercises the NRS 2002 screening dialog TfmNRS2002 through its named child widgets. Ticked
 * diagnosis boxes set a disease severity that the radio buttons rb1_1 to rb1_3 show and that is
 * stored as the answer NRS2002_1. rb1_0 is the normal option, and choosing it clears every
 * diagnosis. Keyboard tests check that focus never lands on the severity-only options. A table
 * drives the weight-loss, intake, BMI and age parts through to a saved and reopened record, and
 * two more tests cover the incomplete-form message and the start value of the previous-weight spin
 * box.
 */
#include "Hand.h"
#include "QuestionnaireDriver.h"
#include "TestSupport.h"
#include "wfmNRS2002.h"

#include <QRadioButton>
#include <QtTest>

using namespace Driver;

class TestNRS2002Form : public QObject
{
    Q_OBJECT

private:
    // Height is fixed at 165 cm, so the reopened measurement line reads 1.65 m; weight, BMI and
    // age vary per case.
    static void Measure(TNRS2002 &record, int weight, double bmi, int age)
    {
        record.Height = 165;
        record.Weight = weight;
        record.BMI = bmi;
        record.Age = age;
    }

private Q_SLOTS:
    void diagnosesGiveTheHighestSeverity_data()
    {
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QStringList>("unticked");
        QTest::addColumn<int>("severity");
        // The highest ticked severity wins. chk7 alone gives 2 (next row), adding chk11 lifts it
        // to 3, and chk1 gives 1.
        QTest::newRow("surgery and head injury") << QStringList{"chk7", "chk11"} << QStringList{} << 3;
        QTest::newRow("head injury unticked again") << QStringList{"chk7", "chk11"} << QStringList{"chk11"} << 2;
        QTest::newRow("hip fracture") << QStringList{"chk1"} << QStringList{} << 1;
        // Ticking and then unticking chk1 returns the severity to 0.
        QTest::newRow("all unticked") << QStringList{"chk1"} << QStringList{"chk1"} << 0;
    }
    void diagnosesGiveTheHighestSeverity()
    {
        QFETCH(QStringList, ticked);
        QFETCH(QStringList, unticked);
        QFETCH(int, severity);
        TNRS2002 record;
        Measure(record, 60, 22, 50);
        TfmNRS2002 form(nullptr, record);
        form.show();
        for (const QString &name : ticked)
            Tick(&form, name);
        for (const QString &name : unticked)
            Tick(&form, name, false);

        // The stored answer is a double, so the severity is compared as one.
        QCOMPARE(record.GetAnswer("NRS2002_1"), double(severity));
        QCOMPARE(Text(&form, "lblResultAll1"), QString::number(severity));
        // Only the severity that scores is selected; with nothing ticked none is.
        for (int s = 1; s <= 3; ++s)
            QCOMPARE(form.findChild<QRadioButton *>(QStringLiteral("rb1_%1").arg(s))->isChecked(), s == severity);
        // Ticking diagnoses never checks rb1_0, and neither does unticking all of them; it is
        // checked only by choosing it.
        QCOMPARE(form.findChild<QRadioButton *>("rb1_0")->isChecked(), false);
    }

    void severityShownKeepsUnderKeys_data()
    {
        QTest::addColumn<QString>("ticked");
        QTest::addColumn<bool>("normalClicked");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("severity");
        // Space on the normal option, the one the operator chooses himself, chooses it.
        QTest::newRow("nothing ticked: Down, Space") << QString() << false << QList<int>{Qt::Key_Down, Qt::Key_Space} << 0;
        // After the normal option is clicked, none of these keys move the choice off severity 0.
        // That includes arrows, Home/End, paging and the digit 2.
        QTest::newRow("normal chosen: every key") << QString() << true
                                                  << QList<int>{Qt::Key_Down, Qt::Key_Space, Qt::Key_Right, Qt::Key_End, Qt::Key_PageDown,
                                                                Qt::Key_Up, Qt::Key_Left, Qt::Key_Home, Qt::Key_PageUp, Qt::Key_2}
                                                  << 0;
        // With chk1 ticked, severity 1 stays selected through the arrow keys and rb1_0 stays
        // unchecked.
        QTest::newRow("hip fracture ticked: arrows") << QStringLiteral("chk1") << false
                                                     << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Right, Qt::Key_End} << 1;
    }
    // Breaks when the arrows of the severity options reach the three that only show the highest
    // ticked severity: Down, Space chose "1 - 营养需要量轻度增加" with no diagnosis ticked, and the
    // option shown no longer matched the score.
    void severityShownKeepsUnderKeys()
    {
        QFETCH(QString, ticked);
        QFETCH(bool, normalClicked);
        QFETCH(QList<int>, keys);
        QFETCH(int, severity);
        TNRS2002 record;
        Measure(record, 60, 22, 50);
        TfmNRS2002 form(nullptr, record);
        form.show();
        // Key clicks go to the focus widget, so the window must be active before any key is sent.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        if (!ticked.isEmpty())
            Tick(&form, ticked);
        auto *normal = form.findChild<QRadioButton *>("rb1_0");
        // ClickByHand chooses the normal option. tabTo only moves focus onto it, so in the first
        // row it is the Space key that chooses it.
        if (normalClicked)
            ClickByHand(normal);
        else
            QVERIFY(tabTo(normal));
        for (int key : keys) {
            // Focus is looked up again before each key because the previous key may have moved it.
            QWidget *focused = QApplication::focusWidget();
            QVERIFY(focused);
            QTest::keyClick(focused, Qt::Key(key));
            // The focus never rests on an option that only shows the severity.
            const QString now = QApplication::focusWidget()->objectName();
            QVERIFY2(!now.startsWith(QLatin1String("rb1_")) || now == QLatin1String("rb1_0"), qPrintable(now));
        }
        // Exactly one option matches the severity, and when the severity is 0 that option is
        // rb1_0.
        for (int s = 0; s <= 3; ++s)
            QCOMPARE(form.findChild<QRadioButton *>(QStringLiteral("rb1_%1").arg(s))->isChecked(), s == severity);
        QCOMPARE(Text(&form, "lblResultAll1"), QString::number(severity));
    }

    void normalOptionUnticksEveryDiagnosis()
    {
        TNRS2002 record;
        Measure(record, 60, 22, 50);
        TfmNRS2002 form(nullptr, record);
        form.show();
        Tick(&form, "chk9");
        Tick(&form, "chk12");
        // Clicking normal clears both diagnoses and sets lblResult1 to 0.
        form.findChild<QRadioButton *>("rb1_0")->click();
        QVERIFY(!IsTicked(&form, "chk9"));
        QVERIFY(!IsTicked(&form, "chk12"));
        QVERIFY(form.findChild<QRadioButton *>("rb1_0")->isChecked());
        QCOMPARE(Text(&form, "lblResult1"), QStringLiteral("0"));
        // Ticking a diagnosis afterwards moves the selection off the normal option.
        Tick(&form, "chk5");
        QVERIFY(!form.findChild<QRadioButton *>("rb1_0")->isChecked());
        // chk5 scores severity 1, so rb1_1 becomes the selected option.
        QVERIFY(form.findChild<QRadioButton *>("rb1_1")->isChecked());
    }

    void answeredFormScoresAndReopens_data()
    {
        QTest::addColumn<int>("weight");
        QTest::addColumn<double>("bmi");
        QTest::addColumn<int>("age");
        QTest::addColumn<QString>("diagnosis");
        QTest::addColumn<int>("previous");
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("food");
        QTest::addColumn<QString>("lossScore");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lossLine");
        // 64 -> 60 kg is a 6.25 % loss; 63 -> 60 kg (4.76 %) scores nothing whatever the period.
        QTest::newRow("loss in two months") << 60 << 22.0 << 50 << "" << 64 << 1 << 0 << "2" << 2 << "无营养风险"
                                            << "kg，体重下降 4.00 kg(-6.25%)";
        QTest::newRow("small loss") << 60 << 22.0 << 50 << "" << 63 << 2 << 0 << "0" << 0 << "无营养风险"
                                    << "kg，体重下降 3.00 kg(-4.76%)";
        // BMI 18.4 scores 3 in the BMI part. With age 69 and no diagnosis the expected total is
        // also 3, so intake index 2 adds nothing beyond it.
        QTest::newRow("low BMI outweighs intake") << 60 << 18.4 << 69 << "" << 60 << 0 << 2 << "0" << 3 << "有营养风险"
                                                  << "kg，体重下降 0.00 kg(0.00%)";
        // BMI 18.5 scores 0 for BMI. chk2, intake index 1 and age 70 give 1 each, for a total of
        // 3, which reads as at risk while 2 in the first row does not.
        QTest::newRow("one point each section") << 60 << 18.5 << 70 << "chk2" << 60 << 0 << 1 << "0" << 3 << "有营养风险"
                                                << "kg，体重下降 0.00 kg(0.00%)";
        // With no previous weight the loss score is blank and the loss line ends at "kg".
        QTest::newRow("no previous weight") << 60 << 22.0 << 50 << "" << 0 << 0 << 0 << "" << 0 << "无营养风险" << "kg";
    }
    void answeredFormScoresAndReopens()
    {
        QFETCH(int, weight);
        QFETCH(double, bmi);
        QFETCH(int, age);
        QFETCH(QString, diagnosis);
        QFETCH(int, previous);
        QFETCH(int, period);
        QFETCH(int, food);
        QFETCH(QString, lossScore);
        QFETCH(int, total);
        QFETCH(QString, text);
        QFETCH(QString, lossLine);

        TNRS2002 record;
        Measure(record, weight, bmi, age);
        QString json;
        {
            TfmNRS2002 form(nullptr, record);
            form.show();
            // udAge holds the previous weight here and starts at the current weight.
            QCOMPARE(Spin(&form, "udAge"), weight); // starts at the current weight
            if (!diagnosis.isEmpty())
                Tick(&form, diagnosis);
            SetSpin(&form, "udAge", previous);
            Choose(&form, "rg2_2", period);
            Choose(&form, "rg2_3", food);
            QCOMPARE(Text(&form, "lblResult2_2"), lossScore);
            QCOMPARE(Text(&form, "lbl2_2"), lossLine);
            QCOMPARE(Text(&form, "lblResultAll"), QString::number(total));
            QCOMPARE(Text(&form, "lbResultValue"), QStringLiteral("评价得分:%1").arg(total));
            QCOMPARE(Text(&form, "lblConclusion"), text);
            ClickOK(&form);
            QCOMPARE(form.result(), int(QDialog::Accepted));
            // Saved only after OK is accepted, so the JSON holds what the dialog wrote into the
            // record.
            record.SaveToJSON(json);
        }
        TNRS2002 reopened;
        reopened.LoadFromJSON(json);
        // The reopened record keeps both the total and the conclusion text.
        QCOMPARE(reopened.Value, double(total));
        QCOMPARE(reopened.Text, text);
        TfmNRS2002 form(nullptr, reopened);
        form.show();
        // Weight shows as an integer and BMI with two decimals; 1.65 m comes from Measure's fixed
        // 165 cm.
        QCOMPARE(Text(&form, "lbl2_1"),
                 QStringLiteral("1. 人体测量：身高 1.65 m（精确到0.5cm），体重 %1 kg（精确到0.2kg），BMI %2 kg/m2")
                     .arg(weight)
                     .arg(bmi, 0, 'f', 2));
        QCOMPARE(Text(&form, "lblAge"), QString::number(age));
        // Age 70 and over scores 1 and younger scores 0; BMI below 18.5 scores 3 and otherwise 0.
        QCOMPARE(Text(&form, "lblResult3"), age >= 70 ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(Text(&form, "lblResult2_1"), bmi < 18.5 ? QStringLiteral("3") : QStringLiteral("0"));
    }

    void okIsRefusedUntilPeriodAndIntakeAreAnswered()
    {
        TMessageRecorder messages;
        TNRS2002 record;
        Measure(record, 60, 22, 50);
        TfmNRS2002 form(nullptr, record);
        form.show();
        // Only the period is answered; the intake group rg2_3 is left open, so OK must be refused.
        Choose(&form, "rg2_2", 0);
        ClickOK(&form);
        QVERIFY(form.isVisible());
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("营养风险筛查2002（NRS 2002）还没有完成。")});
        QCOMPARE(messages.sink().entries.at(0).caption, QStringLiteral("提示"));
        // The prompt is shown as an information message, not a warning.
        QCOMPARE(messages.sink().entries.at(0).kind, TMessageSink::Kind::Information);
        Choose(&form, "rg2_3", 3);
        ClickOK(&form);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        // Once intake index 3 is answered, the accepted OK adds no second message.
        QCOMPARE(messages.texts().size(), 1);
    }

    void overweightPatientStartsAtTheEntryLimit()
    {
        TNRS2002 record;
        // The current weight of 640 kg is above the previous-weight limit, so the spin box is
        // expected to start at NRS2002::PreviousWeightMax instead of the current weight.
        Measure(record, 640, 60, 50);
        TfmNRS2002 form(nullptr, record);
        form.show();
        QCOMPARE(Spin(&form, "udAge"), NRS2002::PreviousWeightMax);
    }
};

QTEST_MAIN(TestNRS2002Form)
#include "tst_wfmNRS2002.moc"
