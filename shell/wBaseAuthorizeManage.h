#pragma once

#include "wBaseForm.h"

#include <QList>
#include <memory>

class QCheckBox;
class QMenu;
class QTreeWidgetItem;
class TBaseAuthorizeGroup;
class TBaseAuthorizeManager;
class TSystemModuleManager;
class TUser;
namespace Ui {
class TfmBaseAuthorizeManage;
}

//! The privilege manager: groups and operators in a tree, the modules in a grid with one column
//! per privilege bit; a tick grants that bit of that module to the selected group or operator.
class TfmBaseAuthorizeManage : public TBaseForm
{
    Q_OBJECT

public:
    static constexpr int kModuleIDColumn = 1;
    static constexpr int kOperateTagColumn = 2;
    static constexpr int kModuleNameColumn = 3;
    static constexpr int kFirstPrivilegeColumn = 4;
    static inline const QString kTick = QStringLiteral("√");

    explicit TfmBaseAuthorizeManage(QWidget *owner = nullptr);
    ~TfmBaseAuthorizeManage() override;

    //! Keeps the account manager and fills the trees and the grid. When a list cannot be read
    //! (a lost connection, a table gone) the trees and the grid stay empty and the operator reads
    //! why (ShowListFailure).
    void Bind(TBaseAuthorizeManager *manager);
    //! The grid's rows and privilege columns; InitForm and the Fill steps raise what keeps their
    //! list from being read.
    void InitForm() override;
    void FillModuleTree();
    void FillGroupTree();
    void FillOperatorTree();
    //! The modules whose level code starts with the code (all for an empty code); a list that
    //! cannot be read empties the grid and says why.
    void ShowModules(const QString &levelCode = QString());
    //! The ticks of the selected group or operator; bits that cannot be read empty the grid and
    //! say why, so that no tick of another node or of an earlier read stays.
    void RefreshChecks();
    //! Toggles the cell when the rules allow it; true when it changed.
    bool ToggleCell(int column, int row);
    void ApplyColumnCheck(QCheckBox *box);
    //! 0 saved, -1 nothing selected or the save failed (the operator is told which).
    int SaveRecord(QString &message) override;
    void NewGroup();
    void NewOperator();
    void ShowProperties();
    void SetPassword();
    void DeleteNode();

    QTreeWidgetItem *GroupRoot() const;
    QTreeWidgetItem *OperatorRoot() const;
    //! The tree node of the account or group key, or nullptr.
    QTreeWidgetItem *FindOperatorNode(int accountID) const;
    QTreeWidgetItem *FindGroupNode(int groupID) const;
    void SelectNode(QTreeWidgetItem *node);
    //! The grid row of the module, or -1.
    int RowOfModule(int module) const;
    //! The privilege column of the bit, or -1.
    int ColumnOfBit(int bit) const;
    QList<QCheckBox *> ColumnChecks() const { return m_checks; }

private:
    enum NodeKind { NoData, OperatorNode, GroupNode };
    static constexpr int kAccountRole = Qt::UserRole;
    static constexpr int kGroupRole = Qt::UserRole + 1;
    NodeKind kindOf(QTreeWidgetItem *node) const;
    //! The one selected node, or nullptr when none or several are selected.
    QTreeWidgetItem *selectedNode() const;
    int nodeKey(QTreeWidgetItem *node) const;
    int bitOfColumn(int column) const;
    int moduleOfRow(int row) const;
    int operateTagOfRow(int row) const;
    int tickedValue(int row) const;
    //! The group-granted bits of the operator on the module (after reloading his rows).
    int groupBits(int module);
    void loadOperator(int accountID);
    bool cellAllowed(int column, int row, bool reportNoNode);
    void refillTrees();
    void buildMenus();

    std::unique_ptr<Ui::TfmBaseAuthorizeManage> ui;
    TBaseAuthorizeManager *m_manager = nullptr;
    std::unique_ptr<TBaseAuthorizeGroup> m_group;
    std::unique_ptr<TSystemModuleManager> m_modules;
    std::unique_ptr<TUser> m_user;
    QList<int> m_bits; // bit value of each grid column (0 for the non-privilege columns)
    QList<QCheckBox *> m_checks;
    QMenu *m_popup = nullptr;
};
