#pragma once

#include "wExchange.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class T24hDietaryRecallItem;
class TvxComboBox_Query;
class TvxCurEdit;

//! "膳食明细": one food line of a 24-hour recall: meal, dish, the food chosen in the food picker
//! and the weight eaten. The losses and prices are kept but not shown. Save hands the line to
//! the recall editor's callback; delete asks it to remove the line of the row.
class Tfm24hDietaryRecallItem : public TDetailLineForm
{
    Q_OBJECT

public:
    //! The line is the recall editor's working line (not owned); row -1 is a new line.
    Tfm24hDietaryRecallItem(QWidget *owner, TDataObjectRoot *item, TEditorCallback callback, int rowIndex);
    ~Tfm24hDietaryRecallItem() override;

    void InitForm() override;
    void FillControls() override;
    void ReadControls() override;

    //! The first rule the controls break ("<餐别>不允许是空值！"), empty when they are valid.
    QString Validate() const override;

    void btnODProductClick();
    //! Raw weight from the weight and the processing loss (a loss of 100 % keeps it), then the
    //! total price from the raw weight and the price per kg.
    void edtSwzlChange();

protected:
    TDataObjectRoot *Line() const override;

private:
    T24hDietaryRecallItem *m_item = nullptr;
    QComboBox *cmbCb = nullptr;
    TvxComboBox_Query *m_meals = nullptr; // a child of its combo
    QLineEdit *edtCpmc = nullptr;
    QLineEdit *edtFoodCode = nullptr;
    QLineEdit *edtFoodName = nullptr;
    QToolButton *btnODProduct = nullptr;
    TvxCurEdit *edtSwzl = nullptr;
    TvxCurEdit *edtPtsh = nullptr;
    TvxCurEdit *edtJgsh = nullptr;
    TvxCurEdit *edtSwdj = nullptr;
    TvxCurEdit *edtYljgqz = nullptr;
    TvxCurEdit *edtSwzj = nullptr;
};
