#pragma once

// Items of the material list made directly in a test database.
#include "uTBaseItem.h"

namespace ItemFixture {

//! An item of that code whose short and goods names are the name given; answers its key.
inline int AddItem(TvxEngine *engine, const QString &code, const QString &name)
{
    auto item = engine->NewObject<TBaseItem>();
    item->Clear();
    item->SetItemCode(code);
    item->SetShortName(name);
    item->SetGoodsName(name);
    item->Insert();
    return item->ID();
}

} // namespace ItemFixture
