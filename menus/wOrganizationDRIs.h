#pragma once

#include "wBaseForm.h"

#include <QHash>

class QLabel;
class TDRIsManager;
class TvxCurEdit;

//! "团体DRIs": the group DRIs row, read only: head count, mean age and the 37 reference values.
class TfmOrganizationDRIs : public TBaseForm
{
    Q_OBJECT

public:
    //! The DRIs manager the program shares (not owned).
    explicit TfmOrganizationDRIs(QWidget *owner = nullptr, TDRIsManager *manager = nullptr);
    ~TfmOrganizationDRIs() override;

    void SetManager(TDRIsManager *manager) { m_manager = manager; }
    //! Shows the group row as it is stored now; nothing when there is none.
    void LoadGroupDRIs();
    void InitForm() override;

    QString MemberCount() const;
    QString Age() const;
    double Value(const QString &editName) const;

private:
    TDRIsManager *m_manager = nullptr;
    QWidget *pnl1 = nullptr;
    QLabel *lblMembercount = nullptr;
    QLabel *lblAge = nullptr;
    QHash<QString, TvxCurEdit *> m_edits;
};
