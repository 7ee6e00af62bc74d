#pragma once

#include <QString>

//! Module numbers: what an operator's privileges are granted on (SystemModules.cSMID).
enum TSystemModule : int {
    smFoodElement = 1,
    smAminoElement = 2,
    smFatElement = 3,
    smDRIs = 4,
    smDictionary = 5,
    smOrganization = 6,
    smPatient = 7,
    smNutritionClinic = 8,
    smRecipe = 9,
    smMenu = 10,
    smBriefnessMenu = 11,
    smKnowledge = 12,
    smReport = 13,
    smAccount = 14,
    smExamineItem = 15,
    smTag = 16,
    smOrganizationMember = 17,
    smOrganizationDRIs = 18,
    smOrganizationMenu = 19,
};
constexpr int kFirstModule = smFoodElement;
constexpr int kLastModule = smOrganizationMenu;

//! Privilege bits of a module's privilege value, as masks: test with (value & pvAdd).
enum TPrivilegeBit : int {
    pvAccess = 1 << 0,  // may open the module
    pvBrowse = 1 << 1,  // may open a record's detail form
    pvAdd = 1 << 2,
    pvModify = 1 << 3,
    pvDelete = 1 << 4,
    pvSpecial = 1 << 5, // the form's extra action (import, evaluation, tree operation, ...)
    pvPrint = 1 << 6,
};
constexpr int kAllPrivileges = 0x7f;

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
//! True when the privilege value holds every bit of the mask.
inline bool HasPrivilege(int value, int mask)
{
    return value >= 0 && (value & mask) == mask;
}
