#include "uTEngine.h"

#include "uTBaseAuthorizeManager.h"
#include "uTUser.h"
#include "uTqrInifile.h"

TEngine::TEngine(std::unique_ptr<TqrInifile> iniFile)
    : TvxEngine([] { return std::make_unique<TUser>(); }, std::move(iniFile))
{
    // The type-code table: 14xx single records, 24xx lists and managers, 2501 the report
    // manager. Codes without a class answer nothing.
    RegisterClass(1421, [](TvxEngine &) { return std::make_unique<TUser>(); });
    RegisterClass(2430, [](TvxEngine &) { return std::make_unique<TBaseAuthorizeManager>(); });
}

TUser *TEngine::CurrentUser() const
{
    return static_cast<TUser *>(User());
}
