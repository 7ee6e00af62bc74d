#pragma once
// The form fixture with the program's window service and dictionary look-up installed, for the
// forms that open their editors, questionnaires and pickers through the service. Only tests that
// link the shell include it.

#include "FormFixture.h"
#include "wLocalUIService.h"
#include "wSubBaseService.h"
#include "wTvxSelectObject.h"

struct TWindowServiceFixture : TFormFixture
{
    TWindowServiceFixture()
    {
        service = std::make_unique<TLocalUIService>();
        // The service installs the rights of the logged-in account; the tests set their own.
        installRights();
        InstallDictionaryLookup();
    }
    ~TWindowServiceFixture()
    {
        service.reset();
        SetDictionaryLookup({});
    }

    std::unique_ptr<TLocalUIService> service;
};
