// Every control Tab stops on shows that it has the focus: grids, trees, tab bars, push buttons,
// flat tool buttons, texts that are only read and scroll areas, which the style leaves plain or
// marks only faintly, show the program's mark, in a
// plain form, under a window's style sheet (as in a module window) and on a ground of the mark's
// own blue (as on a list's tool bar). However the focus comes to a control, it comes into sight in
// every scroll area holding it; and no button but the focused one is framed as the default.
#include "FocusPicture.h"
#include "Hand.h"
#include "TestModal.h"
#include "TestSupport.h"
#include "wBaseForm.h"
#include "wTvxStringGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <utility>

class tst_wFocusMark : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { VerifyModalsAnswered(); }
    void focusShows_data();
    void focusShows();
    void focusShowsHoweverItCame_data();
    void focusShowsHoweverItCame();
    void focusComesIntoSight_data();
    void focusComesIntoSight();
    void wheelIsNotUndone();
    void noDefaultFrameBesideTheFocus();
};

namespace {

//! A form whose refusal the test can give, as a form's OK gives it.
class TRefusingForm : public TBaseForm
{
public:
    using TBaseForm::RefuseAt;
};

} // namespace

void tst_wFocusMark::focusShows_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("styleSheet"); // the window's, as a module window or a list's tool bar has one
    const std::pair<const char *, QString> sheets[] = {
        {"", QString()},
        {", under a style sheet", QStringLiteral("#edtFirst { color: #1d3d5c; } QToolButton:hover { background: #cfe3f4; }")},
        // The controls painted in the blue of the program's bars, which is the ring's own colour.
        {", on the bars' blue", QStringLiteral("#edtFirst { color: #1d3d5c; } #target { color: white; background: #1f6fb2; }")}};
    for (const auto &[under, sheet] : sheets) {
        for (const char *control :
             {"grid", "empty grid", "tree", "tab bar", "flat tool button", "push button", "read-only text", "text browser", "scroll area"})
            QTest::addRow("%s%s", control, under) << QString::fromLatin1(control) << sheet;
    }
}

// Would break if a control that Tab stops on showed its focus faintly or not at all: the operator
// who works by keyboard would not see where the next key or the typed text goes.
void tst_wFocusMark::focusShows()
{
    QFETCH(QString, control);
    QFETCH(QString, styleSheet);
    TBaseForm form;
    form.setStyleSheet(styleSheet);
    auto *layout = new QVBoxLayout(&form);
    auto *first = new QLineEdit(&form);
    first->setObjectName(QStringLiteral("edtFirst"));
    layout->addWidget(first);
    QWidget *target = nullptr;
    if (control.endsWith(QLatin1String("grid"))) {
        auto *grid = new TvxStringGrid(&form);
        SetupGridColumns({QStringLiteral("名称=cName,80"), QStringLiteral("数量=#cCount,60")}, grid);
        grid->ResizeRows(6); // titles, four rows and the key row
        if (control == QLatin1String("grid"))
            for (int r = 1; r <= 4; ++r)
                grid->SetCells(1, r, QStringLiteral("食物%1").arg(r));
        target = grid;
    } else if (control == QLatin1String("tree")) {
        auto *tree = new QTreeWidget(&form);
        new QTreeWidgetItem(tree, {QStringLiteral("报表")});
        new QTreeWidgetItem(tree, {QStringLiteral("数据")});
        target = tree;
    } else if (control == QLatin1String("tab bar")) {
        auto *pages = new QTabWidget(&form);
        pages->addTab(new QWidget, QStringLiteral("营养分析"));
        pages->addTab(new QWidget, QStringLiteral("生产步骤"));
        layout->addWidget(pages);
        target = pages->tabBar();
    } else if (control == QLatin1String("push button")) {
        target = new QPushButton(QStringLiteral("检查"), &form);
    } else if (control == QLatin1String("read-only text")) {
        auto *welcome = new QPlainTextEdit(QStringLiteral("欢迎使用导出向导。"), &form);
        welcome->setReadOnly(true);
        target = welcome;
    } else if (control == QLatin1String("text browser")) {
        target = new QTextBrowser(&form);
    } else if (control == QLatin1String("scroll area")) {
        auto *area = new QScrollArea(&form);
        area->setWidget(new QWidget);
        area->setFocusPolicy(Qt::TabFocus);
        target = area;
    } else {
        auto *button = new QToolButton(&form);
        button->setText(QStringLiteral("新建"));
        button->setAutoRaise(true);
        target = button;
    }
    target->setObjectName(QStringLiteral("target"));
    if (!target->parentWidget() || target->parentWidget() == &form)
        layout->addWidget(target);
    layout->addWidget(new QLineEdit(&form));
    form.resize(400, 300);
    form.show();
    QVERIFY(activate(&form));
    first->setFocus(Qt::TabFocusReason);
    QVERIFY(tabTo(target));
    const QImage focused = target->grab().toImage();
    press(Qt::Key_Tab);
    QVERIFY(!target->hasFocus());
    QVERIFY2(ShowsFocusPlainly(focused, target->grab().toImage()), qPrintable(control + QStringLiteral(" shows no plain focus mark")));
}

