#pragma once

#include "uTReport.h"
#include "uTReportSql.h"
#include "uTReportTemplate.h"

#include <QAbstractTableModel>
#include <array>
#include <memory>

class TClientConnection;
class TClientDataSet;
class TReportEngine;

//! The three datasets a report runs on ("frDBDataSetMaster", "frDBDataSetDetail",
//! "frDBDataSetGather"). A run opens all three or changes none: a failing detail query leaves
//! the previous master, detail and summary rows as they were.
class TReportDataSets
{
public:
    explicit TReportDataSets(TClientConnection *connection);
    ~TReportDataSets();

    TClientDataSet *Master() const { return m_sets[0].get(); }
    TClientDataSet *Detail() const { return m_sets[1].get(); }
    TClientDataSet *Gather() const { return m_sets[2].get(); }

    //! Opens the master, detail and summary queries (a query without text leaves its dataset
    //! closed) into new datasets, each refused unless it is one SELECT (OpenReportQuery), and
    //! takes them once all three opened. Raises EReportError or EDataError, changing nothing.
    void Open(const std::array<TReportQuery, 3> &queries);
    void Close();
    //! The datasets as the report's rows under their three names.
    void BindTo(TReportEngine &engine) const;

private:
    TClientConnection *m_connection;
    std::array<std::unique_ptr<TClientDataSet>, 3> m_sets;
};

//! The result grid of a report: the master dataset's rows under the report's grid columns (every
//! field when it has none), sorted by a title click in the database's order (numbers and dates
//! by value, Chinese text in pinyin order), the sorted title marked "↑" or "↓".
class TReportGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TReportGridModel(QObject *parent = nullptr);

    //! The rows shown (not owned). The sort starts over, or with keepSort the new rows take the
    //! sort shown (the same report queried again).
    void SetDataSet(TClientDataSet *dataSet, bool keepSort = false);
    TClientDataSet *DataSet() const { return m_dataSet; }
    //! The grid columns; none shows every field of the dataset under its name.
    void SetColumns(const QList<TReportGridColumn> &columns);
    const QList<TReportGridColumn> &Columns() const { return m_columns; }
    //! The column shown at a position (a field of the dataset when there is no column list).
    TReportGridColumn ColumnAt(int column) const;

    //! Clicking a title: a new field sorts ascending, the same field again alternates between
    //! descending and ascending.
    void TitleClick(int column);
    void ResetSort();
    QString SortField() const { return m_sortField; }
    bool SortDescending() const { return m_sortDescending; }
    //! The column whose title carries the arrow; -1 when none.
    int SortColumn() const { return m_sortColumn; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    //! A value as the grid shows it: dates as yyyy-MM-dd, times only when not midnight.
    static QString DisplayText(const QVariant &value);

private:
    void mapFields();

    TClientDataSet *m_dataSet = nullptr;
    QList<TReportGridColumn> m_columns;
    QList<int> m_fieldIndex; // per shown column, the dataset column (-1 none)
    QString m_sortField;
    bool m_sortDescending = false;
    bool m_nextDescending = false;
    int m_sortColumn = -1;
};

//! The template a report prints before it is designed: the title and the company name, then its
//! grid columns as a table (titles repeated on every page, the widths scaled to the paper, which
//! turns landscape for a wide table) and the page number.
TReportTemplate GridReportTemplate(const QString &title, const QList<TReportGridColumn> &columns);
