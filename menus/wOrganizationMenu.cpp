/*
 * Organization variant of the one-day menu form, built with bmkOrganization. Printing takes the
 * head count from the ORGANIZATION_MEMBER system setting, and the nutrition button passes the menu
 * together with the stored group DRIs row to the assessment wizard. Both actions first require the
 * menu to be saved.
 */
#include "wOrganizationMenu.h"
#include "ui_wBriefnessMenu.h"

#include "uTBriefnessMenu.h"
#include "uTDRIs.h"
#include "uTMessages.h"
#include "uTSession.h"
#include "uTvxEngine.h"
#include "uTvxSystemSettings.h"
#include "wNutritionalAssessmentWizard.h"

namespace {
const QString kHeadCount = QStringLiteral("ORGANIZATION_MEMBER");
} // namespace

TfmOrganizationMenu::TfmOrganizationMenu(QWidget *owner, TDataObjectRoot *manager, TEditorCallback callback, int rowIndex)
    : TfmBriefnessMenu(owner, manager, std::move(callback), rowIndex, bmkOrganization, nullptr)
{
    FormCreate();
    InitForm();
}

bool TfmOrganizationMenu::HeadCount(int &count)
{
    TvxEngine *engine = TvxEngine::Current();
    TvxSystemSettings *settings = engine ? engine->Settings() : nullptr;
    // The settings are loaded before the lookup, so a lookup made before they are loaded can still
    // find the value.
    if (settings)
        settings->EnsureLoaded();
    TSystemSettingValue *value = settings ? settings->Find(kHeadCount) : nullptr;
    bool ok = false;
    // " 120 " gives 120 and true. A missing setting, or a value such as "12a", gives 0 and false.
    count = value ? value->Value().trimmed().toInt(&ok) : 0;
    return ok;
}

int TfmOrganizationMenu::PrintRecord(QString &message)
{
    // If the menu is not saved, printing stops with 0 and no error message.
    if (!savedFor(QStringLiteral("打印")))
        return 0;
    int members = 0;
    if (!HeadCount(members)) {
        message = QStringLiteral("系统设置“%1”没有团体人数（应为整数），不能打印团体膳食食谱。").arg(kHeadCount);
        return -1;
    }
    QString sql;
    Menu()->GetOrganizationPrintSQL(members, sql);
    return ReportPrinting::Print(QStringLiteral("OrganizationMenu"), sql, message);
}

void TfmOrganizationMenu::btnNAClick()
{
    if (!Ui()->btnNA->isEnabled() || !savedWithMessageFor(QStringLiteral("营养评价"), Menu()))
        return;
    TvxEngine *engine = TvxEngine::Current();
    std::unique_ptr<TDRIsManager> manager = engine ? engine->NewObject<TDRIsManager>() : nullptr;
    std::unique_ptr<TDRIs> group = manager ? manager->GetByType(dtGroup) : nullptr;
    // Without a group row (no members saved yet) the wizard asks for the standard itself.
    if (!group) {
        group = NewConnectedObject<TDRIs>(Menu()->Connection());
        group->Clear();
    }
    // The wizard gets raw pointers; group's unique_ptr keeps the row alive until the wizard call
    // returns.
    ShowNutritionalAssessmentWizard(nullptr, Menu(), group.get());
}
