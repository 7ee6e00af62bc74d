#pragma once

#include "uTPatientInfo.h"
#include "uTPatientInfos.h"

#include <memory>

namespace uTPatientInfo {
//! The next patient number (the rule of TPatientInfoManager::GetNewPatientCode).
QString NewPatientCode(TClientConnection *connection);
//! True when a patient other than ownID holds the code.
bool PatientCodeTaken(TClientConnection *connection, const QString &code, int ownID);
} // namespace uTPatientInfo

//! The patient manager: owns the patient list the patient window shows, hands out patients and
//! the next patient number, and looks patients up by key on a list of its own, so that a look-up
//! never moves or refilters the list a window shows.
class TPatientInfoManager : public TvxBaseObject
{
public:
    TPatientInfoManager();
    ~TPatientInfoManager() override;
    void Connect() override;

    TPatientInfos *PatientInfos() const { return m_list.get(); }

    //! A new patient on the manager's connection, cleared; the caller owns it.
    std::unique_ptr<TPatientInfo> NewPatientInfo() const;
    //! The next patient number: the code of the most recently inserted patient that has one,
    //! plus one, ten digits with leading zeros ("0000000001" for the first patient). When that
    //! number is taken (codes written out of order), the highest ten-digit number plus one. Two
    //! indexed look-ups, whatever the number of patients. Raises EDataError when the code it
    //! follows is not a whole number.
    QString GetNewPatientCode();
    //! The patient of that key with its tags; its key is -1 when there is none.
    std::unique_ptr<TPatientInfo> GetByID(int id);
    //! The name of the patient of that key; empty when there is none.
    QString GetPatientName(int id);

private:
    std::unique_ptr<TPatientInfos> m_list;
    std::unique_ptr<TPatientInfos> m_lookup;
};
