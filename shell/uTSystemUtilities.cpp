/*
 * Implements the service locator: each service is made on first request and kept until the locator
 * ends. The window and base-data factories live in function-local statics, shared by every locator
 * and set through the static setters. While no factory is installed, the matching getter returns
 * nullptr and tries again on its next call.
 */
#include "uTSystemUtilities.h"

#include "uTLocalService.h"
#include "uTShellWindows.h"

namespace {

TSystemUtilities::WindowServiceFactory &windowFactory()
{
    static TSystemUtilities::WindowServiceFactory f;
    return f;
}

TSystemUtilities::BaseServiceFactory &baseFactory()
{
    static TSystemUtilities::BaseServiceFactory f;
    return f;
}

} // namespace

TSystemUtilities::TSystemUtilities() = default;

TSystemUtilities::~TSystemUtilities()
{
    // The services are freed in a fixed order: base-data first, window service next, local service
    // last. This differs from the order member destruction would give.
    m_subBaseService.reset();
    m_localUIService.reset();
    m_localService.reset();
}

TLocalService *TSystemUtilities::GetLocalService()
{
    if (!m_localService)
        m_localService = std::make_unique<TLocalService>();
    return m_localService.get();
}

TShellWindows *TSystemUtilities::GetLocalUIService()
{
    if (!m_localUIService && windowFactory())
        m_localUIService = windowFactory()();
    return m_localUIService.get();
}

TShellService *TSystemUtilities::subBaseServiceObject()
{
    if (!m_subBaseService && baseFactory())
        m_subBaseService = baseFactory()();
    return m_subBaseService.get();
}

void TSystemUtilities::SetWindowServiceFactory(WindowServiceFactory factory)
{
    windowFactory() = std::move(factory);
}

void TSystemUtilities::SetBaseServiceFactory(BaseServiceFactory factory)
{
    baseFactory() = std::move(factory);
}
