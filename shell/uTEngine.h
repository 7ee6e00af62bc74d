#pragma once

#include "uTvxEngine.h"

class TUser;

//! The engine the program instantiates: the framework's engine with the shell's account class as
//! the logged-in user and the type-code table of the whole system (each subsystem's classes are
//! entered here as they arrive).
class TEngine : public TvxEngine
{
public:
    explicit TEngine(std::unique_ptr<TqrInifile> iniFile = {});
    //! The logged-in operator (the engine's user is always a TUser).
    TUser *CurrentUser() const;
};
