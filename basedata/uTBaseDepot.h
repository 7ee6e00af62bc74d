#pragma once

#include "uTdbTable.h"

#include <QDateTime>
#include <memory>
#include <vector>

// Columns in the table's order, then the names the loads join in.
#define KVS_TDB_BASEDEPOT(X)                                                   \
    X(cID, Identity, _, ro)                                                    \
    X(cCode, Text, Code, rw)                                                   \
    X(cShortName, Text, ShortName, rw)                                         \
    X(cMnemonicCode, Text, MnemonicCode, rw)                                   \
    X(cName, Text, Name, rw)                                                   \
    X(cCountry, Text, Country, rw)                                             \
    X(cProvince, Text, Province, rw)                                           \
    X(cStreet, Text, Street, rw)                                               \
    X(cPostCode, Text, PostCode, rw)                                           \
    X(cTel, Text, Tel, rw)                                                     \
    X(cFax, Text, Fax, rw)                                                     \
    X(cArea, Float, Area, rw)                                                  \
    X(cAscriptionCount, Integer, AscriptionCount, rw)                          \
    X(cDeleteFlag, Boolean, Deleted, rw)                                       \
    X(cOperatorID, Integer, OperatorID, rw)                                    \
    X(cOperateDateTime, DateTime, OperateDateTime, rw)                         \
    X(cCreateDatetime, DateTime, CreateDatetime, rw, TTdbColumn::InsertOnly)   \
    X(cCreatorID, Integer, CreatorID, rw, TTdbColumn::InsertOnly)              \
    X(cIsLocal, Boolean, IsLocal, rw)                                          \
    X(cOperatorCode, Text, OperatorCode, rw, TTdbColumn::Joined)               \
    X(cOperatorName, Text, OperatorName, rw, TTdbColumn::Joined)               \
    X(cCreatorCode, Text, CreatorCode, rw, TTdbColumn::Joined)                 \
    X(cCreatorName, Text, CreatorName, rw, TTdbColumn::Joined)

#define KVS_TDB_BASEDEPOTKEEPER(X)                                             \
    X(cID, Identity, _, ro)                                                    \
    X(cEmployeeID, Integer, EmployeeID, rw)                                    \
    X(cDepotID, Integer, DepotID, rw)                                          \
    X(cDuty, Text, Duty, rw)                                                   \
    X(cJobState, Text, JobState, rw)                                           \
    X(cRemark, Text, Remark, rw)                                               \
    X(cDeleteFlag, Boolean, Deleted, rw)                                       \
    X(cOperateDatetime, DateTime, OperateDatetime, rw)                         \
    X(cOperatorID, Integer, OperatorID, rw)                                    \
    X(cCreateDatetime, DateTime, CreateDatetime, rw, TTdbColumn::InsertOnly)   \
    X(cCreatorID, Integer, CreatorID, rw, TTdbColumn::InsertOnly)              \
    X(cKeeperCode, Text, KeeperCode, rw, TTdbColumn::Joined)                   \
    X(cKeeperName, Text, KeeperName, rw, TTdbColumn::Joined)

#define KVS_TDB_BASEDEPOTPART(X)                                               \
    X(cID, Identity, _, ro)                                                    \
    X(cCode, Text, Code, rw)                                                   \
    X(cDepotID, Integer, DepotID, rw)                                          \
    X(cShortName, Text, ShortName, rw)                                         \
    X(cMnemonicCode, Text, MnemonicCode, rw)                                   \
    X(cName, Text, Name, rw)                                                   \
    X(cCapacity, Float, Capacity, rw)                                          \
    X(cAscriptionCount, Integer, AscriptionCount, rw)                          \
    X(cDeleteFlag, Boolean, Deleted, rw)                                       \
    X(cOperatorID, Integer, OperatorID, rw)                                    \
    X(cOperateDateTime, DateTime, OperateDateTime, rw)                         \
    X(cCreateDatetime, DateTime, CreateDatetime, rw, TTdbColumn::InsertOnly)   \
    X(cCreatorID, Integer, CreatorID, rw, TTdbColumn::InsertOnly)              \
    X(cDepotCode, Text, DepotCode, rw, TTdbColumn::Joined)                     \
    X(cDepotName, Text, DepotName, rw, TTdbColumn::Joined)

namespace uTBaseDepot {
const TTdbTableDef &Table();
const TTdbTableDef &KeeperTable();
const TTdbTableDef &PartTable();
} // namespace uTBaseDepot

