#pragma once

#include <QString>
#include <functional>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TBaseForm;
class TClientConnection;
class TDataObjectRoot;
class TRecordState;

// What the base-data editors share around their own controls: the checks of a typed code, the
// defaults a short name gives, and the end of a save with its messages.

//! Puts the normalised form of the typed code back into the edit; false, with "编码不符号规则，
//! 请重试。" and the focus on the edit, when the text is no code.
bool TakeBaseCode(const QString &caption, QLineEdit *codeEdit);

//! A check that fails: the warning, and the focus on the control that holds the fault, led there
//! as its form's refusals lead it (RefuseIn). False.
bool RefuseInput(const QString &caption, QWidget *control, const QString &message);

//! Leaving the short name: an empty full name takes it, and an empty mnemonic code its pinyin
//! initials.
void FillFromShortName(QLineEdit *shortNameEdit, QLineEdit *nameEdit, QLineEdit *mnemonicEdit);

//! The end of a save that was written: message becomes savedText (by default "数据已成功保存。"),
//! shown only when the save was the outermost transaction; inside a window's transaction that
//! window says so once its own commit is done. 0.
int ReportSaved(const QString &caption, bool outermost, QString &message, const QString &savedText = QString());

//! A record made new in an editor that a tree window opens, filed under its node: edit opens the
//! editor and returns once the operator closed it. Each save of the record (record, the object
//! the editor shows) files a record not filed yet inside the save's own unit: key answers its
//! key (-1 while unsaved or deleted), file writes its node and answers it, raising when it
//! cannot (the save is then undone and said by the editor). The node, current and in view, or
//! nullptr when the editor closed without a save.
QTreeWidgetItem *EditAndFile(QTreeWidget *view, const TDataObjectRoot *record, const std::function<void()> &edit,
                             const std::function<int()> &key, const std::function<QTreeWidgetItem *(int)> &file);

//! An editor's save of a record and its children as one unit (RunBaseSave): a failure is
//! "保存数据出现错误，请重试。" with the reason as the form says it (a refused value named by its
//! field, TBaseForm::DescribeFailure), shown as a warning captioned with the form's title, and
//! -1; success is ReportSaved. restore gives the objects back their keys and change marks after
//! a failure.
int SaveBaseRecord(TBaseForm &form, TClientConnection *connection, const std::function<void()> &writes,
                   const std::function<void()> &restore, QString &message, const QString &savedText = QString());
//! The same for a record whose key and change mark are all a failure has to give back.
//! saved names the record object the editor shows, for what windows store with it (TSavedWith).
int SaveBaseRecord(TBaseForm &form, TClientConnection *connection, TRecordState &record,
                   const std::function<void()> &writes, QString &message, const QString &savedText = QString(),
                   const TDataObjectRoot *saved = nullptr);
