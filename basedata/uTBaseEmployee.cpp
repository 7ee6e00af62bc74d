/*
 * Persists an employee as one person record plus two child lists, department links and posts, each
 * kept in its own table whose definition is built once on first use. Load fills only the person;
 * LoadDepartmentLink and LoadWorkRecords fill the child lists separately. Insert, Update and
 * Delete all go through write, which snapshots every key and change mark, runs the person write
 * and then the child writes as one unit, and restores the snapshot when the unit fails. Child rows
 * are soft-deleted through cDeleteFlag, and a child write that matches no row raises.
 * TBaseEmployees lists the live employees, and TBaseEmployeeManager creates, finds and re-files
 * them on its own connection.
 */
#include "uTBaseEmployee.h"

#include "uTBaseSave.h"
#include "uTMessages.h"
#include "uTSession.h"
#include "uTSqlUtils.h"

#include <functional>

const TTdbTableDef &uTBaseEmployee::DepartmentLinkTable()
{
    // The function-local static is built on the first call and shared by every link record
    // afterwards; cID is the key column.
    static const TTdbTableDef def(QStringLiteral("BaseEmployeeDepartment"), {KVS_TDB_BASEEMPLOYEEDEPARTMENT(KVS_TDB_COLUMN)},
                                  {QStringLiteral("cID")});
    return def;
}

const TTdbTableDef &uTBaseEmployee::WorkTable()
{
    static const TTdbTableDef def(QStringLiteral("BaseEmployeeWork"), {KVS_TDB_BASEEMPLOYEEWORK(KVS_TDB_COLUMN)},
                                  {QStringLiteral("cID")});
    return def;
}

namespace {

// Thrown by the child Update and Delete when the write reports zero rows, which means no row has
// the record's key.
[[noreturn]] void raiseMissing()
{
    throw EDataError(EDataError::Category::Other, QStringLiteral("该记录不存在，可能已被删除。"));
}

//! Who changed a link last: the logged-in operator; without one the link keeps its values.
void stampLink(TBaseEmployeeDepartment &link, const TCurrentOperator &op)
{
    if (op.personKey < 0)
        return;
    link.SetOperatorID(op.personKey);
    link.SetOperatorName(op.name);
    link.SetOperateDate(QDate::currentDate());
}

//! The select of links or posts with the department's code and full name and the operator's
//! name; where: the condition on R.
QString withNames(const TvxBaseObject &record, const QString &where)
{
    // The where text is spliced in as plain text, so it may carry ORDER BY and LIMIT, as
    // LoadByEmployee does. The left joins keep a row whose department or operator is missing;
    // those joined names then come back null.
    return QStringLiteral("SELECT R.*, BD.cCode AS cDepartmentCode, BD.cSurname AS cDepartmentName, OP.cShow AS cOperatorName "
                          "FROM %1 R LEFT JOIN %2 BD ON R.cDepartmentID = BD.cID LEFT JOIN %3 OP ON R.cOperatorID = OP.cID "
                          "WHERE %4")
        .arg(record.TableName(), record.QualifyTableName(QStringLiteral("BaseDepartment")),
             record.QualifyTableName(QStringLiteral("BaseLinkMan")), where);
}

} // namespace

// ---------------------------------------------------------------- TBaseEmployeeDepartment

TBaseEmployeeDepartment::TBaseEmployeeDepartment() : TTdbRecord(uTBaseEmployee::DepartmentLinkTable())
{
    SetTypeCode(1422);
    Clear();
}

void TBaseEmployeeDepartment::Connect()
{
    TTdbRecord::Connect();
    // Replaces the bare table name with the qualified one, which withNames reads through
    // TableName() for the FROM clause.
    SetTableName(QualifyTableName(Def().Table()));
}

void TBaseEmployeeDepartment::Update()
{
    // An unmodified record is not written at all. When WriteRow reports 0 rows, no row has this
    // key, and that raises.
    if (Modified() && WriteRow() == 0)
        raiseMissing();
}

