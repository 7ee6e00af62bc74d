#include "wBaseDataDialogs.h"

namespace {
TBaseDataDialogs *installed = nullptr;
} // namespace

TBaseDataDialogs *BaseDataDialogs()
{
    return installed;
}

void SetBaseDataDialogs(TBaseDataDialogs *dialogs)
{
    installed = dialogs;
}
