// The numeric edit as the operator types into it: grouping, sign, refused characters, focus
// colour and the value read back.
#include "wTvxCurEdit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {
// Negative values are shown in a dark red that stays readable on the focus yellow.
const QColor kNegativeRed(0xC0, 0x00, 0x00);
} // namespace

//! An edit that shows 0 behind another control, in a window of its own.
struct TEntryWindow
{
    TEntryWindow()
    {
        auto *layout = new QHBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(edit);
        edit->setMinimumWidth(120);
        window.show();
        window.activateWindow();
    }
    QWidget window;
    QLineEdit *before = new QLineEdit(&window);
    TvxCurEdit *edit = new TvxCurEdit(&window);
};

class tst_wTvxCurEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typing_data();
    void typing();
    void refusedCharacterFiresInputError();
    void setValueShowsGroupedAndRed();
    void focusColour();
    void enteringSelectsTheValue_data();
    void enteringSelectsTheValue();
    void laterClickPlacesTheCaret();
};

void tst_wTvxCurEdit::typing_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("red");
    QTest::newRow("grouping while typing") << "" << "1234" << "1,234" << "1234" << false;
    QTest::newRow("point into empty") << "" << "." << "" << "0" << false;
    QTest::newRow("zero point five") << "" << "0.5" << "0.5" << "0.5" << false;
    QTest::newRow("minus anywhere") << "123" << "-" << "-123" << "-123" << true;
    QTest::newRow("minus twice") << "123" << "--" << "123" << "123" << false;
    QTest::newRow("minus alone") << "" << "-" << "-" << "0" << true;
    QTest::newRow("second point does not break the value") << "" << "12.5.7" << "12.5.7" << "12.5" << false;
    QTest::newRow("more than four decimals rounds") << "" << "1.23456" << "1.23456" << "1.2346" << false;
    QTest::newRow("too many digits are taken back") << "" << "1234567890123456" << "123,456,789,012,345" << "123456789012345" << false;
}

void tst_wTvxCurEdit::typing()
{
    QFETCH(QString, start);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(QString, value);
    QFETCH(bool, red);
    TvxCurEdit edit;
    edit.setText(start);
    edit.show();
    edit.setFocus();
    edit.setCursorPosition(int(edit.text().size()));
    QTest::keyClicks(&edit, keys);
    QCOMPARE(edit.text(), shown);
    QCOMPARE(edit.Value().ToString(), value);
    QCOMPARE(edit.palette().color(QPalette::Text) == kNegativeRed, red);
    QCOMPARE(edit.cursorPosition(), int(shown.size())); // the caret follows the regrouping
}

void tst_wTvxCurEdit::refusedCharacterFiresInputError()
{
    TvxCurEdit edit;
    edit.SetValue(TCurrency::Parse(QStringLiteral("12")));
    QSignalSpy errors(&edit, &TvxCurEdit::OnInputError);
    edit.setCursorPosition(2);
    QTest::keyClick(&edit, Qt::Key_A);
    QCOMPARE(errors.count(), 1);
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier); // paste is refused too
    QCOMPARE(errors.count(), 2);
    QCOMPARE(edit.text(), QStringLiteral("12"));
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.text(), QStringLiteral("1"));
    QCOMPARE(errors.count(), 2);
}

void tst_wTvxCurEdit::setValueShowsGroupedAndRed()
{
    TvxCurEdit edit;
    QCOMPARE(edit.text(), QStringLiteral("0"));
    edit.SetValue(TCurrency::Parse(QStringLiteral("-1234.5")));
    QCOMPARE(edit.text(), QStringLiteral("-1,234.5"));
    QCOMPARE(edit.palette().color(QPalette::Text), kNegativeRed);
    QCOMPARE(edit.Value().Units(), qint64(-12345000));
    edit.SetAsFloat(0.1 + 0.2);
    QCOMPARE(edit.text(), QStringLiteral("0.3"));
    QVERIFY(edit.palette().color(QPalette::Text) != kNegativeRed);
}

