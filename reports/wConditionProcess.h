#pragma once

#include "uTReportCondition.h"
#include "wBaseForm.h"

#include <QHash>
#include <QVariantList>
#include <vector>

class TConditionPanel;
class TConditionPanelManager;

//! The condition form of a report: one panel per stored condition, stacked from the top in
//! record order, as wide as the form. It combines the panels' statements for each of the three
//! queries and gives the values the report prints.
class TfmConditionProcess : public TBaseForm
{
    Q_OBJECT

public:
    //! Builds the panels of the stored condition text (cCondition) inside parentControl, with
    //! the kinds of the registry (the program's when none is given). Raises EReportError for a
    //! condition whose kind is not registered.
    TfmConditionProcess(QWidget *parentControl, const QString &conditionText, const TConditionPanelManager *kinds = nullptr);
    ~TfmConditionProcess() override;

    const std::vector<TConditionPanel *> &Panels() const { return m_panels; }
    //! The statements of every panel for a type (1 master, 2 detail, 3 summary), one blank between
    //! them, with their bound values. Raises EReportError for a required condition left empty or
    //! input that is no value of its kind.
    TSqlFragment GetStatement(int type) const;
    //! Raises as GetStatement does when any type's statement cannot be made.
    void CheckInput() const;
    //! The display text of every condition's value under its variable name, for the report.
    QHash<QString, QString> ReportVariables() const;
    //! The panels' height together.
    int ContentHeight() const;
    //! What every input of the panels holds (texts, dates, ticks, choices and the keys behind
    //! them), for Entries to put back.
    QVariantList Entries() const;
    //! Puts back what Entries gave: the conditions as they were before a cancelled change.
    void SetEntries(const QVariantList &entries);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormResize();
    QList<QWidget *> inputs() const;

    std::vector<TConditionPanel *> m_panels;
};
