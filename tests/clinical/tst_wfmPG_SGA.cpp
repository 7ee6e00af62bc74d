/*
 * Exercises the PG-SGA dialog TfmPG_SGA section by section through its named child widgets. The
 * sections are weight loss from one- and six-month previous weights, summed symptom ticks, stress
 * grades set from entered values, and an examination graded only by muscle. Age is also tested as
 * adding to the disease score. A table answers every section, checks the total, the A/B/C
 * conclusion and the advice, and then reopens the saved record. Every test builds its record
 * through Patient, which fixes the height.
 */
#include "QuestionnaireDriver.h"
#include "TestSupport.h"
#include "wTvxCurEdit.h"
#include "wfmPG_SGA.h"

#include <QtTest>

using namespace Driver;

class TestPG_SGAForm : public QObject
{
    Q_OBJECT

private:
    // Height 170 cm makes the first question read 1.70 m.
    static void Patient(TPG_SGA &record, int weight, int age)
    {
        record.Height = 170;
        record.Weight = weight;
        record.Age = age;
    }
    // Enters a number through TvxCurEdit::SetAsFloat, so the named control must be a TvxCurEdit.
    static void SetValue(QWidget *form, const QString &edit, double value)
    {
        qobject_cast<TvxCurEdit *>(Control(form, edit))->SetAsFloat(value);
    }

private Q_SLOTS:
    void weightLoss_data()
    {
        QTest::addColumn<int>("oneMonth");
        QTest::addColumn<int>("sixMonths");
        QTest::addColumn<int>("recent");
        QTest::addColumn<QString>("score");
        // 100 -> 93 kg is a loss of 7 %.
        QTest::newRow("one month, falling") << 100 << 0 << 0 << "4";
        QTest::newRow("one month, unchanged lately") << 100 << 0 << 1 << "3";
        // The same 7 % loss measured over six months scores 2.
        QTest::newRow("six months") << 0 << 100 << 1 << "2";
        // The one-month 7 % is used instead of the six-month 95 -> 93 kg (about 2.1 %). With
        // recent index 2 the score is 3, the one-month value with nothing added.
        QTest::newRow("one month wins over six") << 100 << 95 << 2 << "3";
        // With both previous weights at zero there is no score at all.
        QTest::newRow("no previous weight") << 0 << 0 << 0 << "";
    }
    void weightLoss()
    {
        QFETCH(int, oneMonth);
        QFETCH(int, sixMonths);
        QFETCH(int, recent);
        QFETCH(QString, score);
        TPG_SGA record;
        Patient(record, 93, 50);
        TfmPG_SGA form(nullptr, record);
        form.show();
        QCOMPARE(Text(&form, "lblQ1"), QStringLiteral("我现在的体重是 93 kg，我的身高是 1.70 m"));
        SetSpin(&form, "udWeight_1m", oneMonth);
        SetSpin(&form, "udWeight_6m", sixMonths);
        Choose(&form, "rgQ1", recent);
        QCOMPARE(Text(&form, "lblResult1"), score);
    }

    void symptomsAddUp()
    {
        TPG_SGA record;
        Patient(record, 60, 50);
        TfmPG_SGA form(nullptr, record);
        form.show();
        // The symptom total is blank before any box is ticked but reads 0 after everything is
        // unticked.
        QVERIFY(Text(&form, "lblResult3").isEmpty());
        Tick(&form, "chkQ3_2"); // 恶心 (1)
        Tick(&form, "chkQ3_8"); // 呕吐 (3)
        QCOMPARE(Text(&form, "lblResult3"), QStringLiteral("4"));
        Tick(&form, "chkQ3_2", false);
        Tick(&form, "chkQ3_8", false);
        QCOMPARE(Text(&form, "lblResult3"), QStringLiteral("0"));
    }

