#pragma once

#include "uTSession.h"

#include <QString>

//! The caption of a role bit (0 to 5); empty for any other bit.
QString RoleName(int bit);
//! The names of the set role bits from the highest down, joined by ","; empty for 0.
QString RoleText(int role);
