#pragma once

#include <QString>

//! Role bits of an account (BaseAuthorization.cRole).
enum TRoleBit : int {
    rlVisitor = 1 << 0,
    rlIntern = 1 << 1,
    rlDietitian = 1 << 2,
    rlSectionChief = 1 << 3,
    rlDirector = 1 << 4,
    rlAdministrator = 1 << 5,
};
constexpr int kRoleCount = 6;
constexpr int kAllRoles = 0x3f;

//! The caption of a role bit (0 to 5); empty for any other bit.
QString RoleName(int bit);
//! The names of the set role bits from the highest down, joined by ","; empty for 0.
QString RoleText(int role);
