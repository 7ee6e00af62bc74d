#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class TClientConnection;

// What the clinical forms need from the session around them: the logged-in operator, the
// operator's privileges and the data dictionary. The shell, which owns the session, installs the
// privilege source at start-up; this layer cannot reach the shell's account classes.

//! The logged-in operator as the clinical forms stamp records with it: the person key
//! (BaseLinkMan, -1 when nobody is logged in) and the person's display name.
struct TCurrentOperator
{
    int personKey = -1;
    QString name;
};

//! Reads the engine's logged-in operator and the display name of that person on the connection
//! (the engine's when none is given). The name is empty when it cannot be read.
TCurrentOperator CurrentOperator(TClientConnection *connection = nullptr);

namespace ClinicalRights {
// Module numbers the clinical forms ask about, and the bits of a module's privilege value, as
// the shell's privilege table numbers them.
inline constexpr int PatientModule = 7;
inline constexpr int NutritionClinicModule = 8;
inline constexpr int TagModule = 16;

inline constexpr int Browse = 1 << 1;
inline constexpr int Add = 1 << 2;
inline constexpr int Modify = 1 << 3;
inline constexpr int Delete = 1 << 4;
inline constexpr int Special = 1 << 5;
inline constexpr int Print = 1 << 6;

//! Answers the logged-in operator's privilege value on a module (own and group rights together).
using TProvider = std::function<int(int module)>;
//! Installed by the shell after the login; an empty provider withdraws every right.
void SetProvider(TProvider provider);
//! The operator's value on the module; 0 (no right) while no provider is installed.
int Of(int module);
//! True when the operator's value on the module holds the bit.
bool Has(int module, int bit);
} // namespace ClinicalRights

namespace ClinicalReports {
//! Shows a stored report in the preview: the report key, the master query (the detail query is
//! empty); 0 when shown, otherwise the reason in message.
using TPrinter = std::function<int(const QString &reportKey, const QString &masterSql, QString &message)>;
//! Installed by the shell once the report layer is there.
void SetPrinter(TPrinter printer);
//! Without a printer the answer is a refusal that says so.
int Print(const QString &reportKey, const QString &masterSql, QString &message);
} // namespace ClinicalReports
