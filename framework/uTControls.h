#pragma once

#include "uTErrors.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <stdexcept>

//! The failure of an operation of the program's own controls (a key no grid column has, a tag
//! caption already shown, a node that may not be deleted); its text is shown as it stands.
class EControlError : public EAppError
{
public:
    using EAppError::EAppError;
};

//! The whole number a control carries for its form, such as the key of the record a code edit
//! shows; 0 until one is set. It lives in the control's "Tag" property so that any widget has one.
inline int ControlTag(const QObject *control)
{
    return control ? control->property("Tag").toInt() : 0;
}

inline void SetControlTag(QObject *control, int tag)
{
    if (control)
        control->setProperty("Tag", tag);
}
