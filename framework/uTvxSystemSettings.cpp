/*
 * Reads and writes the named settings of the BaseSystemSetting table. TSystemSettingValue is one
 * row, and TvxSystemSettings holds every row, read in code order and looked up by trimmed,
 * upper-cased name. Each lookup calls EnsureLoaded first, so the first lookup loads the table. A
 * write goes through TSystemSettingValue::Write, which puts back the earlier text and flag when
 * Update throws. WriteValues makes several writes in one transaction and puts back every value it
 * wrote when any step fails.
 */
#include "uTvxSystemSettings.h"

#include "uTDataService.h"
#include "uTErrors.h"
#include "uTMessages.h"
#include "uTSystemLog.h"

namespace {
const QString kSettingTable = QStringLiteral("BaseSystemSetting");
}

const TTdbTableDef &uTvxSystemSettings::Table()
{
    // A function-local static: built on the first call, then shared by every record and by the
    // loader's select.
    static const TTdbTableDef def(kSettingTable, {KVS_TDB_SYSTEMSETTING(KVS_TDB_COLUMN)}, {QStringLiteral("cCode")});
    return def;
}

TSystemSettingValue::TSystemSettingValue() : TTdbRecord(uTvxSystemSettings::Table())
{
    SetTypeCode(1503);
}

void TSystemSettingValue::Connect()
{
    TTdbRecord::Connect();
    SetTableName(QualifyTableName(kSettingTable));
}

int TSystemSettingValue::AsInteger() const
{
    bool ok = false;
    // Blanks are trimmed first, so " 42 " gives 42, while "4x" or an empty value throws.
    const int v = Value().trimmed().toInt(&ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("'%1' 不是有效的整数").arg(Value()).toStdString());
    return v;
}

void TSystemSettingValue::RowRead(const TTdbRowValues &)
{
    // SetName upper-cases the name, so a row named "MaxRows" matches Find's key "MAXROWS".
    SetName(Name());
}

void TSystemSettingValue::Update()
{
    // An unchanged value writes nothing and logs no audit line.
    if (!Modified())
        return;
    // Only the value: the stored name keeps its letter case.
    WriteColumns({{int(Col::cValue), Value()}});
    // Cleared only after the write succeeds, so a second Update writes nothing. If WriteColumns
    // throws, Modified stays set and no audit line is written.
    SetModified(false);
    WriteLog(QStringLiteral("系统设置修改 Code(") + Code().trimmed() + QLatin1Char(')'));
}

bool TSystemSettingValue::Save()
{
    try {
        Update();
        return true;
    } catch (const std::exception &e) {
        LocalLog().Add(QStringLiteral("Error:系统设置 Code(%1) 保存失败：%2").arg(Code(), QString::fromUtf8(e.what())));
        return false;
    }
}

void TSystemSettingValue::Write(const QString &value)
{
    // The earlier text and flag are taken before SetValue changes them, so the catch below can
    // restore both.
    const QString stored = Value();
    const bool wasModified = Modified();
    SetValue(value);
    try {
        Update();
    } catch (...) {
        StoreValue(int(Col::cValue), stored);
        // The flag is set back to what it was before the call, since the restore above does not
        // decide it.
        SetModified(wasModified);
        throw;
    }
}

TvxSystemSettings::TvxSystemSettings()
{
    SetTypeCode(1504);
}

TvxSystemSettings::~TvxSystemSettings() = default;

void TvxSystemSettings::Connect()
{
    TvxBaseObject::Connect();
    SetTableName(QualifyTableName(kSettingTable));
    // Rows loaded before Connect are given the collection's connection and connected as well.
    for (auto &item : m_items) {
        item->SetConnection(Connection());
        item->Connect();
    }
}

