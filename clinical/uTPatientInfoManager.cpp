/*
 * Works out the next patient number and looks patients up by key for the manager. NewPatientCode
 * follows the code of the newest coded row and falls back to the highest ten-digit code when that
 * code's successor is taken. The manager keeps two patient lists: the one windows show, and a
 * look-up list that GetByID refilters and closes on each call, so the shown list never moves.
 * Connect must run before either list is used.
 */
#include "uTPatientInfoManager.h"

#include "uTObjectHelpers.h"

namespace {

constexpr int kCodeWidth = 10;

// Both "12a" and "-3" raise EDataError, so a hand-written code stops numbering instead of being
// passed over.
qint64 codeNumber(const QString &code)
{
    bool ok = false;
    const qint64 n = code.toLongLong(&ok);
    if (!ok || n < 0)
        throw EDataError(EDataError::Category::Other, QStringLiteral("“%1”不是有效的整数病员编号。").arg(code));
    return n;
}

// Pads with zeros up to kCodeWidth: 42 becomes "0000000042". A number of eleven or more digits
// comes back as it is.
QString padded(qint64 n)
{
    const QString digits = QString::number(n);
    return digits.size() >= kCodeWidth ? digits : QString(kCodeWidth - digits.size(), QLatin1Char('0')) + digits;
}

} // namespace

QString uTPatientInfo::NewPatientCode(TClientConnection *connection)
{
    TClientDataSet ds(connection);
    // Newest row first along the key index; rows without a code are passed over.
    ds.SetCommandText(QStringLiteral("SELECT cPatientCode FROM TPatientInfo WHERE TRIM(cPatientCode) <> '' "
                                     "ORDER BY cID DESC LIMIT 1"));
    ds.Open();
    if (ds.Eof())
        return padded(1);
    // For example, a newest code of "0000000041" gives "0000000042".
    const QString code = padded(codeNumber(ds.Field(0).AsString().trimmed()) + 1);
    // Key -1 excludes no patient, so any row holding the code counts as taken.
    if (!PatientCodeTaken(connection, code, -1))
        return code;
    // Ten-digit codes sort as their numbers do, so the code index gives the highest at once.
    ds.SetCommandText(QStringLiteral("SELECT cPatientCode FROM TPatientInfo WHERE cPatientCode >= :low "
                                     "AND cPatientCode <= :high AND LENGTH(cPatientCode) = :width "
                                     "ORDER BY cPatientCode DESC LIMIT 1"));
    ds.SetParam(QStringLiteral("low"), QString(kCodeWidth, QLatin1Char('0')));
    ds.SetParam(QStringLiteral("high"), QString(kCodeWidth, QLatin1Char('9')));
    ds.SetParam(QStringLiteral("width"), kCodeWidth);
    ds.Open();
    // The length test keeps longer and shorter codes out, so only ten-character codes decide the
    // highest number.
    return padded(codeNumber(ds.Field(0).AsString()) + 1);
}

bool uTPatientInfo::PatientCodeTaken(TClientConnection *connection, const QString &code, int ownID)
{
    TClientDataSet ds(connection);
    ds.SetCommandText(QStringLiteral("SELECT cID FROM TPatientInfo WHERE cPatientCode = :code AND cID <> :id LIMIT 1"));
    ds.SetParam(QStringLiteral("code"), code);
    ds.SetParam(QStringLiteral("id"), ownID);
    ds.Open();
    return !ds.Eof();
}

TPatientInfoManager::TPatientInfoManager()
    : m_list(std::make_unique<TPatientInfos>()), m_lookup(std::make_unique<TPatientInfos>())
{
    SetTableName(uTPatientInfo::TableName);
}

TPatientInfoManager::~TPatientInfoManager() = default;

void TPatientInfoManager::Connect()
{
    TvxBaseObject::Connect();
    // Both lists take the manager's connection, which is why the base Connect runs first.
    for (TPatientInfos *list : {m_list.get(), m_lookup.get()}) {
        list->SetConnection(Connection());
        list->Connect();
    }
}

std::unique_ptr<TPatientInfo> TPatientInfoManager::NewPatientInfo() const
{
    auto patient = NewConnectedObject<TPatientInfo>(Connection());
    patient->Clear();
    return patient;
}

QString TPatientInfoManager::GetNewPatientCode()
{
    return uTPatientInfo::NewPatientCode(Connection());
}

std::unique_ptr<TPatientInfo> TPatientInfoManager::GetByID(int id)
{
    auto patient = NewPatientInfo();
    // If the open fails, the patient stays cleared with key -1. If it finds no row,
    // LoadFromDataSet is at the end of the list and clears the patient as well.
    if (m_lookup->OpenByID(id) == 0)
        patient->LoadFromDataSet(m_lookup->DataSet());
    m_lookup->DataSet()->Close();
    return patient;
}

QString TPatientInfoManager::GetPatientName(int id)
{
    return GetByID(id)->pName();
}
