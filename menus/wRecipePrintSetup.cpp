#include "wRecipePrintSetup.h"
#include "ui_wRecipePrintSetup.h"
#include "wFormEntry.h"

TfmRecipePrintSetup::TfmRecipePrintSetup(QWidget *owner) : TBaseForm(owner), ui(std::make_unique<Ui::TfmRecipePrintSetup>())
{
    ui->setupUi(this);
    MarkEnterStep(ui->btnOK);
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
    // The servings to print are what is asked for; the box above only shows the recipe's own.
    ui->edtPrint_Jgfs->setFocus();
}

TfmRecipePrintSetup::~TfmRecipePrintSetup() = default;

void TfmRecipePrintSetup::SetPortions(double portions)
{
    ui->edtJgfs->SetAsFloat(portions);
    ui->edtPrint_Jgfs->SetAsFloat(portions);
}

double TfmRecipePrintSetup::PrintPortions() const
{
    return result() == QDialog::Accepted ? ui->edtPrint_Jgfs->AsFloat() : -1;
}
