// The tag box: sizes, duplicate captions, removal and the relayout that closes the gap, and the
// tags as the keys reach them.
#include "Hand.h"
#include "uTControls.h"
#include "wBaseForm.h"
#include "wqrCtrls.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

class tst_wqrCtrls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyBoxSize();
    void addRefusesDuplicateCaption();
    void removeClosesTheGap();
    void deleteButtonNamesItsTag();
    void labelNeverNarrowerThanItsButton();
    void tagsAnswerTheKeys();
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

// Would break if Tab could not reach a tag (its ✕ takes no focus, so the keys could remove
// nothing), if Delete on a tag did not remove it as its ✕ does, if the focus left the box with
// the removed tag, or if Enter on a tag did anything but move on.
void tst_wqrCtrls::tagsAnswerTheKeys()
{
    TBaseForm form;
    auto *layout = new QVBoxLayout(&form);
    auto *before = new QLineEdit(&form);
    auto *box = new TqrTagBox(&form);
    auto *after = new QLineEdit(&form);
    box->SetAutoSize(false);
    box->setMinimumSize(400, 40);
    layout->addWidget(before);
    layout->addWidget(box);
    layout->addWidget(after);
    // What the forms do with a tag's ✕: the tag goes.
    connect(box, &TqrCustomTagBox::OnTagDeleteButtonClick, box,
            [box](TqrCustomTagLabel *tag) { box->RemoveTag(static_cast<TqrTagLabel *>(tag)->TagCaption()); });
    box->AddTag(QStringLiteral("高血压"), 1);
    box->AddTag(QStringLiteral("糖尿病"), 2);
    box->AddTag(QStringLiteral("痛风"), 3);
    form.show();
    QVERIFY(activate(&form));
    before->setFocus(Qt::TabFocusReason);
    QCOMPARE(press(Qt::Key_Tab), box->AddButton());
    QCOMPARE(press(Qt::Key_Tab), box->GetTag(0));
    QCOMPARE(press(Qt::Key_Tab), box->GetTag(1));
    QCOMPARE(press(Qt::Key_Return), box->GetTag(2));
    QCOMPARE(press(Qt::Key_Backtab), box->GetTag(1));

    QWidget *now = press(Qt::Key_Delete);
    QCOMPARE(box->TagCount(), 2);
    QCOMPARE(box->IndexOfTag(QStringLiteral("糖尿病")), -1);
    QCOMPARE(now, box->GetTag(1)); // 痛风, in the place of 糖尿病
    now = press(Qt::Key_Delete);
    QCOMPARE(box->TagCount(), 1);
    QCOMPARE(now, box->GetTag(0)); // the last one gone, the one before it
    now = press(Qt::Key_Delete);
    QCOMPARE(box->TagCount(), 0);
    QCOMPARE(now, box->AddButton());
    QCOMPARE(press(Qt::Key_Tab), after);
}

QTEST_MAIN(tst_wqrCtrls)
#include "tst_wqrCtrls.moc"
