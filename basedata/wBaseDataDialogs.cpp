/*
 * Holds the one installed dialogs object behind a file-local pointer, and gives the company,
 * contact, depot and item entries default bodies that open nothing: editors answer false, select
 * views answer no record, and the classification window does nothing.
 */
#include "wBaseDataDialogs.h"

#include "uTvxBaseObject.h"

namespace {
// Not owned here; it stays nullptr until SetBaseDataDialogs is called, and is replaced on each
// call.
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

bool TBaseDataDialogs::ShowCorporationForm(TDataObjectRoot *, QWidget *, int, int)
{
    return false;
}

bool TBaseDataDialogs::ShowLinkManForm(TDataObjectRoot *, QWidget *, int)
{
    return false;
}

std::unique_ptr<TDataObjectRoot> TBaseDataDialogs::SelectCompany(int, TDataObjectRoot *)
{
    return nullptr;
}

std::unique_ptr<TDataObjectRoot> TBaseDataDialogs::SelectLinkMan(TDataObjectRoot *)
{
    return nullptr;
}

bool TBaseDataDialogs::ShowDepotForm(TDataObjectRoot *, QWidget *, int)
{
    return false;
}

bool TBaseDataDialogs::ShowItemForm(TDataObjectRoot *, QWidget *, int)
{
    return false;
}

std::unique_ptr<TDataObjectRoot> TBaseDataDialogs::SelectItem(TDataObjectRoot *)
{
    return nullptr;
}

void TBaseDataDialogs::ShowItemSortForm()
{
}
