/*
 * Adds one dictionary item through a small dialog. NewDictionaryItem asks the type's manager for
 * the next code, shows it locked in the code edit and, once the operator confirms, builds the item
 * from the trimmed code, name and memo and inserts it. btnOKClick keeps the dialog open until both
 * code and name are non-empty after trimming. Cancelling, an unknown manager or a failed insert
 * all return nullptr.
 */
#include "wBaseSystemDictionary.h"

#include "ui_wBaseSystemDictionary.h"
#include "uTBaseSystemDictionary.h"
#include "uTMessages.h"
#include "wFormEntry.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcBaseData)

TfmBaseSystemDictionary::TfmBaseSystemDictionary(QWidget *owner)
    : TBaseForm(owner), ui(std::make_unique<Ui::TfmBaseSystemDictionary>())
{
    ui->setupUi(this);
    MarkEnterStep(ui->btnOK);
    // Freezes the dialog at the size the form was designed with.
    setFixedSize(size());
    ui->edtCode->clear();
    ui->edtName->clear();
    ui->mmoMemo->clear();
    connect(ui->btnOK, &QPushButton::clicked, this, Guarded(this, &TfmBaseSystemDictionary::btnOKClick));
    connect(ui->btnCancel, &QPushButton::clicked, this, Guarded(this, &TfmBaseSystemDictionary::btnCancelClick));
    FormCreate();
}

TfmBaseSystemDictionary::~TfmBaseSystemDictionary() = default;

QString TfmBaseSystemDictionary::Code() const
{
    return ui->edtCode->text().trimmed();
}

QString TfmBaseSystemDictionary::ItemName() const
{
    return ui->edtName->text().trimmed();
}

QString TfmBaseSystemDictionary::Memo() const
{
    return ui->mmoMemo->toPlainText().trimmed();
}

void TfmBaseSystemDictionary::SetProposedCode(const QString &code)
{
    ui->edtCode->setText(code);
    // The operator cannot type a code. With an empty proposal the code therefore stays empty, and
    // btnOKClick refuses every confirmation.
    ui->edtCode->setEnabled(false);
    ui->edtName->setFocus();
}

void TfmBaseSystemDictionary::btnOKClick()
{
    if (Code().isEmpty()) {
        Messages().Show(TMessageSink::Kind::Information, windowTitle(), QStringLiteral("请填写字典项编码。"));
        ui->edtCode->setFocus();
        return;
    }
    if (ItemName().isEmpty()) {
        Messages().Show(TMessageSink::Kind::Information, windowTitle(), QStringLiteral("请填写字典项信息。"));
        ui->edtName->setFocus();
        return;
    }
    accept();
}

void TfmBaseSystemDictionary::btnCancelClick()
{
    reject();
}

std::unique_ptr<TBaseSystemDictionary> TfmBaseSystemDictionary::NewDictionaryItem(TBaseSystemDictionarysManager *types,
                                                                                 const QString &typeCode, QWidget *owner)
{
    if (!types)
        return nullptr;
    TfmBaseSystemDictionary dialog(owner);
    QString code;
    // A type without a manager leaves the code empty, just like a failed proposal.
    if (auto items = types->GetDictionaryManager(typeCode, QString(), true)) {
        try {
            code = items->GetNextCode();
        } catch (const std::exception &e) {
            // A type whose largest code is not a number gets no proposal; the dialog then
            // refuses to confirm, as it does once the type holds code 999.
            qCWarning(lcBaseData) << "no next dictionary code could be proposed:" << e.what();
        }
    }
    dialog.SetProposedCode(code);
    // Cancelling returns before any item is created, so nothing is written.
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    auto item = types->NewDictionaryItem();
    try {
        // A manager that yields no item is turned into an exception, so it is reported by the same
        // message as a failed insert.
        if (!item)
            throw EDataError(EDataError::Category::Other, QString());
        item->SetCode(dialog.Code());
        item->SetName(dialog.ItemName());
        item->SetMemo(dialog.Memo());
        // Files the item under the type the dialog was opened for, not under whatever type the
        // manager last used.
        item->SetDictType(typeCode);
        item->Insert();
        // Ownership of the inserted item passes to the caller.
        return item;
    } catch (const std::exception &e) {
        dialog.ShowFormErrorUnder(AppTitle(), QStringLiteral("保存新字典项时出现错误。"), e);
        return nullptr;
    }
}
