/*
 * Implements the account administration dialogs. The group property form edits a group's name and
 * description and adds or removes its members. Two pickers copy chosen operators or groups from a
 * database list into a second list and hand them back as unsaved memberships. The account form
 * edits an operator, its role bits and its group memberships. Membership changes are written to
 * the database as soon as they are made, one row per pick, whereas group and account fields are
 * written only by OK or Save. Each Show function builds its form on the stack, fills it from the
 * object passed in and returns the result of exec.
 */
#include "wAuthorizeForms.h"

#include "ui_wAuthorizeGroupProperty.h"
#include "ui_wBaseAuthorize.h"
#include "ui_wGroupAddOperator.h"
#include "ui_wOperatorAddGroup.h"
#include "uTAppController.h"
#include "uTBaseAuthorizeGroup.h"
#include "uTBaseAuthorizeManager.h"
#include "uTBaseEmployee.h"
#include "uTDataService.h"
#include "uTMessages.h"
#include "uTPrivilege.h"
#include "uTSystemUtilities.h"
#include "uTUser.h"
#include "uTvxEngine.h"
#include "wFormEntry.h"
#include "wSubBaseService.h"

#include <QListWidget>

namespace {
const QString kCaption = QStringLiteral("提示");

// Every item keeps its record key in Qt::UserRole. Removal and collection read the key back from
// there, never from the caption.
QListWidgetItem *addItem(QListWidget *list, const QString &text, int key)
{
    auto *item = new QListWidgetItem(text, list);
    item->setData(Qt::UserRole, key);
    return item;
}

void copySelected(QListWidget *from, QListWidget *to)
{
    // No check is made against the right list, so choosing the same row twice gives two entries.
    // The callers skip keys that the group or account already holds.
    for (QListWidgetItem *item : from->selectedItems())
        addItem(to, item->text(), item->data(Qt::UserRole).toInt());
}
} // namespace

// ---------------------------------------------------------------- group property

