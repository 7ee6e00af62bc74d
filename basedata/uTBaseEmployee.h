#pragma once

#include "uTBaseLinkMan.h"
#include "uTdbTable.h"

#include <QDate>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

// Columns in the table's order, then the names the loads join in.
#define KVS_TDB_BASEEMPLOYEEDEPARTMENT(X)                \
    X(cID, Identity, _, ro)                              \
    X(cEmployeeID, Integer, _, no)                       \
    X(cDepartmentID, Integer, _, no)                     \
    X(cJob, Text, _, no)                                 \
    X(cJobState, Text, _, no)                            \
    X(cRemark, Text, _, no)                              \
    X(cDeleteFlag, Boolean, _, no)                       \
    X(cOperatorID, Integer, _, no)                       \
    X(cOperateDate, Date, _, no)                         \
    X(cEmployeeCode, Text, _, no, TTdbColumn::Joined)    \
    X(cEmployeeName, Text, _, no, TTdbColumn::Joined)    \
    X(cDepartmentCode, Text, _, no, TTdbColumn::Joined)  \
    X(cDepartmentName, Text, _, no, TTdbColumn::Joined)  \
    X(cOperatorName, Text, _, no, TTdbColumn::Joined)

#define KVS_TDB_BASEEMPLOYEEWORK(X)                      \
    X(cID, Identity, _, ro)                              \
    X(cEmployeeID, Integer, _, no)                       \
    X(cDepartmentID, Integer, _, no)                     \
    X(cStartTime, Date, _, no)                           \
    X(cEndTime, Date, _, no)                             \
    X(cDuty, Text, _, no)                                \
    X(cBehave, Text, _, no)                              \
    X(cInfoSource, Text, _, no)                          \
    X(cRemark, Text, _, no, TTdbColumn::Untrimmed)       \
    X(cDeleteFlag, Boolean, _, no)                       \
    X(cOperatorID, Integer, _, no)                       \
    X(cOperateDate, Date, _, no)                         \
    X(cDepartmentCode, Text, _, no, TTdbColumn::Joined)  \
    X(cDepartmentName, Text, _, no, TTdbColumn::Joined)  \
    X(cOperatorName, Text, _, no, TTdbColumn::Joined)

namespace uTBaseEmployee {
const TTdbTableDef &DepartmentLinkTable();
const TTdbTableDef &WorkTable();
} // namespace uTBaseEmployee

//! An employee's link to a department (BaseEmployeeDepartment). The editors use the first live
//! link; the record's own delete flag marks it for deletion at the employee's next save.
class TBaseEmployeeDepartment : public TTdbRecord
{
public:
    enum class Col { KVS_TDB_BASEEMPLOYEEDEPARTMENT(KVS_TDB_INDEX) };
    TBaseEmployeeDepartment();
    void Connect() override;
    void Insert() override { InsertRow(); }
    //! Writes when Modified; raises when no row has the key.
    void Update() override;
    //! Soft delete; raises when no row has the key.
    void Delete() override;
    //! Loads by key with the joined names; a key without a row leaves ID -1.
    void Load() override;
    //! The employee's first live link (in the order they were made); false when there is none.
    bool LoadByEmployee(int employeeID);

    KVS_TDB_FIELD(Integer, EmployeeID, SetEmployeeID, cEmployeeID)
    KVS_TDB_FIELD(Integer, DepartmentID, SetDepartmentID, cDepartmentID)
    //! The post (a "Duty" dictionary text).
    KVS_TDB_FIELD(Text, Job, SetJob, cJob)
    KVS_TDB_FIELD(Text, JobState, SetJobState, cJobState)
    KVS_TDB_FIELD(Text, Remark, SetRemark, cRemark)
    KVS_TDB_FIELD(Integer, OperatorID, SetOperatorID, cOperatorID)
    KVS_TDB_FIELD(Date, OperateDate, SetOperateDate, cOperateDate)
    KVS_TDB_FIELD(Text, EmployeeCode, SetEmployeeCode, cEmployeeCode)
    KVS_TDB_FIELD(Text, EmployeeName, SetEmployeeName, cEmployeeName)
    KVS_TDB_FIELD(Text, DepartmentCode, SetDepartmentCode, cDepartmentCode)
    KVS_TDB_FIELD(Text, DepartmentName, SetDepartmentName, cDepartmentName)
    KVS_TDB_FIELD(Text, OperatorName, SetOperatorName, cOperatorName)
};

//! One post an employee held inside the organisation (BaseEmployeeWork); the person's work
//! elsewhere is TBaseLinkWork.
class TBaseEmployeeWork : public TTdbRecord
{
public:
    enum class Col { KVS_TDB_BASEEMPLOYEEWORK(KVS_TDB_INDEX) };
    TBaseEmployeeWork();
    void Connect() override;
    void Insert() override { InsertRow(); }
    void Update() override;
    void Delete() override;
    void Load() override;

