#pragma once

// Drives a questionnaire form the way an operator does: by clicking its named controls.

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QTest>
#include <QWidget>

namespace Driver {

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
    button->click();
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
        box->click();
}

inline bool IsTicked(QWidget *form, const QString &name)
{
    return qobject_cast<QCheckBox *>(Control(form, name))->isChecked();
}

inline QString Text(QWidget *form, const QString &label)
{
    return qobject_cast<QLabel *>(Control(form, label))->text();
}

inline void SetSpin(QWidget *form, const QString &name, int value)
{
    qobject_cast<QSpinBox *>(Control(form, name))->setValue(value);
}

inline int Spin(QWidget *form, const QString &name)
{
    return qobject_cast<QSpinBox *>(Control(form, name))->value();
}

inline void ClickOK(QWidget *form)
{
    qobject_cast<QAbstractButton *>(Control(form, QStringLiteral("btnOK")))->click();
}

} // namespace Driver
