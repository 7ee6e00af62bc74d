#pragma once

#include "uTdbTable.h"

#include <QDate>
#include <memory>

// Columns in the table's order, then the names the load joins in.
#define KVS_TDB_BASEDEPARTMENT(X)                      \
    X(cID, Identity, _, ro)                            \
    X(cCode, Text, _, no)                              \
    X(cShortName, Text, _, no)                         \
    X(cMnemonicCode, Text, _, no)                      \
    X(cSurname, Text, _, no)                           \
    X(cLeaderID, Integer, _, no)                       \
    X(cAbstract, Text, _, no)                          \
    X(cRemark, Text, _, no)                            \
    X(cDeleteFlag, Boolean, _, no)                     \
    X(cAscriptionCount, Integer, _, no)                \
    X(cStartTime, Date, _, no)                         \
    X(cEndTime, Date, _, no)                           \
    X(cOperatorID, Integer, _, no)                     \
    X(cOperateDate, Date, _, no)                       \
    X(cOperatorCode, Text, _, no, TTdbColumn::Joined)  \
    X(cOperatorName, Text, _, no, TTdbColumn::Joined)  \
    X(cLeaderCode, Text, _, no, TTdbColumn::Joined)    \
    X(cLeaderName, Text, _, no, TTdbColumn::Joined)

namespace uTBaseDepartment {
const TTdbTableDef &Table();
} // namespace uTBaseDepartment

//! The node kinds of the organisation tree (BaseInfoTree.cCombinedTypeID of tree 5).
enum TOrganizationNodeKind { onkDepartment = 1, onkEmployee = 2 };

//! One department (table BaseDepartment): a four-digit code, a short name, the full name that
//! lists and the organisation tree show, a head (a person) and a founding date. A department is
//! never removed: a delete marks it and gives its code a deletion prefix, so the code is free
//! again. Two live departments never share a name in either name column.
class TBaseDepartment : public TTdbRecord
{
public:
    enum class Col { KVS_TDB_BASEDEPARTMENT(KVS_TDB_INDEX) };
    TBaseDepartment();
    void Connect() override;
    //! No head, no operator, texts empty, today as founding, creation and operate date.
    void Clear() override;
    //! Loads by key with the operator's and the head's code and name; a key without a row
    //! leaves a cleared record (ID -1): the department is not found.
    void Load() override;
    //! Refuses a short or full name a live department holds in either column
    //! ("该部门名称已经存在！"), letter case and surrounding blanks ignored.
    void Insert() override;
    //! Writes only when Modified (with the same name check); raises when no row has the key.
    void Update() override;
    //! Soft delete with the deleted-code prefix; raises when no row has the key.
    void Delete() override;
    //! What the operator is told once a department is saved.
    static QString SavedText() { return QStringLiteral("部门信息保存数据成功！"); }

    KVS_TDB_FIELD(Text, Code, SetCode, cCode)
    KVS_TDB_FIELD(Text, ShortName, SetShortName, cShortName)
    KVS_TDB_FIELD(Text, MnemonicCode, SetMnemonicCode, cMnemonicCode)
    //! The full name, shown in lists and in the tree.
    KVS_TDB_FIELD(Text, Surname, SetSurname, cSurname)
    //! The head's person key; 0 or -1 for none.
    KVS_TDB_FIELD(Integer, LeaderID, SetLeaderID, cLeaderID)
    KVS_TDB_FIELD(Text, Abstract, SetAbstract, cAbstract)
    KVS_TDB_FIELD(Text, Remark, SetRemark, cRemark)
    KVS_TDB_FIELD(Boolean, Deleted, SetDeleted, cDeleteFlag)
    KVS_TDB_FIELD(Date, StartTime, SetStartTime, cStartTime)
    KVS_TDB_FIELD(Integer, OperatorID, SetOperatorID, cOperatorID)
    KVS_TDB_FIELD(Date, OperateDate, SetOperateDate, cOperateDate)
    int AscriptionCount() const { return AsInteger(int(Col::cAscriptionCount)); }
    QDate EndTime() const { return AsDate(int(Col::cEndTime)); }
    // Joined by Load.
    KVS_TDB_FIELD(Text, OperatorCode, SetOperatorCode, cOperatorCode)
    KVS_TDB_FIELD(Text, OperatorName, SetOperatorName, cOperatorName)
    KVS_TDB_FIELD(Text, LeaderCode, SetLeaderCode, cLeaderCode)
    KVS_TDB_FIELD(Text, LeaderName, SetLeaderName, cLeaderName)

private:
    void checkNames();
};

//! The caption of a department's node in the organisation tree: code, a blank, full name.
QString DepartmentNodeCaption(const TBaseDepartment &department);

//! The live departments in code order, with the code and name of who saved each last.
class TBaseDepartments : public TvxContainerObject
{
public:
    TBaseDepartments();
    void Connect() override;
    int GetRecordCount() override;
    //! 0 opened, -1 on failure.
    int Open() override;
};

//! Hands out department objects and answers the questions about codes and members.
class TBaseDepartmentManager : public TvxBaseObject
{
public:
    TBaseDepartmentManager();
    void Connect() override;
    TBaseDepartments *Departments() const { return m_departments.get(); }

    //! A new department on the manager's connection; nullptr when it cannot be made.
    std::unique_ptr<TBaseDepartment> NewDepartment();
    //! True when a department other than id holds exactly this code (deleted ones included).
    bool IsCodeUsed(const QString &code, int id);
    //! The next free four-digit department code; "-1" when none is left.
    QString NewCode();
    //! True while a live person is filed in the department by a live link.
    bool HasLiveEmployees(int departmentID);

private:
    std::unique_ptr<TBaseDepartments> m_departments;
};
