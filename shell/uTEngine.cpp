/*
 * Builds the program's engine: the framework's TvxEngine, given a factory for TUser as the
 * logged-in user and the ini file, then filled with a table mapping numeric type codes to
 * factories for the business classes. CurrentUser casts the engine's user back to TUser, relying
 * on the user factory passed to the base class here.
 */
#include "uTEngine.h"

#include "uTBaseAuthorizeManager.h"
#include "uTBaseCorporation.h"
#include "uTBaseDepartment.h"
#include "uTBaseEmployee.h"
#include "uTBaseDepot.h"
#include "uTBaseInfoTree.h"
#include "uTBaseItem.h"
#include "uTBaseLinkMan.h"
#include "uTBaseSubjectCategary.h"
#include "uTBaseSystemDictionary.h"
#include "uTBaseTradeItems.h"
#include "uTReportManager.h"
#include "uTUser.h"
#include "uTqrInifile.h"

TEngine::TEngine(std::unique_ptr<TqrInifile> iniFile)
    : TvxEngine([] { return std::make_unique<TUser>(); }, std::move(iniFile))
{
    // The type-code table: 14xx single records, 24xx lists and managers, 2501 the report
    // manager. Codes without a class answer nothing.
    auto make = [this](int code, auto tag) {
        using T = typename decltype(tag)::type;
        RegisterClass(code, [](TvxEngine &) { return std::make_unique<T>(); });
    };
    make(1401, std::type_identity<TBaseItem>{});
    make(1402, std::type_identity<TBaseItemLife>{});
    make(1403, std::type_identity<TBaseItemPart>{});
    make(1404, std::type_identity<TBasePurchaseItem>{});
    make(1405, std::type_identity<TBaseMarketingItem>{});
    make(1406, std::type_identity<TBaseStockItem>{});
    make(1407, std::type_identity<TBaseSubjectCategary>{});
    make(1408, std::type_identity<TBaseDepartment>{});
    make(1409, std::type_identity<TBaseSystemDictionary>{});
    make(1410, std::type_identity<TBaseLinkMan>{});
    make(1412, std::type_identity<TBaseLinkWork>{});
    make(1413, std::type_identity<TBaseLinkFamily>{});
    make(1414, std::type_identity<TBaseLinkRelation>{});
    make(1415, std::type_identity<TBaseCorporation>{});
    make(1420, std::type_identity<TBaseCompanyTax>{});
    make(1419, std::type_identity<TBaseDepot>{});
    make(1425, std::type_identity<TBaseInfoTreeItem>{});
    make(2405, std::type_identity<TBasePurchaseItemManager>{});
    make(2407, std::type_identity<TBaseMarketingItemManager>{});
    make(2408, std::type_identity<TBaseMarketingItems>{});
    make(2409, std::type_identity<TBaseStockItemManager>{});
    make(2411, std::type_identity<TBaseLinkManManager>{});
    make(2413, std::type_identity<TBaseEmployeeManager>{});
    make(2415, std::type_identity<TBaseEmployee>{});
    make(2416, std::type_identity<TBaseDepartmentManager>{});
    make(2418, std::type_identity<TBaseCorporationManager>{});
    make(2420, std::type_identity<TBaseDepotManager>{});
    make(2422, std::type_identity<TBaseSystemDictionarysManager>{});
    make(2424, std::type_identity<TBaseItemManager>{});
    make(2426, std::type_identity<TBaseSubjectCategaryManager>{});
    make(2428, std::type_identity<TBaseInfoTreeManager>{});
    make(2429, std::type_identity<TBaseInfoTreeItems>{});
    // TUser is also reachable by type code, apart from the user factory handed to the base class.
    make(1421, std::type_identity<TUser>{});
    make(2430, std::type_identity<TBaseAuthorizeManager>{});
    // The report manager supplies its own code constant and factory rather than going through
    // make.
    RegisterClass(TReportManager::ClassTypeCode, MakeReportManager);
}

TUser *TEngine::CurrentUser() const
{
    // static_cast, not dynamic_cast: this assumes User() came from the TUser factory above; a null
    // user stays null.
    return static_cast<TUser *>(User());
}
