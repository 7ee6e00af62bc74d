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
    static QStringList Heights(QWidget *form)
    {
        auto *list = form->findChild<QTreeWidget *>("lvData");
        QStringList heights;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            heights << list->topLevelItem(i)->text(0);
        return heights;
    }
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
        ClickOK(&form);
        QVERIFY(form.isVisible());
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("请选择标准值")});
        QCOMPARE(form.SelectedExcretion(), -1.0);
        SelectHeight(&form, "160.0");
        ClickOK(&form);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.SelectedExcretion(), 949.0);
    }

    void switchingTablesDropsTheChoice()
    {
        TfmSelectCreatinineStandard form(nullptr, true);
        form.show();
        SelectHeight(&form, "160.0");
        QCOMPARE(form.SelectedExcretion(), 1325.0);
        form.findChild<QTabBar *>("pgGender")->setCurrentIndex(1);
        QCOMPARE(form.SelectedExcretion(), -1.0);
    }
};

QTEST_MAIN(TestCreatinineStandardPicker)
#include "tst_wfmSelectCreatinineStandard.moc"