void TBaseEmployeeDepartment::Delete()
{
    // Only cDeleteFlag is written and the row stays in the table. This runs whether or not the
    // record is Modified.
    if (WriteColumns({{int(Col::cDeleteFlag), true}}) == 0)
        raiseMissing();
}

void TBaseEmployeeDepartment::Load()
{
    // On a miss the ID becomes -1, so callers can tell that the key had no row.
    if (!LoadFirst(withNames(*this, QStringLiteral("R.cID = :id")), {{QStringLiteral("id"), ID()}}))
        SetID(-1);
}

bool TBaseEmployeeDepartment::LoadByEmployee(int employeeID)
{
    // Deleted links are skipped, and ORDER BY cID LIMIT 1 picks the oldest live one. For example,
    // links 7 (deleted), 9 and 12 give 9.
    return LoadFirst(withNames(*this, QStringLiteral("R.cEmployeeID = :emp AND R.cDeleteFlag = 0 ORDER BY R.cID LIMIT 1")),
                     {{QStringLiteral("emp"), employeeID}});
}

// ---------------------------------------------------------------- TBaseEmployeeWork

TBaseEmployeeWork::TBaseEmployeeWork() : TTdbRecord(uTBaseEmployee::WorkTable())
{
    SetTypeCode(1423);
    Clear();
}

void TBaseEmployeeWork::Connect()
{
    TTdbRecord::Connect();
    SetTableName(QualifyTableName(Def().Table()));
}

void TBaseEmployeeWork::Update()
{
    // Same rule as the link: skipped when unmodified, raises when no row matched.
    if (Modified() && WriteRow() == 0)
        raiseMissing();
}

void TBaseEmployeeWork::Delete()
{
    // Soft delete through the flag column alone, as for links.
    if (WriteColumns({{int(Col::cDeleteFlag), true}}) == 0)
        raiseMissing();
}

void TBaseEmployeeWork::Load()
{
    // A key without a row leaves ID -1.
    if (!LoadFirst(withNames(*this, QStringLiteral("R.cID = :id")), {{QStringLiteral("id"), ID()}}))
        SetID(-1);
}

void TBaseEmployeeWork::Stamp(int operatorKey, const QString &operatorName)
{
    // Sets the fields unconditionally, unlike stampLink; saveWorks calls it only when the operator
    // key is not negative.
    SetOperatorID(operatorKey);
    SetOperatorName(operatorName);
    SetOperateDate(QDate::currentDate());
}

// ---------------------------------------------------------------- TBaseEmployee

struct TBaseEmployee::TState
{
    // The person's full state plus one saved state per link and per post, in list order;
    // restoreState pairs them by index.
    TBaseLinkMan::TAllStates person;
    std::vector<TTdbRecord::TState> links;
    std::vector<TTdbRecord::TState> works;
};

// The person is created here and never replaced, so Person() is never null.
TBaseEmployee::TBaseEmployee() : m_person(std::make_unique<TBaseLinkMan>())
{
    SetTypeCode(2415);
    m_person->SetType(lmtEmployee);
    // The type is set through a setter, so the mark is cleared afterwards; otherwise a fresh
    // employee would report HasChanges.
    m_person->SetModified(false);
}

TBaseEmployee::~TBaseEmployee() = default;

void TBaseEmployee::Connect()
{
    TvxExecuteObject::Connect();
    SetTableName(QualifyTableName(QStringLiteral("BaseLinkMan")));
    // Must follow the base Connect, because the person takes over the connection that call sets
    // up.
    m_person->SetConnection(Connection());
    m_person->Connect();
}

void TBaseEmployee::Clear()
{
    m_person->Clear();
    // Clearing the person also drops its type, so the type is set again and the change mark
    // cleared, as in the constructor.
    m_person->SetType(lmtEmployee);
    m_person->SetModified(false);
    m_links.clear();
    m_works.clear();
}

