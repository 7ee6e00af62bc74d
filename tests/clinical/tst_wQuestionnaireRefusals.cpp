// OK on a questionnaire that is not complete yet: the program's own box says so, and once it is
// answered by Enter the focus is on the first question still open, so that the next keys answer it
// instead of pressing OK again. Enter walks through the questions in sight: the form scrolls to
// each one, and its ring shows.
#include "FocusPicture.h"
#include "Hand.h"
#include "QuestionnaireDriver.h"
#include "RealMessageBoxes.h"
#include "TestSupport.h"
#include "wfmMNA_SF.h"
#include "wfmMUST.h"
#include "wfmNRS2002.h"
#include "wfmPG_SGA.h"
#include "wfmSGA.h"

#include <QPushButton>
#include <QtTest>
#include <memory>

using namespace Driver;

class TestQuestionnaireRefusals : public QObject
{
    Q_OBJECT

private:
    //! A form on its record, which lives as long as the form.
    struct TOpened
    {
        std::shared_ptr<void> record;
        std::unique_ptr<QDialog> form;
    };

    //! The form of that name on a patient of 60 kg and BMI 22, aged 70.
    static TOpened open(const QString &form)
    {
        if (form.startsWith(QLatin1String("MNA-SF"))) {
            auto record = std::make_shared<TMNA_SF>();
            record->BMI = form.endsWith(QLatin1String("without BMI")) ? -1 : 22;
            return {record, std::make_unique<TfmMNA_SF>(nullptr, *record)};
        }
        if (form == QLatin1String("MNA"))
            return {nullptr, std::make_unique<TfmMNA>(nullptr, 22, 0)};
        if (form == QLatin1String("MUST")) {
            auto record = std::make_shared<TMUST>();
            record->BMI = 22;
            record->Weight = 60;
            return {record, std::make_unique<TfmMUST>(nullptr, *record)};
        }
        if (form == QLatin1String("NRS2002")) {
            auto record = std::make_shared<TNRS2002>();
            record->Height = 165;
            record->Weight = 60;
            record->BMI = 22;
            record->Age = 70;
            return {record, std::make_unique<TfmNRS2002>(nullptr, *record)};
        }
        if (form == QLatin1String("PG-SGA")) {
            auto record = std::make_shared<TPG_SGA>();
            record->Height = 170;
            record->Weight = 60;
            record->Age = 70;
            return {record, std::make_unique<TfmPG_SGA>(nullptr, *record)};
        }
        return {nullptr, std::make_unique<TfmSGA>(nullptr)};
    }

private Q_SLOTS:
    void cleanup() { VerifyModalsAnswered(); }

