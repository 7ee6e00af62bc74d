#pragma once

// What the amino-acid and fatty-acid composition records share. Both tables hold one row per food
// code: the code, the name, a run of numbers per 100 g of food and a remark. A record is looked up
// by its food code (SetFoodCode, then Load); once loaded it also knows its row's cID, so that
// Update and Delete touch that row only, even where a code was imported twice.

#include "uTExcelImport.h"
#include "uTvxBaseObject.h"

#include <QStringList>
#include <span>

//! One number column of a composition table and the record field that holds it.
template <typename Record>
struct TNumberColumn
{
    const char *name;
    double Record::*field;
};

//! The record of a composition table. Record derives from it and lists its numbers, in the
//! table's column order, in a static Numbers() span; AuditTitle() names the table in audit lines.
template <typename Record>
class TCompositionRecord : public TvxDataObject
{
public:
    QString cFoodCode;
    QString cFD_name;
    QString cRemark;

    //! Every number 0, code, name and remark empty, not modified; the record points to no row.
    void Clear() override
    {
        for (const auto &n : Record::Numbers())
            self().*n.field = 0;
        cFoodCode.clear();
        cFD_name.clear();
        cRemark.clear();
        SetID(-1);
        SetModified(false);
    }

    void SetFoodCode(const QString &code) { Assign(cFoodCode, code); }

    //! Reads the first row (lowest cID) with the record's food code. With no such row the code
    //! becomes empty and the ID -1, and every value keeps what it held.
    void Load() override
    {
        OpenSql(QStringLiteral("SELECT * FROM %1 WHERE cFoodCode = :code ORDER BY cID").arg(Record::Table()),
                {{QStringLiteral("code"), cFoodCode}});
        TClientDataSet *ds = DataSet();
        if (ds->Eof()) {
            cFoodCode.clear();
            SetID(-1);
        } else {
            SetID(ds->FieldByName(QStringLiteral("cID")).AsInteger());
            cFoodCode = ds->FieldByName(QStringLiteral("cFoodCode")).AsString().trimmed();
            cFD_name = ds->FieldByName(QStringLiteral("cFD_name")).AsString().trimmed();
            cRemark = ds->FieldByName(QStringLiteral("cRemark")).AsString().trimmed();
            for (const auto &n : Record::Numbers())
                self().*n.field = ds->FieldByName(QLatin1String(n.name)).AsFloat();
            SetModified(false);
        }
        ds->Close();
    }

    //! Reads every number but the first (water, fat) from the dataset's current row, by column
    //! name: the shape of a recipe's per-serving totals. At the end of the dataset only the ID
    //! becomes -1. A missing column raises.
    void LoadFromDataSet(TClientDataSet *dataSet) override
    {
        if (dataSet->Eof()) {
            SetID(-1);
            return;
        }
        const auto numbers = Record::Numbers();
        for (size_t i = 1; i < numbers.size(); ++i)
            self().*numbers[i].field = dataSet->FieldByName(QLatin1String(numbers[i].name)).AsFloat();
        SetModified(false);
    }

