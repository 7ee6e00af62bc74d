#pragma once

#include <QString>

class TClientConnection;

//! The first administrator of a new database: there is no built-in account, so the installer
//! names one. It gets a person, every role bit, and membership of an administrators' group that
//! holds every privilege on every module.
namespace FirstAdministrator {

//! True when the database holds no live operator account.
bool IsNeeded(TClientConnection *connection);
//! The field a refusal of Validate is about.
enum class TField { None, Account, Password, Confirmation };
//! Refuses what cannot become a usable first account: answers the text for the installer, or an
//! empty text when account and password are acceptable; refused, when given, names the field.
QString Validate(const QString &account, const QString &password, const QString &confirmation,
                 TField *refused = nullptr);
//! Creates person, account, group and membership in one transaction; answers the account key.
//! Raises EDataError (with the text for the installer) on failure, also when an account exists.
int Create(TClientConnection *connection, const QString &account, const QString &password,
           const QString &personName = QString());
//! Asks on the standard error stream and reads one line of standard input: without echo when
//! the input is a terminal and the answer is secret. Each prompt ends its own line, also when the
//! answers come from a pipe (which echoes nothing). False at the end of the input.
bool ReadAnswer(const char *prompt, bool secret, QString &answer);

} // namespace FirstAdministrator
