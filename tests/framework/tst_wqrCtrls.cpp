// The tag box: sizes, duplicate captions, removal and the relayout that closes the gap.
#include "uTControls.h"
#include "wqrCtrls.h"

#include <QSignalSpy>
#include <QTest>

class tst_wqrCtrls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyBoxSize();
    void addRefusesDuplicateCaption();
    void removeClosesTheGap();
    void deleteButtonNamesItsTag();
    void labelNeverNarrowerThanItsButton();
};

void tst_wqrCtrls::emptyBoxSize()
{
    TqrTagBox box;
    box.SetTagSpacing(5);
    box.LayoutTags();
    QCOMPARE(box.height(), 30);
    QCOMPARE(box.width(), qMax(35, box.AddButton()->width() + 15));
    box.SetBoxKind(tbVertical);
    QCOMPARE(box.width(), 30);
}

void tst_wqrCtrls::addRefusesDuplicateCaption()
{
    TqrTagBox box;
    QCOMPARE(box.AddTag(QStringLiteral("糖尿病"), 3), 0);
    try {
        box.AddTag(QStringLiteral("糖尿病"), 4);
        QFAIL("a caption already shown was added again");
    } catch (const EControlError &e) {
        QCOMPARE(e.Message(), QStringLiteral("TagCaption is Existed!"));
    }
    QCOMPARE(box.TagCount(), 1);
    QCOMPARE(box.AddTag(QStringLiteral("Diet"), 5), 1);
    QCOMPARE(box.AddTag(QStringLiteral("diet"), 6), 2); // letter case counts
    QCOMPARE(box.IndexOfTag(QStringLiteral("diet")), 2);
    QCOMPARE(box.IndexOfTag(QStringLiteral("DIET")), -1);
    QCOMPARE(box.GetTag(0)->GetTagCaption(), QStringLiteral("糖尿病"));
    QCOMPARE(ControlTag(box.GetTag(1)), 5);
    QVERIFY_THROWS_EXCEPTION(EControlError, box.GetTag(3));
}

void tst_wqrCtrls::removeClosesTheGap()
{
    TqrTagBox box;
    box.SetTagSpacing(5);
    box.AddTag(QStringLiteral("高血压"), 1);
    box.AddTag(QStringLiteral("糖尿病"), 2);
    box.AddTag(QStringLiteral("痛风"), 3);
    const int firstWidth = box.GetTag(0)->width();
    const int x1 = box.GetTag(1)->x();
    const int x2 = box.GetTag(2)->x();
    const int width = box.width();
    box.RemoveTag(QStringLiteral("高血压"));
    QCOMPARE(box.TagCount(), 2);
    QCOMPARE(box.GetTag(0)->x(), x1 - firstWidth - 5);
    QCOMPARE(box.GetTag(1)->x(), x2 - firstWidth - 5);
    QCOMPARE(box.width(), width - firstWidth - 5);
    box.RemoveTag(QStringLiteral("没有"));
    QCOMPARE(box.TagCount(), 2);
}

void tst_wqrCtrls::deleteButtonNamesItsTag()
{
    TqrTagBox box;
    box.AddTag(QStringLiteral("低盐"), 7);
    box.AddTag(QStringLiteral("低脂"), 8);
    QSignalSpy deletes(&box, &TqrCustomTagBox::OnTagDeleteButtonClick);
    QSignalSpy adds(&box, &TqrCustomTagBox::OnAddButtonClick);
    box.GetTag(1)->Button()->click();
    QCOMPARE(deletes.count(), 1);
    auto *sender = qobject_cast<TqrTagLabel *>(deletes.at(0).at(0).value<TqrCustomTagLabel *>());
    QVERIFY(sender);
    QCOMPARE(sender->TagCaption(), QStringLiteral("低脂"));
    QCOMPARE(ControlTag(sender), 8);
    box.AddButton()->click();
    QCOMPARE(adds.count(), 1);
}

void tst_wqrCtrls::labelNeverNarrowerThanItsButton()
{
    TqrTagLabel label;
    label.SetTagSpacing(5);
    label.SetTagCaption(QString());
    QVERIFY(label.width() >= 4 + label.Button()->width() + 5);
    label.resize(3, label.height());
    QCOMPARE(label.width(), label.Button()->width() + 5 + 15);
    QVERIFY(label.height() >= 22);
}

QTEST_MAIN(tst_wqrCtrls)
#include "tst_wqrCtrls.moc"
