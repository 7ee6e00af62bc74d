#pragma once

#include "wBaseForm.h"

#include <QPointer>
#include <memory>

namespace Ui {
class TfmPatientKnowledge;
}
class TPatientKnowledge;

//! The viewer of one article handed out to a patient, embedded in the clinic view: the
//! article's current title and body (read-only), the attachment as handed out with
//! "更新到最新版本" when the article's has changed, the source article, and printing by the
//! report "PatientKnowledge".
class TfmPatientKnowledge : public TBaseForm
{
    Q_OBJECT

public:
    explicit TfmPatientKnowledge(QWidget *owner = nullptr, TPatientKnowledge *handOut = nullptr);
    ~TfmPatientKnowledge() override;

    //! Shows the hand-out (not owned; nullptr shows nothing).
    void SetPatientKnowledge(TPatientKnowledge *handOut);
    TPatientKnowledge *PatientKnowledge() const { return m_handOut; }
    //! The source article's form this viewer opened (nullptr when none is open).
    QWidget *OriginalForm() const { return m_original; }

    void InitForm() override;
    void FillControls() override;
    //! Previews the report "PatientKnowledge" of the hand-out.
    int PrintRecord(QString &message) override;
    //! Printing with the print right of the nutrition clinic; bringing the attachment up to date
    //! with its modify right.
    void ApplyRights() override;

    void btnPrintClick();
    void btnOriginalKnowlwdgeClick();
    void btnKnowledgeUpdateClick();
    void lblFileClick();

private:
    std::unique_ptr<Ui::TfmPatientKnowledge> ui;
    TPatientKnowledge *m_handOut = nullptr;
    QPointer<QWidget> m_original;
};