void tst_wFocusMark::focusShowsHoweverItCame_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("arrival");
    for (const char *control : {"drop-down list", "check box", "radio button"})
        for (const char *arrival : {"Tab", "Alt letter", "refusal", "first focus", "click"})
            if (qstrcmp(arrival, "click") || qstrcmp(control, "drop-down list")) // a click drops the list down
                QTest::addRow("%s by %s", control, arrival) << QString::fromLatin1(control) << QString::fromLatin1(arrival);
}

// Would break if a drop-down list or a choice showed its focus only once Tab had been pressed in
// the window: led there by its Alt letter, by a refusal or as the window's first focus, it held the
// focus with nothing to show it, and the operator typed or pressed Space blind.
void tst_wFocusMark::focusShowsHoweverItCame()
{
    QFETCH(QString, control);
    QFETCH(QString, arrival);
    TRefusingForm form;
    TMessageRecorder messages;
    auto *layout = new QVBoxLayout(&form);
    QWidget *target = nullptr;
    if (control == QLatin1String("drop-down list")) {
        auto *label = new QLabel(QStringLiteral("性别(&G)"), &form);
        auto *combo = new QComboBox(&form);
        combo->addItems({QStringLiteral("男"), QStringLiteral("女")});
        label->setBuddy(combo);
        layout->addWidget(label);
        target = combo;
    } else if (control == QLatin1String("check box")) {
        target = new QCheckBox(QStringLiteral("冻结(&G)"), &form);
    } else {
        target = new QRadioButton(QStringLiteral("3个月内(&G)"), &form);
    }
    layout->addWidget(target);
    auto *other = new QLineEdit(&form);
    layout->addWidget(other);
    form.resize(400, 200);
    if (arrival == QLatin1String("first focus")) {
        form.show();
        QVERIFY(activate(&form));
        QTRY_COMPARE(QApplication::focusWidget(), target);
    } else {
        form.show();
        QVERIFY(activate(&form));
        other->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), other);
        if (arrival == QLatin1String("Tab")) {
            QVERIFY(tabTo(target));
        } else if (arrival == QLatin1String("Alt letter")) {
            press(Qt::Key_G, Qt::AltModifier);
        } else if (arrival == QLatin1String("click")) {
            QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(8, target->height() / 2));
        } else {
            form.RefuseAt(target, TMessageSink::Kind::Information, QStringLiteral("性别"), QStringLiteral("请选择性别。"));
            QCOMPARE(messages.texts(), QStringList{QStringLiteral("请选择性别。")});
        }
    }
    QTRY_COMPARE(QApplication::focusWidget(), target);
    QTest::qWait(20);
    const QImage focused = target->grab().toImage();
    other->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(!target->hasFocus());
    QTest::qWait(20);
    QVERIFY2(ShowsFocusPlainly(focused, target->grab().toImage()),
             qPrintable(control + QStringLiteral(" focused by ") + arrival + QStringLiteral(" shows no plain focus mark")));
}

