#pragma once

#include "uTCacheManager.h"

#include <QWidget>

//! Forms that live for the whole run (kept across logouts), keyed by their class name or by a
//! name the caller chooses. The cache does not own the forms.
class TFormCacheManager : public TCustomCacheManager<QWidget>
{
public:
    //! Adds the form under its class name, unless a form is already cached under that name.
    void AddForm(QWidget *form);
    //! The form under the key, or nullptr.
    QWidget *GetForm(const QString &key) const { return Get(key); }
    //! The form under the key as the given form class; nullptr when there is none, ECacheError
    //! when the cached object is of another class.
    template <typename F>
    F *GetForm(const QString &key) const
    {
        QWidget *w = Get(key);
        if (!w)
            return nullptr;
        F *form = qobject_cast<F *>(w);
        if (!form)
            throw ECacheError(QStringLiteral("Invalid class typecast: %1 is not %2")
                                  .arg(QString::fromLatin1(w->metaObject()->className()),
                                       QString::fromLatin1(F::staticMetaObject.className())));
        return form;
    }
};
