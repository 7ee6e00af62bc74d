#pragma once

#include <QObject>
#include <QVariant>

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
