/*
 * Caches each form under its class name, keeping the first one cached.
 */
#include "wFormCacheManager.h"

void TFormCacheManager::AddForm(QWidget *form)
{
    if (!form)
        return;
    const QString key = QString::fromLatin1(form->metaObject()->className());
    if (!Get(key))
        Add(key, form);
}
