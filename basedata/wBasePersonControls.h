#pragma once

#include "uTBaseLinkMan.h"
#include "wBaseEmployee.h"

// The person's own controls, which the employee and the contact person editors lay out alike and
// name alike; Ui is the editor's generated form class.

//! Shows the person's names, titles, telephones, dates, remark and state (0 is no state: the list
//! shows none). Code, operator and kind are the editor's own.
template <typename Ui>
void ShowPersonControls(Ui &ui, const TBaseLinkMan &p)
{
    ui.edtMnemonicCode->setText(p.MnemonicCode());
    ui.edtSurname->setText(p.Surname());
    ui.edtName->setText(p.Name());
    ui.cboShow->setEditText(p.Show());
    ui.cboEnglishTitle->setEditText(p.EnglishTitle());
    ui.cboChinaTitle->setEditText(p.ChinaTitle());
    ui.edtWorkTel->setText(p.WorkTel());
    ui.edtWorkFax->setText(p.WorkFax());
    ui.edtHomeTel->setText(p.HomeTel());
    ui.edtHomeFax->setText(p.HomeFax());
    ui.edtMobilePhone->setText(p.MobilePhone());
    ui.edtEmail->setText(p.Email());
    ui.edtInstantMessage->setText(p.InstantMessage());
    ui.edtWork->setText(p.Work());
    ui.edtNickName->setText(p.NickName());
    ui.edtMate->setText(p.Mate());
    ui.dtpBirthday->SetDate(p.Birthday());
    ui.dtpRememberDate->SetDate(p.RememberDate());
    ui.mmoRemark->setPlainText(p.Remark());
    ui.cboState->setCurrentIndex(p.State() >= 1 && p.State() <= 2 ? p.State() - 1 : -1);
}

//! Reads the person's controls, code included, into the person of the given kind (TLinkManType).
template <typename Ui>
void ReadPersonControls(const Ui &ui, TBaseLinkMan &p, int type)
{
    p.SetCode(ui.edtCode->text().trimmed());
    p.SetMnemonicCode(ui.edtMnemonicCode->text().trimmed());
    p.SetSurname(ui.edtSurname->text().trimmed());
    p.SetName(ui.edtName->text().trimmed());
    p.SetShow(ui.cboShow->currentText().trimmed());
    p.SetEnglishTitle(ui.cboEnglishTitle->currentText().trimmed());
    p.SetChinaTitle(ui.cboChinaTitle->currentText().trimmed());
    p.SetWorkTel(ui.edtWorkTel->text().trimmed());
    p.SetWorkFax(ui.edtWorkFax->text().trimmed());
    p.SetHomeTel(ui.edtHomeTel->text().trimmed());
    p.SetHomeFax(ui.edtHomeFax->text().trimmed());
    p.SetMobilePhone(ui.edtMobilePhone->text().trimmed());
    p.SetEmail(ui.edtEmail->text().trimmed());
    p.SetInstantMessage(ui.edtInstantMessage->text().trimmed());
    p.SetWork(ui.edtWork->text().trimmed());
    p.SetNickName(ui.edtNickName->text().trimmed());
    p.SetMate(ui.edtMate->text().trimmed());
    p.SetRemark(ui.mmoRemark->toPlainText().trimmed());
    p.SetBirthday(ui.dtpBirthday->Date());
    p.SetRememberDate(ui.dtpRememberDate->Date());
    p.SetType(type);
    p.SetState(ui.cboState->currentIndex() >= 0 ? ui.cboState->currentIndex() + 1 : 0);
}

//! The "表示为" list of the person's controls: the display names DisplayNameProposals makes of
//! what is typed.
template <typename Ui>
void ProposeDisplayNames(Ui &ui)
{
    ui.cboShow->clear();
    ui.cboShow->addItems(DisplayNameProposals(ui.edtSurname->text(), ui.edtName->text(), ui.edtWork->text(),
                                              ui.cboChinaTitle->currentText(), ui.cboEnglishTitle->currentText()));
}
