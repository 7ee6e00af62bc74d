#pragma once

// Knowledge articles handed out to patients. A hand-out always shows the article's current title
// and body; only the attachment is kept as it was when the article was handed out, until the
// hand-out is brought up to date.

#include "uTObjectHelpers.h"
#include "uTdb_PatientKnowledge.h"

#include <memory>

class TFile;
class TKnowledge;

namespace uTPatientKnowledge {
//! The hand-outs with their article's title, body and current attachment, the patient's name,
//! sex and case number, and the display names of creator and last editor; for a condition
//! appended with " AND ". Every column has its own name: the hand-out's keys and times are not
//! shadowed by the patient's or the article's.
QString SelectSql();
} // namespace uTPatientKnowledge

//! One hand-out (table TPatientKnowledge) read together with its patient and article.
class TPatientKnowledge : public Tdb_PatientKnowledge
{
public:
    TPatientKnowledge();
    ~TPatientKnowledge() override;

    //! Reads the hand-out of the ID with its patient and article; no row: ID -1.
    void Load() override;
    //! The query the "PatientKnowledge" report prints: the hand-out of the current ID with the
    //! patient's name, sex and case number and the article's title and body. The report layer runs
    //! it as it stands: the only value in it is the key.
    QString LoadSQL() const;
    //! Deletes the hand-out outright (the article and its file stay). Raises EDataError.
    void Delete() override;
    //! Reads the current row of the joined list; at its end only the ID becomes -1.
    void LoadFromList(TClientDataSet *dataSet) { ReadCurrentRow(dataSet); }

    //! True when cFileID names a stored file (keys start at 1).
    bool HasFile() const { return cFileID() > 0; }
    //! The attachment as handed out (owned; see RetargetFile).
    TFile *GetFile();
    //! The article's attachment is no longer the one handed out (replaced or removed).
    bool FileOutdated() const { return cFileID() != originalFileID(); }
    //! Writes the attachment and the editor of a modified hand-out (the edit time as now);
    //! nothing else is written. Raises EDataError.
    void UpdateFile();
    //! Brings the attachment up to the one the article holds when called (read from the article
    //! then, not the one read with the hand-out), stamped with the operator's person key, and
    //! writes it (UpdateFile). Nothing is written when the attachment is current.
    void BringFileUpToDate(int operatorID);

    KVS_TDB_GET(Text, PatientName, cName)
    KVS_TDB_GET(Text, Operator, cOperator)
    KVS_TDB_GET(Text, Title, cTitle)
    KVS_TDB_GET(Text, Creator, cCreator)
    KVS_TDB_GET(Text, Content, cContent)
    KVS_TDB_GET(Integer, OriginalFileID, originalFileID)

private:
    std::unique_ptr<TFile> m_file;
};

//! The joined list of hand-outs; the clinic view filters it by patient.
class TPatientKnowledges : public Tdb_PatientKnowledges
{
public:
    //! The hand-outs the filter selects, in the order they were handed out; 0, or -1 on error.
    int Open() override;
    //! Sets the filter to the patient's hand-outs and opens them.
    int OpenForPatient(int patientID);
};

//! The hand-out manager: besides the generated list it owns the joined list business code opens,
//! and hands out new hand-outs.
class TPatientKnowledgeManager : public TSecondListManager<Tdb_PatientKnowledgeManager, TPatientKnowledges>
{
public:
    TPatientKnowledges *PatientKnowledges() const { return SecondList(); }
    //! A new hand-out on the manager's connection, cleared; the caller owns it.
    std::unique_ptr<TPatientKnowledge> NewPatientKnowledge() const;
    //! Hands the stored article out to the patient: a new row with the article's current
    //! attachment, created and edited by the operator now. Answers the hand-out, read back with
    //! its joined values. Raises EDataError.
    std::unique_ptr<TPatientKnowledge> HandOut(int patientID, const TKnowledge &article, int operatorID) const;
};
