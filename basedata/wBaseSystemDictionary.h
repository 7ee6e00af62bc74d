#pragma once

#include "wBaseForm.h"

#include <memory>

class TBaseSystemDictionary;
class TBaseSystemDictionarysManager;
namespace Ui {
class TfmBaseSystemDictionary;
}

//! The quick-add dialog of a dictionary item that the dictionary combos open from their add
//! entry: the type's next code is proposed and cannot be changed, a name is required.
class TfmBaseSystemDictionary : public TBaseForm
{
    Q_OBJECT

public:
    explicit TfmBaseSystemDictionary(QWidget *owner = nullptr);
    ~TfmBaseSystemDictionary() override;

    QString Code() const;
    QString ItemName() const;
    QString Memo() const;
    //! Shows the proposed code in the code edit, which the operator then cannot change.
    void SetProposedCode(const QString &code);

    void btnOKClick();
    void btnCancelClick();

    //! Runs the dialog for a dictionary type: proposes the type's next code and, on OK, inserts
    //! the item. The stored item, or nothing when cancelled or when the insert failed (after
    //! "保存新字典项时出现错误。").
    static std::unique_ptr<TBaseSystemDictionary> NewDictionaryItem(TBaseSystemDictionarysManager *types,
                                                                    const QString &typeCode, QWidget *owner = nullptr);

private:
    std::unique_ptr<Ui::TfmBaseSystemDictionary> ui;
};
