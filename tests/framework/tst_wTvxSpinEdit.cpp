// The whole-number spinner as the operator types into it: a value is taken as typed or refused
// aloud, never changed on the quiet.
#include "TestSupport.h"
#include "wTvxInputs.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

class tst_wTvxSpinEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typing_data();
    void typing();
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
    auto *layout = new QVBoxLayout(&window);
    auto *spin = new TvxSpinEdit(&window);
    spin->SetCaption(QStringLiteral("体重"), QStringLiteral("kg"));
    spin->setRange(0, 500);
    spin->setValue(start);
    auto *next = new QLineEdit(&window);
    layout->addWidget(spin);
    layout->addWidget(next);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    next->setFocus();
    QTest::keyClick(next, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), spin);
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

QTEST_MAIN(tst_wTvxSpinEdit)
#include "tst_wTvxSpinEdit.moc"