std::unique_ptr<TBaseEmployeeDepartment> TBaseEmployee::NewDepartmentLink()
{
    auto link = NewConnectedObject<TBaseEmployeeDepartment>(Connection());
    // For a person not yet inserted this key is not final. saveLinks rewrites it on every link,
    // and saveWorks on every new post, before they are written.
    link->SetEmployeeID(m_person->ID());
    // Clearing the mark is enough: saveLinks and saveWorks insert any unstored record that is not
    // flagged, whether or not it is Modified.
    link->SetModified(false);
    return link;
}

std::unique_ptr<TBaseEmployeeWork> TBaseEmployee::NewWorkRecord()
{
    auto work = NewConnectedObject<TBaseEmployeeWork>(Connection());
    work->SetEmployeeID(m_person->ID());
    work->SetModified(false);
    return work;
}

bool TBaseEmployee::LoadDepartmentLink()
{
    m_links.clear();
    auto link = NewDepartmentLink();
    if (link->LoadByEmployee(m_person->ID()))
        m_links.push_back(std::move(link));
    // Answers true whether or not a link was found, so callers check DepartmentLinks to learn the
    // result.
    return true;
}

void TBaseEmployee::LoadWorkRecords()
{
    m_works.clear();
    // This record is used only to supply the table name to withNames; it never enters the list.
    auto reader = NewWorkRecord();
    TClientDataSet ds(Connection());
    ds.SetCommandText(withNames(*reader, QStringLiteral("R.cEmployeeID = :emp AND R.cDeleteFlag = 0 ORDER BY R.cID")));
    ds.SetParam(QStringLiteral("emp"), m_person->ID());
    ds.Open();
    for (; !ds.Eof(); ds.Next()) {
        auto work = NewWorkRecord();
        // Each row gets its own record, so every list entry keeps its own key and change mark.
        work->ReadRow(&ds);
        m_works.push_back(std::move(work));
    }
}

int TBaseEmployee::DepartmentID() const
{
    // The first link without the flag wins. For example, links [flagged, dept 3] and [live, dept
    // 5] give 5.
    for (const auto &link : m_links) {
        if (!link->DeleteFlag())
            return link->DepartmentID();
    }
    return -1;
}

bool TBaseEmployee::HasChanges() const
{
    if (m_person->Modified() || m_person->HasPendingRecords())
        return true;
    const auto pending = [](const auto &list) {
        for (const auto &r : list) {
            // A stored record counts when it is flagged or modified. An unstored one counts unless
            // it is flagged, because saving would insert it. So a new link that is flagged before
            // any save counts for nothing.
            if (r->Stored() ? (r->DeleteFlag() || r->Modified()) : !r->DeleteFlag())
                return true;
        }
        return false;
    };
    return pending(m_links) || pending(m_works);
}

int TBaseEmployee::Load(QString &message)
{
    try {
        // Only the person is loaded; links and posts keep whatever they held until their own loads
        // run.
        if (m_person->LoadPerson())
            return 0;
        message = QStringLiteral("该员工不存在");
    } catch (const std::exception &e) {
        // Any exception ends up as message text with -1; none escapes.
        message = DescribeError(QString(), e).text;
    }
    return -1;
}

TBaseEmployee::TState TBaseEmployee::saveState() const
{
    TState state{m_person->SaveAllStates(), {}, {}};
    for (const auto &link : m_links)
        state.links.push_back(link->SaveState());
    for (const auto &work : m_works)
        state.works.push_back(work->SaveState());
    return state;
}

void TBaseEmployee::restoreState(const TState &state)
{
    m_person->RestoreAllStates(state.person);
    // Pairs states with records by index and stops at the shorter list.
    for (size_t i = 0; i < state.links.size() && i < m_links.size(); ++i)
        m_links[i]->RestoreState(state.links[i]);
    for (size_t i = 0; i < state.works.size() && i < m_works.size(); ++i)
        m_works[i]->RestoreState(state.works[i]);
}

