/*
 * Lists the dictionary types of a types manager in a tree and lets the operator add a type, open a
 * type's item editor and delete a type. This form owns one per-type manager for each row in
 * m_types, and each tree row keeps a raw pointer to its manager in Qt::UserRole, which
 * selectedType reads back. So a row must never outlive its manager, and both InitForm and
 * btnDelClick remove the tree rows before they release the managers. Opening a type goes through
 * OnShowItems, which by default shows the modal item editor owned by this form.
 */
#include "wBaseDictionarysManage.h"

#include "ui_wBaseDictionarysManage.h"
#include "uTBaseSystemDictionary.h"
#include "uTMessages.h"
#include "uTPinyin.h"
#include "wBaseDictionaryManage.h"
#include "wFormEntry.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcBaseData)

TfmBaseDictionarysManage::TfmBaseDictionarysManage(QWidget *owner)
    : TBaseForm(owner), ui(std::make_unique<Ui::TfmBaseDictionarysManage>())
{
    ui->setupUi(this);
    MarkEnterStep(ui->Button1);
    setFixedSize(size());
    // Widens the first column so that type names are readable.
    ui->lvDicTypeNames->setColumnWidth(0, 180);
    // Default action, which callers may replace; the item editor gets this form as its owner.
    OnShowItems = [this](TBaseSystemDictionaryManager *type) { TfmBaseDictionaryManage::ShowDictionaryManageForm(type, this); };
    connect(ui->Button1, &QPushButton::clicked, this, Guarded(this, &TfmBaseDictionarysManage::Button1Click));
    connect(ui->btnManage, &QPushButton::clicked, this, Guarded(this, &TfmBaseDictionarysManage::btnManageClick));
    // 编辑 opens the items of the chosen type in a window of their own.
    MarkOpensWindow(ui->btnManage);
    connect(ui->btnDel, &QPushButton::clicked, this, Guarded(this, &TfmBaseDictionarysManage::btnDelClick));
    connect(ui->btnClose, &QPushButton::clicked, this, Guarded(this, &TfmBaseDictionarysManage::btnCloseClick));
    connect(ui->lvDicTypeNames, &QTreeWidget::currentItemChanged, this, Guarded(this, &TfmBaseDictionarysManage::lvDicTypeNamesChange));
    connect(ui->lvDicTypeNames, &QTreeWidget::itemDoubleClicked, this, Guarded(this, &TfmBaseDictionarysManage::lvDicTypeNamesDblClick));
    FormCreate();
}

TfmBaseDictionarysManage::~TfmBaseDictionarysManage() = default;

void TfmBaseDictionarysManage::SetManager(TBaseSystemDictionarysManager *manager)
{
    m_manager = manager;
    InitForm();
}

void TfmBaseDictionarysManage::InitForm()
{
    TBaseForm::InitForm();
    ui->edtNewDicType->clear();
    // The tree rows go first because they hold pointers into m_types, which is cleared next.
    ui->lvDicTypeNames->clear();
    m_types.clear();
    if (m_manager) {
        // When GetTypes throws, no row is added and the failure is reported; when adding a row
        // throws, the rows added before it stay listed.
        try {
            for (auto &type : m_manager->GetTypes())
                addRow(std::move(type));
        } catch (const std::exception &) {
            ShowListFailure(nullptr, QStringLiteral("读取字典类别"), std::current_exception());
        }
    }
    // Sets the Delete button for whatever row is current after the reload, or disables it when
    // there is none.
    lvDicTypeNamesChange();
}

void TfmBaseDictionarysManage::addRow(std::unique_ptr<TBaseSystemDictionaryManager> type)
{
    // The manager's address goes into the row; ownership moves to m_types on the next line.
    auto *row = new QTreeWidgetItem(ui->lvDicTypeNames, {type->TypeName()});
    row->setData(0, Qt::UserRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(type.get())));
    m_types.push_back(std::move(type));
}

TBaseSystemDictionaryManager *TfmBaseDictionarysManage::selectedType() const
{
    const QTreeWidgetItem *row = ui->lvDicTypeNames->currentItem();
    return row ? reinterpret_cast<TBaseSystemDictionaryManager *>(row->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

void TfmBaseDictionarysManage::Button1Click()
{
    if (!m_manager)
        return;
    const QString name = ui->edtNewDicType->text().trimmed();
    // The new type's code is the pinyin initials of its name, so a name that yields no initials
    // (an empty name, for one) adds nothing.
    const QString code = GetPinyinInitials(name);
    if (code.isEmpty())
        return;
    try {
        m_manager->AddType(name, code);
    } catch (const std::exception &e) {
        ShowFormErrorUnder(windowTitle(), QStringLiteral("保存数据出现错误，请重试。"), e);
        return;
    }
    // The new type is listed only when the manager hands back its per-type manager; the edit is
    // cleared in either case.
    if (auto type = m_manager->GetDictionaryManager(code, name, false))
        addRow(std::move(type));
    ui->edtNewDicType->clear();
    // The next type is typed where this one was.
    PlaceFocus(ui->edtNewDicType);
}

void TfmBaseDictionarysManage::lvDicTypeNamesChange()
{
    const TBaseSystemDictionaryManager *type = selectedType();
    // Only a selected type that is not one of the system's own can be deleted.
    ui->btnDel->setEnabled(type && !type->IsSystem());
}

void TfmBaseDictionarysManage::btnManageClick()
{
    if (TBaseSystemDictionaryManager *type = selectedType(); type && OnShowItems)
        OnShowItems(type);
}

void TfmBaseDictionarysManage::lvDicTypeNamesDblClick()
{
    btnManageClick();
}

void TfmBaseDictionarysManage::btnDelClick()
{
    TBaseSystemDictionaryManager *type = selectedType();
    if (!m_manager || !type || type->IsSystem())
        return;
    try {
        // A type that still holds items is refused before the operator is asked; the count, the
        // confirmation and the delete all share one error report.
        if (m_manager->ItemCount(type->DictType()) > 0) {
            Messages().Show(TMessageSink::Kind::Information, QStringLiteral("提示"), QStringLiteral("选定的数据字典不是空的，不能删除。"));
            return;
        }
        if (!AskToDelete(QStringLiteral("提示"), QStringLiteral("确定要删除选定的数据字典么？"), true))
            return;
        m_manager->DeleteType(type->DictType());
    } catch (const std::exception &e) {
        ShowErrorUnder(windowTitle(), QStringLiteral("删除数据时出现错误，请重试。"), e);
        return;
    }
    // Deleting the current tree row moves the current item, which runs lvDicTypeNamesChange while
    // the removed manager is still alive. The manager is released only on the next line.
    delete ui->lvDicTypeNames->currentItem();
    std::erase_if(m_types, [type](const auto &t) { return t.get() == type; });
    lvDicTypeNamesChange();
}

void TfmBaseDictionarysManage::btnCloseClick()
{
    close();
}

void TfmBaseDictionarysManage::ShowDictionarysManageForm(TBaseSystemDictionarysManager *manager, QWidget *owner)
{
    if (!manager)
        return;
    TfmBaseDictionarysManage form(owner);
    form.SetManager(manager);
    form.exec();
}