void tst_wFocusMark::focusComesIntoSight_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("arrival");
    for (const char *control : {"field", "field in an inner area", "list taller than the area"})
        for (const char *arrival : {"Enter", "Tab", "Alt letter", "refusal", "first focus", "click"})
            QTest::addRow("%s by %s", control, arrival) << QString::fromLatin1(control) << QString::fromLatin1(arrival);
    // Enter passes over a button that is no step of its walk; a click on the edge that shows
    // still runs it.
    for (const char *arrival : {"Tab", "click"})
        QTest::addRow("button by %s", arrival) << QStringLiteral("button") << QString::fromLatin1(arrival);
}

// Would break if the focus could come to a control below the visible part of a form's scroll area
// and stay there (Enter's move-on in a long questionnaire did): no ring showed anywhere, and the
// next key went to a control the operator could not see. An inner area shows it first; a list
// taller than the area fills it, and keeps its own rows where they were.
void tst_wFocusMark::focusComesIntoSight()
{
    QFETCH(QString, control);
    QFETCH(QString, arrival);
    TRefusingForm form;
    TMessageRecorder messages;
    auto *outer = new QScrollArea(&form);
    outer->setObjectName(QStringLiteral("outer"));
    outer->setWidgetResizable(true);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    auto *before = new QLineEdit(content);
    column->addWidget(before);
    // A long note between the field before and the target, which lies far below the visible part.
    auto *note = new QLabel(QStringLiteral("说明"), content);
    note->setFixedHeight(700);
    column->addWidget(note);
    auto *label = new QLabel(QStringLiteral("体重(&W)"), content);
    column->addWidget(label);
    QWidget *target = nullptr;
    QTreeWidget *list = nullptr;
    int clicks = 0;
    if (control == QLatin1String("field")) {
        target = new QLineEdit(content);
        column->addWidget(target);
    } else if (control == QLatin1String("field in an inner area")) {
        auto *inner = new QScrollArea(content);
        inner->setObjectName(QStringLiteral("inner"));
        inner->setWidgetResizable(true);
        inner->setFixedHeight(120);
        auto *innerContent = new QWidget;
        auto *innerColumn = new QVBoxLayout(innerContent);
        auto *innerNote = new QLabel(QStringLiteral("既往史"), innerContent);
        innerNote->setFixedHeight(400);
        innerColumn->addWidget(innerNote);
        target = new QLineEdit(innerContent);
        innerColumn->addWidget(target);
        inner->setWidget(innerContent);
        column->addWidget(inner);
    } else if (control == QLatin1String("button")) {
        auto *button = new QPushButton(QStringLiteral("计算"), content);
        connect(button, &QPushButton::clicked, &form, [&clicks] { ++clicks; });
        target = button;
        column->addWidget(target);
    } else {
        list = new QTreeWidget(content);
        for (int i = 0; i < 60; ++i)
            new QTreeWidgetItem(list, {QStringLiteral("食物%1").arg(i)});
        list->setFixedHeight(500);
        target = list;
        column->addWidget(list);
    }
    label->setBuddy(target);
    outer->setWidget(content);
    (new QVBoxLayout(&form))->addWidget(outer);
    form.resize(400, 300);
    if (arrival == QLatin1String("first focus"))
        before->setFocusPolicy(Qt::NoFocus);
    if (list) {
        // The list's own place: a row far down, current and in its view.
        list->setCurrentItem(list->topLevelItem(40));
        list->scrollToItem(list->topLevelItem(40));
    }
    form.show();
    QVERIFY(activate(&form));
    const int listPlace = list ? list->verticalScrollBar()->value() : 0;
    if (arrival == QLatin1String("first focus")) {
        QTRY_COMPARE(QApplication::focusWidget(), target);
    } else {
        before->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), before);
        QVERIFY(!FocusOutOfSight(target).isEmpty());
        if (arrival == QLatin1String("Enter")) {
            press(Qt::Key_Return);
        } else if (arrival == QLatin1String("Tab")) {
            press(Qt::Key_Tab);
        } else if (arrival == QLatin1String("Alt letter")) {
            press(Qt::Key_W, Qt::AltModifier);
        } else if (arrival == QLatin1String("refusal")) {
            form.RefuseAt(target, TMessageSink::Kind::Information, QStringLiteral("体重"), QStringLiteral("请输入体重。"));
        } else {
            // Scrolled by hand until only the top of the target shows, which is clicked.
            QWidget *under = list ? list->viewport() : target;
            if (auto *inner = outer->findChild<QScrollArea *>(QStringLiteral("inner")))
                inner->verticalScrollBar()->setValue(target->y());
            outer->verticalScrollBar()->setValue(under->mapTo(content, QPoint(0, 8)).y() - outer->viewport()->height());
            // Through the window, as the window system delivers it: the release finds its
            // control where it lies then.
            QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, under->mapTo(&form, QPoint(20, 3)));
            QCOMPARE(clicks, control == QLatin1String("button") ? 1 : 0);
        }
    }
    QTRY_COMPARE(QApplication::focusWidget(), target);
    // A list clicked shows once a double click could have come.
    QTRY_VERIFY2(FocusOutOfSight(target).isEmpty(), qPrintable(QStringLiteral("out of sight in ") + FocusOutOfSight(target).join(u',')));
    // The list shows the stretch that holds its current row, left where it was (a click chooses
    // the row clicked, and the list shows it itself).
    if (list && arrival != QLatin1String("click")) {
        QCOMPARE(list->verticalScrollBar()->value(), listPlace);
        QCOMPARE(list->currentItem(), list->topLevelItem(40));
    }
    if (list) {
        const QRect row(list->viewport()->mapTo(outer->viewport(), list->visualItemRect(list->currentItem()).topLeft()),
                        list->visualItemRect(list->currentItem()).size());
        QVERIFY(outer->viewport()->rect().contains(row));
    }
}