int TBaseEmployee::write(QString &message, const std::function<void()> &writes)
{
    const TState before = saveState();
    // Cleared before every attempt, so WriteError is null after a success.
    m_writeError = nullptr;
    try {
        // RunUnit gets the restore callback, so a failed unit puts back the snapshot taken before
        // any write. The exception then reaches the catch below.
        RunUnit(Connection(), writes, [&] { restoreState(before); }, this);
        return 0;
    } catch (const std::exception &e) {
        message = DescribeError(QString(), e).text;
        // Keeps the original exception so that a form can inspect it through WriteError.
        m_writeError = std::current_exception();
    }
    return -1;
}

void TBaseEmployee::saveLinks()
{
    const TCurrentOperator op = CurrentOperator(Connection());
    // When the person is flagged or deleted, every stored link is soft-deleted and no new link is
    // inserted.
    const bool personGoes = m_person->DeleteFlag() || m_person->Deleted();
    for (const auto &link : m_links) {
        // Set on every link, even those about to be deleted, so links created before the person
        // was inserted get its new key.
        link->SetEmployeeID(m_person->ID());
        link->SetEmployeeCode(m_person->Code());
        link->SetEmployeeName(m_person->Show());
        if (link->Stored()) {
            if (link->DeleteFlag() || personGoes) {
                link->Delete();
            } else if (link->Modified()) {
                stampLink(*link, op);
                link->Update();
            }
        } else if (!link->DeleteFlag() && !personGoes) {
            stampLink(*link, op);
            link->Insert();
        }
    }
}

void TBaseEmployee::saveWorks()
{
    // Looked up once per save. A negative key leaves the operator fields of every post untouched.
    const TCurrentOperator op = CurrentOperator(Connection());
    for (const auto &work : m_works) {
        // Posts do not follow the person's deletion here; only the flag on each post decides.
        if (work->Stored()) {
            if (work->DeleteFlag()) {
                work->Delete();
            } else if (work->Modified()) {
                if (op.personKey >= 0)
                    work->Stamp(op.personKey, op.name);
                work->Update();
            }
        } else if (!work->DeleteFlag()) {
            // Only new posts get the person's key here; stored posts keep theirs.
            work->SetEmployeeID(m_person->ID());
            if (op.personKey >= 0)
                work->Stamp(op.personKey, op.name);
            work->Insert();
        }
    }
}

int TBaseEmployee::Insert(QString &message)
{
    // Reasserted so the row is always stored as an employee, even after a caller changed the type.
    m_person->SetType(lmtEmployee);
    return write(message, [this] {
        // The person goes first, so its key exists before saveLinks and saveWorks copy it onto the
        // children.
        m_person->Insert();
        saveLinks();
        saveWorks();
    });
}

int TBaseEmployee::Update(QString &message)
{
    return write(message, [this] {
        m_person->Update();
        saveLinks();
        saveWorks();
    });
}

int TBaseEmployee::Delete(QString &message)
{
    return write(message, [this] {
        // Posts and links flagged before this call are soft-deleted along with the others;
        // unstored ones are neither inserted nor touched.
        m_person->Delete();
        // The loaded links and posts go with the person; rows never loaded stay as they are.
        for (const auto &link : m_links) {
            if (link->Stored())
                link->Delete();
        }
        for (const auto &work : m_works) {
            if (work->Stored())
                work->Delete();
        }
    });
}

QString EmployeeNodeCaption(const TBaseLinkMan &person)
{
    // Both parts are trimmed before joining. For example, code "0012 " and name " A" give "0012
    // A".
    return person.Code().trimmed() + QLatin1Char(' ') + person.Show().trimmed();
}

// ---------------------------------------------------------------- TBaseEmployees

TBaseEmployees::TBaseEmployees()
{
    SetTypeCode(2414);
}

int TBaseEmployees::Open()
{
    // Only unflagged rows of kind 1 are listed, and the self join adds who last saved each one.
    return OpenWithFilter(QStringLiteral("SELECT E.*, OP.cCode AS cOperatorCode, OP.cShow AS cOperatorName FROM BaseLinkMan E "
                                         "LEFT JOIN BaseLinkMan OP ON E.cOperatorID = OP.cID WHERE E.cDeleteFlag = 0 AND E.cType = 1"),
                          QStringLiteral("E.cCode"));
}

