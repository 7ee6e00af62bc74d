#pragma once

// Drives a questionnaire form the way an operator does: by clicking its named controls.

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>
#include <QWidget>

namespace Driver {

//! A click of the mouse on the button, scrolled into view first as the operator scrolls to it; a
//! form that is not shown is clicked in code.
inline void ClickByHand(QAbstractButton *button)
{
    if (!button->isVisible()) {
        button->click();
        return;
    }
    // The form as the operator sees it: exposed, and laid out.
    if (!QTest::qWaitForWindowExposed(button->window()))
        qFatal("the form was not shown");
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (QWidget *w = button->parentWidget(); w; w = w->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(w))
            area->ensureWidgetVisible(button);
    // A check box or a choice is clicked on its box, a button in its middle.
    const bool boxed = qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button);
    const QPoint at = boxed ? QPoint(qMin(8, button->width() / 2), button->height() / 2) : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, {}, at);
}

inline QWidget *Control(QWidget *form, const QString &name)
{
    auto *w = form->findChild<QWidget *>(name);
    if (!w)
        qFatal("no control %s", qPrintable(name));
    return w;
}

inline QButtonGroup *Group(QWidget *form, const QString &name)
{
    if (auto *group = form->findChild<QButtonGroup *>(name))
        return group;
    auto *group = Control(form, name)->findChild<QButtonGroup *>();
    if (!group)
        qFatal("no choices in %s", qPrintable(name));
    return group;
}

//! Clicks choice index of a group of choices.
inline void Choose(QWidget *form, const QString &group, int index)
{
    QAbstractButton *button = Group(form, group)->button(index);
    if (!button)
        qFatal("no choice %d in %s", index, qPrintable(group));
    ClickByHand(button);
}

inline int Chosen(QWidget *form, const QString &group)
{
    return Group(form, group)->checkedId();
}

//! Clicks a check box so that it ends ticked or unticked.
inline void Tick(QWidget *form, const QString &name, bool ticked = true)
{
    auto *box = qobject_cast<QCheckBox *>(Control(form, name));
    if (box->isChecked() != ticked)
        ClickByHand(box);
}

inline bool IsTicked(QWidget *form, const QString &name)
{
    return qobject_cast<QCheckBox *>(Control(form, name))->isChecked();
}

inline QString Text(QWidget *form, const QString &label)
{
    return qobject_cast<QLabel *>(Control(form, label))->text();
}

//! Types the value into the spinner: a click into it, its text selected, the digits, Tab to the
//! next control. A form that is not shown gets the value in code.
inline void SetSpin(QWidget *form, const QString &name, int value)
{
    auto *spin = qobject_cast<QSpinBox *>(Control(form, name));
    if (!spin->isVisible()) {
        spin->setValue(value);
        return;
    }
    if (!QTest::qWaitForWindowExposed(spin->window()))
        qFatal("the form was not shown");
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (QWidget *w = spin->parentWidget(); w; w = w->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(w))
            area->ensureWidgetVisible(spin);
    QTest::mouseClick(spin, Qt::LeftButton);
    QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spin, QString::number(value));
    QTest::keyClick(spin, Qt::Key_Tab);
}

inline int Spin(QWidget *form, const QString &name)
{
    return qobject_cast<QSpinBox *>(Control(form, name))->value();
}

inline void ClickOK(QWidget *form)
{
    ClickByHand(qobject_cast<QAbstractButton *>(Control(form, QStringLiteral("btnOK"))));
}

} // namespace Driver