    KVS_TDB_FIELD(Integer, EmployeeID, SetEmployeeID, cEmployeeID)
    KVS_TDB_FIELD(Integer, DepartmentID, SetDepartmentID, cDepartmentID)
    KVS_TDB_FIELD(Date, StartTime, SetStartTime, cStartTime)
    KVS_TDB_FIELD(Date, EndTime, SetEndTime, cEndTime)
    KVS_TDB_FIELD(Text, Duty, SetDuty, cDuty)
    KVS_TDB_FIELD(Text, Behave, SetBehave, cBehave)
    KVS_TDB_FIELD(Text, InfoSource, SetInfoSource, cInfoSource)
    KVS_TDB_FIELD(Text, Remark, SetRemark, cRemark)
    KVS_TDB_FIELD(Integer, OperatorID, SetOperatorID, cOperatorID)
    KVS_TDB_FIELD(Date, OperateDate, SetOperateDate, cOperateDate)
    KVS_TDB_FIELD(Text, DepartmentCode, SetDepartmentCode, cDepartmentCode)
    KVS_TDB_FIELD(Text, DepartmentName, SetDepartmentName, cDepartmentName)
    KVS_TDB_FIELD(Text, OperatorName, SetOperatorName, cOperatorName)
    //! Puts the operator on a record that is about to be written: key, name and today.
    void Stamp(int operatorKey, const QString &operatorName);
};

//! An employee: a person of kind 1 with the person's records, the department link and the posts
//! inside the organisation. Load, Insert, Update and Delete answer 0, or -1 with the reason in
//! the message; each writes everything or nothing, and after a failure every key and change mark
//! is as it was, so that the save can be tried again.
class TBaseEmployee : public TvxExecuteObject
{
public:
    TBaseEmployee();
    ~TBaseEmployee() override;
    void Connect() override;

    TBaseLinkMan *Person() const { return m_person.get(); }
    TLinkRecordList<TBaseEmployeeDepartment> &DepartmentLinks() { return m_links; }
    TLinkRecordList<TBaseEmployeeWork> &WorkRecords() { return m_works; }

    //! The person cleared to a new employee, without links or posts.
    void Clear() override;
    //! A new link for this employee (the caller adds it to DepartmentLinks).
    std::unique_ptr<TBaseEmployeeDepartment> NewDepartmentLink();
    //! A new post for this employee (the caller adds it to WorkRecords).
    std::unique_ptr<TBaseEmployeeWork> NewWorkRecord();
    //! Refills DepartmentLinks with the first live link, when there is one.
    bool LoadDepartmentLink();
    //! Refills WorkRecords with the live posts, in the order they were entered. Raises.
    void LoadWorkRecords();
    //! The department of the first link that is not marked for deletion; -1 when none.
    int DepartmentID() const;
    //! True when a save would write something: the person, one of its records, a link or a post
    //! was changed, added or marked for deletion.
    bool HasChanges() const;

    //! Loads the person by its key; -1 "该员工不存在" when no person has the key.
    int Load(QString &message) override;
    int Insert(QString &message) override;
    int Update(QString &message) override;
    //! Deletes the person (its code gets the deletion prefix) and the loaded links and posts.
    int Delete(QString &message) override;
    //! The error the last Insert, Update or Delete failed on (null after a success), for a form
    //! that words it itself: a refused value's field is the form's to name.
    std::exception_ptr WriteError() const { return m_writeError; }

private:
    struct TState;
    TState saveState() const;
    void restoreState(const TState &state);
    int write(QString &message, const std::function<void()> &writes);
    void saveLinks();
    void saveWorks();

    std::unique_ptr<TBaseLinkMan> m_person;
    std::exception_ptr m_writeError;
    TLinkRecordList<TBaseEmployeeDepartment> m_links;
    TLinkRecordList<TBaseEmployeeWork> m_works;
};

//! The caption of an employee's node in the organisation tree: code, a blank, display name.
QString EmployeeNodeCaption(const TBaseLinkMan &person);

//! The live employees with the code and name of who saved each last.
class TBaseEmployees : public TContainerObject
{
public:
    TBaseEmployees();
    int GetRecordCount() override;
    //! 0 opened, -1 on failure.
    int Open() override;
};

//! Hands out employees, checks codes in the code space employees share with contact persons,
//! finds an employee by code and moves one to another department.
class TBaseEmployeeManager : public TvxBaseObject
{
public:
    TBaseEmployeeManager();
    void Connect() override;
    TBaseEmployees *Employees() const { return m_employees.get(); }

    //! A new employee on the manager's connection (person kind 1); nullptr when it cannot be made.
    std::unique_ptr<TBaseEmployee> NewEmployee();
    //! True when a person of either kind other than id holds exactly this code (deleted included).
    bool IsCodeUsed(const QString &code, int id);
    //! The next free four-digit person code; "-1" when none is left.
    QString NewCode();
    //! The live employee with that code (blanks around it ignored), its person loaded; nullptr
    //! when none. Contact persons and deleted employees are not found.
    std::unique_ptr<TBaseEmployee> FindByCode(const QString &code);
    //! The loaded employee of a person key; nullptr when the key has no live employee.
    std::unique_ptr<TBaseEmployee> FindByID(int personID);
    //! Files the employee in another department: its first live link takes the department.
    //! False when the employee has no live link. Raises on database errors.
    bool MoveToDepartment(int personID, int departmentID);

private:
    std::unique_ptr<TBaseEmployee> readFound();
    std::unique_ptr<TBaseEmployees> m_employees;
};
