#pragma once

// Driving a window as a hand does: clicks on the real widgets, text typed (digits as keys,
// Chinese through the input method's commit), a window given the focus as the window manager
// gives it, a grid row clicked, a combo's list opened and chosen by keyboard or by mouse.
#include "TypeText.h"
#include "wTvxStringGrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWidget>
#include <QWindow>

//! The control of that name below the window; a missing control ends the test run.
template <typename T>
T *child(QWidget *w, const char *name)
{
    T *c = w ? w->findChild<T *>(QLatin1String(name)) : nullptr;
    if (!c)
        qFatal("no control %s", name);
    return c;
}

//! A left click in the middle of the widget; on a check box or radio button, on its box (the
//! middle of a wide one is no part of it).
inline void click(QWidget *w)
{
    const bool check = qobject_cast<QCheckBox *>(w);
    if (check || qobject_cast<QRadioButton *>(w)) {
        QStyleOptionButton option;
        option.initFrom(w);
        const QRect box = w->style()->subElementRect(check ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &option, w);
        QTest::mouseClick(w, Qt::LeftButton, {}, box.center());
        return;
    }
    QTest::mouseClick(w, Qt::LeftButton);
}

//! Types into the control that has the focus: Latin text as keys, Chinese through the input
//! method's commit.
inline void typeKeys(QWidget *edit, const QString &text)
{
    bool latin = true;
    for (const QChar c : text)
        latin = latin && c.unicode() < 128;
    if (latin) {
        QTest::keyClicks(edit, text);
        return;
    }
    CommitText(edit, text);
}

//! Clicks into the edit and types: Latin text as keys, Chinese through the input method's commit.
inline void typeInto(QWidget *edit, const QString &text)
{
    click(edit);
    typeKeys(edit, text);
}

//! Presses the key in the control that has the focus; answers the control that has it after.
inline QWidget *press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused) {
        QTest::qFail("no control has the focus", __FILE__, __LINE__);
        return nullptr;
    }
    QTest::keyClick(focused, key, modifiers);
    return QApplication::focusWidget();
}

//! Presses Tab and types the text into the control the focus moves to, which must be the named
//! one: a form whose Tab skips a field or lands elsewhere fails here.
inline bool tabAndType(QWidget *expected, const QString &text)
{
    QWidget *now = press(Qt::Key_Tab);
    if (now != expected) {
        QTest::qFail(qPrintable(QStringLiteral("Tab went to %1, not to %2")
                                    .arg(now ? now->objectName() : QStringLiteral("nothing"), expected->objectName())),
                     __FILE__, __LINE__);
        return false;
    }
    typeKeys(now, text);
    return true;
}

//! Clicks into the control, selects its whole text with Ctrl+A and types over it, as digits or
//! Chinese are typed in place of what a filled control shows.
inline void typeOver(QWidget *edit, const QString &text)
{
    click(edit);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    typeKeys(edit, text);
}

//! Clicks the item of the open menu whose text, without its "&", is the text; false (with the
//! test failed and the menu closed) when there is none.
inline bool chooseInMenu(QMenu *menu, const QString &text)
{
    const auto actions = menu->actions();
    for (QAction *action : actions)
        if (QString(action->text()).remove(QLatin1Char('&')) == text) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return true;
        }
    QTest::qFail(qPrintable(QStringLiteral("no item %1 in the menu").arg(text)), __FILE__, __LINE__);
    menu->close();
    return false;
}

//! The controls that Tab visits in the form from the control (focused by a click), by object
//! name, up to the first one visited twice, and the first control outside the form it leads
//! to ("?" for none in the window: the focus left it).
inline QStringList tabWalk(QWidget *form, QWidget *from, int limit = 60)
{
    click(from);
    QStringList names{from->objectName()};
    QList<QWidget *> seen{QApplication::focusWidget()};
    for (int i = 0; i < limit; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *next = QApplication::focusWidget();
        if (!next || next->window() != form->window()) {
            names << QStringLiteral("?");
            break;
        }
        if (seen.contains(next))
            break;
        seen << next;
        names << next->objectName();
        if (!form->isAncestorOf(next))
            break;
    }
    return names;
}

