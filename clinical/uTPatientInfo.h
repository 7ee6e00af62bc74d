#pragma once

#include "uTdbTable.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <memory>

class TTagCacheManager;

// Columns in the table's order, then the names the list and the load join in.
#define KVS_TDB_PATIENTINFO(X)                   \
    X(cID, Identity, _, ro)                      \
    X(cPatientCode, Text, _, no)                 \
    X(cName, Text, _, no)                        \
    X(cGender, Text, _, no)                      \
    X(cBirth, Date, _, no)                       \
    X(cIDCard, Text, _, no)                      \
    X(cCaseNo, Text, _, no)                      \
    X(cNation, Text, _, no)                      \
    X(cHomeplace, Text, _, no)                   \
    X(cAdd, Text, _, no)                         \
    X(cTel, Text, _, no)                         \
    X(cHeight, Float, _, no)                     \
    X(cWeight, Float, _, no)                     \
    X(cDisease, Text, _, no)                     \
    X(cInUse, Integer, _, no)                    \
    X(cCreatorID, Integer, _, no)                \
    X(cCreatDatetime, DateTime, _, no)           \
    X(cOperatorID, Integer, _, no)               \
    X(cOperatorDatetime, DateTime, _, no)        \
    X(cPinyin, Text, _, no)                      \
    X(cCreator, Text, _, no, TTdbColumn::Joined) \
    X(cOperator, Text, _, no, TTdbColumn::Joined)

namespace uTPatientInfo {
inline constexpr QLatin1String TableName{"TPatientInfo"};
//! The patient rows with the display names of their creator and last operator, for a condition
//! appended with " AND ".
QString SelectSql();
//! The text the quick search matches names against: the trimmed name in upper case followed by
//! its pinyin initials (what the column cPinyin stores is the second half).
QString PinyinInitials(const QString &name);
const TTdbTableDef &Table();
} // namespace uTPatientInfo

//! One patient (table TPatientInfo) with its tags (object type 1). A patient and its tags are
//! saved in one transaction. The p-properties are published so that views can read them by name.
class TPatientInfo : public TTdbRecord
{
    Q_GADGET
    Q_PROPERTY(QString pPatientCode READ pPatientCode WRITE SetPatientCode)
    Q_PROPERTY(QString pName READ pName WRITE SetName)
    Q_PROPERTY(QString pGender READ pGender WRITE SetGender)
    Q_PROPERTY(QDate pBirth READ pBirth WRITE SetBirth)
    Q_PROPERTY(QString pIDCard READ pIDCard WRITE SetIDCard)
    Q_PROPERTY(QString pCaseNo READ pCaseNo WRITE SetCaseNo)
    Q_PROPERTY(QString pNation READ pNation WRITE SetNation)
    Q_PROPERTY(QString pHomeplace READ pHomeplace WRITE SetHomeplace)
    Q_PROPERTY(QString pAdd READ pAdd WRITE SetAdd)
    Q_PROPERTY(QString pTel READ pTel WRITE SetTel)
    Q_PROPERTY(double pHeight READ pHeight WRITE SetHeight)
    Q_PROPERTY(double pWeight READ pWeight WRITE SetWeight)
    Q_PROPERTY(int pInUse READ pInUse WRITE SetInUse)
    Q_PROPERTY(int pCreatorID READ pCreatorID WRITE SetCreatorID)
    Q_PROPERTY(QString pCreator READ pCreator WRITE SetCreator)
    Q_PROPERTY(QDateTime pCreatDatetime READ pCreatDatetime WRITE SetCreatDatetime)
    Q_PROPERTY(int pOperatorID READ pOperatorID WRITE SetOperatorID)
    Q_PROPERTY(QString pOperator READ pOperator WRITE SetOperator)
    Q_PROPERTY(QDateTime pOperatorDatetime READ pOperatorDatetime WRITE SetOperatorDatetime)

public:
    enum class Col { KVS_TDB_PATIENTINFO(KVS_TDB_INDEX) };
    TPatientInfo();
    ~TPatientInfo() override;

