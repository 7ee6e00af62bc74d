#pragma once

#include "wBriefnessMenu.h"

//! "团体膳食食谱": a one-day menu for a group's catering. Each line carries the food's edible
//! part, which raises the raw weight bought (the analysis counts the weight as entered); the menu
//! needs a name, prints its raw weights for the group's head count and is evaluated against the
//! group's DRIs row.
class TfmOrganizationMenu : public TfmBriefnessMenu
{
    Q_OBJECT

public:
    TfmOrganizationMenu(QWidget *owner, TDataObjectRoot *manager, TEditorCallback callback, int rowIndex);

    //! Saves first and previews "OrganizationMenu" with the head count of the setting
    //! ORGANIZATION_MEMBER; a missing or broken head count is reported.
    int PrintRecord(QString &message) override;
    //! Saves, then evaluates the menu against the group's DRIs row.
    void btnNAClick() override;

    //! The head count the prints use; false when the setting is missing or not a whole number.
    static bool HeadCount(int &count);
};