bool TvxSystemSettings::Load(QString &message, QString *details)
{
    message.clear();
    if (details)
        details->clear();
    // Rows are read into a local vector, so a failed read leaves m_items and m_loaded as they
    // were.
    std::vector<std::unique_ptr<TSystemSettingValue>> items;
    try {
        // Ordered by code, so the first match Find meets for a name that occurs twice is the one
        // with the lower code.
        OpenSql(uTvxSystemSettings::Table().SelectSqlHead() + QStringLiteral("1 = 1 ORDER BY cCode"));
        for (DataSet()->First(); !DataSet()->Eof(); DataSet()->Next()) {
            items.push_back(NewConnectedObject<TSystemSettingValue>(Connection()));
            items.back()->ReadRow(DataSet());
        }
        DataSet()->Close();
    } catch (const std::exception &e) {
        DataSet()->Close();
        // DescribeError logs the text with its details.
        const TErrorReport report = DescribeError(QStringLiteral("读取系统设置"), e);
        message = report.text;
        if (details)
            *details = report.details;
        return false;
    }
    // Replacing the vector frees the earlier items, so a pointer an earlier Find returned no
    // longer points to a live item after a reload.
    m_items = std::move(items);
    m_loaded = true;
    return true;
}

bool TvxSystemSettings::Load()
{
    QString message;
    return Load(message);
}

void TvxSystemSettings::EnsureLoaded()
{
    // A failed load leaves m_loaded false, so the next lookup tries the load again.
    if (!m_loaded)
        Load();
}

TSystemSettingValue *TvxSystemSettings::Find(const QString &name)
{
    const QString key = name.trimmed().toUpper();
    EnsureLoaded();
    for (const auto &item : m_items)
        if (item->Name() == key)
            return item.get();
    return nullptr;
}

void TvxSystemSettings::noteMissing(const QString &name, const QString &what)
{
    const QString text = QStringLiteral("系统设置“%1”%2").arg(name.trimmed(), what);
    LogWarning(text);
    try {
        // A failing local log is swallowed, so a missing setting never makes a read throw.
        LocalLog().Add(QStringLiteral("Warning:") + text);
    } catch (...) {
    }
}

QString TvxSystemSettings::GetText(const QString &name)
{
    if (const TSystemSettingValue *v = Find(name))
        return v->AsString();
    noteMissing(name, QStringLiteral("不存在，按空值处理。"));
    return QString();
}

int TvxSystemSettings::GetInteger(const QString &name, int defaultValue)
{
    const TSystemSettingValue *v = Find(name);
    if (!v) {
        noteMissing(name, QStringLiteral("不存在，按 %1 处理。").arg(defaultValue));
        return defaultValue;
    }
    bool ok = false;
    // Unlike AsInteger, a value that is not a number gives the default with a warning instead of
    // an exception.
    const int n = v->AsString().toInt(&ok);
    if (!ok) {
        noteMissing(name, QStringLiteral("不是整数，按 %1 处理。").arg(defaultValue));
        return defaultValue;
    }
    return n;
}

bool TvxSystemSettings::SetValue(const QString &name, const QString &value)
{
    TSystemSettingValue *v = Find(name);
    // An unknown name returns false with no warning, unlike GetText.
    if (!v)
        return false;
    try {
        v->Write(value);
        return true;
    } catch (const std::exception &e) {
        LocalLog().Add(QStringLiteral("Error:系统设置 Code(%1) 保存失败：%2").arg(v->Code(), QString::fromUtf8(e.what())));
        return false;
    }
}

void TvxSystemSettings::WriteValues(const QList<std::pair<QString, QString>> &values)
{
    std::vector<std::pair<TSystemSettingValue *, QString>> written;
    TTransactionGuard transaction(Connection());
    try {
        for (const auto &[name, value] : values) {
            if (TSystemSettingValue *v = Find(name)) {
                // The text held before the write, kept so it can be put back if a later setting or
                // the commit fails.
                const QString stored = v->Value();
                v->Write(value);
                written.emplace_back(v, stored);
            }
        }
        // A failed commit throws, which reaches the restore below like a failed write does.
        if (!transaction.Commit())
            throw EAppError(QStringLiteral("系统设置没有保存。"));
    } catch (...) {
        // The values written before the failing one were rolled back with it.
        for (const auto &[v, stored] : written) {
            v->SetValue(stored);
            // SetValue raises Modified, so the flag is cleared again: the restored text is what
            // the table holds.
            v->SetModified(false);
        }
        throw;
    }
}
