#pragma once

#include "uTvxBaseObject.h"

#include <QDateTime>
#include <memory>

namespace uTMedicalRecord {
inline constexpr QLatin1String TableName{"TMedicalRecord"};
//! Visit records with the display names of creator and operator and the patient's name, for a
//! condition appended with " AND ".
QString SelectSql();
} // namespace uTMedicalRecord

//! One visit record (table TMedicalRecord): a titled free-text note about one patient, written
//! at a consultation, with its creator and last operator.
class TMedicalRecord : public TvxDataObject
{
public:
    TMedicalRecord();

    //! Key -1, texts empty, person and patient keys -1, both times now.
    void Clear() override;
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

    QString Content() const { return m_content; }
    void SetContent(const QString &v) { Assign(m_content, v); }
    QDateTime CreatDatetime() const { return m_creatDatetime; }
    void SetCreatDatetime(const QDateTime &v) { Assign(m_creatDatetime, v); }
    int CreatorID() const { return m_creatorID; }
    void SetCreatorID(int v) { Assign(m_creatorID, v); }
    QDateTime OperatorDatetime() const { return m_operatorDatetime; }
    void SetOperatorDatetime(const QDateTime &v) { Assign(m_operatorDatetime, v); }
    int OperatorID() const { return m_operatorID; }
    void SetOperatorID(int v) { Assign(m_operatorID, v); }
    int PatientID() const { return m_patientID; }
    void SetPatientID(int v) { Assign(m_patientID, v); }
    QString Title() const { return m_title; }
    void SetTitle(const QString &v) { Assign(m_title, v); }
    // The joined display names are plain fields: they are not written.
    QString Creator() const { return m_creator; }
    void SetCreator(const QString &v) { m_creator = v; }
    QString Operator() const { return m_operator; }
    void SetOperator(const QString &v) { m_operator = v; }
    QString PatientName() const { return m_patientName; }
    void SetPatientName(const QString &v) { m_patientName = v; }

private:
    void readRow(TClientDataSet *ds);

    QString m_content;
    QDateTime m_creatDatetime;
    QString m_creator;
    int m_creatorID = -1;
    QString m_operator;
    QDateTime m_operatorDatetime;
    int m_operatorID = -1;
    int m_patientID = -1;
    QString m_patientName;
    QString m_title;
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
