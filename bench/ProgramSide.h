#pragma once

// A bench's side process that runs as the program does after its start: set up as the program
// sets itself up, on the database that a home folder's configuration names, the login typed at
// the login window, and the home window shown and, unless the operator clicks at once, its
// warm-up done and the event loop idle, as while the operator looks at the home window. What the
// side times next is the first of its kind in the process, as after a login.

#include "BenchSupport.h"
#include "dwHome.h"
#include "dwLogin.h"
#include "uTAppController.h"
#include "uTEngine.h"
#include "uTqrInifile.h"
#include "wLocalUIService.h"
#include "wProgramSetup.h"
#include "wWarmUp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QTranslator>
#include <cstdio>
#include <memory>

class TProgramSide
{
public:
    //! Sets the process up as the program, on the database of the home folder's configuration.
    explicit TProgramSide(const QString &home)
    {
        qputenv("KVS_HOME", QFile::encodeName(home));
        SetUpAsTheProgram(m_qtTexts);
        controller = std::make_unique<TAppController>(std::make_unique<TqrInifile>(home + QStringLiteral("/kvs.cfg")));
        controller->Initialize();
        if (!Engine->Connection()->Connected())
            qFatal("no database: %s", qPrintable(Engine->ConnectError()));
    }

    //! Logs in at the login window as the operator types it and waits for the home window, then,
    //! unless atOnce, for its warm-up and a moment of idle. Answers the time from the home window
    //! shown to its warm-up done (ms).
    double LogIn(const QString &account, const QString &password, bool atOnce = false)
    {
        controller->toState(asStateStart);
        TdwLogin *login = nullptr;
        if (!QTest::qWaitFor([&] { return (login = TLocalUIService::Instance()->LoginWindow()) && login->isVisible(); }, 20000)
            || !QTest::qWaitForWindowExposed(login))
            qFatal("no login window");
        login->AccountEdit()->setText(account);
        login->PasswordEdit()->setText(password);
        login->DoLogin();
        if (!QTest::qWaitFor([] { return TLocalUIService::Instance()->HomeWindow() && TLocalUIService::Instance()->HomeWindow()->isVisible(); },
                             20000))
            qFatal("the login was refused");
        QElapsedTimer homeShown;
        homeShown.start();
        if (!QTest::qWaitForWindowExposed(TLocalUIService::Instance()->HomeWindow()))
            qFatal("the home window did not show");
        TWarmUp *warmUp = TWarmUp::Of(TLocalUIService::Instance()->HomeWindow());
        if (!warmUp || (!atOnce && !runUntil([warmUp] { return warmUp->Done(); }, 120000)))
            qFatal("the home window's warm-up did not finish");
        const double warmedUp = homeShown.nsecsElapsed() / 1e6;
        if (!atOnce)
            Idle();
        return warmedUp;
    }

    //! Lets the event loop run until nothing is left to do for a moment.
    static void Idle()
    {
        for (int i = 0; i < 10; ++i) {
            QCoreApplication::sendPostedEvents();
            QTest::qWait(20);
        }
    }

    std::unique_ptr<TAppController> controller;

private:
    QTranslator m_qtTexts;
};
