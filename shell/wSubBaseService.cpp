#include "wSubBaseService.h"

#include "uTBaseSystemDictionary.h"
#include "uTMessages.h"
#include "uTvxBaseObject.h"
#include "uTvxEngine.h"
#include "wAdminForms.h"
#include "wBaseDictionaryManage.h"
#include "wBaseDictionarysManage.h"
#include "wBaseInfoTree.h"
#include "wBaseSystemDictionary.h"
#include "wTvxSelectObject.h"
#include "uTAppController.h"
#include "uTSystemUtilities.h"

#include <QApplication>
#include <QComboBox>
#include <QWidget>

// The dictionary forms and the node-name dialog are installed; the other base-data editors and
// select views come with their windows: until then each operation that would open one says so
// and answers nothing.

void TvxBaseService::NotAvailable(const QString &what)
{
    Messages().Show(TMessageSink::Kind::Information, AppTitle(), QStringLiteral("“%1”尚未安装，暂时不能使用。").arg(what));
}

namespace {
std::unique_ptr<TBaseSystemDictionarysManager> dictionaryTypes()
{
    TvxEngine *engine = TvxEngine::Current();
    return engine ? engine->NewObject<TBaseSystemDictionarysManager>() : nullptr;
}
} // namespace

void TvxBaseService::FillDictionaryCombo(QComboBox *combo, const QString &category, const QString &caption)
{
    if (!combo)
        return;
    combo->clear();
    combo->addItem(QStringLiteral("-") + caption + QStringLiteral("-"));
    if (auto types = dictionaryTypes()) {
        if (auto items = types->GetDictionaryManager(category, QString(), true); items && items->LoadItems()) {
            for (const auto &item : items->Items())
                combo->addItem(item->Name(), item->ID());
        }
    }
    if (combo->count() > 1)
        combo->setCurrentIndex(1);
}

std::unique_ptr<TDataObjectRoot> TvxBaseService::NewDictionaryItem(const QString &category)
{
    auto types = dictionaryTypes();
    return TfmBaseSystemDictionary::NewDictionaryItem(types.get(), category, QApplication::activeWindow());
}

void TvxBaseService::DictionaryComboSelect(QComboBox *combo, const QString &category)
{
    if (!combo || combo->currentIndex() != 0)
        return;
    auto created = NewDictionaryItem(category);
    if (auto *item = dynamic_cast<TBaseSystemDictionary *>(created.get())) {
        combo->addItem(item->Name().trimmed(), item->ID());
        combo->setCurrentIndex(combo->count() - 1);
        return;
    }
    combo->setCurrentIndex(combo->count() > 1 ? 1 : -1);
}

void TvxBaseService::ShowDictionaryManageForm(TDataObjectRoot *dictionaryManager)
{
    TfmBaseDictionaryManage::ShowDictionaryManageForm(dynamic_cast<TBaseSystemDictionaryManager *>(dictionaryManager),
                                                      QApplication::activeWindow());
}

void TvxBaseService::ShowDictionarysManageForm(TDataObjectRoot *dictionarysManager)
{
    auto *types = dynamic_cast<TBaseSystemDictionarysManager *>(dictionarysManager);
    if (!types)
        return;
    TfmBaseDictionarysManage form(QApplication::activeWindow());
    form.OnShowItems = [this](TBaseSystemDictionaryManager *type) { ShowDictionaryManageForm(type); };
    form.SetManager(types);
    form.exec();
}

void InstallDictionaryLookup()
{
    TDictionaryLookup lookup;
    lookup.Items = [](const QString &type) {
        QList<TDictionaryLookup::Item> out;
        if (auto types = dictionaryTypes()) {
            for (const auto &item : types->GetItemsOfType(type))
                out.append({item->ID(), item->Name()});
        }
        return out;
    };
    lookup.NewItem = [](const QString &type) -> std::optional<TDictionaryLookup::Item> {
        auto *service = SystemUtilities ? SystemUtilities->GetSubBaseService() : nullptr;
        auto created = service ? service->NewDictionaryItem(type) : nullptr;
        if (auto *item = dynamic_cast<TBaseSystemDictionary *>(created.get()))
            return TDictionaryLookup::Item{item->ID(), item->Name()};
        return std::nullopt;
    };
    lookup.Load = [](int id) -> std::unique_ptr<TDataObjectRoot> {
        TvxEngine *engine = TvxEngine::Current();
        if (!engine)
            return nullptr;
        auto item = engine->NewObject<TBaseSystemDictionary>();
        item->SetID(id);
        if (id != -1)
            item->Load();
        return item;
    };
    SetDictionaryLookup(std::move(lookup));
}

void TvxBaseService::ShowUpdatePasswordForm(TUser *user)
{
    AdminForms::ShowUpdatePasswordForm(user, QApplication::activeWindow());
}

void TBaseService::InputTreeNodeName(const QString &defaultName, QString &name)
{
    name = TfmBaseInfoTree::InputTreeNodeName(defaultName, QApplication::activeWindow());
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
