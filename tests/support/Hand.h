#pragma once

// Driving a window as a hand does: clicks on the real widgets, text typed (digits as keys,
// Chinese through the input method's commit), a window given the focus as the window manager
// gives it, a grid row clicked, a combo's list opened and chosen by keyboard or by mouse.
#include "TypeText.h"
#include "wTvxStringGrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTest>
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

//! A left click in the middle of the widget.
inline void click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton);
}

//! Clicks into the edit and types: Latin text as keys, Chinese through the input method's commit.
inline void typeInto(QWidget *edit, const QString &text)
{
    click(edit);
    bool latin = true;
    for (const QChar c : text)
        latin = latin && c.unicode() < 128;
    if (latin) {
        QTest::keyClicks(edit, text);
        return;
    }
    CommitText(edit, text);
}

//! Clicks into the control, selects its whole text with Ctrl+A and types over it, as digits or
//! Chinese are typed in place of what a filled control shows.
inline void typeOver(QWidget *edit, const QString &text)
{
    click(edit);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    bool latin = true;
    for (const QChar c : text)
        latin = latin && c.unicode() < 128;
    if (latin)
        QTest::keyClicks(edit, text);
    else
        CommitText(edit, text);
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

//! Clicks the tab of that title; false (with the test failed) when there is none.
inline bool clickTab(QTabWidget *tabs, const QString &title)
{
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i).remove(QLatin1Char('&')) == title) {
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
            return tabs->currentIndex() == i;
        }
    QTest::qFail(qPrintable(QStringLiteral("no tab %1").arg(title)), __FILE__, __LINE__);
    return false;
}

//! Clicks the node of the tree, scrolled into view first.
inline void clickNode(QTreeWidget *tree, QTreeWidgetItem *node)
{
    tree->scrollToItem(node);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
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

//! Waits out the time in which a list just opened ignores the release of the click that opened it.
inline void settle()
{
    QTest::qWait(QApplication::doubleClickInterval() + 50);
}

//! Moves the focus into the widget by Tab from the control before it in the focus chain.
inline void tabInto(QWidget *target)
{
    QWidget *before = target->previousInFocusChain();
    while (before != target && !(before->isVisible() && before->isEnabled() && (before->focusPolicy() & Qt::TabFocus)))
        before = before->previousInFocusChain();
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
}

//! Chooses the item in the combo's list: opened with a click and the item clicked, or entered by
//! Tab, opened with F4 unless it dropped down on entry, and chosen with Home, Down and Enter.
//! Returns false (with the test failed) when the list stays open or the choice did not take.
inline bool chooseInCombo(QComboBox *combo, const QString &text, bool byMouse)
{
    QAbstractItemView *list = combo->view();
    const int index = combo->findText(text);
    if (index < 0) {
        QTest::qFail(qPrintable(QStringLiteral("no item %1 in %2").arg(text, combo->objectName())), __FILE__, __LINE__);
        return false;
    }
    if (byMouse) {
        click(combo);
        if (!QTest::qWaitFor([list] { return list->isVisible(); })) {
            QTest::qFail("the list did not open on a click", __FILE__, __LINE__);
            return false;
        }
        settle();
        const QRect item = list->visualRect(list->model()->index(index, combo->modelColumn()));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    } else {
        tabInto(combo);
        if (QApplication::focusWidget() != combo) {
            QTest::qFail("Tab did not reach the combo", __FILE__, __LINE__);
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
    if (list->isVisible() || combo->currentText() != text) {
        QTest::qFail(qPrintable(QStringLiteral("%1 shows %2 after choosing %3 (list %4)")
                                    .arg(combo->objectName(), combo->currentText(), text,
                                         list->isVisible() ? QStringLiteral("open") : QStringLiteral("closed"))),
                     __FILE__, __LINE__);
        return false;
    }
    return true;
}
