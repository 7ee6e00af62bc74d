#pragma once

#include "uTConditionPanelManager.h"

#include <QString>
#include <functional>
#include <memory>

class TCheckUpDate;
class TEngine;
class TqrInifile;
class TSystemUtilities;
class TAppController;

//! The application states: which top-level window is shown.
enum TAppState : quint8 {
    asStateNone = 0,
    asStateStart = 1,
    asStateLogin = 2,
    asStateHome = 3,
    asStatePatient = 4,
    asStateRecipe = 5,
    asStateKnowledge = 6,
    asStateBaseInfo = 7,
    asStateSystem = 8,
    asStateOrganization = 9,
    asStateBriefnessMenu = 10,
    asStateReport = 11,
};

// The process-wide singletons, created and freed by the controller.
extern TAppController *AppController;
extern TSystemUtilities *SystemUtilities;
extern TEngine *Engine;
extern quint8 CurrentState;
extern quint8 PreviousState;

//! Brings the system up, runs the state machine that decides which top-level window is shown,
//! and ends the process.
class TAppController
{
public:
    //! Creates the service locator, the engine (which reads the configuration file and connects)
    //! and the condition-panel manager. A configuration file may be given (tests).
    explicit TAppController(std::unique_ptr<TqrInifile> iniFile = {});
    ~TAppController();
    TAppController(const TAppController &) = delete;
    TAppController &operator=(const TAppController &) = delete;

    void Initialize();
    void CheckSettingsAndSetTitle();
    void toState(quint8 state, const QString &message = QString());
    void AfterUpdateCheck();
    //! Writes the logout line of a logged-in operator and asks the message loop to end (posted,
    //! so that it also ends a loop that has not started yet).
    void Quit();
    quint8 SavePreviousState();
    void _saveCurreentState(quint8 state);

    //! The skin folder of the login and home windows.
    static QString SkinFolder();
    //! True once Quit was called.
    bool QuitRequested() const { return m_quitRequested; }
    //! Adjusts the update check before it runs (tests).
    void SetUpdateCheckConfigure(std::function<void(TCheckUpDate &)> configure) { m_updateConfigure = std::move(configure); }

    //! The external updater, started from the program's folder.
    static QString UpdaterName();

private:
    bool m_quitRequested = false;
    std::function<void(TCheckUpDate &)> m_updateConfigure;
};