    void stressValuesGradeTheirGroup_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("grade");
        // 37.1995 is expected to grade 1 although it is below 37.2, while 37.1 grades 0.
        QTest::newRow("temperature a hair below 37.2") << "edtQ6_tw" << 37.1995 << "rgQ6_tw" << 1;
        QTest::newRow("temperature 37.1") << "edtQ6_tw" << 37.1 << "rgQ6_tw" << 0;
        QTest::newRow("temperature 38.8") << "edtQ6_tw" << 38.8 << "rgQ6_tw" << 3;
        // Fever duration: 71 hours grades 1 and 72 hours grades 2. Steroid dose: 10 mg grades 2
        // and 30 mg grades 3.
        QTest::newRow("fever 71 hours") << "edtQ6_fzxs" << 71.0 << "rgQ6_fzxs" << 1;
        QTest::newRow("fever 72 hours") << "edtQ6_fzxs" << 72.0 << "rgQ6_fzxs" << 2;
        QTest::newRow("steroid 10 mg") << "edtQ6_jsyl" << 10.0 << "rgQ6_jsyl" << 2;
        QTest::newRow("steroid 30 mg") << "edtQ6_jsyl" << 30.0 << "rgQ6_jsyl" << 3;
    }
    void stressValuesGradeTheirGroup()
    {
        QFETCH(QString, edit);
        QFETCH(double, value);
        QFETCH(QString, group);
        QFETCH(int, grade);
        TPG_SGA record;
        Patient(record, 60, 50);
        TfmPG_SGA form(nullptr, record);
        form.show();
        QCOMPARE(Chosen(&form, group), 0); // no stress until a value is entered
        QCOMPARE(Text(&form, "lblResult6"), QStringLiteral("0"));
        // The entered value picks the group's grade, and lblResult6 follows it.
        SetValue(&form, edit, value);
        QCOMPARE(Chosen(&form, group), grade);
        QCOMPARE(Text(&form, "lblResult6"), QString::number(grade));
    }

    void onlyMuscleGradesTheExamination()
    {
        TPG_SGA record;
        Patient(record, 60, 50);
        TfmPG_SGA form(nullptr, record);
        form.show();
        // The fat and fluid items set their summary groups rgQ7_zf and rgQ7_ty, but lblResult7
        // stays blank until a muscle item is answered.
        Choose(&form, "rgQ7_1", 3);  // fat
        Choose(&form, "rgQ7_11", 2); // fluid
        QCOMPARE(Chosen(&form, "rgQ7_zf"), 3);
        QCOMPARE(Chosen(&form, "rgQ7_ty"), 2);
        // -1 means no button in the group is chosen.
        QCOMPARE(Chosen(&form, "rgQ7_jr"), -1);
        QVERIFY(Text(&form, "lblResult7").isEmpty());
        Choose(&form, "rgQ7_5", 1); // muscle
        QCOMPARE(Chosen(&form, "rgQ7_jr"), 1);
        QCOMPARE(Text(&form, "lblResult7"), QStringLiteral("1"));
    }

    void ageTicksItsBox_data()
    {
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("ticked");
        // 64 leaves the age box unticked and 65 ticks it.
        QTest::newRow("64") << 64 << false;
        QTest::newRow("65") << 65 << true;
    }
    void ageTicksItsBox()
    {
        QFETCH(int, age);
        QFETCH(bool, ticked);
        TPG_SGA record;
        Patient(record, 60, age);
        TfmPG_SGA form(nullptr, record);
        form.show();
        QCOMPARE(Text(&form, "lblQ5_age"), QStringLiteral("年龄：%1").arg(age));
        QCOMPARE(IsTicked(&form, "chkQ5_age65"), ticked);
        Tick(&form, "chkQ5_1"); // 癌症 (1)
        // Cancer scores 1 and the ticked age box adds 1, giving 2.
        QCOMPARE(Text(&form, "lblResult5"), QString::number(ticked ? 2 : 1));
    }

    void answeredFormConcludesAndReopens_data()
    {
        QTest::addColumn<int>("intakeNow");
        QTest::addColumn<int>("muscle");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("advice");
        // Totals of 1 give A, 3 and 8 both give B with different advice, and 9 gives C; an
        // intakeNow of -1 leaves rgQ2_2 unanswered.
        QTest::newRow("1") << -1 << 1 << 1 << "PG-SGA A 营养良好" << "不需要干预措施，治疗期间保持常规随诊及评价";
        QTest::newRow("3") << -1 << 3 << 3 << "PG-SGA B 中度或可疑营养不良"
                           << "由营养师、护师或医生进行患者或患者家庭教育，并根据患者存在的症状和实验室检查的结果，进行药物干预";
        QTest::newRow("8") << 4 << 3 << 8 << "PG-SGA B 中度或可疑营养不良"
                           << "由营养师进行干预，并可根据症状的严重程度，与医生和护师联合进行营养干预";
        QTest::newRow("9") << 5 << 3 << 9 << "PG-SGA C 严重营养不良" << "急需进行症状改善和/或同时进行营养干预";
    }
    void answeredFormConcludesAndReopens()
    {
        QFETCH(int, intakeNow);
        QFETCH(int, muscle);
        QFETCH(int, total);
        QFETCH(QString, text);
        QFETCH(QString, advice);
        TMessageRecorder messages;
        TPG_SGA record;
        Patient(record, 100, 50);
        QString json;
        {
            TfmPG_SGA form(nullptr, record);
            form.show();
            // The current weight is 100, with 100 a month ago and 104 six months ago (about 3.85 %
            // loss); in row "1" every answer but muscle adds 0.
            SetSpin(&form, "udWeight_1m", 100);
            SetSpin(&form, "udWeight_6m", 104);
            Choose(&form, "rgQ1", 1);
            Choose(&form, "rgQ2_1", 0);
            if (intakeNow >= 0)
                Choose(&form, "rgQ2_2", intakeNow);
            Tick(&form, "chkQ3_1"); // no eating problem (0)
            Choose(&form, "rgQ4", 0);
            // Refused because the examination is unanswered; the recorder catches the prompt.
            ClickOK(&form); // no examination yet
            QVERIFY(form.isVisible());
            QCOMPARE(messages.texts(), QStringList{QStringLiteral("PG-SGA调查表还没有完成。")});
            Choose(&form, "rgQ7_4", muscle);
            QCOMPARE(Text(&form, "lblResult"), QString::number(total));
            QCOMPARE(Text(&form, "lbResultValue"), QStringLiteral("评价得分:%1").arg(total));
            QCOMPARE(Text(&form, "lblConclusion"), text);
            // The advice label is the conclusion, a blank line, then the advice.
            QCOMPARE(Text(&form, "lblResultAdvice"), text + QStringLiteral("\n\n") + advice);
            ClickOK(&form);
            QCOMPARE(form.result(), int(QDialog::Accepted));
            record.SaveToJSON(json);
        }
        TPG_SGA reopened;
        reopened.LoadFromJSON(json);
        // The advice text is stored in the record and survives the JSON round trip.
        QCOMPARE(reopened.Advice, advice);
        TfmPG_SGA form(nullptr, reopened);
        form.show();
        // The spin boxes come back with the saved previous weights, not the current weight.
        QCOMPARE(Spin(&form, "udWeight_1m"), 100);
        QCOMPARE(Spin(&form, "udWeight_6m"), 104);
        QCOMPARE(Text(&form, "lblResult7"), QString::number(muscle));
        QCOMPARE(Text(&form, "lblResult"), QString::number(total));
        QCOMPARE(Text(&form, "lblConclusion"), text);
        ClickOK(&form);
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TestPG_SGAForm)
#include "tst_wfmPG_SGA.moc"
