#pragma once

#include "uTvxBaseObject.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <memory>

class TTagCacheManager;

namespace uTPatientInfo {
inline constexpr QLatin1String TableName{"TPatientInfo"};
//! The patient rows with the display names of their creator and last operator, for a condition
//! appended with " AND ".
QString SelectSql();
//! The text the quick search matches names against: the trimmed name in upper case followed by
//! its pinyin initials (what the column cPinyin stores is the second half).
QString PinyinInitials(const QString &name);
} // namespace uTPatientInfo

//! One patient (table TPatientInfo) with its tags (object type 1). A patient and its tags are
//! saved in one transaction. The p-properties are published so that views can read them by name.
class TPatientInfo : public TvxDataObject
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

    QString pPatientCode() const { return m_patientCode; }
    //! The code is given by the next-code rule and not tracked as a change.
    void SetPatientCode(const QString &v) { m_patientCode = v; }
    QString pName() const { return m_name; }
    void SetName(const QString &v) { Assign(m_name, v); }
    QString pGender() const { return m_gender; }
    void SetGender(const QString &v) { Assign(m_gender, v); }
    //! The birth date; a null date means none was given.
    QDate pBirth() const { return m_birth; }
    void SetBirth(const QDate &v) { Assign(m_birth, v); }
    QString pIDCard() const { return m_idCard; }
    void SetIDCard(const QString &v) { Assign(m_idCard, v); }
    QString pCaseNo() const { return m_caseNo; }
    void SetCaseNo(const QString &v) { Assign(m_caseNo, v); }
    QString pNation() const { return m_nation; }
    void SetNation(const QString &v) { Assign(m_nation, v); }
    QString pHomeplace() const { return m_homeplace; }
    void SetHomeplace(const QString &v) { Assign(m_homeplace, v); }
    QString pAdd() const { return m_add; }
    void SetAdd(const QString &v) { Assign(m_add, v); }
    QString pTel() const { return m_tel; }
    void SetTel(const QString &v) { Assign(m_tel, v); }
    double pHeight() const { return m_height; }
    void SetHeight(double v) { Assign(m_height, v); }
    double pWeight() const { return m_weight; }
    void SetWeight(double v) { Assign(m_weight, v); }
    //! 1 = frozen (no further work), 0 = in use.
    int pInUse() const { return m_inUse; }
    void SetInUse(int v) { Assign(m_inUse, v); }
    int pCreatorID() const { return m_creatorID; }
    void SetCreatorID(int v) { Assign(m_creatorID, v); }
    QString pCreator() const { return m_creator; }
    void SetCreator(const QString &v) { m_creator = v; }
    QDateTime pCreatDatetime() const { return m_creatDatetime; }
    void SetCreatDatetime(const QDateTime &v) { Assign(m_creatDatetime, v); }
    int pOperatorID() const { return m_operatorID; }
    void SetOperatorID(int v) { Assign(m_operatorID, v); }
    QString pOperator() const { return m_operator; }
    void SetOperator(const QString &v) { m_operator = v; }
    QDateTime pOperatorDatetime() const { return m_operatorDatetime; }
    void SetOperatorDatetime(const QDateTime &v) { Assign(m_operatorDatetime, v); }
    //! The older free-text condition column: read and written back unchanged.
    QString Disease() const { return m_disease; }
    void SetDisease(const QString &v) { Assign(m_disease, v); }

private:
    //! The values both the insert and the update write.
    QList<std::pair<QString, QVariant>> writtenValues(const QDateTime &now) const;
    //! Runs the insert or update and writes the tag changes in one transaction.
    void save(const QString &sql, bool inserting);
    void readRow(TClientDataSet *dataSet);
    void refuseDeleteWhen(const QString &sql, const QString &reason);

    std::unique_ptr<TTagCacheManager> m_tags;
    QString m_patientCode;
    QString m_name;
    QString m_gender;
    QDate m_birth;
    QString m_idCard;
    QString m_caseNo;
    QString m_nation;
    QString m_homeplace;
    QString m_add;
    QString m_tel;
    double m_height = 0;
    double m_weight = 0;
    QString m_disease;
    int m_inUse = 0;
    int m_creatorID = -1;
    QString m_creator;
    QDateTime m_creatDatetime;
    int m_operatorID = -1;
    QString m_operator;
    QDateTime m_operatorDatetime;
};