int TBaseEmployees::GetRecordCount()
{
    // Counts with the same conditions as Open, without the operator join.
    return CountWithFilter(QStringLiteral("SELECT Count(cID) AS cRecordCount FROM BaseLinkMan WHERE cDeleteFlag = 0 AND cType = 1"));
}

// ---------------------------------------------------------------- TBaseEmployeeManager

TBaseEmployeeManager::TBaseEmployeeManager() : m_employees(std::make_unique<TBaseEmployees>())
{
    SetTypeCode(2413);
}

void TBaseEmployeeManager::Connect()
{
    TvxBaseObject::Connect();
    SetTableName(QualifyTableName(QStringLiteral("BaseLinkMan")));
    // The list shares the manager's connection and is connected right after it.
    m_employees->SetConnection(Connection());
    m_employees->Connect();
}

std::unique_ptr<TBaseEmployee> TBaseEmployeeManager::NewEmployee()
{
    try {
        // A failure to build or connect the employee is swallowed and reported as nullptr.
        return NewConnectedObject<TBaseEmployee>(Connection());
    } catch (const std::exception &) {
        return nullptr;
    }
}

bool TBaseEmployeeManager::IsCodeUsed(const QString &code, int id)
{
    return ValueExists(Connection(), QStringLiteral("BaseLinkMan"), QStringLiteral("cCode"), code, -1, id, QString(),
                       QStringLiteral("cID"));
}

QString TBaseEmployeeManager::NewCode()
{
    return NewFreeCode(Connection(), QStringLiteral("BaseLinkMan"), QStringLiteral("cCode"));
}

std::unique_ptr<TBaseEmployee> TBaseEmployeeManager::readFound()
{
    const bool found = !DataSet()->Eof();
    // The key is read before Close, because the data set is closed on both paths before the
    // employee loads.
    const int key = found ? DataSet()->FieldByName(QStringLiteral("cID")).AsInteger() : -1;
    DataSet()->Close();
    if (!found)
        return nullptr;
    auto employee = NewEmployee();
    if (!employee)
        return nullptr;
    // Only the key is set; Load then fetches the person by it.
    employee->Person()->SetID(key);
    QString message;
    // The load message is dropped, so a failed load also gives nullptr.
    return employee->Load(message) == 0 ? std::move(employee) : nullptr;
}

std::unique_ptr<TBaseEmployee> TBaseEmployeeManager::FindByCode(const QString &code)
{
    try {
        // The code is trimmed before matching, and only unflagged persons of kind 1 match.
        OpenSql(QStringLiteral("SELECT cID FROM %1 WHERE cType = 1 AND cDeleteFlag = 0 AND cCode = :code").arg(TableName()),
                {{QStringLiteral("code"), code.trimmed()}});
        return readFound();
    } catch (const std::exception &) {
        // Closed here as well, so a failed lookup does not leave the manager's data set open.
        DataSet()->Close();
        return nullptr;
    }
}

std::unique_ptr<TBaseEmployee> TBaseEmployeeManager::FindByID(int personID)
{
    try {
        // Filters only by key and delete flag; the person's kind is not checked in this query.
        OpenSql(QStringLiteral("SELECT cID FROM %1 WHERE cID = :id AND cDeleteFlag = 0").arg(TableName()),
                {{QStringLiteral("id"), personID}});
        return readFound();
    } catch (const std::exception &) {
        DataSet()->Close();
        return nullptr;
    }
}

bool TBaseEmployeeManager::MoveToDepartment(int personID, int departmentID)
{
    auto link = NewConnectedObject<TBaseEmployeeDepartment>(Connection());
    // Only the first live link is changed; any other links keep their departments.
    if (!link->LoadByEmployee(personID))
        return false;
    link->SetDepartmentID(departmentID);
    stampLink(*link, CurrentOperator(Connection()));
    // Update raises when the row no longer exists, and that exception passes to the caller.
    link->Update();
    return true;
}
