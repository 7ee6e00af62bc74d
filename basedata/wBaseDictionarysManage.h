#pragma once

#include "wBaseForm.h"

#include <memory>
#include <vector>

class TBaseSystemDictionaryManager;
class TBaseSystemDictionarysManager;
class QTreeWidgetItem;
namespace Ui {
class TfmBaseDictionarysManage;
}

//! The list of dictionary types: adds a type, opens a type's item editor, deletes an empty type
//! that is not one of the system's own.
class TfmBaseDictionarysManage : public TBaseForm
{
    Q_OBJECT

public:
    explicit TfmBaseDictionarysManage(QWidget *owner = nullptr);
    ~TfmBaseDictionarysManage() override;

    //! Keeps the types manager (not owned) and lists its types.
    void SetManager(TBaseSystemDictionarysManager *manager);
    void InitForm() override;

    //! Adds a type named as typed, coded by the pinyin initials of its name.
    void Button1Click();
    void lvDicTypeNamesChange();
    void btnManageClick();
    void lvDicTypeNamesDblClick();
    void btnDelClick();
    void btnCloseClick();

    //! Opens the item editor of a type; by default the editor of this subsystem, modally.
    std::function<void(TBaseSystemDictionaryManager *)> OnShowItems;

    static void ShowDictionarysManageForm(TBaseSystemDictionarysManager *manager, QWidget *owner = nullptr);

private:
    void addRow(std::unique_ptr<TBaseSystemDictionaryManager> type);
    TBaseSystemDictionaryManager *selectedType() const;

    std::unique_ptr<Ui::TfmBaseDictionarysManage> ui;
    TBaseSystemDictionarysManager *m_manager = nullptr;
    std::vector<std::unique_ptr<TBaseSystemDictionaryManager>> m_types;
};
