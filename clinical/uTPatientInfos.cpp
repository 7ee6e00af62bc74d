#include "uTPatientInfos.h"

#include "uTPatientInfo.h"

namespace {

bool keyMatches(const QString &key, const QString &code, const QString &nameAndInitials)
{
    return code.startsWith(key) || nameAndInitials.contains(key);
}

} // namespace

TPatientInfos::TPatientInfos()
{
    SetTableName(uTPatientInfo::TableName);
}

int TPatientInfos::GetRecordCount()
{
    return CountWithFilter(QStringLiteral("SELECT Count(cID) AS cRecordCount FROM TPatientInfo WHERE 1 = 1"));
}

int TPatientInfos::Open()
{
    return OpenWithFilter(uTPatientInfo::SelectSql());
}

int TPatientInfos::OpenByID(int id)
{
    SetFilter(TSqlCondition(QStringLiteral("TPatientInfo.cID = :patient"), {{QStringLiteral("patient"), id}}));
    return Open();
}

void TPatientListFilter::Load(const TClientDataSet *list)
{
    m_rows.clear();
    const int code = list->FieldIndex(QStringLiteral("cPatientCode"));
    const int name = list->FieldIndex(QStringLiteral("cName"));
    const int pinyin = list->FieldIndex(QStringLiteral("cPinyin"));
    const int inUse = list->FieldIndex(QStringLiteral("cInUse"));
    if (code < 0 || name < 0 || inUse < 0)
        return;
    m_rows.reserve(list->RecordCount());
    for (int r = 0; r < list->RecordCount(); ++r) {
        const QString upperName = list->Value(r, name).toString().trimmed().toUpper();
        QString initials = pinyin >= 0 ? list->Value(r, pinyin).toString() : QString();
        if (initials.isEmpty() && !upperName.isEmpty())
            initials = uTPatientInfo::PinyinInitials(upperName); // a row written by another program
        m_rows.append({list->Value(r, code).toString().trimmed().toUpper(), upperName + initials,
                       list->Value(r, inUse).toInt() != 0});
    }
}

QList<int> TPatientListFilter::Match(const QString &key, bool showFrozen) const
{
    const QString k = key.trimmed().toUpper();
    QList<int> rows;
    for (int r = 0; r < m_rows.size(); ++r) {
        const Row &row = m_rows.at(r);
        if (row.frozen && !showFrozen)
            continue;
        if (k.isEmpty() || keyMatches(k, row.code, row.nameAndInitials))
            rows.append(r);
    }
    return rows;
}

bool TPatientListFilter::Accepts(const QString &key, bool showFrozen, const QString &code,
                                 const QString &nameAndInitials, int inUse)
{
    if (inUse != 0 && !showFrozen)
        return false;
    const QString k = key.trimmed().toUpper();
    return k.isEmpty() || keyMatches(k, code.trimmed().toUpper(), nameAndInitials);
}
