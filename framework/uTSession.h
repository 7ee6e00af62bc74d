#pragma once

#include <QString>
#include <functional>

class TClientConnection;

// What every subsystem's forms need from the session around them: the module numbers and
// privilege bits, the logged-in operator's rights, the operator's name for record stamps, and
// printing by report key. The shell, which owns the accounts and the report layer, installs the
// providers at start-up; the subsystems below it cannot include the shell.

//! Module numbers: what an operator's privileges are granted on (SystemModules.cSMID, seeded
//! with the schema).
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

//! Privilege bits of a module's privilege value, as masks: test with HasPrivilege.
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

//! True when the privilege value holds every bit of the mask; a negative value (no row) holds none.
inline bool HasPrivilege(int value, int mask)
{
    return value >= 0 && (value & mask) == mask;
}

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

namespace Rights {
//! Answers the logged-in operator's privilege value on a module (own and group rights together).
using TProvider = std::function<int(int module)>;
//! Installed by the shell; an empty provider withdraws every right.
void SetProvider(TProvider provider);
//! The operator's value on the module; 0 (no right) while no provider is installed.
int Of(int module);
//! True when the operator's value on the module holds every bit of the mask.
bool Has(int module, int mask);
//! True when the logged-in operator's account holds every role bit of the mask.
bool HasRole(int roleMask);
} // namespace Rights

//! The logged-in operator as forms stamp records with it: the person key (BaseLinkMan, -1 when
//! nobody is logged in) and the person's display name.
struct TCurrentOperator
{
    int personKey = -1;
    QString name;
};

//! Reads the engine's logged-in operator and the display name of that person on the connection
//! (the engine's when none is given). The name is empty when it cannot be read.
TCurrentOperator CurrentOperator(TClientConnection *connection = nullptr);

namespace ReportPrinting {
//! Shows a stored report in the preview: the report key, the master query (the detail query is
//! empty); 0 when shown, otherwise the reason in message.
using TPrinter = std::function<int(const QString &reportKey, const QString &masterSql, QString &message)>;
//! Installed by the shell once the report layer is there.
void SetPrinter(TPrinter printer);
//! Without a printer the answer is a refusal that says so.
int Print(const QString &reportKey, const QString &masterSql, QString &message);
} // namespace ReportPrinting

namespace Help {
//! Opens the program's help file; installed by the shell, so that windows of every subsystem
//! offer the one help entry.
using TOpener = std::function<void()>;
void SetOpener(TOpener opener);
//! Without an opener nothing opens.
void Show();
} // namespace Help

//! While one lives, the program is at work the operator waits for with the windows still
//! painting (a text checked beside the window): the idle logout waits for its end rather than
//! close the window in the middle of it.
class TBusy
{
public:
    TBusy();
    ~TBusy();
    TBusy(const TBusy &) = delete;
    TBusy &operator=(const TBusy &) = delete;
    static bool Active();
};