//! One keeper of a depot (BaseDepotKeeper): an employee with a duty and a job state.
class TBaseDepotKeeper : public TTdbRecordOf<TDataObject>
{
public:
    enum class Col { KVS_TDB_BASEDEPOTKEEPER(KVS_TDB_INDEX) };
    TBaseDepotKeeper();
    bool Load() override;
    bool Insert() override;
    bool Update() override;
    //! Soft delete.
    bool Delete() override;

    KVS_TDB_BASEDEPOTKEEPER(KVS_TDB_ACCESSORS)
};

//! One place inside a depot (BaseDepotPart): a code unique among the depot's live places, names
//! and a capacity. A delete gives the code a deletion prefix, so the code is free again.
class TBaseDepotPart : public TTdbRecordOf<TDataObject>
{
public:
    enum class Col { KVS_TDB_BASEDEPOTPART(KVS_TDB_INDEX) };
    TBaseDepotPart();
    bool Load() override;
    bool Insert() override;
    bool Update() override;
    bool Delete() override;

    KVS_TDB_BASEDEPOTPART(KVS_TDB_ACCESSORS)
};

//! A depot (BaseDepot) with its keepers and places. A save writes the depot and every changed
//! keeper and place in one transaction: any failure undoes all of it, gives every record back
//! its key and change mark, and raises EDataError with the text for the operator. Live depot
//! codes are unique, and no two live depots share a name or a short name. A delete marks the
//! depot, its keepers and its places; the codes get their deletion prefixes.
class TBaseDepot : public TTdbRecordOf<TDataObject>
{
public:
    enum class Col { KVS_TDB_BASEDEPOT(KVS_TDB_INDEX) };
    TBaseDepot();
    //! Texts empty, numbers 0, not the company's own depot, no operator or creator, both lists
    //! emptied.
    void Clear() override;
    //! Loads by key with the operator's and creator's code and name (keepers and places not);
    //! false (ID -1) when no row has the key.
    bool Load() override;
    //! True when written; raises otherwise.
    bool Insert() override;
    bool Update() override;
    bool Delete() override;

    static QString DuplicateCodeText() { return QStringLiteral("编码重复，请重新输入编码。"); }
    static QString DuplicateNameText() { return QStringLiteral("该仓库名称或者简称已经存在！"); }

    std::vector<std::unique_ptr<TBaseDepotKeeper>> &Keepers() { return m_keepers; }
    std::vector<std::unique_ptr<TBaseDepotPart>> &Parts() { return m_parts; }
    //! A new keeper of this depot (the caller appends it to Keepers).
    std::unique_ptr<TBaseDepotKeeper> NewKeeper();
    std::unique_ptr<TBaseDepotPart> NewPart();
    //! Refill the lists with the live keepers and places (emptied first); raise.
    void LoadKeepers();
    void LoadParts();
    //! True when a keeper or place was added, changed or marked for deletion.
    bool ChildrenChanged() const;

    KVS_TDB_BASEDEPOT(KVS_TDB_ACCESSORS)

private:
    void checkUnique();
    void saveChildren();
    void write(bool insert, const std::function<void()> &steps);

    std::vector<std::unique_ptr<TBaseDepotKeeper>> m_keepers;
    std::vector<std::unique_ptr<TBaseDepotPart>> m_parts;
};

//! The live depots in code order, with the operator's code and name and "是"/"否" for the
//! company's own depots (cIsLocalShow).
class TBaseDepots : public TvxContainerObject
{
public:
    TBaseDepots();
    void Connect() override;
    int GetRecordCount() override;
    //! 0 opened (also when there is no depot), -1 on failure.
    int Open() override;
};

//! The live places of the live depots in depot and place code order, with the depot's code and
//! short name.
class TBaseDepotPlaces : public TvxContainerObject
{
public:
    int GetRecordCount() override;
    int Open() override;
};

//! Hands out depots and answers the questions about depot codes.
class TBaseDepotManager : public TBaseObject
{
public:
    TBaseDepotManager();
    void Connect() override;
    TBaseDepots *Depots() const { return m_depots.get(); }
    TBaseDepotPlaces *Places() const { return m_places.get(); }

    //! A new depot on the manager's connection; nullptr when it cannot be made.
    std::unique_ptr<TBaseDepot> NewDepot();
    //! True when a depot other than id holds exactly this code (deleted ones included).
    bool IsCodeUsed(const QString &code, int id);
    //! The next free four-digit depot code; "-1" when none is left.
    QString GetNewCode();

private:
    std::unique_ptr<TBaseDepots> m_depots;
    std::unique_ptr<TBaseDepotPlaces> m_places;
};
