#pragma once

#include "uTvxBaseObject.h"

#include <QList>
#include <QString>

//! The patient list with the display names of creator and last operator; its opened dataset is
//! what the patient window shows.
class TPatientInfos : public TvxContainerObject
{
public:
    TPatientInfos();
    //! The open dataset's row count, otherwise the count of the filtered rows; -1 on error.
    int GetRecordCount() override;
    //! Every patient the filter selects, in the database's order; 0, or -1 on error.
    int Open() override;
    //! Sets the filter to the one patient of the key and opens it.
    int OpenByID(int id);
};

//! The quick search of the patient list: a key shows the patients whose number starts with it
//! or whose name (or the pinyin initials of the name) contains it, letter case ignored; frozen
//! patients only when asked for. Load reads an opened list once, so that each keystroke is a
//! walk over prepared texts.
class TPatientListFilter
{
public:
    //! Prepares the rows of an opened patient list (the cursor is not moved).
    void Load(const TClientDataSet *list);
    //! The list rows (0-based) the key shows, in list order.
    QList<int> Match(const QString &key, bool showFrozen) const;
    int RowCount() const { return int(m_rows.size()); }

    //! The rule for one row: key trimmed and in upper case; the code as stored; nameAndInitials
    //! the upper-case name followed by its pinyin initials; inUse the frozen mark (0 = in use).
    static bool Accepts(const QString &key, bool showFrozen, const QString &code, const QString &nameAndInitials,
                        int inUse);

private:
    struct Row
    {
        QString code;
        QString nameAndInitials;
        bool frozen;
    };
    QList<Row> m_rows;
};