//! Gives the window the focus, as the window manager does with a window that opens. (A dialog
//! counts as active while its parent has the focus, so activateWindow alone does not move it.)
inline bool activate(QWidget *window)
{
    window->windowHandle()->requestActivate();
    // The request alone can leave the focus on the window that opened this one (seen with the
    // group menus' window); the widget's own activation after it settles it.
    QTest::qWait(50);
    window->activateWindow();
    return QTest::qWaitFor([window] { return QGuiApplication::focusWindow() == window->windowHandle(); });
}

//! Clicks the row's (1-based) first shown cell.
inline void clickRow(TvxStringGrid *grid, int row)
{
    int column = 0;
    while (column < grid->model()->columnCount() - 1 && grid->isColumnHidden(column))
        ++column;
    grid->scrollTo(grid->model()->index(row - 1, column));
    const QRect cell = grid->visualRect(grid->model()->index(row - 1, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

//! Clicks the tab of that caption; false (with the test failed) when the bar has none or the
//! click did not make it current.
inline bool clickTab(QTabBar *bar, const QString &caption)
{
    for (int i = 0; i < bar->count(); ++i) {
        if (bar->tabText(i).remove(QLatin1Char('&')) != caption)
            continue;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        if (bar->currentIndex() == i)
            return true;
        break;
    }
    QTest::qFail(qPrintable(QStringLiteral("the tab %1 of %2 could not be clicked").arg(caption, bar->objectName())), __FILE__,
                 __LINE__);
    return false;
}

inline bool clickTab(QTabWidget *tabs, const QString &caption)
{
    return clickTab(tabs->tabBar(), caption);
}

//! Double-clicks the row's (1-based) cell of that column key as a mouse does: press, release,
//! press, double click, release (QTest's double click alone is only the third of these).
inline void doubleClickRow(TvxStringGrid *grid, int row, const QString &key)
{
    const QModelIndex cell = grid->model()->index(row - 1, grid->IndexOfKey(key));
    grid->scrollTo(cell);
    const QPoint at = grid->visualRect(cell).center();
    QWidget *viewport = grid->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
}

//! Waits out the time in which a list just opened ignores the release of the click that opened it.
inline void settle()
{
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    // On a busy machine the wait can end before the list's own timer was delivered: deliver it.
    QCoreApplication::processEvents();
}

//! Moves the focus into the widget by Tab from the control before it in the focus chain.
inline void tabInto(QWidget *target)
{
    // Keys go to the active window: the window manager gives the focus back to the window under
    // the hand when a dialog or list of it closes (the offscreen platform may leave none active).
    if (QApplication::activeWindow() != target->window())
        activate(target->window());
    QWidget *before = target->previousInFocusChain();
    while (before != target && !(before->isVisible() && before->isEnabled() && (before->focusPolicy() & Qt::TabFocus)))
        before = before->previousInFocusChain();
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
}

//! Presses Tab from the focused control until the focus is on the target, as an operator who
//! only uses the keyboard reaches a field or button; false (with the test failed) when a whole
//! round of the window's tab stops passes without reaching it.
inline bool tabTo(QWidget *target, int limit = 80)
{
    for (int i = 0; i < limit && QApplication::focusWidget() != target; ++i) {
        QWidget *focused = QApplication::focusWidget();
        if (!focused)
            break;
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    if (QApplication::focusWidget() == target)
        return true;
    QWidget *stuck = QApplication::focusWidget();
    QTest::qFail(qPrintable(QStringLiteral("Tab does not reach %1 (the focus is on %2)")
                                .arg(target->objectName(), stuck ? QString::fromLatin1(stuck->metaObject()->className()) + u' ' + stuck->objectName() : QStringLiteral("nothing"))),
                 __FILE__, __LINE__);
    return false;
}

//! Chooses the item in the combo's list: opened with a click (on the arrow of an editable combo)
//! and the item clicked, or entered by Tab (unless it has the focus already), opened with F4
//! unless it dropped down on entry, and chosen with Home, Down and Enter.
//! Returns false (with the test failed) when the list stays open or the combo does not show
//! what the choice should leave there: the item, or the given text (an item that adds an entry
//! shows the entry added).
inline bool chooseInCombo(QComboBox *combo, const QString &text, bool byMouse, const QString &shows = QString())
{
    const QString expected = shows.isNull() ? text : shows;
    QAbstractItemView *list = combo->view();
    const int index = combo->findText(text);
    if (index < 0) {
        QTest::qFail(qPrintable(QStringLiteral("no item %1 in %2").arg(text, combo->objectName())), __FILE__, __LINE__);
        return false;
    }
    if (byMouse) {
        // A click into an editable combo's text places the caret: its list opens on the arrow.
        QPoint at = combo->rect().center();
        if (combo->isEditable()) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = true;
            option.subControls = QStyle::SC_All;
            at = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, combo).center();
        }
        QTest::mouseClick(combo, Qt::LeftButton, {}, at);
        if (!QTest::qWaitFor([list] { return list->isVisible(); })) {
            QTest::qFail("the list did not open on a click", __FILE__, __LINE__);
            return false;
        }
        settle();
        // The part of the item the list shows: a list as narrow as its combo lays its items out
        // wider than it shows them.
        const QRect item = list->visualRect(list->model()->index(index, combo->modelColumn())).intersected(list->viewport()->rect());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    } else {
        if (QApplication::focusWidget() != combo)
            tabInto(combo);
        if (QApplication::focusWidget() != combo) {
            QWidget *at = QApplication::focusWidget();
            QTest::qFail(qPrintable(QStringLiteral("Tab did not reach %1: the focus is on %2 %3")
                                        .arg(combo->objectName(), at ? QString::fromLatin1(at->metaObject()->className()) : QStringLiteral("nothing"),
                                             at ? at->objectName() : QString())),
                         __FILE__, __LINE__);
            return false;
        }
        settle();
        if (!list->isVisible())
            QTest::keyClick(combo, Qt::Key_F4);
        if (!QTest::qWaitFor([list] { return list->isVisible(); })) {
            QTest::qFail("the list did not open with F4", __FILE__, __LINE__);
            return false;
        }
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
    }
    settle();
    // A window manager gives the focus back to the window under the closed list; the offscreen
    // platform leaves it with the list's own window.
    if (!list->isVisible() && QGuiApplication::focusWindow() != combo->window()->windowHandle())
        activate(combo->window());
    if (list->isVisible() || combo->currentText() != expected) {
        QTest::qFail(qPrintable(QStringLiteral("%1 shows %2 after choosing %3 (list %4)")
                                    .arg(combo->objectName(), combo->currentText(), text,
                                         list->isVisible() ? QStringLiteral("open") : QStringLiteral("closed"))),
                     __FILE__, __LINE__);
        return false;
    }
    return true;
}

//! The first node of the tree, in the order shown, whose caption is the text; null for none.
inline QTreeWidgetItem *nodeNamed(QTreeWidget *tree, const QString &caption)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == caption)
            return *it;
    return nullptr;
}