    void okOnAnUnfinishedFormLeadsToTheFirstOpenQuestion_data()
    {
        QTest::addColumn<QString>("form");
        // "group:choice" clicks a choice, "spinner=value" types a value over the spinner's, "box+"
        // ticks a check box.
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("openQuestion"); // the control the focus is led to, or its box
        QTest::newRow("MNA-SF, C open") << "MNA-SF" << QStringList{"rgA:1", "rgB:1"}
                                        << "微型营养评价简表(MNA-SF)还没有完成。" << "rgC";
        QTest::newRow("MNA-SF, the calf open") << "MNA-SF without BMI"
                                               << QStringList{"rgA:1", "rgB:1", "rgC:1", "rgD:1", "rgE:1"}
                                               << "微型营养评价简表(MNA-SF)还没有完成。" << "rgF2";
        QTest::newRow("MNA, screening open") << "MNA" << QStringList{"rgItemA:1"} << "MNA评价还没有完成。" << "rgItemB";
        QTest::newRow("MNA, assessment open") << "MNA"
                                              << QStringList{"rgItemA:1", "rgItemB:1", "rgItemC:1", "rgItemD:1", "rgItemE:1"}
                                              << "MNA评价还没有完成。" << "rgItemG";
        QTest::newRow("MUST") << "MUST" << QStringList{} << "营养不良通用筛查工具（MUST）还没有完成。" << "rg3";
        QTest::newRow("NRS 2002, period open") << "NRS2002" << QStringList{}
                                               << "营养风险筛查2002（NRS 2002）还没有完成。" << "rg2_2";
        QTest::newRow("NRS 2002, intake open") << "NRS2002" << QStringList{"rg2_2:1"}
                                               << "营养风险筛查2002（NRS 2002）还没有完成。" << "rg2_3";
        QTest::newRow("PG-SGA, weight open") << "PG-SGA" << QStringList{} << "PG-SGA调查表还没有完成。" << "udWeight_1m";
        QTest::newRow("PG-SGA, intake open") << "PG-SGA" << QStringList{"udWeight_1m=62"} << "PG-SGA调查表还没有完成。"
                                             << "rgQ2_1";
        // Item 7 is scored from the muscle rows: a graded fat row leaves it open at the first one.
        QTest::newRow("PG-SGA, muscle open") << "PG-SGA"
                                             << QStringList{"udWeight_1m=62", "rgQ2_1:0", "rgQ2_2:0", "chkQ3_1+", "rgQ4:0", "rgQ7_1:1"}
                                             << "PG-SGA调查表还没有完成。" << "rgQ7_4";
        QTest::newRow("SGA, third item open") << "SGA" << QStringList{"RadioGroup1:0", "RadioGroup2:1"}
                                              << "SGA评价还没有完成。" << "RadioGroup3_0";
    }
    void okOnAnUnfinishedFormLeadsToTheFirstOpenQuestion()
    {
        QFETCH(QString, form);
        QFETCH(QStringList, answers);
        QFETCH(QString, message);
        QFETCH(QString, openQuestion);
        TRealMessageBoxes boxes;
        const TOpened opened = open(form);
        QDialog *dialog = opened.form.get();
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        activate(dialog);
        for (const QString &answer : answers) {
            if (const int at = answer.indexOf(QLatin1Char('=')); at > 0) {
                typeOver(Control(dialog, answer.left(at)), answer.mid(at + 1));
                continue;
            }
            if (answer.endsWith(QLatin1Char('+'))) {
                Tick(dialog, answer.chopped(1));
                continue;
            }
            const QStringList parts = answer.split(QLatin1Char(':'));
            Choose(dialog, parts.at(0), parts.at(1).toInt());
        }

        QCOMPARE(enterAnsweringBox(Control(dialog, QStringLiteral("btnOK"))), message);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QWidget *focused = QApplication::focusWidget();
        // A row of choices may be a group of buttons laid in a grid, with no box of its own.
        const auto *group = dialog->findChild<QButtonGroup *>(openQuestion);
        QWidget *led = group ? nullptr : Control(dialog, openQuestion);
        const bool there = focused && (group ? group->buttons().contains(focused) : focused == led || led->isAncestorOf(focused));
        QVERIFY2(there,
                 qPrintable(QStringLiteral("the focus is on %1").arg(focused ? focused->objectName() : QStringLiteral("nothing"))));
    }

    void enterWalksInSight_data()
    {
        QTest::addColumn<QString>("form");
        for (const char *form : {"NRS2002", "MNA", "PG-SGA", "MNA-SF", "MUST", "SGA"})
            QTest::newRow(form) << QString::fromLatin1(form);
    }
    // Would break if Enter's move-on took the focus to a question below the visible part of the
    // form without scrolling to it (NRS 2002 from the previous weight down, MNA after question F,
    // PG-SGA's symptoms): no ring showed anywhere, and Space answered a question out of sight; or if
    // 确定, framed as the default button, read as a second focus while Enter went on below.
    void enterWalksInSight()
    {
        QFETCH(QString, form);
        const TOpened opened = open(form);
        QDialog *dialog = opened.form.get();
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QVERIFY(activate(dialog));
        auto *ok = qobject_cast<QPushButton *>(Control(dialog, QStringLiteral("btnOK")));
        QVERIFY(QApplication::focusWidget() && dialog->isAncestorOf(QApplication::focusWidget()));
        int enters = 0;
        for (QWidget *focused = QApplication::focusWidget(); focused != ok && enters < 150; ++enters) {
            const auto *button = qobject_cast<QAbstractButton *>(focused);
            const QString where = QStringLiteral("%1 after %2 Enters").arg(button ? button->text() : focused->objectName()).arg(enters);
            const QStringList hidden = FocusOutOfSight(focused);
            QVERIFY2(hidden.isEmpty(), qPrintable(where + QStringLiteral(" lies out of sight in ") + hidden.join(u',')));
            if (button) {
                const auto *ring = focused->findChild<QWidget *>(QStringLiteral("kvsFocusRing"), Qt::FindDirectChildrenOnly);
                QVERIFY2(ring && ring->isVisible(), qPrintable(where + QStringLiteral(" shows no ring")));
            }
            QVERIFY2(!ok->isDefault(), qPrintable(where + QStringLiteral(": 确定 is framed as the default button")));
            // A question not answered yet is answered by Space, as the dietitian goes on.
            if (auto *choice = qobject_cast<QRadioButton *>(focused); choice && !choice->isChecked())
                focused = press(Qt::Key_Space);
            focused = press(Qt::Key_Return);
            QVERIFY(focused && dialog->isAncestorOf(focused));
        }
        QCOMPARE(QApplication::focusWidget(), ok);
        QVERIFY(FocusOutOfSight(ok).isEmpty());
    }
};

QTEST_MAIN(TestQuestionnaireRefusals)
#include "tst_wQuestionnaireRefusals.moc"
