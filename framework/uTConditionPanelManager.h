#pragma once

#include <QString>
#include <QStringList>
#include <vector>

//! One registered kind of query condition: its ID, the caption offered in the kind list, and the
//! class name of the panel that edits it (the panels themselves live with the report windows).
struct TConditionTypeInfo
{
    int ID = 0;
    QString Caption;
    QString PanelClass;
};

//! The registry of query-condition kinds, filled once at start-up; the report's condition form
//! asks it for the kind of each condition.
class TConditionPanelManager
{
public:
    //! Replaces caption and class of a registered ID, or appends a new kind.
    void RegisterKind(int id, const QString &caption, const QString &panelClass);
    //! Appends a kind; answers its index.
    int Add(const TConditionTypeInfo &info);
    //! The first kind with that ID, or nullptr.
    const TConditionTypeInfo *FindKind(int id) const;
    //! The kinds in registration order.
    const std::vector<TConditionTypeInfo> &Kinds() const { return m_kinds; }

private:
    std::vector<TConditionTypeInfo> m_kinds;
};

//! The program's registry, created and freed by the application controller; the report windows
//! ask it for the kind of each condition.
extern TConditionPanelManager *ConditionPanelManager;

//! Registers the sixteen kinds of the system (text, number, date, the chooser and list kinds) by
//! their IDs, captions and panel class names, in that order.
void RegisterStandardConditionKinds(TConditionPanelManager &manager);
