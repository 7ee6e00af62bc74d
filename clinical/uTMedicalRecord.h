#pragma once

#include "uTdbTable.h"

#include <QDateTime>
#include <memory>

// Columns in the table's order, then the names the list and the load join in.
#define KVS_TDB_MEDICALRECORD(X)                    \
    X(cID, Identity, _, ro)                         \
    X(cPatientID, Integer, _, no)                   \
    X(cTitle, Text, _, no)                          \
    X(cContent, Text, _, no)                        \
    X(cCreatorID, Integer, _, no)                   \
    X(cCreatDatetime, DateTime, _, no)              \
    X(cOperatorID, Integer, _, no)                  \
    X(cOperatorDatetime, DateTime, _, no)           \
    X(cCreator, Text, _, no, TTdbColumn::Joined)    \
    X(cOperator, Text, _, no, TTdbColumn::Joined)   \
    X(cPatientName, Text, _, no, TTdbColumn::Joined)

namespace uTMedicalRecord {
inline constexpr QLatin1String TableName{"TMedicalRecord"};
//! Visit records with the display names of creator and operator and the patient's name, for a
//! condition appended with " AND ".
QString SelectSql();
const TTdbTableDef &Table();
} // namespace uTMedicalRecord

//! One visit record (table TMedicalRecord): a titled free-text note about one patient, written
//! at a consultation, with its creator and last operator.
class TMedicalRecord : public TTdbRecord
{
public:
    enum class Col { KVS_TDB_MEDICALRECORD(KVS_TDB_INDEX) };
    //! Cleared: key -1, texts empty, person and patient keys -1, both times now.
    TMedicalRecord();

    //! Deletes the row outright.
    void Delete() override;
    //! Inserts the row (both times now); the object takes the new key. Raises EDataError.
    void Insert() override;
    //! Reads the row of the key; without a row the object is cleared.
    void Load() override;
    //! Reads the current row of a visit-record list; at the end of the list the object is cleared.
    void LoadFromDataSet(TClientDataSet *dataSet) override;
    //! When modified: writes title, text, patient and operator (operate time now). Raises EDataError.
    void Update() override;
    //! The query the visit-record report prints: the record with all columns of its patient. The
    //! report layer runs it as it stands, so the only value in it is the record's own key number.
    QString GetPrintSQL() const;

    KVS_TDB_FIELD(Text, Content, SetContent, cContent)
    KVS_TDB_FIELD(DateTime, CreatDatetime, SetCreatDatetime, cCreatDatetime)
    KVS_TDB_FIELD(Integer, CreatorID, SetCreatorID, cCreatorID)
    KVS_TDB_FIELD(DateTime, OperatorDatetime, SetOperatorDatetime, cOperatorDatetime)
    KVS_TDB_FIELD(Integer, OperatorID, SetOperatorID, cOperatorID)
    KVS_TDB_FIELD(Integer, PatientID, SetPatientID, cPatientID)
    KVS_TDB_FIELD(Text, Title, SetTitle, cTitle)
    // The joined display names are not written.
    KVS_TDB_FIELD(Text, Creator, SetCreator, cCreator)
    KVS_TDB_FIELD(Text, Operator, SetOperator, cOperator)
    KVS_TDB_FIELD(Text, PatientName, SetPatientName, cPatientName)
};

//! The visit-record list; its filter selects the records (a patient's, in the clinic view).
class TMedicalRecords : public TvxContainerObject
{
public:
    TMedicalRecords();
    int GetRecordCount() override;
    //! The records the filter selects, oldest first; 0, or -1 on error.
    int Open() override;
    //! Sets the filter to the patient's records and opens them.
    int OpenForPatient(int patientID);
};

//! The visit-record manager: owns the list the clinic view shows and the editor steps through,
//! hands out new records and the title of the next record of the day.
class TMedicalRecordManager : public TvxBaseObject
{
public:
    TMedicalRecordManager();
    ~TMedicalRecordManager() override;
    void Connect() override;

    TMedicalRecords *MedicalRecords() const { return m_list.get(); }
    //! A new record on the manager's connection, cleared; the caller owns it.
    std::unique_ptr<TMedicalRecord> NewMedicalRecord() const;
    //! Today's date "yyyymmdd" followed by the next serial of the day ("001" for the first);
    //! empty when it cannot be read.
    QString GetNewTitle();

private:
    std::unique_ptr<TMedicalRecords> m_list;
};
