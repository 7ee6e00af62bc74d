#pragma once

#include "uTvxBaseObject.h"

#include <memory>
#include <vector>

//! One row of BaseSystemSetting; writes its value back when it changed.
class TSystemSettingValue : public TvxDataObject
{
public:
    TSystemSettingValue();
    void Connect() override;

    QString Code() const { return m_code; }
    QString Name() const { return m_name; }
    QString Value() const { return m_value; }
    //! Code and name are identity, not changes: they leave Modified as it is.
    void SetCode(const QString &code) { m_code = code; }
    void SetName(const QString &name) { m_name = name.toUpper(); }
    //! Raises Modified when the text differs.
    void SetValue(const QString &value) { Assign(m_value, value); }

    QString AsString() const { return m_value; }
    //! The value as an integer; a text that is not a whole number raises.
    int AsInteger() const;

    //! Writes the value when it changed, with the audit line "系统设置修改 Code(<code>)";
    //! raises EDataError.
    void Update() override;
    //! Update without raising: true when written or nothing to write; false on an error (the
    //! in-memory value keeps the new text and stays modified).
    bool Save();

private:
    QString m_code;
    QString m_name;
    QString m_value;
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
    //! tries again. A successful load replaces the items.
    bool Load(QString &message);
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
    //! the write fails.
    bool SetValue(const QString &name, const QString &value);

    const std::vector<std::unique_ptr<TSystemSettingValue>> &Items() const { return m_items; }

private:
    void noteMissing(const QString &name, const QString &what);

    std::vector<std::unique_ptr<TSystemSettingValue>> m_items;
    bool m_loaded = false;
};