// Would break if the focus were kept in sight by anything but its arrival (a timer, a paint): the
// operator who scrolls on with the wheel to read further down was pulled back to the field.
void tst_wFocusMark::wheelIsNotUndone()
{
    TBaseForm form;
    auto *area = new QScrollArea(&form);
    area->setWidgetResizable(true);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    auto *field = new QLineEdit(content);
    column->addWidget(field);
    auto *note = new QLabel(QStringLiteral("说明"), content);
    note->setFixedHeight(900);
    column->addWidget(note);
    area->setWidget(content);
    (new QVBoxLayout(&form))->addWidget(area);
    form.resize(400, 300);
    form.show();
    QVERIFY(activate(&form));
    QTRY_COMPARE(QApplication::focusWidget(), field);
    const QPoint at = area->viewport()->rect().center();
    QWheelEvent wheel(at, area->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -360), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(area->viewport(), &wheel);
    const int scrolled = area->verticalScrollBar()->value();
    QVERIFY(scrolled > 0);
    QTest::keyClicks(field, QStringLiteral("45"));
    QTest::qWait(50);
    QCOMPARE(area->verticalScrollBar()->value(), scrolled);
    QCOMPARE(field->text(), QStringLiteral("45"));
}

// Would break if a form where Enter moves on framed a button as the default one (确定, 查找…): it
// read as a second focus beside the ring, while Enter went elsewhere.
void tst_wFocusMark::noDefaultFrameBesideTheFocus()
{
    TBaseForm form;
    auto *layout = new QVBoxLayout(&form);
    auto *field = new QLineEdit(&form);
    auto *find = new QPushButton(QStringLiteral("查找…"), &form);
    auto *ok = new QPushButton(QStringLiteral("确定"), &form);
    auto *last = new QLineEdit(&form);
    for (QWidget *w : {static_cast<QWidget *>(field), static_cast<QWidget *>(find), static_cast<QWidget *>(ok), static_cast<QWidget *>(last)})
        layout->addWidget(w);
    form.show();
    QVERIFY(activate(&form));
    QTRY_COMPARE(QApplication::focusWidget(), field);
    const auto framed = [&] {
        QStringList out;
        for (QPushButton *b : {find, ok})
            if (b->isDefault() && !b->hasFocus())
                out << b->text();
        return out.join(u',');
    };
    QCOMPARE(framed(), QString());
    for (QWidget *expected : {static_cast<QWidget *>(find), static_cast<QWidget *>(ok), static_cast<QWidget *>(last)}) {
        QCOMPARE(press(Qt::Key_Tab), expected);
        QCOMPARE(framed(), QString());
    }
}

QTEST_MAIN(tst_wFocusMark)
#include "tst_wFocusMark.moc"
