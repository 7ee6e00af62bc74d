// The whole-number spinner as the operator types into it: a value is taken as typed or refused
// aloud, never changed on the quiet.
#include "TestSupport.h"
#include "wBaseForm.h"
#include "wTvxInputs.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

//! A window with the spinner above an edit, the spinner entered by Backtab from the edit;
//! the edit below it is the window's only line edit of its own.
TvxSpinEdit *spinnerEntered(QWidget &window, const QString &caption, const QString &unit, int minimum, int maximum, int value)
{
    auto *layout = new QVBoxLayout(&window);
    auto *spin = new TvxSpinEdit(&window);
    spin->SetCaption(caption, unit);
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    auto *next = new QLineEdit(&window);
    layout->addWidget(spin);
    layout->addWidget(next);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return nullptr;
    next->setFocus();
    QTest::keyClick(next, Qt::Key_Backtab);
    return QApplication::focusWidget() == spin ? spin : nullptr;
}

} // namespace

class tst_wTvxSpinEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typing_data();
    void typing();
    void underTheMinimum_data();
    void underTheMinimum();
    void clickIntoZero_data();
    void clickIntoZero();
    void refusalCaptionedWithItsForm();
};

void tst_wTvxSpinEdit::typing_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("keys"); // typed over the selected value, then Tab
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("refused"); // the text refused aloud; empty: no message
    QTest::newRow("a whole number is taken") << 60 << "72" << 72 << "";
    QTest::newRow("the upper bound is taken") << 60 << "500" << 500 << "";
    QTest::newRow("a decimal point is refused") << 60 << "44." << 60 << "44.";
    QTest::newRow("above the range is refused") << 60 << "501" << 60 << "501";
    QTest::newRow("a sign is refused") << 60 << "-" << 60 << "-";
    QTest::newRow("a letter is not taken") << 60 << "7a" << 7 << "";
}

// Would break if "44.7" became 447 or "350" became 35 without a word, or a refused entry left
// a changed value behind.
void tst_wTvxSpinEdit::typing()
{
    QFETCH(int, start);
    QFETCH(QString, keys);
    QFETCH(int, value);
    QFETCH(QString, refused);
    TMessageRecorder messages;
    QWidget window;
    window.setWindowTitle(QStringLiteral("营养评价"));
    TvxSpinEdit *spin = spinnerEntered(window, QStringLiteral("体重"), QStringLiteral("kg"), 0, 500, start);
    QVERIFY(spin);
    spin->selectAll();
    QTest::keyClicks(spin, keys);
    QCOMPARE(spin->text(), QString::number(refused.isEmpty() ? value : start));
    QTest::keyClick(spin, Qt::Key_Tab);
    QCOMPARE(spin->value(), value);
    if (refused.isEmpty()) {
        QCOMPARE(messages.texts(), QStringList());
        return;
    }
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("体重只能是0到500之间的整数（kg），“%1”不能输入。").arg(refused)});
    QCOMPARE(messages.sink().entries.first().caption, QStringLiteral("营养评价"));
}

void tst_wTvxSpinEdit::underTheMinimum_data()
{
    QTest::addColumn<QString>("keys"); // typed over the selected 10 in a field of 5 to 72
    QTest::addColumn<QString>("finish"); // "tab", "enter" or "click" on the next field
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("refused"); // empty: no message, and the focus moved on
    QTest::newRow("1 on the way to 12") << "12" << "tab" << 12 << "";
    QTest::newRow("1 on the way to 12, by Enter") << "12" << "enter" << 12 << "";
    QTest::newRow("the minimum itself") << "5" << "tab" << 5 << "";
    QTest::newRow("under the minimum, Tab") << "1" << "tab" << 10 << "1";
    QTest::newRow("under the minimum, Enter") << "3" << "enter" << 10 << "3";
    QTest::newRow("under the minimum, a click elsewhere") << "0" << "click" << 10 << "0";
}

