/*
 * Keeps the hand-outs of knowledge articles to patients. SelectSql builds one joined query from
 * the hand-out table's stored columns plus the article, the patient and the display names, and
 * Load, LoadSQL and the list's Open each append their condition to it. HandOut inserts a row
 * carrying the article's attachment and reads it back joined. BringFileUpToDate reads the
 * article's attachment as it is now; when it differs from the hand-out's, UpdateFile writes only
 * the attachment, editor and time, and Load then rereads the joined names.
 */
#include "uTPatientKnowledge.h"

#include "uTDateText.h"
#include "uTKnowledge.h"

#include <QStringList>

namespace {

// Each stored column carries the table prefix, so the joined tables' columns of the same name
// (cID, cName) cannot stand in for the hand-out's.
QString handOutColumns()
{
    const TTdbTableDef &def = uTdb_PatientKnowledge::Table();
    QStringList columns;
    for (int i = 0; i < def.ColumnCount(); ++i)
        if (def.IsStored(i))
            columns << QStringLiteral("TPatientKnowledge.") + def.ColumnName(i);
    return columns.join(QStringLiteral(", "));
}

} // namespace

// Built once on the first call and reused afterwards; "WHERE 1 = 1" lets every caller append " AND
// condition" without checking whether a condition came before.
QString uTPatientKnowledge::SelectSql()
{
    // An article whose row is gone has no attachment to offer: -1, as for an article without one.
    static const QString sql =
        QStringLiteral("SELECT ") + handOutColumns()
        + QStringLiteral(", bl1.cShow AS cCreator, bl2.cShow AS cOperator, TPatientInfo.cName, TPatientInfo.cGender, "
                         "TPatientInfo.cCaseNo, TKnowledge.cTitle, TKnowledge.cContent, "
                         "COALESCE(TKnowledge.cFileID, -1) AS originalFileID "
                         "FROM TPatientKnowledge "
                         "LEFT JOIN TKnowledge ON TKnowledge.cID = TPatientKnowledge.cKnowledgeID "
                         "LEFT JOIN TPatientInfo ON TPatientInfo.cID = TPatientKnowledge.cPatientID "
                         "LEFT JOIN BaseLinkMan bl2 ON bl2.cID = TPatientKnowledge.cOperatorID "
                         "LEFT JOIN BaseLinkMan bl1 ON bl1.cID = TPatientKnowledge.cCreatorID "
                         "WHERE 1 = 1");
    return sql;
}

// ---------------------------------------------------------------- TPatientKnowledge

TPatientKnowledge::TPatientKnowledge()
{
    Clear();
}

TPatientKnowledge::~TPatientKnowledge() = default;

void TPatientKnowledge::Load()
{
    LoadFirst(uTPatientKnowledge::SelectSql() + QStringLiteral(" AND TPatientKnowledge.cID = :id"), {{QStringLiteral("id"), ID()}});
}

QString TPatientKnowledge::LoadSQL() const
{
    // The key goes into the text through QString::number, which gives only digits and a sign, so
    // no value but the integer key enters the statement.
    return uTPatientKnowledge::SelectSql() + QStringLiteral(" AND TPatientKnowledge.cID = ") + QString::number(ID());
}

void TPatientKnowledge::Delete()
{
    DeleteRow();
    WriteLog(QStringLiteral("病人相关营养知识删除 ID(%1)").arg(ID()));
}

TFile *TPatientKnowledge::GetFile()
{
    return RetargetFile(m_file, Connection(), cFileID());
}

void TPatientKnowledge::UpdateFile()
{
    // A hand-out that was not modified writes nothing and logs nothing.
    if (!Modified())
        return;
    // One instant serves both the written row and the stored value, so the object's edit time
    // matches the database's.
    const QDateTime now = NowToSecond();
    // Any count but one row, such as zero when the row was deleted elsewhere, raises; the object
    // then keeps its old time and stays modified.
    if (WriteColumns({{int(Col::cOperatorID), cOperatorID()}, {int(Col::cOperatorDatetime), now}, {int(Col::cFileID), cFileID()}})
        != 1)
        throw EDataError(EDataError::Category::Other, QStringLiteral("病人相关营养知识已不存在，没有更新。"));
    StoreValue(int(Col::cOperatorDatetime), now);
    SetModified(false);
    WriteLog(QStringLiteral("病人相关营养知识修改 ID(%1)").arg(ID()));
}

void TPatientKnowledge::BringFileUpToDate(int operatorID)
{
    // The article's attachment read with the hand-out may have been replaced since (through
    // 查看原文, or on another workstation): the hand-out gets the one the article holds now.
    OpenSql(QStringLiteral("SELECT COALESCE(MIN(cFileID), -1) AS cFileID FROM TKnowledge WHERE cID = :id"),
            {{QStringLiteral("id"), cKnowledgeID()}});
    // MIN over no rows gives NULL, so a deleted article reads as -1, the same value SelectSql
    // gives. For example, a hand-out holding file 7 whose article has gone compares 7 with -1, is
    // outdated, and is set to -1.
    StoreValue(int(Col::originalFileID), DataSet()->FieldByName(QStringLiteral("cFileID")).AsInteger());
    DataSet()->Close();
    if (!FileOutdated())
        return;
    SetFileID(originalFileID());
    SetOperatorID(operatorID);
    UpdateFile();
    // The editor's display name follows the stamp.
    Load();
}

// ---------------------------------------------------------------- lists and manager

int TPatientKnowledges::Open()
{
    return OpenWithFilter(uTPatientKnowledge::SelectSql(), QStringLiteral("TPatientKnowledge.cID"));
}

int TPatientKnowledges::OpenForPatient(int patientID)
{
    // The patient key is bound as a parameter, not spliced into the condition.
    SetFilter(TSqlCondition(QStringLiteral("TPatientKnowledge.cPatientID = :patient"), {{QStringLiteral("patient"), patientID}}));
    return Open();
}

std::unique_ptr<TPatientKnowledge> TPatientKnowledgeManager::NewPatientKnowledge() const
{
    auto handOut = NewConnectedObject<TPatientKnowledge>(Connection());
    handOut->Clear();
    return handOut;
}

std::unique_ptr<TPatientKnowledge> TPatientKnowledgeManager::HandOut(int patientID, const TKnowledge &article,
                                                                     int operatorID) const
{
    auto handOut = NewPatientKnowledge();
    handOut->SetPatientID(patientID);
    handOut->SetKnowledgeID(article.ID());
    handOut->SetCreatorID(operatorID);
    handOut->SetOperatorID(operatorID);
    // An article without a file gives -1, which matches SelectSql's originalFileID for it, so a
    // new hand-out is not counted as outdated.
    handOut->SetFileID(article.HasFile() ? article.cFileID() : -1);
    handOut->Insert();
    handOut->WriteLog(QStringLiteral("病人相关营养知识新增 ID(%1)").arg(handOut->ID()));
    // Reading it back fills the joined title, patient and display names that the insert did not
    // set.
    handOut->Load();
    return handOut;
}
