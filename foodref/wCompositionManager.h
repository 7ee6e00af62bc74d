#pragma once

#include "uTExcelImport.h"
#include "wListManagerForm.h"

#include <QStringList>
#include <memory>

namespace Ui {
class TfmCompositionManager;
}

//! The food composition tables' list forms (nutrients, amino acids, fatty acids): every row of the
//! table in a keyed grid, a query by food code and name, delete of the selected food, and the
//! replacement of the whole table from a workbook. The forms differ only in what TSpec holds and
//! in how they reach their manager.
class TfmCompositionManager : public TListManagerForm
{
    Q_OBJECT

public:
    ~TfmCompositionManager() override;

    void SetupGrid() override;
    void ClearQuery() override;
    void btnDeleteClick();
    void btnImportClick();

protected:
    //! What one composition form shows and says.
    struct TSpec
    {
        QString className;
        QString caption;
        QString gridName;
        QString numberFormat;
        int module = 0;
        //! The entity named in questions ("营养素信息").
        QString entity;
        QString importHint;
        QString deleteHint;
        //! Followed by the row count and "行信息。" after an import.
        QString importDone;
        QStringList columns;
    };

    TfmCompositionManager(QWidget *owner, const TSpec &spec);

    int RightsModule() const override { return m_spec.module; }
    std::optional<TListCondition> QueryCondition() override;
    //! Replaces the table from the workbook; the rows imported.
    virtual int Import(const QString &fileName, const TImportProgress &progress) = 0;
    //! False when the grid row names no stored row to delete (nothing is asked then).
    virtual bool Deletable(int row) const { return row > 0; }
    //! Deletes the food of the grid row, whose code is given.
    virtual void DeleteFood(const QString &code, int row) = 0;

private:
    std::unique_ptr<Ui::TfmCompositionManager> ui;
    TSpec m_spec;
};

//! The composition forms over a manager of the shared composition family (amino acids, fatty
//! acids): a food code is deleted with every row it has.
template <typename TManager>
class TfmCompositionFamilyManager : public TfmCompositionManager
{
public:
    TManager *TableManager() const { return dynamic_cast<TManager *>(ListManager()); }

protected:
    using TfmCompositionManager::TfmCompositionManager;

    TvxContainerObject *List() const override
    {
        TManager *manager = TableManager();
        return manager ? manager->Records() : nullptr;
    }
    int Import(const QString &fileName, const TImportProgress &progress) override
    {
        TManager *manager = TableManager();
        return manager ? manager->ImportFromExcel(fileName, progress) : 0;
    }
    //! Every row of the food code goes (a code imported twice has two).
    void DeleteFood(const QString &code, int) override
    {
        if (TManager *manager = TableManager()) {
            auto food = manager->NewRecord();
            food->SetFoodCode(code);
            food->DeleteByCode();
        }
    }
};
