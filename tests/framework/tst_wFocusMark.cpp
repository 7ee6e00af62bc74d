// Every control Tab stops on shows that it has the focus: grids, trees, tab bars, push buttons,
// flat tool buttons, texts that are only read and scroll areas, which the style leaves plain or
// marks only faintly, show the program's mark, in a
// plain form, under a window's style sheet (as in a module window) and on a ground of the mark's
// own blue (as on a list's tool bar).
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
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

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

QTEST_MAIN(tst_wFocusMark)
#include "tst_wFocusMark.moc"
