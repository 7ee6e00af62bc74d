#pragma once

// 24-hour dietary recalls: what one patient ate on one day, a header with the day's totals and
// energy shares and the food lines; one recall per patient and day.

#include "uTdb_24hDietaryRecall.h"
#include "uTdb_24hDietaryRecallItem.h"

#include <memory>
#include <vector>

//! One food line of a recall; saved only through its recall.
class T24hDietaryRecallItem : public Tdb_24hDietaryRecallItem
{
};

//! A recall with its lines. The recalled day is held as a date at 00:00, which is what the
//! one-recall-per-day rule compares.
class T24hDietaryRecall : public Tdb_24hDietaryRecall
{
public:
    T24hDietaryRecall();

    //! The generated clear with the day as today, no names and no lines.
    void Clear() override;
    //! Keeps only the day of the value.
    void SetDate(const QDateTime &value);

    //! The recall of the ID, its lines and the creator's and last operator's names; with no such
    //! row the ID becomes -1 and the lines stay.
    void Load() override;
    void LoadFromDataSet(TClientDataSet *dataSet) override;
    //! Refuses a second recall of the patient on the same day ("24h膳食回顾信息已经存在！"); the
    //! header and the lines are written in one transaction.
    void Insert() override;
    //! The header (when modified) and the lines in one transaction; moving the recall onto a day
    //! that already has one of the patient's recalls is refused as on insert.
    void Update() override;
    //! The lines and the header in one transaction, with two audit lines, the lines' first.
    void Delete() override;

    int AddItem();
    T24hDietaryRecallItem *GetItem(int index) const;
    int GetItemCount() const { return int(m_items.size()); }
    //! The stored lines, by meal (早餐, 午餐, 晚餐, 加餐) and then by dish, in pinyin order.
    void LoadItems();
    //! Flagged lines deleted, new modified lines inserted, other modified lines updated; every
    //! line stays in the list.
    void SaveItems();
    void DeleteItems();
    //! One row per line with the header, the creator's and operator's names and the patient.
    void GetPrintSQL(QString &sql) const;

    //! The creator's and last operator's display names: read with a stored recall, filled by the
    //! editor for a new one.
    QString Creator() const { return m_creator; }
    void SetCreator(const QString &name) { m_creator = name; }
    QString Operator() const { return m_operator; }
    void SetOperator(const QString &name) { m_operator = name; }

private:
    void checkDay();
    void loadNames();
    void writeUnit(bool insert);
    void writeLine(const QString &action);

    std::vector<std::unique_ptr<T24hDietaryRecallItem>> m_items;
    QString m_creator;
    QString m_operator;
};

class T24hDietaryRecallManager : public Tdb_24hDietaryRecallManager
{
public:
    //! A new cleared recall on the manager's connection; the caller owns it.
    std::unique_ptr<T24hDietaryRecall> NewDietaryRecall();
};
