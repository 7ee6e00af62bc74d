#pragma once

#include "uTvxEngine.h"

//! The engine the program instantiates: the framework's engine with the type-code table of the
//! whole system (each subsystem's classes are entered here as they arrive).
class TEngine : public TvxEngine
{
public:
    explicit TEngine(std::unique_ptr<TqrInifile> iniFile = {});
};
