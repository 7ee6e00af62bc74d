// An Alt letter that no control of the window takes types nothing into any text input (line edit,
// memo, rich text, combo box, date and spin edit, a grid's cell editor), in any window, a form of
// the framework or not; a letter a control carries still acts, and so do keys without text, AltGr
// characters and input-method commits.
#include "Hand.h"
#include "TypeText.h"
#include "wAltLetters.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <functional>

namespace {

//! A window like the login window or a password dialog: one input and a button that carries
//! Alt+Q, the letter the tests press as the one a control takes.
struct TWindow
{
    QDialog window;
    QPushButton *close = nullptr;
    int closes = 0;

    explicit TWindow(QWidget *input)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(input);
        close = new QPushButton(QStringLiteral("关闭(&Q)"), &window);
        layout->addWidget(close);
        QObject::connect(close, &QPushButton::clicked, &window, [this] { ++closes; });
        window.resize(360, 240);
        window.show();
    }
};

//! How a row's input reads what it shows.
using TValue = std::function<QString()>;

} // namespace

class tst_wAltLetters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The program installs the rule before its first window.
    void initTestCase() { AltLetters::Install(); }
    void anAltLetterNoControlTakesTypesNothing_data();
    void anAltLetterNoControlTakesTypesNothing();
    void keysTheRuleLeavesAlone_data();
    void keysTheRuleLeavesAlone();
};

void tst_wAltLetters::anAltLetterNoControlTakesTypesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("key");
    // Letters for the texts; a digit where only digits would be typed (a number, a date).
    QTest::newRow("line edit") << "line edit" << int(Qt::Key_X);
    QTest::newRow("memo") << "memo" << int(Qt::Key_X);
    QTest::newRow("rich text") << "rich text" << int(Qt::Key_U);
    QTest::newRow("editable combo") << "editable combo" << int(Qt::Key_X);
    QTest::newRow("spin edit") << "spin edit" << int(Qt::Key_1);
    QTest::newRow("grid cell editor") << "grid cell editor" << int(Qt::Key_N);
}

// Would break if the letter replaced the selected text (the address stored as "u/") or a number
// (a date edit is a spin box as well), or if the rule also swallowed the letter a control carries
// (关闭(&Q) must still close).
void tst_wAltLetters::anAltLetterNoControlTakesTypesNothing()
{
    QFETCH(QString, kind);
    QFETCH(int, key);
    QWidget *input = nullptr;
    TValue value;
    if (kind == QLatin1String("line edit")) {
        auto *edit = new QLineEdit(QStringLiteral("http://old.example/"));
        input = edit;
        value = [edit] { return edit->text(); };
    } else if (kind == QLatin1String("memo")) {
        auto *memo = new QPlainTextEdit(QStringLiteral("两行\n备注"));
        input = memo;
        value = [memo] { return memo->toPlainText(); };
    } else if (kind == QLatin1String("rich text")) {
        auto *body = new QTextEdit;
        body->setHtml(QStringLiteral("<p><b>定时定量</b></p>"));
        input = body;
        value = [body] { return body->toHtml(); };
    } else if (kind == QLatin1String("editable combo")) {
        auto *combo = new QComboBox;
        combo->addItems({QStringLiteral("早餐"), QStringLiteral("x光"), QStringLiteral("午餐")});
        combo->setEditable(true);
        input = combo;
        value = [combo] { return combo->currentText(); };
    } else if (kind == QLatin1String("spin edit")) {
        auto *spin = new QSpinBox;
        spin->setValue(5);
        input = spin;
        value = [spin] { return spin->text(); };
    } else {
        auto *grid = new QTableWidget(2, 1);
        grid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("abc")));
        grid->setEditTriggers(QAbstractItemView::EditKeyPressed);
        input = grid;
        value = [grid] {
            auto *editor = grid->findChild<QLineEdit *>();
            return editor ? editor->text() : grid->item(0, 0)->text();
        };
    }
    TWindow w(input);
    QVERIFY(activate(&w.window));
    // The window opens on its input (a click would drop a closed list down).
    QVERIFY(QApplication::focusWidget() == input || input->isAncestorOf(QApplication::focusWidget()));
    if (auto *grid = qobject_cast<QTableWidget *>(input)) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(0, 0)).center());
        QTest::keyClick(grid->viewport(), Qt::Key_F2);
        QVERIFY(grid->findChild<QLineEdit *>());
    }
    // Everything selected, as an operator finds a field reached by Tab.
    QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused);
    QTest::keyClick(focused, Qt::Key_A, Qt::ControlModifier);
    const QString before = value();

    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::AltModifier);
    QCOMPARE(value(), before);
    QCOMPARE(w.closes, 0);
    // The letter a control carries is that control's (its click is shown first).
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::AltModifier);
    QTRY_COMPARE(w.closes, 1);
    QCOMPARE(value(), before);
}

void tst_wAltLetters::keysTheRuleLeavesAlone_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("typed");
    // A layout's AltGr character, reported as Ctrl+Alt or with the level shift.
    QTest::newRow("AltGr as Ctrl+Alt") << int(Qt::Key_Q) << "@" << int(Qt::ControlModifier | Qt::AltModifier) << "@";
    QTest::newRow("AltGr as a level shift") << int(Qt::Key_E) << "€" << int(Qt::AltModifier | Qt::GroupSwitchModifier) << "€";
    QTest::newRow("a letter without Alt") << int(Qt::Key_X) << "x" << int(Qt::NoModifier) << "x";
    QTest::newRow("an input method's commit") << 0 << "营养" << int(Qt::NoModifier) << "营养";
}

// Would break if the rule took the characters a keyboard layout makes with AltGr, plain typing or
// what an input method commits, or Alt+Down's opening of a list.
void tst_wAltLetters::keysTheRuleLeavesAlone()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, modifiers);
    QFETCH(QString, typed);
    auto *edit = new QLineEdit;
    TWindow w(edit);
    QVERIFY(activate(&w.window));
    click(edit);
    if (key == 0)
        CommitText(edit, text);
    else
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(edit->text(), typed);

    // Alt+Down, a key without text, still opens a list.
    auto *combo = new QComboBox;
    combo->addItems({QStringLiteral("早餐"), QStringLiteral("午餐")});
    TWindow other(combo);
    QVERIFY(activate(&other.window));
    QCOMPARE(QApplication::focusWidget(), combo);
    QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(combo->view()->isVisible());
    QTest::keyClick(combo->view(), Qt::Key_Escape);
    QCOMPARE(combo->currentIndex(), 0);
}

QTEST_MAIN(tst_wAltLetters)
#include "tst_wAltLetters.moc"
