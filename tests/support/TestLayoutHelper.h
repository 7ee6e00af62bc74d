#pragma once

#include <QString>

//! The layout helper of this build tree, which every test and benchmark lays rich text out with
//! from its start (a test that sets another puts this one back).
QString BuiltLayoutHelper();