// Would break if "1" were refused on the way to "12" (the field of 5 to 72 could then take no
// number from 10 to 49 by typing), or if a number under the minimum left behind when the field is
// finished were put back on the quiet, or refused while the focus went on elsewhere.
void tst_wTvxSpinEdit::underTheMinimum()
{
    QFETCH(QString, keys);
    QFETCH(QString, finish);
    QFETCH(int, value);
    QFETCH(QString, refused);
    TMessageRecorder messages;
    QWidget window;
    window.setWindowTitle(QStringLiteral("知识库"));
    TvxSpinEdit *spin = spinnerEntered(window, QStringLiteral("字号"), QString(), 5, 72, 10);
    QVERIFY(spin);
    auto *next = window.findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly).value(0);
    QTest::keyClicks(spin, keys);
    if (finish == QLatin1String("tab"))
        QTest::keyClick(spin, Qt::Key_Tab);
    else if (finish == QLatin1String("enter"))
        QTest::keyClick(spin, Qt::Key_Return);
    else
        QTest::mouseClick(next, Qt::LeftButton);
    // A refusal after a click waits for the focus to settle: it is posted, and runs here.
    QCoreApplication::sendPostedEvents(spin, QEvent::MetaCall);
    QCOMPARE(spin->value(), value);
    QCOMPARE(spin->text(), QString::number(value));
    if (refused.isEmpty()) {
        QCOMPARE(messages.texts(), QStringList());
        if (finish != QLatin1String("enter")) // Enter moves on only in a form
            QCOMPARE(QApplication::focusWidget(), next);
        return;
    }
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("字号只能是5到72之间的整数，“%1”不能输入。").arg(refused)});
    QCOMPARE(QApplication::focusWidget(), spin);
}

void tst_wTvxSpinEdit::clickIntoZero_data()
{
    QTest::addColumn<int>("x"); // where the click lands, from the left of the text
    QTest::newRow("on the 0") << 2;
    QTest::newRow("after the 0") << 30;
}

// Would break if a click into a spinner showing 0 left the caret beside the 0 (30 becoming 300,
// an age the range takes without a word), or a later click in the focused spinner selected the
// whole value instead of placing the caret.
void tst_wTvxSpinEdit::clickIntoZero()
{
    QFETCH(int, x);
    TMessageRecorder messages;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *spin = new TvxSpinEdit(&window);
    spin->SetCaption(QStringLiteral("年龄"));
    spin->setRange(0, 500);
    auto *other = new QLineEdit(&window);
    layout->addWidget(other);
    layout->addWidget(spin);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    QLineEdit *text = spin->findChild<QLineEdit *>();
    QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(x, text->height() / 2));
    QCOMPARE(QApplication::focusWidget(), spin);
    QTest::keyClicks(spin, QStringLiteral("30"));
    QCOMPARE(spin->text(), QStringLiteral("30"));
    // Now focused: the click places the caret at the end, and the 5 follows the 30.
    QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(text->width() - 2, text->height() / 2));
    QTest::keyClicks(spin, QStringLiteral("5"));
    QTest::keyClick(spin, Qt::Key_Tab);
    QCOMPARE(spin->value(), 305);
    QCOMPARE(messages.texts(), QStringList());
}

// Would break if the refusal of a spinner in a form embedded in a larger window were captioned
// with that window ("病员管理") while the form's other boxes read the form's title.
void tst_wTvxSpinEdit::refusalCaptionedWithItsForm()
{
    TMessageRecorder messages;
    QWidget window;
    window.setWindowTitle(QStringLiteral("病员管理"));
    auto *layout = new QVBoxLayout(&window);
    auto *form = new TBaseForm(&window);
    form->setWindowFlags(Qt::Widget);
    form->setWindowTitle(QStringLiteral("营养评价"));
    layout->addWidget(form);
    auto *spin = new TvxSpinEdit(form);
    spin->SetCaption(QStringLiteral("体重"), QStringLiteral("kg"));
    spin->setRange(0, 500);
    (new QVBoxLayout(form))->addWidget(spin);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("44."));
    QCOMPARE(messages.texts().size(), 1);
    QCOMPARE(messages.sink().entries.first().caption, QStringLiteral("营养评价"));
}

QTEST_MAIN(tst_wTvxSpinEdit)
#include "tst_wTvxSpinEdit.moc"
