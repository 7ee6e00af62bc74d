#include "wSubBaseService.h"

#include "uTMessages.h"
#include "uTvxBaseObject.h"
#include "wAdminForms.h"

#include <QComboBox>
#include <QWidget>

// The base-data records, editors and select views are installed with the base-data windows;
// until they are, each operation that would open one says so and answers nothing.

void TvxBaseService::NotAvailable(const QString &what)
{
    Messages().Show(TMessageSink::Kind::Information, AppTitle(), QStringLiteral("“%1”尚未安装，暂时不能使用。").arg(what));
}

void TvxBaseService::FillDictionaryCombo(QComboBox *combo, const QString &category, const QString &caption)
{
    if (!combo)
        return;
    combo->clear();
    combo->addItem(QStringLiteral("-") + caption + QStringLiteral("-"));
    Q_UNUSED(category);
    if (combo->count() > 1)
        combo->setCurrentIndex(1);
}

std::unique_ptr<TDataObjectRoot> TvxBaseService::NewDictionaryItem(const QString &)
{
    NotAvailable(QStringLiteral("数据字典"));
    return nullptr;
}

void TvxBaseService::DictionaryComboSelect(QComboBox *combo, const QString &category)
{
    if (!combo || combo->currentIndex() != 0)
        return;
    if (NewDictionaryItem(category))
        return;
    combo->setCurrentIndex(combo->count() > 1 ? 1 : -1);
}

void TvxBaseService::ShowDictionaryManageForm(TDataObjectRoot *)
{
    NotAvailable(QStringLiteral("数据字典"));
}

void TvxBaseService::ShowDictionarysManageForm(TDataObjectRoot *)
{
    NotAvailable(QStringLiteral("数据字典"));
}

void TvxBaseService::ShowUpdatePasswordForm(TUser *user)
{
    AdminForms::ShowUpdatePasswordForm(user);
}

void TBaseService::InputTreeNodeName(const QString &, QString &name)
{
    name.clear();
    NotAvailable(QStringLiteral("新增节点"));
}

void TBaseService::EmbedForm(QWidget *form, QWidget *host, QWidget *panel)
{
    if (!form)
        return;
    QWidget *parent = panel ? panel : host;
    form->setParent(parent, Qt::Widget);
    form->move(0, 0);
    if (parent)
        form->resize(parent->size());
}

void TBaseService::ShowOrganizationForm(TDataObjectRoot *, QWidget *, QWidget *, QString &caption)
{
    caption.clear();
    NotAvailable(QStringLiteral("部门和员工"));
}

void TBaseService::ShowDepartmentForm(TDataObjectRoot *, int, int)
{
    NotAvailable(QStringLiteral("部门"));
}

void TBaseService::ShowDepotForm(TDataObjectRoot *, QWidget *, int)
{
    NotAvailable(QStringLiteral("仓库"));
}

void TBaseService::ShowEmployeeForm(TDataObjectRoot *, QWidget *, int, int)
{
    NotAvailable(QStringLiteral("员工"));
}

void TBaseService::ShowEmployeeSimpleForm(TDataObjectRoot *, QWidget *, int, int)
{
    NotAvailable(QStringLiteral("员工"));
}

void TBaseService::ShowItemForm(TDataObjectRoot *, QWidget *, int)
{
    NotAvailable(QStringLiteral("物料"));
}

void TBaseService::ShowLinkManForm(TDataObjectRoot *, QWidget *, int)
{
    NotAvailable(QStringLiteral("联系人"));
}

void TBaseService::ShowCorporationForm(TDataObjectRoot *, QWidget *, int, int)
{
    NotAvailable(QStringLiteral("往来单位"));
}

std::unique_ptr<TDataObjectRoot> TBaseService::SelectCorporation(TDataObjectRoot *)
{
    NotAvailable(QStringLiteral("选择往来单位"));
    return nullptr;
}

std::unique_ptr<TDataObjectRoot> TBaseService::SelectCustomer(TDataObjectRoot *)
{
    NotAvailable(QStringLiteral("选择客户"));
    return nullptr;
}

std::unique_ptr<TDataObjectRoot> TBaseService::SelectProvider(TDataObjectRoot *)
{
    NotAvailable(QStringLiteral("选择供应商"));
    return nullptr;
}

std::unique_ptr<TDataObjectRoot> TBaseService::SelectDepositary(TDataObjectRoot *)
{
    NotAvailable(QStringLiteral("选择委外单位"));
    return nullptr;
}

std::unique_ptr<TDataObjectRoot> TBaseService::SelectLinkMan(TDataObjectRoot *)
{
    NotAvailable(QStringLiteral("选择联系人"));
    return nullptr;
}

std::unique_ptr<TDataObjectRoot> TBaseService::SelectEmployee(TDataObjectRoot *)
{
    NotAvailable(QStringLiteral("选择员工"));
    return nullptr;
}

std::unique_ptr<TDataObjectRoot> TBaseService::SelectItem(TDataObjectRoot *)
{
    NotAvailable(QStringLiteral("选择物料"));
    return nullptr;
}

void TBaseService::ShowItemSortForm()
{
    NotAvailable(QStringLiteral("物料分类"));
}
