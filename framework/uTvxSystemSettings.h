#pragma once

#include "uTdbTable.h"

#include <memory>
#include <vector>

// Columns in the table's order.
#define KVS_TDB_SYSTEMSETTING(X) \
    X(cID, Identity, _, ro)      \
    X(cCode, Text, _, no)        \
    X(cName, Text, _, no)        \
    X(cValue, Text, _, no)

namespace uTvxSystemSettings {
const TTdbTableDef &Table();
} // namespace uTvxSystemSettings

//! One row of BaseSystemSetting; writes its value back when it changed.
class TSystemSettingValue : public TTdbRecord
{
public:
    enum class Col { KVS_TDB_SYSTEMSETTING(KVS_TDB_INDEX) };
    TSystemSettingValue();
    void Connect() override;

    QString Code() const { return AsText(int(Col::cCode)); }
    QString Name() const { return AsText(int(Col::cName)); }
    QString Value() const { return AsText(int(Col::cValue)); }
    //! Code and name are identity, not changes: they leave Modified as it is.
    void SetCode(const QString &code) { StoreValue(int(Col::cCode), code); }
    void SetName(const QString &name) { StoreValue(int(Col::cName), name.toUpper()); }
    //! Raises Modified when the text differs.
    void SetValue(const QString &value) { TTdbRecord::SetValue(int(Col::cValue), value); }

    QString AsString() const { return Value(); }
    //! The value as an integer; a text that is not a whole number raises.
    int AsInteger() const;

protected:
    //! The name in upper case (settings are looked up by it).
    void RowRead(const TTdbRowValues &row) override;

public:
    //! Writes the value when it changed, with the audit line "系统设置修改 Code(<code>)";
    //! raises EDataError.
    void Update() override;
    //! Update without raising: true when written or nothing to write; false on an error, logged,
    //! after which the value is the stored text again.
    bool Save();
    //! Sets and writes the value; raises EDataError when the write fails, and the value is then
    //! the stored text again, so what is shown is what the table holds.
    void Write(const QString &value);
};

//! The named values the installation shares (table BaseSystemSetting), loaded once and looked
//! up by upper-cased name. Rows are never added or removed by the program.
class TvxSystemSettings : public TvxBaseObject
{
public:
    TvxSystemSettings();
    ~TvxSystemSettings() override;
    void Connect() override;

    //! Loads every row (ordered by code, so the lower code wins for a name that occurs twice).
    //! False with the error's text in message on failure; Loaded stays false and the next lookup
    //! tries again. A successful load replaces the items. details, when given, receives the
    //! error's details (the database's own words).
    bool Load(QString &message, QString *details = nullptr);
    bool Load();
    //! Loads when not loaded yet.
    void EnsureLoaded();
    bool Loaded() const { return m_loaded; }

    //! The setting of that name (blanks around it and letter case ignored), or nullptr.
    TSystemSettingValue *Find(const QString &name);
    //! The text of a setting; empty, with a warning in the local and debug logs, when there is no
    //! such setting, so a caller never meets a missing row.
    QString GetText(const QString &name);
    //! The integer of a setting; the default, with a warning, when it is missing or not a number.
    int GetInteger(const QString &name, int defaultValue = 0);
    //! Writes a setting's value (and its audit line); false for a name that has no row or when
    //! the write fails (the value then stays the stored one).
    bool SetValue(const QString &name, const QString &value);
    //! Writes the values of the settings that exist (others are skipped) in one transaction;
    //! raises EDataError when a write fails, and every value is then the stored one again.
    void WriteValues(const QList<std::pair<QString, QString>> &values);

    const std::vector<std::unique_ptr<TSystemSettingValue>> &Items() const { return m_items; }

private:
    void noteMissing(const QString &name, const QString &what);

    std::vector<std::unique_ptr<TSystemSettingValue>> m_items;
    bool m_loaded = false;
};