TfmAuthorizeGroupProperty::TfmAuthorizeGroupProperty(QWidget *owner)
    : TBaseForm(owner), ui(std::make_unique<Ui::TfmAuthorizeGroupProperty>())
{
    ui->setupUi(this);
    ui->edtAGName->setProperty("tag", -1);
    connect(ui->btnAdd, &QPushButton::clicked, this, Guarded(this, &TfmAuthorizeGroupProperty::btnAddClick));
    // 添加 opens the picker of the operators to add.
    MarkOpensWindow(ui->btnAdd);
    connect(ui->btnDelete, &QPushButton::clicked, this, Guarded(this, &TfmAuthorizeGroupProperty::btnDeleteClick));
    connect(ui->btnOK, &QPushButton::clicked, this, Guarded(this, &TfmAuthorizeGroupProperty::btnOKClick));
    MarkEnterStep(ui->btnOK);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfmAuthorizeGroupProperty::~TfmAuthorizeGroupProperty() = default;

void TfmAuthorizeGroupProperty::SetGroup(TBaseAuthorizeGroup *group)
{
    m_group = group;
    ui->lvOperator->clear();
    // Only a stored group (ID above 0) is reloaded with its members. A new group shows whatever
    // the object already holds.
    if (group->ID() > 0) {
        group->Load();
        group->LoadOperators();
    }
    ui->edtAGName->setText(group->GroupName().trimmed());
    ui->edtAGDesc->setText(group->GroupDesc().trimmed());
    for (const auto &member : group->Operators())
        listMember(*member);
    // Membership rows take the group's ID, so adding and removing members stay disabled until the
    // group has been saved.
    const bool stored = group->ID() > 0;
    ui->btnAdd->setEnabled(stored);
    ui->btnDelete->setEnabled(stored);
}

void TfmAuthorizeGroupProperty::listMember(const TBaseOperator_Group &member)
{
    addItem(ui->lvOperator, QStringLiteral("%1(%2)").arg(member.OperatorName().trimmed(), member.OperatorAccount().trimmed()),
            member.OperatorID());
}

void TfmAuthorizeGroupProperty::AddOperators(const AdminForms::TMembershipList &chosen)
{
    for (const auto &pick : chosen) {
        // A pick whose operator is already a member is skipped, and nothing is written for it.
        if (m_group->IndexOfOperator(pick->OperatorID()) >= 0)
            continue;
        // The member is appended before it is inserted. On failure, pop_back drops this same last
        // entry and the loop stops, so earlier picks stay inserted and listed.
        TBaseOperator_Group *member = m_group->AddOperator();
        member->SetGroupID(m_group->ID());
        member->SetOperatorID(pick->OperatorID());
        try {
            member->Insert();
            // The member was given only the two keys; Load runs before listMember reads its name
            // and account for the caption.
            member->Load();
        } catch (const std::exception &e) {
            m_group->Operators().pop_back();
            ShowError(kCaption, QStringLiteral("添加权限组成员"), e);
            return;
        }
        listMember(*member);
    }
}

void TfmAuthorizeGroupProperty::btnAddClick()
{
    AdminForms::TMembershipList chosen;
    if (AdminForms::ShowGroupAddOperatorForm(chosen, this) == QDialog::Accepted)
        AddOperators(chosen);
}

void TfmAuthorizeGroupProperty::btnDeleteClick()
{
    // With fewer than two members listed, removal is refused, so this form never empties any
    // group, not only the administrators' group that the message names.
    if (ui->lvOperator->count() < 2) {
        Messages().Show(TMessageSink::Kind::Information, kCaption, QStringLiteral("为了系统管理需要，管理员组必须保留一位操作员。"));
        return;
    }
    QListWidgetItem *item = ui->lvOperator->currentItem();
    if (!item)
        return;
    // The current item is matched to a member through its stored operator key. With no current
    // item, or no matching member, nothing happens.
    const int at = m_group->IndexOfOperator(item->data(Qt::UserRole).toInt());
    if (at < 0)
        return;
    try {
        // The row is deleted first. Only after that succeeds are the entry and the list item
        // removed, so a failure leaves the list and the group in step.
        m_group->Operators()[size_t(at)]->Delete();
    } catch (const std::exception &e) {
        ShowError(kCaption, QStringLiteral("移出权限组成员"), e);
        return;
    }
    m_group->Operators().erase(m_group->Operators().begin() + at);
    delete item;
}

void TfmAuthorizeGroupProperty::btnOKClick()
{
    QString message;
    const QString name = ui->edtAGName->text().trimmed();
    // A blank name sets the message and moves focus to the field. The save is then skipped, and
    // the warning is shown below.
    if (name.isEmpty()) {
        message = QStringLiteral("权限组名称没填写，请填写权限组名称");
        ui->edtAGName->setFocus();
    } else {
        m_group->SetGroupName(name);
        m_group->SetGroupDesc(ui->edtAGDesc->text().trimmed());
        try {
            // An ID of 0 or below marks a group that was never saved, so it is inserted; otherwise
            // it is updated. On an error the dialog stays open.
            if (m_group->ID() <= 0)
                m_group->Insert();
            else
                m_group->Update();
        } catch (const std::exception &e) {
            ShowFormError(kCaption, QStringLiteral("保存权限组"), e);
            return;
        }
    }
    if (!message.isEmpty()) {
        Messages().Show(TMessageSink::Kind::Warning, kCaption, message);
        return;
    }
    Messages().Show(TMessageSink::Kind::Information, kCaption, QStringLiteral("权限组保存成功！"));
    accept();
}

// ---------------------------------------------------------------- pickers

namespace {
//! The pickers' shared wiring: several items may be chosen on the left; "添加" copies them right.
void wirePicker(QDialog *form, QListWidget *left, QListWidget *right, QPushButton *add, QPushButton *ok, QPushButton *cancel)
{
    // Ctrl and Shift select several rows; "添加" copies all of them at once.
    left->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QObject::connect(add, &QPushButton::clicked, form, [left, right] { copySelected(left, right); });
    QObject::connect(ok, &QPushButton::clicked, form, &QDialog::accept);
    // A picker's walk: the chosen rows added, then 确定.
    MarkEnterStep(add);
    MarkEnterStep(ok);
    QObject::connect(cancel, &QPushButton::clicked, form, &QDialog::reject);
}

void fillList(QListWidget *list, TClientDataSet *ds, const QString &captionField, const QString &keyField)
{
    // Walks the open data set from its first row to the end, adding one item per row with the
    // trimmed caption and the integer key. It then closes the data set.
    for (ds->First(); !ds->Eof(); ds->Next())
        addItem(list, ds->FieldByName(captionField).AsString().trimmed(), ds->FieldByName(keyField).AsInteger());
    ds->Close();
}

//! One membership per item of the list, filled by the setter with the item's key and caption.
void collect(QListWidget *list, AdminForms::TMembershipList &chosen,
             const std::function<void(TBaseOperator_Group &, int, const QString &)> &fill)
{
    for (int i = 0; i < list->count(); ++i) {
        auto m = std::make_unique<TBaseOperator_Group>();
        // Every item on the list is collected, duplicates included. The fill callback decides
        // whether the key and caption become operator or group fields.
        fill(*m, list->item(i)->data(Qt::UserRole).toInt(), list->item(i)->text().trimmed());
        chosen.push_back(std::move(m));
    }
}
} // namespace

TfmGroupAddOperator::TfmGroupAddOperator(QWidget *owner)
    : TBaseForm(owner), ui(std::make_unique<Ui::TfmGroupAddOperator>())
{
    ui->setupUi(this);
    wirePicker(this, ui->lvOperator, ui->lvGroupOperator, ui->btnAdd, ui->btnOK, ui->btnCancel);
    // A fresh manager from the engine opens the account list. If opening fails, the open error is
    // shown and the left list stays empty.
    auto manager = TvxEngine::Current()->NewObject<TBaseAuthorizeManager>();
    if (manager->Authorizes()->OpenAccounts())
        fillList(ui->lvOperator, manager->Authorizes()->DataSet(), QStringLiteral("cAccount"), QStringLiteral("cID"));
    else
        ShowListFailure(nullptr, QStringLiteral("查询操作员"), manager->Authorizes()->OpenError());
}

TfmGroupAddOperator::~TfmGroupAddOperator() = default;

void TfmGroupAddOperator::btnAddClick()
{
    // Clicking the button runs the copy that wirePicker connected to it.
    ui->btnAdd->click();
}

void TfmGroupAddOperator::Collect(AdminForms::TMembershipList &chosen) const
{
    collect(ui->lvGroupOperator, chosen, [](TBaseOperator_Group &m, int key, const QString &caption) {
        m.SetOperatorID(key);
        m.SetOperatorName(caption);
    });
}

TfmOperatorAddGroup::TfmOperatorAddGroup(QWidget *owner)
    : TBaseForm(owner), ui(std::make_unique<Ui::TfmOperatorAddGroup>())
{
    ui->setupUi(this);
    wirePicker(this, ui->lvGroup, ui->lvOperatorGroup, ui->btnAdd, ui->btnOK, ui->btnCancel);
    auto manager = TvxEngine::Current()->NewObject<TBaseAuthorizeGroupManager>();
    if (manager->Groups()->OpenGroups())
        fillList(ui->lvGroup, manager->Groups()->DataSet(), QStringLiteral("cAGName"), QStringLiteral("cAGID"));
    else if (manager->Groups()->OpenError()) // not merely no group yet
        ShowListFailure(nullptr, QStringLiteral("查询权限组"), manager->Groups()->OpenError());
}

TfmOperatorAddGroup::~TfmOperatorAddGroup() = default;

void TfmOperatorAddGroup::btnAddClick()
{
    ui->btnAdd->click();
}

void TfmOperatorAddGroup::Collect(AdminForms::TMembershipList &chosen) const
{
    collect(ui->lvOperatorGroup, chosen, [](TBaseOperator_Group &m, int key, const QString &caption) {
        m.SetGroupID(key);
        m.SetGroupName(caption);
    });
}

// ---------------------------------------------------------------- account

TfmBaseAuthorize::TfmBaseAuthorize(QWidget *owner) : TBaseForm(owner), ui(std::make_unique<Ui::TfmBaseAuthorize>())
{
    ui->setupUi(this);
    // The designer's title is kept, so SetUser can put the person's name, or "未命名" for a new
    // account, in front of it.
    m_baseCaption = windowTitle();
    // The tag holds the chosen person's key. A value of 0 means no person, which SaveRecord
    // refuses.
    ui->edtEmployeeCode->setProperty("tag", 0);
    // One checkable item is created per role bit, carrying its mask: bit 0 is 1 and bit 2 is 4.
    // SetUser checks an item when Role has that bit, and SaveRecord adds up the checked masks.
    for (int bit = 0; bit < kRoleCount; ++bit) {
        auto *item = new QListWidgetItem(RoleName(bit), ui->chLstInfor);
        item->setData(Qt::UserRole, 1 << bit);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // Leaving the code field looks the employee up by code, so a typed code replaces any person
    // picked before.
    connect(ui->edtEmployeeCode, &QLineEdit::editingFinished, this, Guarded(this, &TfmBaseAuthorize::FindEmployee));
    connect(ui->btnFind, &QPushButton::clicked, this, Guarded(this, &TfmBaseAuthorize::btnFindClick));
    // 查找... opens the employee picker for the code; 添加 the picker of the groups to join.
    MarkOpensWindow(ui->btnFind);
    connect(ui->btnAddGroup, &QPushButton::clicked, this, Guarded(this, &TfmBaseAuthorize::btnAddGroupClick));
    MarkOpensWindow(ui->btnAddGroup);
    connect(ui->btnDeleteGroup, &QPushButton::clicked, this, Guarded(this, &TfmBaseAuthorize::btnDeleteGroupClick));
    MarkEnterStep(ui->btnSave);
    // The form closes only when SaveRecord answers 0. On -1 the message has already been shown,
    // and the form stays open.
    connect(ui->btnSave, &QPushButton::clicked, this, Guarded(this, [this] {
                QString message;
                if (SaveRecord(message) == 0)
                    accept();
            }));
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TfmBaseAuthorize::~TfmBaseAuthorize() = default;

void TfmBaseAuthorize::SetUser(TUser *user)
{
    m_user = user;
    const bool stored = user->ID() > 0;
    setWindowTitle((stored ? user->EmployeeName().trimmed() : QStringLiteral("未命名")) + m_baseCaption);
    ui->edtEmployeeCode->setText(user->EmployeeCode().trimmed());
    // qMax turns a negative stored link key into 0, which SaveRecord treats as no employee chosen.
    ui->edtEmployeeCode->setProperty("tag", stored ? qMax(0, user->LinkmanID()) : 0);
    ui->edtEmployeeName->setText(user->EmployeeName().trimmed());
    ui->edtAccount->setText(user->Account().trimmed());
    ui->edtRemark->setText(user->Remark().trimmed());
    for (int i = 0; i < ui->chLstInfor->count(); ++i) {
        QListWidgetItem *item = ui->chLstInfor->item(i);
        item->setCheckState(user->Role() & item->data(Qt::UserRole).toInt() ? Qt::Checked : Qt::Unchecked);
    }
    // A new account starts enabled. A stored account is checked only when its State is 1.
    ui->chkStart->setChecked(stored ? user->State() == 1 : true);
    // Password fields appear only for a new account. A stored account's password is changed
    // through the separate password forms.
    ui->grpPassword->setVisible(!stored);
    ui->lvGroup->clear();
    if (stored) {
        user->LoadGroups();
        for (const auto &g : user->Groups())
            listGroup(*g);
    }
    ui->btnAddGroup->setEnabled(stored);
    ui->btnDeleteGroup->setEnabled(stored);
}

void TfmBaseAuthorize::listGroup(const TBaseOperator_Group &membership)
{
    addItem(ui->lvGroup, membership.GroupName().trimmed(), membership.GroupID());
}

void TfmBaseAuthorize::FindEmployee()
{
    // An empty code clears the person without a lookup. A null result from the lookup clears the
    // fields the same way.
    const QString code = ui->edtEmployeeCode->text().trimmed();
    std::unique_ptr<TBaseEmployee> found =
        code.isEmpty() ? nullptr : TvxEngine::Current()->NewObject<TBaseEmployeeManager>()->FindByCode(code);
    showEmployee(found.get());
}

void TfmBaseAuthorize::showEmployee(TBaseEmployee *employee)
{
    // The account keeps the key of the employee's person.
    const TBaseLinkMan *person = employee ? employee->Person() : nullptr;
    ui->edtEmployeeCode->setText(person ? person->Code().trimmed() : QString());
    // The tag takes the person's ID, not the employee's.
    ui->edtEmployeeCode->setProperty("tag", person ? person->ID() : 0);
    ui->edtEmployeeName->setText(person ? person->Show().trimmed() : QString());
}

void TfmBaseAuthorize::btnFindClick()
{
    // Without the utilities or their service, the button does nothing. A picked object that is not
    // a TBaseEmployee, or no object at all, leaves the fields unchanged.
    TSubBaseService *service = SystemUtilities ? SystemUtilities->GetSubBaseService() : nullptr;
    if (!service)
        return;
    std::unique_ptr<TDataObjectRoot> chosen = service->SelectEmployee(nullptr);
    if (auto *employee = dynamic_cast<TBaseEmployee *>(chosen.get()))
        showEmployee(employee);
}

void TfmBaseAuthorize::AddGroups(const AdminForms::TMembershipList &chosen)
{
    for (const auto &pick : chosen) {
        // Same steps as AddOperators: groups already joined are skipped, and on a failed insert
        // the appended entry is dropped and the loop stops.
        if (m_user->IndexOfGroup(pick->GroupID()) >= 0)
            continue;
        TBaseOperator_Group *membership = m_user->AddGroup();
        membership->SetOperatorID(m_user->ID());
        membership->SetGroupID(pick->GroupID());
        try {
            membership->Insert();
            membership->Load();
        } catch (const std::exception &e) {
            m_user->Groups().pop_back();
            ShowError(windowTitle(), QStringLiteral("加入权限组"), e);
            return;
        }
        listGroup(*membership);
    }
}

void TfmBaseAuthorize::btnAddGroupClick()
{
    AdminForms::TMembershipList chosen;
    if (AdminForms::ShowOperatorAddGroupForm(chosen, this) == QDialog::Accepted)
        AddGroups(chosen);
}

void TfmBaseAuthorize::btnDeleteGroupClick()
{
    QListWidgetItem *item = ui->lvGroup->currentItem();
    if (!item)
        return;
    const int at = m_user->IndexOfGroup(item->data(Qt::UserRole).toInt());
    if (at < 0)
        return;
    try {
        // The row is deleted before the entry and the item are removed, so a failed delete changes
        // neither.
        m_user->Groups()[size_t(at)]->Delete();
    } catch (const std::exception &e) {
        ShowError(windowTitle(), QStringLiteral("退出权限组"), e);
        return;
    }
    m_user->Groups().erase(m_user->Groups().begin() + at);
    delete item;
}

int TfmBaseAuthorize::SaveRecord(QString &message)
{
    // An ID of 0 or below marks a new account; only then are the two password fields read and
    // compared.
    const bool isNew = m_user->ID() <= 0;
    if (isNew) {
        // The same trimming as the login check, so the account can log in with what was typed.
        const QString first = ui->edtPasswordFirst->text().trimmed();
        if (first != ui->edtPasswordSecond->text().trimmed()) {
            message = QStringLiteral("密码不一致，请确认密码！");
            RefuseAt(ui->edtPasswordFirst, TMessageSink::Kind::Warning, windowTitle(), message);
            return -1;
        }
        // Password holds the typed text until Insert stores its hash.
        m_user->SetPassword(first);
    }
    if (ui->edtEmployeeCode->property("tag").toInt() == 0) {
        message = QStringLiteral("没有选择一位员工，请选择一位员工后重试！");
        RefuseAt(ui->edtEmployeeCode, TMessageSink::Kind::Warning, windowTitle(), message);
        return -1;
    }
    int role = 0;
    // The checked masks are summed. Each item holds a different single bit, so the sum equals
    // their OR; for example, bits 0 and 2 give 5.
    for (int i = 0; i < ui->chLstInfor->count(); ++i) {
        if (ui->chLstInfor->item(i)->checkState() == Qt::Checked)
            role += ui->chLstInfor->item(i)->data(Qt::UserRole).toInt();
    }
    try {
        m_user->SetEmployeeCode(ui->edtEmployeeCode->text().trimmed());
        m_user->SetLinkmanID(ui->edtEmployeeCode->property("tag").toInt());
        m_user->SetEmployeeName(ui->edtEmployeeName->text().trimmed());
        m_user->SetState(ui->chkStart->isChecked() ? 1 : 0);
        m_user->SetRemark(ui->edtRemark->text().trimmed());
        m_user->SetAccount(ui->edtAccount->text().trimmed());
        if (isNew)
            m_user->Insert();
        else
            m_user->Update();
        // Update leaves the role column alone, so the role is written by SetRole after either
        // Insert or Update. A failure here is reported like a failed save.
        m_user->SetRole(role);
    } catch (const std::exception &e) {
        // The message is built from the action and the exception, then shown. The -1 keeps the
        // form open.
        message = DescribeFailure(QStringLiteral("保存操作员"), e);
        ShowResult(-1, message);
        return -1;
    }
    message = QStringLiteral("操作员保存成功！");
    Messages().Show(TMessageSink::Kind::Information, kCaption, message);
    return 0;
}

// ---------------------------------------------------------------- open functions

int AdminForms::ShowGroupPropertyForm(TBaseAuthorizeGroup *group, QWidget *owner)
{
    TfmAuthorizeGroupProperty form(owner);
    form.SetGroup(group);
    return form.exec();
}

int AdminForms::ShowAuthorizeForm(TUser *user, QWidget *owner)
{
    TfmBaseAuthorize form(owner);
    form.SetUser(user);
    return form.exec();
}

int AdminForms::ShowGroupAddOperatorForm(TMembershipList &chosen, QWidget *owner)
{
    TfmGroupAddOperator form(owner);
    const int result = form.exec();
    // Memberships are collected only when the picker is accepted; on cancel, chosen stays as it
    // was passed in.
    if (result == QDialog::Accepted)
        form.Collect(chosen);
    return result;
}

int AdminForms::ShowOperatorAddGroupForm(TMembershipList &chosen, QWidget *owner)
{
    TfmOperatorAddGroup form(owner);
    const int result = form.exec();
    if (result == QDialog::Accepted)
        form.Collect(chosen);
    return result;
}
