#pragma once

#include <QList>

class QAbstractButton;

//! The choices of the question the button answers: the buttons of an exclusive group, or the
//! auto-exclusive radio boxes side by side. Qt makes them one Tab stop, the choice that last held
//! the focus. Empty for a button that is no choice.
QList<QAbstractButton *> QuestionChoices(QAbstractButton *button);
