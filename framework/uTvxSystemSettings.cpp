#include "uTvxSystemSettings.h"

#include "uTSystemLog.h"

TSystemSettingValue::TSystemSettingValue()
{
    SetTypeCode(1503);
}

void TSystemSettingValue::Connect()
{
    TvxDataObject::Connect();
    SetTableName(QualifyTableName(QStringLiteral("BaseSystemSetting")));
}

int TSystemSettingValue::AsInteger() const
{
    bool ok = false;
    const int v = m_value.trimmed().toInt(&ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("'%1' 不是有效的整数").arg(m_value).toStdString());
    return v;
}

void TSystemSettingValue::Update()
{
    if (!Modified())
        return;
    ExecSql(QStringLiteral("UPDATE %1 SET cValue = :v WHERE cCode = :c").arg(TableName()),
            {{QStringLiteral("v"), m_value}, {QStringLiteral("c"), m_code}});
    SetModified(false);
    WriteLog(QStringLiteral("系统设置修改 Code(") + m_code + QLatin1Char(')'));
}

TvxSystemSettings::TvxSystemSettings()
{
    SetTypeCode(1504);
}

TvxSystemSettings::~TvxSystemSettings() = default;

void TvxSystemSettings::Connect()
{
    TvxBaseObject::Connect();
    SetTableName(QualifyTableName(QStringLiteral("BaseSystemSetting")));
    for (auto &item : m_items) {
        item->SetConnection(Connection());
        item->Connect();
    }
}

bool TvxSystemSettings::Load()
{
    try {
        OpenSql(QStringLiteral("SELECT cID, cCode, cName, cValue FROM %1 ORDER BY cID").arg(TableName()));
        m_items.clear();
        for (DataSet()->First(); !DataSet()->Eof(); DataSet()->Next()) {
            auto item = std::make_unique<TSystemSettingValue>();
            item->SetConnection(Connection());
            item->Connect();
            item->SetID(DataSet()->FieldByName(QStringLiteral("cID")).AsInteger());
            item->SetCode(DataSet()->FieldByName(QStringLiteral("cCode")).AsString().trimmed());
            item->SetName(DataSet()->FieldByName(QStringLiteral("cName")).AsString().trimmed());
            item->SetValue(DataSet()->FieldByName(QStringLiteral("cValue")).AsString());
            item->SetModified(false);
            m_items.push_back(std::move(item));
        }
        DataSet()->Close();
        m_loaded = true;
    } catch (const std::exception &e) {
        DataSet()->Close();
        LogError(QStringLiteral("系统设置读取失败：") + QString::fromUtf8(e.what()));
        m_loaded = false;
    }
    return m_loaded;
}

TSystemSettingValue *TvxSystemSettings::Find(const QString &name) const
{
    const QString key = name.trimmed().toUpper();
    for (const auto &item : m_items)
        if (item->Name() == key)
            return item.get();
    return nullptr;
}

QString TvxSystemSettings::GetText(const QString &name) const
{
    const TSystemSettingValue *v = Find(name);
    if (!v) {
        LogWarning(QStringLiteral("系统设置不存在：") + name);
        return QString();
    }
    return v->Value();
}

bool TvxSystemSettings::SetValue(const QString &name, const QString &value)
{
    TSystemSettingValue *v = Find(name);
    if (!v)
        return false;
    v->SetValue(value);
    v->Update();
    return true;
}
