#pragma once

// Group catering: the member groups of the organisation (sex, age, activity level, head count),
// and the one group DRIs row rebuilt from them as the head-count-weighted mean of the matching
// standard rows.

#include "uTdb_OrganzitionMember.h"

#include <memory>
#include <vector>

//! One member group.
class TOrganzitionMember : public Tdb_OrganzitionMember
{
public:
    //! "男" for 1, "女" for 2, empty otherwise.
    QString GetSexText() const;
};

//! The member list, and the member groups held in memory while they are edited.
class TOrganzitionMembers : public Tdb_OrganzitionMembers
{
public:
    TOrganzitionMember *GetItem(int index) const;
    int GetItemCount() const { return int(m_items.size()); }

private:
    friend class TOrganzitionMemberManager;
    std::vector<std::unique_ptr<TOrganzitionMember>> m_items;
};

//! Loads and saves the member groups, and rebuilds the group DRIs row and the head count setting
//! ("ORGANIZATION_MEMBER") from them.
class TOrganzitionMemberManager : public Tdb_OrganzitionMemberManager
{
public:
    TOrganzitionMemberManager();
    ~TOrganzitionMemberManager() override;
    void Connect() override;

    //! The member groups in memory.
    TOrganzitionMembers *Members() const { return m_members.get(); }
    bool Loaded() const { return m_loaded; }

    //! A new cleared member group on the manager's connection; the caller owns it.
    std::unique_ptr<TOrganzitionMember> NewOrganzitionMember();
    //! Appends a new member group to the list in memory; answers its index.
    int AddMember();
    //! Replaces the list in memory with the stored member groups.
    void LoadMembers();
    //! Writes the member groups (flagged ones deleted and dropped from the list, new ones inserted,
    //! changed ones updated), the group row and the head count in one transaction. Refused before
    //! anything is written when no group matches a standard row (the message names them);
    //! otherwise message holds one line per group left out.
    void SaveMembers(QString &message);
    //! Rebuilds the group row and the head count from the member groups in memory (loaded first
    //! when they never were), in one transaction; refused as SaveMembers is.
    void RecomputeGroupDRIs(QString &message);

private:
    void writeGroupRow(bool withMembers, QString &message);

    std::unique_ptr<TOrganzitionMembers> m_members;
    bool m_loaded = false;
};
