/*
 * Shared helpers that the base-data editors call around their controls. They cover refusing bad
 * input with focus on the control that holds the fault, filling defaults from a short name, and
 * ending a save with its messages. EditAndFile files the node of a newly saved record in a tree
 * while its editor is open, and takes the node away again when the save is undone. SaveBaseRecord
 * runs a save through RunBaseSave; finishSave then turns the result into -1 with a warning, or
 * into ReportSaved's 0.
 */
#include "wBaseEditorSupport.h"

#include "uTBaseLinkMan.h"
#include "uTBaseSave.h"
#include "uTMessages.h"
#include "uTPinyin.h"
#include "wBaseForm.h"

#include <QLineEdit>
#include <QTreeWidget>

bool TakeBaseCode(const QString &caption, QLineEdit *codeEdit)
{
    const QString code = NormalizeBaseCode(codeEdit->text());
    // An empty normalised code means the typed text is not a code.
    if (code.isEmpty())
        return RefuseInput(caption, codeEdit, QStringLiteral("编码不符号规则，请重试。"));
    codeEdit->setText(code);
    return true;
}

bool RefuseInput(const QString &caption, QWidget *control, const QString &message)
{
    RefuseIn(control, TMessageSink::Kind::Warning, caption, message);
    return false;
}

void FillFromShortName(QLineEdit *shortNameEdit, QLineEdit *nameEdit, QLineEdit *mnemonicEdit)
{
    const QString shortName = shortNameEdit->text().trimmed();
    // Only empty fields are filled, so a name or mnemonic the operator typed is never overwritten.
    if (nameEdit->text().trimmed().isEmpty())
        nameEdit->setText(shortName);
    if (mnemonicEdit->text().trimmed().isEmpty())
        mnemonicEdit->setText(GetPinyinInitials(shortName));
}

int ReportSaved(const QString &caption, bool outermost, QString &message, const QString &savedText)
{
    message = savedText.isEmpty() ? QStringLiteral("数据已成功保存。") : savedText;
    if (outermost)
        Messages().Show(TMessageSink::Kind::Information, caption, message);
    // Always 0, which callers take as success.
    return 0;
}

QTreeWidgetItem *EditAndFile(QTreeWidget *view, const TDataObjectRoot *record, const std::function<void()> &edit,
                             const std::function<int()> &key, const std::function<QTreeWidgetItem *(int)> &file)
{
    QTreeWidgetItem *node = nullptr;
    int filed = -1;
    {
        TSavedWith filing(record, [&]() -> TSavedWith::TUndo {
            const int saved = key();
            // An unsaved or deleted record (key ≤ 0) is not filed, and neither is a key already
            // filed. For example, two saves of key 17 file one node.
            if (saved <= 0 || saved == filed)
                return {};
            QTreeWidgetItem *made = file(saved);
            if (!made)
                throw EAppError(QStringLiteral("树节点没有保存。"));
            QTreeWidgetItem *before = node;
            const int filedBefore = filed;
            node = made;
            filed = saved;
            // Undoing the save deletes the node just made and restores the node and key filed
            // before it.
            return [&node, &filed, made, before, filedBefore] {
                delete made; // its row went with the save
                node = before;
                filed = filedBefore;
            };
        });
        edit();
    }
    if (node && view) {
        view->setCurrentItem(node);
        view->scrollToItem(node);
    }
    return node;
}

namespace {
int finishSave(const QString &caption, bool outermost, bool saved, QString &message, const QString &savedText)
{
    if (!saved) {
        // The reason RunBaseSave left in message follows the general error text.
        message = QStringLiteral("保存数据出现错误，请重试。") + message;
        Messages().Show(TMessageSink::Kind::Warning, caption, message);
        return -1;
    }
    return ReportSaved(caption, outermost, message, savedText);
}

TDescribeFailure describedBy(TBaseForm &form)
{
    // The closure holds the form by reference, and it is used only during the RunBaseSave call.
    return [&form](const std::exception &error) { return form.DescribeFailure(QString(), error); };
}
} // namespace

int SaveBaseRecord(TBaseForm &form, TClientConnection *connection, const std::function<void()> &writes,
                   const std::function<void()> &restore, QString &message, const QString &savedText)
{
    // Read before the save: depth 0 means this save is its own transaction, so ReportSaved shows
    // the success message.
    const bool outermost = connection->TransactionDepth() == 0;
    const bool saved = RunBaseSave(connection, writes, restore, message, describedBy(form));
    return finishSave(CaptionOf(&form), outermost, saved, message, savedText);
}

int SaveBaseRecord(TBaseForm &form, TClientConnection *connection, TRecordState &record,
                   const std::function<void()> &writes, QString &message, const QString &savedText,
                   const TDataObjectRoot *savedRecord)
{
    const bool outermost = connection->TransactionDepth() == 0;
    const bool saved = RunBaseSave(connection, record, writes, message, describedBy(form), savedRecord);
    return finishSave(CaptionOf(&form), outermost, saved, message, savedText);
}