    //! Stores the record as a new row; the new row's cID becomes the ID.
    void Insert() override
    {
        QStringList columns{QStringLiteral("cFoodCode"), QStringLiteral("cFD_name")};
        QStringList params{QStringLiteral(":cFoodCode"), QStringLiteral(":cFD_name")};
        for (const auto &n : Record::Numbers()) {
            columns << QLatin1String(n.name);
            params << QLatin1Char(':') + QLatin1String(n.name);
        }
        columns << QStringLiteral("cRemark");
        params << QStringLiteral(":cRemark");
        prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(Record::Table(), columns.join(QLatin1Char(',')), params.join(QLatin1Char(','))));
        SetID(int(DataSet()->ExecuteInsert(QStringLiteral("cID"))));
        WriteLog(Record::AuditTitle() + QStringLiteral("新增 FoodCode(%1), FD_name(%2), Remark(%3)").arg(cFoodCode, cFD_name, cRemark));
    }

    //! Writes the record's row when modified (the row of its ID, or the rows of its code when it
    //! was never loaded); nothing and no audit line otherwise.
    void Update() override
    {
        if (!Modified())
            return;
        QStringList sets{QStringLiteral("cFoodCode=:cFoodCode"), QStringLiteral("cFD_name=:cFD_name")};
        for (const auto &n : Record::Numbers())
            sets << QLatin1String(n.name) + QStringLiteral("=:") + QLatin1String(n.name);
        sets << QStringLiteral("cRemark=:cRemark");
        QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE ").arg(Record::Table(), sets.join(QLatin1Char(',')));
        sql += ID() > 0 ? QStringLiteral("cID = :rowId") : QStringLiteral("cFoodCode = :cFoodCode");
        prepare(sql);
        if (ID() > 0)
            DataSet()->SetParam(QStringLiteral("rowId"), ID());
        DataSet()->Execute();
        SetModified(false);
        WriteLog(Record::AuditTitle() + QStringLiteral("修改 FoodCode(%1), FD_name(%2), Remark(%3)").arg(cFoodCode, cFD_name, cRemark));
    }

    //! Deletes the record's row: the row of its ID, or, for a record never loaded, the first row
    //! with its food code. Other rows of the same code stay.
    void Delete() override
    {
        if (ID() <= 0) {
            const QString code = cFoodCode;
            const QString name = cFD_name;
            Load();
            cFoodCode = code;
            if (cFD_name.isEmpty())
                cFD_name = name;
        }
        if (ID() > 0)
            ExecSql(QStringLiteral("DELETE FROM %1 WHERE cID = :id").arg(Record::Table()), {{QStringLiteral("id"), ID()}});
        WriteLog(Record::AuditTitle() + QStringLiteral("删除 FoodCode(%1), FD_name(%2)").arg(cFoodCode, cFD_name));
    }

    //! Deletes every row with the record's food code (a code imported twice has two rows), with
    //! one audit line; answers the rows deleted.
    int DeleteByCode()
    {
        const QString code = cFoodCode;
        Load(); // the name, for the audit line
        cFoodCode = code;
        const int deleted = ExecSql(QStringLiteral("DELETE FROM %1 WHERE cFoodCode = :code").arg(Record::Table()),
                                    {{QStringLiteral("code"), code}});
        SetID(-1);
        WriteLog(Record::AuditTitle() + QStringLiteral("删除 FoodCode(%1), FD_name(%2)").arg(cFoodCode, cFD_name));
        return deleted;
    }

protected:
    Record &self() { return static_cast<Record &>(*this); }

private:
    //! Sets the statement and binds code, name, remark and every number.
    void prepare(const QString &sql)
    {
        TClientDataSet *ds = DataSet();
        ds->Close();
        ds->SetCommandText(sql);
        ds->SetParam(QStringLiteral("cFoodCode"), cFoodCode);
        ds->SetParam(QStringLiteral("cFD_name"), cFD_name);
        ds->SetParam(QStringLiteral("cRemark"), cRemark);
        for (const auto &n : Record::Numbers())
            ds->SetParam(QLatin1String(n.name), self().*n.field);
    }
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
};

//! The import layout of a composition table: code, name, the numbers, the remark, and every
//! number in the names list imported as 0 unless its cell is numeric.
template <typename Record>
TImportLayout CompositionLayout(const QString &configFile, const QString &sheetDefault,
                                const QStringList &zeroUnlessNumeric = {})
{
    TImportLayout layout;
    layout.configFile = configFile;
    layout.sheetKey = QStringLiteral("SHEETNAME");
    layout.sheetDefault = sheetDefault;
    layout.table = Record::Table();
    layout.columns << TImportColumn{QStringLiteral("cFoodCode"), TImportColumn::Kind::Text}
                   << TImportColumn{QStringLiteral("cFD_name"), TImportColumn::Kind::Text};
    for (const auto &n : Record::Numbers()) {
        const QString name = QLatin1String(n.name);
        layout.columns << TImportColumn{name, TImportColumn::Kind::Float,
                                        zeroUnlessNumeric.contains(name) ? TImportColumn::Rule::ZeroUnlessNumeric
                                                                         : TImportColumn::Rule::Plain};
    }
    layout.columns << TImportColumn{QStringLiteral("cRemark"), TImportColumn::Kind::Text};
    return layout;
}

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
        auto record = std::make_unique<Record>();
        record->SetConnection(Connection());
        record->Connect();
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
