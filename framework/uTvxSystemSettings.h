#pragma once

#include "uTvxBaseObject.h"

#include <memory>
#include <vector>

//! One row of BaseSystemSetting.
class TSystemSettingValue : public TvxDataObject
{
public:
    TSystemSettingValue();
    void Connect() override;

    QString Code() const { return m_code; }
    QString Name() const { return m_name; }
    QString Value() const { return m_value; }
    void SetCode(const QString &code) { m_code = code; }
    void SetName(const QString &name) { m_name = name.toUpper(); }
    void SetValue(const QString &value) { Assign(m_value, value); }
    //! The value as an integer; a text that is not a number raises.
    int AsInteger() const;
    //! Writes the value back when it changed.
    void Update() override;

private:
    QString m_code;
    QString m_name;
    QString m_value;
};

//! The named values the installation shares (table BaseSystemSetting), loaded once and looked
//! up by upper-cased name.
class TvxSystemSettings : public TvxBaseObject
{
public:
    TvxSystemSettings();
    ~TvxSystemSettings() override;
    void Connect() override;

    //! Loads every row; false (and logged) on failure.
    bool Load();
    bool Loaded() const { return m_loaded; }
    //! The setting of that name (letter case ignored), or nullptr.
    TSystemSettingValue *Find(const QString &name) const;
    //! The value of a setting; empty when there is no such setting.
    QString GetText(const QString &name) const;
    //! Writes a setting's value; false for a name that has no row.
    bool SetValue(const QString &name, const QString &value);
    const std::vector<std::unique_ptr<TSystemSettingValue>> &Items() const { return m_items; }

private:
    std::vector<std::unique_ptr<TSystemSettingValue>> m_items;
    bool m_loaded = false;
};