void tst_wTvxCurEdit::focusColour()
{
    QWidget window;
    auto *edit = new TvxCurEdit(&window);
    auto *readOnly = new TvxCurEdit(&window);
    readOnly->setReadOnly(true);
    readOnly->move(0, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    edit->setFocus();
    QTRY_COMPARE(edit->palette().color(QPalette::Base), QColor(Qt::yellow));
    QCOMPARE(edit->selectedText(), QStringLiteral("0"));
    readOnly->setFocus();
    QTRY_VERIFY(readOnly->hasFocus());
    QVERIFY(readOnly->palette().color(QPalette::Base) != QColor(Qt::yellow));
    QVERIFY(edit->palette().color(QPalette::Base) != QColor(Qt::yellow));
}

void tst_wTvxCurEdit::enteringSelectsTheValue_data()
{
    QTest::addColumn<bool>("byMouse");
    QTest::addColumn<int>("clickX"); // from the left edge; -1 the right edge; -2 and -3 those after Tab
    QTest::addColumn<QString>("keys");
    QTest::addColumn<double>("value");
    QTest::newRow("Tab, 0.2") << false << 0 << "0.2" << 0.2;
    QTest::newRow("Tab, 76") << false << 0 << "76" << 76.0;
    QTest::newRow("click left of the 0, 0.2") << true << 4 << "0.2" << 0.2;
    QTest::newRow("click left of the 0, 76") << true << 4 << "76" << 76.0;
    QTest::newRow("click on the 0, 8") << true << -1 << "8" << 8.0;
    QTest::newRow("click on the 0, 44.7") << true << -1 << "44.7" << 44.7;
    // Entered by Tab (or led to), then clicked into before anything is typed.
    QTest::newRow("Tab, a click on the 0, 0.02") << true << -2 << "0.02" << 0.02;
    QTest::newRow("Tab, a click left of the 0, 150") << true << -3 << "150" << 150.0;
}

// Would break if a click into an edit showing 0 left the caret beside the 0, so that what is
// typed is added to it (8 becoming 80, 0.2 becoming 2), also when the focus was in the edit
// already (by Tab, or led on to it from a choice).
void tst_wTvxCurEdit::enteringSelectsTheValue()
{
    QFETCH(bool, byMouse);
    QFETCH(int, clickX);
    QFETCH(QString, keys);
    QFETCH(double, value);
    TEntryWindow w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.before->setFocus();
    if (clickX <= -2)
        QTest::keyClick(w.before, Qt::Key_Tab);
    if (byMouse) {
        const int x = clickX == -3 ? 4 : clickX < 0 ? w.edit->width() - 4 : clickX;
        QTest::mouseClick(w.edit, Qt::LeftButton, {}, QPoint(x, w.edit->height() / 2));
    } else {
        QTest::keyClick(w.before, Qt::Key_Tab);
    }
    QCOMPARE(QApplication::focusWidget(), w.edit);
    QCOMPARE(w.edit->selectedText(), QStringLiteral("0"));
    QTest::keyClicks(w.edit, keys);
    QCOMPARE(w.edit->AsFloat(), value);
}

void tst_wTvxCurEdit::laterClickPlacesTheCaret()
{
    TEntryWindow w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.edit->SetAsFloat(76);
    const QPoint left(4, w.edit->height() / 2);
    QTest::mouseClick(w.edit, Qt::LeftButton, {}, left);
    QCOMPARE(w.edit->selectedText(), QStringLiteral("76"));
    // The edit has the focus now: a click puts the caret where it lands, here before the
    // right-aligned 76.
    QTest::mouseClick(w.edit, Qt::LeftButton, {}, left);
    QVERIFY(!w.edit->hasSelectedText());
    QTest::keyClicks(w.edit, QStringLiteral("5"));
    QCOMPARE(w.edit->AsFloat(), 576.0);
}

QTEST_MAIN(tst_wTvxCurEdit)
#include "tst_wTvxCurEdit.moc"