//! Clicks the node's caption (scrolled into sight first); twice for a double click.
inline void clickNode(QTreeWidget *tree, QTreeWidgetItem *node, bool twice = false)
{
    tree->scrollToItem(node);
    const QPoint at = tree->visualItemRect(node).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    if (twice) {
        // The second press of a double click arrives as the double click itself (QTest sends
        // that event alone), then its release.
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, at);
    }
}

//! Opens (or closes) the node with a click on the arrow left of its caption.
inline void clickArrow(QTreeWidget *tree, QTreeWidgetItem *node)
{
    tree->scrollToItem(node);
    const QRect caption = tree->visualItemRect(node);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(caption.left() - tree->indentation() / 2, caption.center().y()));
}

//! Clicks the page's tab.
inline void clickTab(QTabWidget *pages, QWidget *page)
{
    clickTab(pages->tabBar(), pages->tabText(pages->indexOf(page)).remove(QLatin1Char('&')));
}

//! Opens the menu of the window's menu bar with a click and clicks its item.
inline bool chooseInMenuBar(QMenuBar *bar, const QString &menu, const QString &item)
{
    for (QAction *a : bar->actions()) {
        if (a->text() != menu || !a->menu())
            continue;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(a).center());
        if (!QTest::qWaitFor([a] { return a->menu()->isVisible(); })) {
            QTest::qFail("the menu did not open on a click", __FILE__, __LINE__);
            return false;
        }
        return chooseInMenu(a->menu(), item);
    }
    QTest::qFail(qPrintable(QStringLiteral("no menu ") + menu), __FILE__, __LINE__);
    return false;
}

//! Clicks the cell of the grid at the (0-based) model row and column.
inline void clickCell(QAbstractItemView *grid, int row, int column)
{
    const QModelIndex index = grid->model()->index(row, column);
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
}
