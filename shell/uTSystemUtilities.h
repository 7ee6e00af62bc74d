#pragma once

#include <functional>
#include <memory>

class TLocalService;
class TShellWindows;
class TSubBaseService;

//! Base of the services the locator keeps that live in the window layer.
class TShellService
{
public:
    virtual ~TShellService() = default;
};

//! The service locator: makes the shell's services on first use and frees them at the end. The
//! window service and the base-data service belong to the window layer, which installs their
//! factories at start-up.
class TSystemUtilities
{
public:
    using WindowServiceFactory = std::function<std::unique_ptr<TShellWindows>()>;
    using BaseServiceFactory = std::function<std::unique_ptr<TShellService>()>;

    TSystemUtilities();
    ~TSystemUtilities();
    TSystemUtilities(const TSystemUtilities &) = delete;
    TSystemUtilities &operator=(const TSystemUtilities &) = delete;

    TLocalService *GetLocalService();
    //! The window service; nullptr when the window layer installed none (command-line runs).
    TShellWindows *GetLocalUIService();
    //! The base-data service (a TSubBaseService, declared by the window layer).
    template <typename T = TSubBaseService>
    T *GetSubBaseService()
    {
        return static_cast<T *>(subBaseServiceObject());
    }
    TShellService *subBaseServiceObject();

    static void SetWindowServiceFactory(WindowServiceFactory factory);
    static void SetBaseServiceFactory(BaseServiceFactory factory);

private:
    std::unique_ptr<TShellService> m_subBaseService;
    std::unique_ptr<TLocalService> m_localService;
    std::unique_ptr<TShellWindows> m_localUIService;
};
