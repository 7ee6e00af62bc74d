#pragma once

#include <QDate>
#include <QString>
#include <functional>

class TClientConnection;

// SQL helpers the data objects share: yes/no texts, duplicate checks and the generators of new
// codes. Table and column names are the callers' constants (checked as identifiers, a wrong one
// raises std::invalid_argument); every value is bound. Database errors reach the caller as
// EDataError.

//! "1" for true, "0" for false.
QString BoolToBitText(bool value);

//! True when another row (key column different from keyValue) already holds the value in the
//! field, within the group when groupValue is not -1. Deleted rows count too. Letter case and
//! trailing blanks are ignored, as the old collation compared codes and names.
bool ValueExists(TClientConnection *connection, const QString &table, const QString &field, const QString &value,
                 int groupValue, int keyValue, const QString &groupField, const QString &keyField);

//! The first free four-digit code of the base data: counting from the number of live rows + 1,
//! the first code no live row holds ("0038" for 37 live rows when it is free). Past "9999" the
//! search goes on from "0001"; "-1" when there are 10000 live rows or no code is free.
QString NewFreeCode(TClientConnection *connection, const QString &table, const QString &field);

//! The next code "<prefix><number>": the number after the prefix of the newest matching code
//! (by the order column; codes whose number part is not a number are skipped), plus one; 1 when
//! there is none. When that number is already taken (a code typed by hand, or an older row
//! renumbered) the highest number + 1 is used, so a code never repeats. With a width other than
//! -1 the number is padded with zeros so that prefix and number are that long. groupValue -1
//! means no group condition.
QString NewSerialCode(TClientConnection *connection, const QString &table, const QString &codeField,
                      const QString &prefix, const QString &groupField, int groupValue, const QString &orderField,
                      int width);

//! The next code of a day: "<prefix><yyyymmdd><serial>", serial at least three digits
//! ("001" for the first code of the day). The serial follows the newest code of the day (by the
//! order column) and goes on past 999 as "1000", "1001", ...; a serial already taken gives the
//! highest + 1, so a code never repeats.
QString NewDatedCode(TClientConnection *connection, const QString &table, const QString &codeField,
                     const QString &prefix, const QString &groupField, int groupValue, const QString &orderField,
                     const QDate &date);

//! Inserts a row whose code must be unique across workstations, in one transaction (joining
//! the caller's). pick chooses the code (the row's own while no other row holds it, otherwise
//! the next free one); insert writes the row with it. The codes named lockName are handed out
//! one save at a time, however many workstations save at once: the pick waits until the save
//! before it has committed (the embedded database's write lock, taken as the transaction
//! begins; a PostgreSQL advisory lock held to the end of the transaction), so it never meets a
//! code taken meanwhile.
void InsertWithFreeCode(TClientConnection *connection, const QString &lockName, const std::function<void()> &pick,
                        const std::function<void()> &insert);

//! The code a soft-deleted row gets so that its own code is free again: the highest three-digit
//! prefix among the deleted rows that carry the code behind one, plus one, then the trimmed code
//! ("0010012" for the first deleted "0012", then "0020012"). Raises std::runtime_error when the
//! code has been deleted 999 times.
QString MakeDeletedCode(TClientConnection *connection, const QString &field, const QString &table,
                        const QString &code);

//! Removes "*", "/", "'" and " ~" (a blank followed by a tilde), in that order.
QString StripSqlUnsafeChars(const QString &text);

//! True when the connection's database has a table of that name (letter case ignored), in the
//! schema the program works in.
bool TableExists(TClientConnection *connection, const QString &table);
