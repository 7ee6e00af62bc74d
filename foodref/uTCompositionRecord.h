#pragma once

// What the amino-acid and fatty-acid composition records share. Both tables hold one row per food
// code: the code, the name, a run of numbers per 100 g of food and a remark. A record is looked up
// by its food code (SetFoodCode, then Load); once loaded it also knows its row's cID, so that
// Update and Delete touch that row only, even where a code was imported twice.

#include "uTExcelImport.h"
#include "uTdbTable.h"

#include <QStringList>
#include <functional>

//! The record of a composition table: a table-description record whose columns are cID, the
//! food code, the name, a run of numbers and the remark, addressed by its food code until it
//! is loaded. The audit lines name the table by the title the subclass gives.
class TCompositionRecord : public TTdbRecord
{
public:
    TCompositionRecord(const TTdbTableDef &def, const QString &auditTitle);

    //! Reads the first row (lowest cID) with the record's food code. With no such row the code
    //! becomes empty and the ID -1, and every value keeps what it held.
    void Load() override;
    //! Reads every number but the first (water, fat) from the dataset's current row, by column
    //! name: the shape of a recipe's per-serving totals. At the end of the dataset only the ID
    //! becomes -1. A missing column raises.
    void LoadFromDataSet(TClientDataSet *dataSet) override;
    //! Stores the record as a new row; the new row's cID becomes the ID.
    void Insert() override;
    //! Writes the record's row when modified (the row of its ID, or the rows of its code when it
    //! was never loaded); nothing and no audit line otherwise.
    void Update() override;
    //! Deletes the record's row: the row of its ID, or, for a record never loaded, the first row
    //! with its food code. Other rows of the same code stay.
    void Delete() override;

    //! Deletes every row with the record's food code (a code imported twice has two rows), with
    //! one audit line; answers the rows deleted.
    int DeleteByCode();

protected:
    //! The numbers but the first, each from the field fieldOf names for its column.
    void readNumbers(TClientDataSet *dataSet, const std::function<QString(const QString &)> &fieldOf);

private:
    QString auditLine(const QString &action, bool withRemark) const;

    QString m_auditTitle;
    int m_code;
    int m_name;
    int m_remark;
};

//! The list of a composition table (and the base of the DRIs list): every column of the rows that
//! match the filter, in the order in which they were imported.
class TCompositionList : public TvxContainerObject
{
public:
    explicit TCompositionList(const QString &table) { SetTableName(table); }

    //! The open dataset's row count, otherwise the count of the filtered rows; -1 on any error.
    int GetRecordCount() override;
    //! 0 opened, -1 on any error.
    int Open() override;

protected:
    //! A table of 50,000 foods shows its first screen at once and reads the rest on its key.
    QString PageKey() const override { return QStringLiteral("cID"); }
};

//! The import layout of a composition table: its columns but cID, and every number in the names
//! list imported as 0 unless its cell is numeric.
TImportLayout CompositionLayout(const TTdbTableDef &def, const QString &configFile, const QString &sheetDefault,
                                const QStringList &zeroUnlessNumeric = {});

//! Replaces every row of a table from a workbook: the import every food composition manager runs.
//! Answers the number of rows inserted; 0 (after a message) when the configuration file is missing
//! or the worksheet holds no rows, the table then untouched. Errors raise EDataError, the table
//! untouched.
int ImportCompositionTable(TClientDataSet *dataSet, const TImportLayout &layout, const QString &fileName,
                           const TImportProgress &progress);

//! The manager of a composition table: owns the list, hands out records and imports the table.
//! Record::ImportLayout() describes the import.
template <typename Record, typename List>
class TCompositionManager : public TvxBaseObject
{
public:
    TCompositionManager() : m_list(std::make_unique<List>()) { SetTableName(Record::Table()); }

    void Connect() override
    {
        TvxBaseObject::Connect();
        m_list->SetConnection(Connection());
        m_list->Connect();
    }

    List *Records() const { return m_list.get(); }
    //! A new record on the manager's connection, connected and cleared; the caller owns it.
    std::unique_ptr<Record> NewRecord() const
    {
        auto record = NewConnectedObject<Record>(Connection());
        record->Clear();
        return record;
    }
    //! Replaces the whole table from the workbook; answers the rows inserted (see
    //! ImportCompositionTable).
    int ImportFromExcel(const QString &fileName, const TImportProgress &progress = {})
    {
        return ImportCompositionTable(DataSet(), Record::ImportLayout(), fileName, progress);
    }
    //! Deletes every row (joins an open transaction); no audit line.
    void DeleteAll() { ExecSql(QStringLiteral("DELETE FROM ") + Record::Table()); }

private:
    std::unique_ptr<List> m_list;
};
