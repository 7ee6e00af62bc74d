/*
 * Drives the MNA short form and the full MNA dialog through their controls: it picks choices in
 * button groups, ticks boxes, reads labels, clicks OK and checks the dialog result. The short
 * form's record is scored, saved to JSON and loaded into a new record, and a form reopened on that
 * record must show the same score and the F question that fits the BMI. The full MNA is built from
 * a BMI and a mid-arm circumference, which preselect F and Q. Further tests cover where the keys
 * bring the focus into F, a screening high enough to hide the assessment, and the assessment's
 * score bands. Each refused OK is caught by a message recorder.
 */
#include "QuestionnaireDriver.h"
#include "TestSupport.h"
#include "wfmMNA_SF.h"

#include <QtTest>

using namespace Driver;

class TestMNAForms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shortFormScoresAndReopens_data()
    {
        QTest::addColumn<QList<int>>("choices"); // A to E, then F2 when there is no BMI
        QTest::addColumn<double>("bmi");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("text");
        // These are the best answers with B moved from choice 2 to choice 3, and the total falls
        // from 14 to 12.
        QTest::newRow("best answers") << QList<int>{2, 2, 2, 1, 2} << 24.0 << 14 << "营养状况正常";
        QTest::newRow("poor answers") << QList<int>{1, 1, 1, 0, 1} << 18.0 << 5 << "营养不良";
        QTest::newRow("at risk") << QList<int>{2, 2, 1, 0, 1} << 20.5 << 8 << "有营养不良风险";
        QTest::newRow("weight loss not known scores 1") << QList<int>{2, 3, 2, 1, 2} << 24.0 << 12 << "营养状况正常";
        // A BMI of -1 leaves F1 out and asks F2 instead, so this row has a sixth choice and the
        // loop also fills rgF2.
        QTest::newRow("calf instead of BMI") << QList<int>{2, 2, 2, 1, 2, 1} << -1.0 << 14 << "营养状况正常";
    }
    void shortFormScoresAndReopens()
    {
        QFETCH(QList<int>, choices);
        QFETCH(double, bmi);
        QFETCH(int, total);
        QFETCH(QString, text);
        // Groups are filled in this order up to choices.size(), so the five-entry rows never touch
        // rgF2.
        const QStringList groups{"rgA", "rgB", "rgC", "rgD", "rgE", "rgF2"};
        TMNA_SF record;
        record.BMI = bmi;
        QString json;
        {
            TfmMNA_SF form(nullptr, record);
            form.show();
            for (int i = 0; i < choices.size(); ++i)
                Choose(&form, groups.at(i), choices.at(i));
            QCOMPARE(Text(&form, "lblResult"), QString::number(total));
            QCOMPARE(Text(&form, "lbResultValue"), QStringLiteral("评价得分:%1").arg(total));
            QCOMPARE(Text(&form, "lblConclusion"), text);
            ClickOK(&form);
            QCOMPARE(form.result(), int(QDialog::Accepted));
            // The record is saved only after OK has accepted it, so the JSON holds the score and
            // text the form wrote into it.
            record.SaveToJSON(json);
        }
        TMNA_SF reopened;
        reopened.LoadFromJSON(json);
        QCOMPARE(reopened.Value, double(total));
        QCOMPARE(reopened.Text, text);
        TfmMNA_SF form(nullptr, reopened);
        form.show();
        // The sign of the BMI chooses which F is shown, and a BMI of zero counts as no BMI.
        QCOMPARE(Control(&form, "rgF1")->isVisible(), bmi > 0);
        QCOMPARE(Control(&form, "rgF2")->isVisible(), bmi <= 0);
        if (bmi > 0) {
            // The reopened F1 must match the choice worked out from the BMI, and its title shows
            // the BMI to two places, e.g. 24 as "24.00".
            QCOMPARE(Chosen(&form, "rgF1"), MNA_SF::F1Index(bmi));
            QCOMPARE(qobject_cast<QGroupBox *>(Control(&form, "rgF1"))->title(),
                     QStringLiteral("F1 体质指数（BMI）:%1（kg/m2）").arg(bmi, 0, 'f', 2));
        }
    }

    // With no BMI and A to E all at choice 0, OK is refused and no conclusion shows until F2 is
    // answered.
    void shortFormWithoutBMIWaitsForTheCalf()
    {
        TMessageRecorder messages;
        TMNA_SF record;
        record.BMI = -1;
        TfmMNA_SF form(nullptr, record);
        form.show();
        for (const char *group : {"rgA", "rgB", "rgC", "rgD", "rgE"})
            Choose(&form, group, 0);
        ClickOK(&form);
        QVERIFY(form.isVisible());
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("微型营养评价简表(MNA-SF)还没有完成。")});
        QVERIFY(Text(&form, "lblConclusion").isEmpty());
        Choose(&form, "rgF2", 0);
        ClickOK(&form);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(Text(&form, "lblConclusion"), QStringLiteral("营养不良"));
    }

    void fullAssessmentPreselectsFromMeasurements()
    {
        // A BMI of 24 preselects F at choice 3 and an arm of 21.5 cm preselects Q at choice 1;
        // zeros leave both unchosen (-1).
        TfmMNA form(nullptr, 24, 21.5);
        QCOMPARE(Chosen(&form, "rgItemF"), 3);
        QCOMPARE(Chosen(&form, "rgItemQ"), 1);
        TfmMNA unknown(nullptr, 0, 0);
        QCOMPARE(Chosen(&unknown, "rgItemF"), -1);
        QCOMPARE(Chosen(&unknown, "rgItemQ"), -1);
    }

    void keysComeIntoAQuestionOnItsAnswer_data()
    {
        QTest::addColumn<double>("bmi");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("focusedF"); // the choice of F the key comes to
        // F preselected from the BMI (21 to 23: 2) is the choice the keys come to; with no BMI,
        // F is unanswered and the keys come to its first choice.
        QTest::newRow("Tab from E") << 22.0 << int(Qt::Key_Tab) << 2;
        QTest::newRow("Enter from E") << 22.0 << int(Qt::Key_Return) << 2;
        QTest::newRow("Shift+Tab from G") << 22.0 << int(Qt::Key_Backtab) << 2;
        QTest::newRow("Enter from E, no BMI") << 0.0 << int(Qt::Key_Return) << 0;
    }
    // Would break if Tab, Shift+Tab or Enter came into F on a choice that is not its answer, where
    // the walk's Space then replaced the answer worked out from the BMI (F 0, the screening 6 for 8).
    void keysComeIntoAQuestionOnItsAnswer()
    {
        QFETCH(double, bmi);
        QFETCH(int, key);
        QFETCH(int, focusedF);
        TfmMNA form(nullptr, bmi, 0);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        for (const char *group : {"rgItemA", "rgItemB", "rgItemC", "rgItemD", "rgItemE"})
            Choose(&form, group, 1); // 1 + 1 + 1 + 2 + 1: the assessment is needed
        const QString screening = Text(&form, "lbMNA1");
        QButtonGroup *f = Group(&form, "rgItemF");
        // The Shift+Tab row starts inside the assessment, at G, so the panel must be shown first.
        if (key == Qt::Key_Backtab) {
            QVERIFY(Control(&form, "plAssessment")->isVisible());
            Choose(&form, "rgItemG", 0);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        } else {
            // The forward rows start where choosing E left the focus, on its choice 1.
            QCOMPARE(QApplication::focusWidget(), Group(&form, "rgItemE")->button(1));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        }
        QCOMPARE(QApplication::focusWidget(), f->button(focusedF));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(Chosen(&form, "rgItemF"), focusedF);
        // With a BMI, Space on the preselected answer must leave the screening score as it was;
        // with no BMI there is no earlier score to keep.
        if (bmi > 0)
            QCOMPARE(Text(&form, "lbMNA1"), screening);
    }

    void goodScreeningNeedsNoAssessment()
    {
        TMessageRecorder messages;
        // A BMI of 24 gives F 3, and A to E at 1 give 6, so the screening is 9 and the assessment
        // stays shown. Moving A, B and E raises it to 13, which hides the assessment and lets OK
        // accept.
        TfmMNA form(nullptr, 24, 0);
        form.show();
        for (const char *group : {"rgItemA", "rgItemB", "rgItemC", "rgItemD", "rgItemE"})
            Choose(&form, group, 1); // 1 + 1 + 1 + 2 + 1 and F 3: 9
        QVERIFY(Control(&form, "plAssessment")->isVisible());
        ClickOK(&form);
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("MNA评价还没有完成。")});
        Choose(&form, "rgItemA", 2);
        Choose(&form, "rgItemB", 3);
        Choose(&form, "rgItemE", 2); // 2 + 3 + 1 + 2 + 2 + 3 = 13
        QVERIFY(!Control(&form, "plAssessment")->isVisible());
        QCOMPARE(Text(&form, "lbMNA1"), QStringLiteral("13"));
        QCOMPARE(Text(&form, "lbResult"), QStringLiteral("营养状况正常"));
        ClickOK(&form);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.Total(), 13.0);
    }

    void assessmentBands_data()
    {
        QTest::addColumn<QList<int>>("choices"); // G, H, I, J, L, M, N, O, P, R
        QTest::addColumn<int>("proteins");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("conclusion");
        // Screening 10 and Q preselected at 0.5 from a mid-arm circumference of 21.5 cm.
        QTest::newRow("16.5") << QList<int>{1, 1, 1, 1, 1, 0, 1, 0, 0, 0} << 0 << 16.5 << "营养不良";
        QTest::newRow("17") << QList<int>{1, 1, 1, 1, 1, 1, 1, 0, 0, 0} << 1 << 17.0 << "有营养不良危险";
        QTest::newRow("23.5 is still at risk") << QList<int>{1, 1, 1, 2, 1, 2, 2, 2, 1, 1} << 2 << 23.5 << "有营养不良危险";
        QTest::newRow("24") << QList<int>{1, 1, 1, 2, 1, 2, 2, 2, 1, 1} << 3 << 24.0 << "营养状况正常";
    }
    void assessmentBands()
    {
        QFETCH(QList<int>, choices);
        QFETCH(int, proteins);
        QFETCH(double, total);
        QFETCH(QString, conclusion);
        TMessageRecorder messages;
        TfmMNA form(nullptr, 20, 21.5);
        form.show();
        // The width is taken before any answer, so the later check shows the long result line did
        // not widen the dialog.
        const int width = form.width();
        const QList<int> screening{2, 3, 2, 0, 2}; // with F 1: 10
        const QStringList screeningGroups{"rgItemA", "rgItemB", "rgItemC", "rgItemD", "rgItemE"};
        for (int i = 0; i < screening.size(); ++i)
            Choose(&form, screeningGroups.at(i), screening.at(i));
        QCOMPARE(Text(&form, "lbMNA1"), QStringLiteral("10"));
        QVERIFY(Control(&form, "plAssessment")->isVisible());
        QVERIFY(Text(&form, "lbInfo").endsWith(QStringLiteral("可能营养不良--继续以下评价")));

        const QStringList groups{"rgItemG", "rgItemH", "rgItemI", "rgItemJ", "rgItemL",
                                 "rgItemM", "rgItemN", "rgItemO", "rgItemP", "rgItemR"};
        // Every group but R is answered, so the first OK is refused for R alone.
        for (int i = 0; i < groups.size() - 1; ++i)
            Choose(&form, groups.at(i), choices.at(i));
        // This ticks chkItemH1 up to chkItemH<proteins>, and 0 ticks none. The 23.5 and 24 rows
        // differ only in 2 against 3 ticks.
        for (int box = 1; box <= proteins; ++box)
            Tick(&form, QStringLiteral("chkItemH%1").arg(box));
        ClickOK(&form); // R is still open
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("MNA评价还没有完成。")});
        Choose(&form, groups.last(), choices.last());

        QCOMPARE(form.Total(), total);
        QCOMPARE(Text(&form, "lbMNA"), QString::number(total));
        // Scores show to two places, and the assessment part is the total less the screening's 10:
        // for 16.5 the line reads "评价得分:6.50，总分:16.50".
        QCOMPARE(Text(&form, "lbResultValue"),
                 QStringLiteral("筛查得分:10.00，评价得分:%1，总分:%2。").arg(total - 10, 0, 'f', 2).arg(total, 0, 'f', 2));
        QCOMPARE(form.Conclusion(), conclusion);
        QCOMPARE(Text(&form, "lbInfo"), QStringLiteral("已评测18项。可能营养不良--继续以下评价"));
        // The conclusion reads on one line beside the scores, and the long result line leaves
        // the dialog as wide as it was.
        auto *shown = qobject_cast<QLabel *>(Control(&form, "lbResult"));
        for (int pass = 0; pass < 3; ++pass) // the result line's layout, then the dialog's
            QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The label being at least as wide as its text shows the conclusion is not wrapped or
        // clipped.
        QVERIFY(shown->width() >= shown->fontMetrics().horizontalAdvance(shown->text()));
        QCOMPARE(form.width(), width);
        ClickOK(&form);
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }
};

// QTEST_MAIN builds the application and runs each private slot. The moc include is needed because
// Q_OBJECT is declared in this .cpp.
QTEST_MAIN(TestMNAForms)
#include "tst_wfmMNA_SF.moc"
