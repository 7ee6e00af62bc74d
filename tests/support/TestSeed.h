#pragma once

#include "TestDatabase.h"

#include <functional>
#include <memory>

//! Rows that the tests of a fixture start from besides the migrated schema (the shell tests'
//! first administrator): written once per test process into a database of their own, which
//! each test's database then copies, in place of every test writing them again.
struct TTestSeed
{
    //! Tells the seeds of one process apart.
    QString name;
    std::function<void(TClientConnection *)> write;
};

//! A test's database as TTestCatalog(iniFile, true) makes it, holding the seed's rows as well.
std::unique_ptr<TTestCatalog> SeededTestCatalog(TqrInifile &iniFile, const TTestSeed &seed);
