/*
 * Edits a single food line of a 24-hour recall: meal, dish, food, weight and the hidden loss and
 * price fields. The item is passed in by the recall form, which reuses one item for every line.
 * TDetailLineForm supplies the save and delete buttons; Validate decides when save is offered, and
 * ReadControls writes the fields back into the item. Changing the weight, processing loss or unit
 * price works out the raw weight and the total price again.
 */
#include "w24hDietaryRecallItem.h"

#include "uT24hDietaryRecall.h"
#include "uTFoodElement.h"
#include "uTMessages.h"
#include "uTSession.h"
#include "wTvxCurEdit.h"
#include "wExchange.h"
#include "wTvxSelectObject.h"
#include "wUIServicesObject.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The meal choices are the dictionary entries of type Cb, ordered by code.
const QString kMealSql = QStringLiteral("select cID,cCode,cName from BaseSystemDictionary where cType='Cb' order by cCode ");

// A number edit; read-only ones show values that are worked out, not typed.
TvxCurEdit *numberEdit(QWidget *parent, const char *name, bool readOnly = false)
{
    auto *e = new TvxCurEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    return e;
}
} // namespace

Tfm24hDietaryRecallItem::Tfm24hDietaryRecallItem(QWidget *owner, TDataObjectRoot *item, TEditorCallback callback, int rowIndex)
    : TDetailLineForm(owner, item, std::move(callback), rowIndex), m_item(dynamic_cast<T24hDietaryRecallItem *>(item))
{
    setObjectName(QStringLiteral("Tfm24hDietaryRecallItem"));
    setWindowTitle(QStringLiteral("膳食明细"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);

    cmbCb = new QComboBox(this);
    cmbCb->setObjectName(QStringLiteral("cmbCb"));
    cmbCb->setEditable(true);
    // The limit matches the column's length, so a longer meal name is stopped before it reaches
    // the item.
    cmbCb->setProperty("maxLength", 20); // the column's length (cCb)
    form->addRow(QStringLiteral("餐别"), cmbCb);
    edtCpmc = new QLineEdit(this);
    edtCpmc->setObjectName(QStringLiteral("edtCpmc"));
    form->addRow(QStringLiteral("菜品名称"), edtCpmc);

    auto *food = new QHBoxLayout;
    edtFoodCode = new QLineEdit(this);
    edtFoodCode->setObjectName(QStringLiteral("edtFoodCode"));
    edtFoodCode->setReadOnly(true);
    edtFoodCode->setMaximumWidth(90);
    edtFoodName = new QLineEdit(this);
    edtFoodName->setObjectName(QStringLiteral("edtFoodName"));
    edtFoodName->setReadOnly(true);
    btnODProduct = new QToolButton(this);
    btnODProduct->setObjectName(QStringLiteral("btnODProduct"));
    btnODProduct->setText(QStringLiteral("..."));
    btnODProduct->setToolTip(QStringLiteral("选择食物"));
    food->addWidget(edtFoodCode);
    food->addWidget(edtFoodName, 1);
    food->addWidget(btnODProduct);
    form->addRow(QStringLiteral("食物"), food);

    edtSwzl = numberEdit(this, "edtSwzl");
    form->addRow(QStringLiteral("重量(g)"), edtSwzl);
    // Kept for the line's columns, which a recall does not use: zero losses and no prices.
    edtPtsh = numberEdit(this, "edtPtsh");
    edtJgsh = numberEdit(this, "edtJgsh");
    edtSwdj = numberEdit(this, "edtSwdj");
    // The raw weight and the total price are read-only: edtSwzlChange works them out.
    edtYljgqz = numberEdit(this, "edtYljgqz", true);
    edtSwzj = numberEdit(this, "edtSwzj", true);
    const std::pair<TvxCurEdit *, QString> hidden[] = {{edtPtsh, QStringLiteral("烹调损耗(%)")},
                                                        {edtJgsh, QStringLiteral("加工损耗(%)")},
                                                        {edtSwdj, QStringLiteral("单价(元/Kg)")},
                                                        {edtYljgqz, QStringLiteral("加工前重(g)")},
                                                        {edtSwzj, QStringLiteral("总价(元)")}};
    for (const auto &[edit, caption] : hidden) {
        form->addRow(caption, edit);
        // The rows are hidden but stay in the form, so their values still go through FillControls,
        // ReadControls and Validate.
        form->setRowVisible(edit, false);
    }

    AddLineButtons(layout);
    resize(420, 220);

    connect(btnODProduct, &QToolButton::clicked, this, Guarded(this, &Tfm24hDietaryRecallItem::btnODProductClick));
    // Only the weight, the processing loss and the unit price feed the derived fields; the cooking
    // loss does not.
    for (TvxCurEdit *e : {edtSwzl, edtJgsh, edtSwdj})
        connect(e, &TvxCurEdit::OnChange, this, Guarded(this, &Tfm24hDietaryRecallItem::edtSwzlChange));
    // Save is offered exactly while the line is valid.
    for (QLineEdit *e : {edtCpmc, edtFoodCode, static_cast<QLineEdit *>(edtSwzl), static_cast<QLineEdit *>(edtPtsh),
                         static_cast<QLineEdit *>(edtJgsh), static_cast<QLineEdit *>(edtSwdj),
                         static_cast<QLineEdit *>(edtYljgqz), static_cast<QLineEdit *>(edtSwzj)})
        connect(e, &QLineEdit::textChanged, this, Guarded(this, &TDetailLineForm::actSaveUpdate));
    // The combo is connected separately: it is not a QLineEdit and signals through
    // currentTextChanged.
    connect(cmbCb, &QComboBox::currentTextChanged, this, Guarded(this, &TDetailLineForm::actSaveUpdate));
    FormCreate();
    InitForm();
}

Tfm24hDietaryRecallItem::~Tfm24hDietaryRecallItem() = default;

void Tfm24hDietaryRecallItem::InitForm()
{
    TBaseForm::InitForm();
    // The combo is filled from the meal query, showing cName and keeping cID.
    m_meals = new TvxComboBox_Query(cmbCb, kMealSql, QStringLiteral("cID"), QStringLiteral("cName"));
    // Only a new line (negative row) gets creator and operator stamps, both set to the current
    // operator and the same time.
    if (m_item && RowIndex() < 0) {
        const int op = CurrentOperator(m_item->Connection()).personKey;
        const QDateTime now = QDateTime::currentDateTime();
        m_item->SetCreatorID(op);
        m_item->SetOperatorID(op);
        m_item->SetCreatDatetime(now);
        m_item->SetOperatorDatetime(now);
    }
    FillControls();
    // Sets the save and delete buttons for the state just filled.
    actSaveUpdate();
    actDeleteUpdate();
}

void Tfm24hDietaryRecallItem::FillControls()
{
    if (!m_item)
        return;
    // The meal is set through the query combo by its text.
    m_meals->SetText(m_item->cCb());
    edtCpmc->setText(m_item->cCpmc());
    edtFoodCode->setText(m_item->cFoodCode());
    edtFoodName->setText(m_item->cFoodName());
    edtSwzl->SetAsFloat(m_item->cSwzl());
    edtPtsh->SetAsFloat(m_item->cPtsh());
    edtJgsh->SetAsFloat(m_item->cJgsh());
    edtYljgqz->SetAsFloat(m_item->cYljgqz());
    edtSwdj->SetAsFloat(m_item->cSwdj());
    edtSwzj->SetAsFloat(m_item->cSwzj());
}

void Tfm24hDietaryRecallItem::ReadControls()
{
    if (!m_item)
        return;
    m_item->SetCb(m_meals->Text());
    m_item->SetCpmc(edtCpmc->text().trimmed());
    m_item->SetFoodCode(edtFoodCode->text().trimmed());
    m_item->SetFoodName(edtFoodName->text().trimmed());
    m_item->SetSwzl(edtSwzl->AsFloat());
    m_item->SetPtsh(edtPtsh->AsFloat());
    m_item->SetJgsh(edtJgsh->AsFloat());
    m_item->SetYljgqz(edtYljgqz->AsFloat());
    m_item->SetSwdj(edtSwdj->AsFloat());
    m_item->SetSwzj(edtSwzj->AsFloat());
}

QString Tfm24hDietaryRecallItem::Validate() const
{
    // The first failing check gives the message, in this order. Every number field must be
    // non-empty, and the weight must also be above 0.
    if (cmbCb->currentText().trimmed().isEmpty())
        return QStringLiteral("<餐别>不允许是空值！");
    if (edtFoodCode->text().trimmed().isEmpty())
        return QStringLiteral("<食物编码>不允许是空值！");
    if (edtPtsh->text().trimmed().isEmpty())
        return QStringLiteral("<烹调损耗>不允许是空值！");
    if (edtJgsh->text().trimmed().isEmpty())
        return QStringLiteral("<加工损耗>不允许是空值！");
    if (edtYljgqz->text().trimmed().isEmpty())
        return QStringLiteral("<原料加工前重>不允许是空值！");
    if (edtSwzl->AsFloat() <= 0)
        return QStringLiteral("<食物重量>不允许是空值！");
    if (edtSwdj->text().trimmed().isEmpty())
        return QStringLiteral("<食物单价>不允许是空值！");
    if (edtSwzj->text().trimmed().isEmpty())
        return QStringLiteral("<食物总价>不允许是空值！");
    return QString();
}

TDataObjectRoot *Tfm24hDietaryRecallItem::Line() const
{
    return m_item;
}

void Tfm24hDietaryRecallItem::btnODProductClick()
{
    TUIServicesObject *service = LocalUIService();
    if (!service)
        return;
    // The food starts cleared; if the selection is cancelled its code stays empty and the current
    // food is kept.
    TFoodElement food;
    food.Clear();
    service->ShowSelectFoodForm(&food);
    if (food.cFoodCode().isEmpty())
        return;
    edtFoodCode->setText(food.cFoodCode());
    // The code's text change also updates the save button through the textChanged connection.
    edtFoodName->setText(food.cFD_name());
}

void Tfm24hDietaryRecallItem::edtSwzlChange()
{
    const double loss = edtJgsh->AsFloat();
    // Nothing is left to eat of a food lost whole in processing: the raw weight stays as it was.
    if (loss != 100)
        edtYljgqz->SetAsFloat(edtSwzl->AsFloat() / (1 - loss / 100));
    // Total price = raw weight in kg × unit price per kg; for example, 100 g at 20 per kg gives 2.
    edtSwzj->SetAsFloat(edtYljgqz->AsFloat() / 1000 * edtSwdj->AsFloat());
}
