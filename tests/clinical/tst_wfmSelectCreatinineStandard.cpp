/*
 * Drives the creatinine standard picker dialog through its widgets: it reads heights from column 0
 * of the tree named lvData, switches tables through the pgGender tab bar, and checks
 * SelectedExcretion and the dialog result. The second constructor argument picks the table that
 * opens first; with false it opens on the tab captioned 女性. OK accepts only once a row is current,
 * and switching tabs clears the choice. The last case chooses a row by keyboard, grabs the list's
 * viewport and measures how far the greys in that row spread.
 */
#include "Hand.h"
#include "QuestionnaireDriver.h"
#include "TestSupport.h"
#include "wfmSelectCreatinineStandard.h"

#include <QTabBar>
#include <QTreeWidget>
#include <QtTest>

using namespace Driver;

class TestCreatinineStandardPicker : public QObject
{
    Q_OBJECT

private:
    // Collects column 0 of every top-level row in display order, so a case can check the first and
    // last height of whichever table is shown.
    static QStringList Heights(QWidget *form)
    {
        auto *list = form->findChild<QTreeWidget *>("lvData");
        QStringList heights;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            heights << list->topLevelItem(i)->text(0);
        return heights;
    }
    // Needs exactly one row whose column 0 equals the height; on no match or several, the QCOMPARE
    // fails the case and returns before setCurrentItem is reached.
    static void SelectHeight(QWidget *form, const QString &height)
    {
        auto *list = form->findChild<QTreeWidget *>("lvData");
        const auto found = list->findItems(height, Qt::MatchExactly, 0);
        QCOMPARE(found.size(), 1);
        list->setCurrentItem(found.first());
    }

private Q_SLOTS:
    void opensOnThePatientsTableAndSwitches()
    {
        TfmSelectCreatinineStandard form(nullptr, false);
        form.show();
        auto *tabs = form.findChild<QTabBar *>("pgGender");
        QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("女性"));
        QStringList heights = Heights(&form);
        QCOMPARE(heights.size(), 15);
        QCOMPARE(heights.first(), QStringLiteral("147.3"));
        QCOMPARE(heights.last(), QStringLiteral("182.9"));
        // Index 0 is the table for which IsMale reports true; switching refills the list with a
        // higher height range.
        tabs->setCurrentIndex(0);
        QVERIFY(form.IsMale());
        heights = Heights(&form);
        QCOMPARE(heights.first(), QStringLiteral("157.5"));
        QCOMPARE(heights.last(), QStringLiteral("193.0"));
    }

    void okGivesTheChosenExcretion()
    {
        TMessageRecorder messages;
        TfmSelectCreatinineStandard form(nullptr, false);
        form.show();
        // OK with nothing chosen keeps the dialog open, posts exactly one message and leaves
        // SelectedExcretion at -1.0, its value for no choice.
        ClickOK(&form);
        QVERIFY(form.isVisible());
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("请选择标准值")});
        QCOMPARE(form.SelectedExcretion(), -1.0);
        SelectHeight(&form, "160.0");
        ClickOK(&form);
        // Once a row is current, OK accepts the dialog; in this table the 160.0 row gives 949.0.
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.SelectedExcretion(), 949.0);
    }

    void switchingTablesDropsTheChoice()
    {
        TfmSelectCreatinineStandard form(nullptr, true);
        form.show();
        SelectHeight(&form, "160.0");
        QCOMPARE(form.SelectedExcretion(), 1325.0);
        // Moving to tab 1 reloads the list, and the earlier row no longer counts as chosen.
        form.findChild<QTabBar *>("pgGender")->setCurrentIndex(1);
        QCOMPARE(form.SelectedExcretion(), -1.0);
    }

    // Would break if the row chosen with the keys were drawn white on white (the list's own
    // item style left the selected row without its highlight), so that the operator could not
    // read the value about to be taken.
    void chosenRowCanBeRead()
    {
        TfmSelectCreatinineStandard form(nullptr, false);
        form.show();
        // The window needs focus for the key presses below to reach the list.
        QVERIFY(activate(&form));
        auto *list = form.findChild<QTreeWidget *>("lvData");
        QVERIFY(tabTo(list));
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        QTreeWidgetItem *chosen = list->currentItem();
        QVERIFY(chosen && chosen->isSelected());
        const QImage shot = list->viewport()->grab().toImage();
        // The excretion column, right-aligned, inside the row's border.
        const QRect row = list->visualItemRect(chosen).adjusted(0, 1, 0, -2);
        int darkest = 255;
        int lightest = 0;
        for (int y = row.top(); y <= row.bottom(); ++y) {
            for (int x = row.left(); x <= row.right(); ++x) {
                // Widget coordinates are multiplied by the image's device pixel ratio, because the
                // grab is taken at the screen's resolution.
                const int grey = qGray(shot.pixel(x * shot.devicePixelRatio(), y * shot.devicePixelRatio()));
                darkest = qMin(darkest, grey);
                lightest = qMax(lightest, grey);
            }
        }
        // A spread of more than 100 grey levels means text and background differ enough to read; a
        // white-on-white row gives a spread near zero.
        QVERIFY2(lightest - darkest > 100, qPrintable(QStringLiteral("the chosen row goes from grey %1 to %2").arg(darkest).arg(lightest)));
    }
};

QTEST_MAIN(TestCreatinineStandardPicker)
#include "tst_wfmSelectCreatinineStandard.moc"