    //! Binds the dataset and the tag cache to the connection.
    void Connect() override;
    //! Key -1, texts empty, numbers 0, birth date none, person keys -1, times now, no tags.
    void Clear() override;
    //! Inserts the row (both times now) and links its tags; the audit line follows the commit.
    //! Raises EDataError; the patient then stays unstored and its tag changes stay pending.
    void Insert() override;
    //! When modified: writes the row (creator columns kept, operate time now) and its tag
    //! changes. Raises EDataError; nothing is then written.
    void Update() override;
    //! Refuses a patient with assessment sheets, visit records, menus, dietary recalls or
    //! knowledge hand-outs (EDataError with the reason); otherwise deletes the row and its tag
    //! links. The object keeps its key and fields.
    void Delete() override;
    //! Reads the row of the key (not the tags); without a row only the code is emptied.
    void Load() override;
    //! Reads the current row of a patient list and the patient's tags; at the end of the list
    //! the object is cleared.
    void LoadFromDataSet(TClientDataSet *dataSet) override;
    //! Fills the tag cache with the stored tags (nothing when they cannot be read).
    void LoadTags();

    //! The tag set being edited; a change of it must also set Modified for Update to write it.
    TTagCacheManager *Tags() const { return m_tags.get(); }

    QString pPatientCode() const { return AsText(int(Col::cPatientCode)); }
    //! The code is given by the next-code rule and not tracked as a change.
    void SetPatientCode(const QString &v) { StoreValue(int(Col::cPatientCode), v); }
    KVS_TDB_FIELD(Text, pName, SetName, cName)
    KVS_TDB_FIELD(Text, pGender, SetGender, cGender)
    //! The birth date; a null date means none was given.
    KVS_TDB_FIELD(Date, pBirth, SetBirth, cBirth)
    KVS_TDB_FIELD(Text, pIDCard, SetIDCard, cIDCard)
    KVS_TDB_FIELD(Text, pCaseNo, SetCaseNo, cCaseNo)
    KVS_TDB_FIELD(Text, pNation, SetNation, cNation)
    KVS_TDB_FIELD(Text, pHomeplace, SetHomeplace, cHomeplace)
    KVS_TDB_FIELD(Text, pAdd, SetAdd, cAdd)
    KVS_TDB_FIELD(Text, pTel, SetTel, cTel)
    KVS_TDB_FIELD(Float, pHeight, SetHeight, cHeight)
    KVS_TDB_FIELD(Float, pWeight, SetWeight, cWeight)
    //! 1 = frozen (no further work), 0 = in use.
    KVS_TDB_FIELD(Integer, pInUse, SetInUse, cInUse)
    KVS_TDB_FIELD(Integer, pCreatorID, SetCreatorID, cCreatorID)
    KVS_TDB_FIELD(Text, pCreator, SetCreator, cCreator)
    KVS_TDB_FIELD(DateTime, pCreatDatetime, SetCreatDatetime, cCreatDatetime)
    KVS_TDB_FIELD(Integer, pOperatorID, SetOperatorID, cOperatorID)
    KVS_TDB_FIELD(Text, pOperator, SetOperator, cOperator)
    KVS_TDB_FIELD(DateTime, pOperatorDatetime, SetOperatorDatetime, cOperatorDatetime)
    //! The older free-text condition column: read and written back unchanged.
    KVS_TDB_FIELD(Text, Disease, SetDisease, cDisease)

protected:
    //! The pinyin initials of the name go with every save (the list's quick search reads them).
    void PrepareWrite() override;

private:
    //! Runs the insert or update and writes the tag changes in one transaction.
    void save(bool inserting);
    void refuseDeleteWhen(const QString &sql, const QString &reason);

    std::unique_ptr<TTagCacheManager> m_tags;
};
