// The item editor of one dictionary type: an item typed in by hand with the code prompt going on
// entry and coming on leaving only, a prompt that never hides the row in use, add, edit and delete
// rows against the table, the code prompt that is never stored, and the refusals that leave the
// editor and the list as they were.
#include "Hand.h"
#include "TestSupport.h"
#include "uTBaseSystemDictionary.h"
#include "wBaseDictionaryManage.h"
#include "wTvxStringGrid.h"

#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

class tst_wBaseDictionaryManage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void itemByHand();
    void promptNeverHidesTheRow();
    void addEditDelete();
    void refusals_data();
    void refusals();

private:
    struct Editor
    {
        TfmBaseDictionaryManage form;
        TvxStringGrid *grid() { return form.findChild<TvxStringGrid *>(QStringLiteral("grdDicValues")); }
        QLineEdit *edit(const char *name) { return form.findChild<QLineEdit *>(QString::fromLatin1(name)); }
        void click(const char *name) { QTest::mouseClick(form.findChild<QToolButton *>(QString::fromLatin1(name)), Qt::LeftButton); }
        void type(const QString &code, const QString &name, const QString &memo)
        {
            form.edtValueCodeEnter();
            edit("edtValueCode")->setText(code);
            edit("edtValueName")->setText(name);
            edit("edtValueMemo")->setText(memo);
        }
        QStringList row(int r)
        {
            return {grid()->GetCellByKey(QStringLiteral("cCode"), r), grid()->GetCellByKey(QStringLiteral("cName"), r),
                    grid()->GetCellByKey(QStringLiteral("cMemo"), r)};
        }
    };
    QStringList stored(const QString &type);

    std::unique_ptr<TTestDatabase> db;
    std::unique_ptr<TMessageRecorder> messages;
    std::unique_ptr<TBaseSystemDictionaryManager> manager;
};

void tst_wBaseDictionaryManage::init()
{
    db = std::make_unique<TTestDatabase>();
    messages = std::make_unique<TMessageRecorder>();
    db->exec(QStringLiteral("INSERT INTO BaseSystemDictionary (cCode, cMemo, cName, cType) VALUES ('01', '', '克', 'QA')"));
    db->exec(QStringLiteral("INSERT INTO BaseSystemDictionary (cCode, cMemo, cName, cType) VALUES ('02', '', '毫升', 'QA')"));
    auto types = db->engine()->NewObject<TBaseSystemDictionarysManager>();
    manager = types->GetDictionaryManager(QStringLiteral("QA"), QStringLiteral("计量单位"), false);
}

void tst_wBaseDictionaryManage::cleanup()
{
    manager.reset();
    messages.reset();
    db.reset();
}

QStringList tst_wBaseDictionaryManage::stored(const QString &type)
{
    QStringList out;
    auto ds = db->engine()->NewDataSet();
    ds->SetCommandText(QStringLiteral("SELECT cCode, cName, cMemo FROM BaseSystemDictionary WHERE cType = :t ORDER BY cID"));
    ds->SetParam(QStringLiteral("t"), type);
    ds->Open();
    for (; !ds->Eof(); ds->Next())
        out << ds->FieldByName(QStringLiteral("cCode")).AsString() + QLatin1Char('|') + ds->FieldByName(QStringLiteral("cName")).AsString() +
                   QLatin1Char('|') + ds->FieldByName(QStringLiteral("cMemo")).AsString();
    return out;
}

// Would break if the prompt stayed in the code edit the operator entered, or came and went while
// a menu or another window had the focus: a code pasted from the edit's own menu lost, or the
// wide prompt laid over the name and memo typed while the window is in the background.
void tst_wBaseDictionaryManage::itemByHand()
{
    Editor e;
    e.form.SetManager(manager.get());
    e.form.show();
    QVERIFY(activate(&e.form));
    QLineEdit *code = e.edit("edtValueCode");
    // The operator clicks the prompt: the code edit is his, empty.
    click(e.grid()->viewport());
    QVERIFY(e.form.CodePromptShown());
    click(code);
    QVERIFY(!e.form.CodePromptShown());
    QCOMPARE(code->text(), QString());

    // A code pasted from the edit's own menu stays.
    QApplication::clipboard()->setText(QStringLiteral("05"));
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, code->rect().center(), code->mapToGlobal(code->rect().center()));
    QApplication::sendEvent(code, &menuKey);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QAction *paste = nullptr;
    for (QAction *a : menu->actions())
        if (a->text().remove(QLatin1Char('&')).startsWith(QStringLiteral("Paste")) || a->text().contains(QStringLiteral("粘贴")))
            paste = a;
    QVERIFY(paste && paste->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(paste).center());
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(QApplication::focusWidget(), code);
    QCOMPARE(code->text(), QStringLiteral("05"));

    // Emptied, and the window left for another and taken again: the edit keeps the focus of its
    // window, so no prompt comes over the name and memo meanwhile.
    QTest::keyClick(code, Qt::Key_Backspace);
    QTest::keyClick(code, Qt::Key_Backspace);
    QWidget other;
    other.resize(200, 100);
    other.show();
    QVERIFY(activate(&other));
    QCOMPARE(e.form.focusWidget(), code);
    QVERIFY(!e.form.CodePromptShown());
    QCOMPARE(code->width(), e.edit("edtValueName")->x() - code->x());
    QVERIFY(activate(&e.form));
    QCOMPARE(QApplication::focusWidget(), code);
    QVERIFY(!e.form.CodePromptShown());
    QTest::keyClicks(code, QStringLiteral("06"));
    QTest::keyClick(code, Qt::Key_Tab);
    CommitText(QApplication::focusWidget(), QStringLiteral("升"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), e.edit("edtValueMemo"));
    CommitText(QApplication::focusWidget(), QStringLiteral("液体"));
    // 保存 reached by Tab and pressed by Enter, as by the hand.
    QVERIFY(tabTo(e.form.findChild<QToolButton *>(QStringLiteral("btnSave"))));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(e.row(3), (QStringList{QStringLiteral("06"), QStringLiteral("升"), QStringLiteral("液体")}));
    QCOMPARE(stored(QStringLiteral("QA")), (QStringList{QStringLiteral("01|克|"), QStringLiteral("02|毫升|"), QStringLiteral("06|升|液体")}));
    click(e.form.findChild<QToolButton *>(QStringLiteral("btnClose")));
    QVERIFY(!e.form.isVisible());
}

// Would break if the prompt became the code edit's text when Enter moves on from the empty code
// (the walk would leave "单击此处添加新字典项" in the field just passed), or if the prompt, laid over
// the name and memo, hid the field the focus moved on to, the field a refusal led to, or what was
// typed there: the operator would type blind, or take a typed name for gone.
void tst_wBaseDictionaryManage::promptNeverHidesTheRow()
{
    Editor e;
    e.form.SetManager(manager.get());
    e.form.show();
    QVERIFY(activate(&e.form));
    QLineEdit *code = e.edit("edtValueCode");
    QLineEdit *name = e.edit("edtValueName");
    const auto nameShows = [&] { return !e.form.CodePromptShown() && !code->geometry().intersects(name->geometry()); };
    click(code);
    QCOMPARE(QApplication::focusWidget(), code);
    QTest::keyClick(code, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), name);
    QVERIFY(nameShows());
    QCOMPARE(code->text(), QString());
    // The empty row left for the grid: the prompt shows, as the edit's placeholder.
    click(e.grid()->viewport());
    QVERIFY(e.form.CodePromptShown());
    QCOMPARE(code->placeholderText(), QStringLiteral("单击此处添加新字典项"));
    QCOMPARE(code->text(), QString());
    // 保存 with no name: the refusal leads to the name, out from under the prompt.
    e.click("btnSave");
    QCOMPARE(messages->texts(), QStringList{QStringLiteral("请填写信息。")});
    QCOMPARE(QApplication::focusWidget(), name);
    QVERIFY(nameShows());
    CommitText(name, QStringLiteral("份"));
    QTest::keyClick(name, Qt::Key_Return);
    // The row left with a name and no code: the name stays in sight.
    click(e.grid()->viewport());
    QVERIFY(nameShows());
    QCOMPARE(code->text(), QString());
    QCOMPARE(name->text(), QStringLiteral("份"));
    // Back into the code by Shift+Tab: no prompt to type over.
    click(name);
    QTest::keyClick(name, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), code);
    QCOMPARE(code->placeholderText(), QString());
    QCOMPARE(code->text(), QString());
}

// Would break if the prompt were stored as a code, a new item missed its grid row, an edit
// changed another row or were not written, or a delete left the row, the stored item or a gap.
void tst_wBaseDictionaryManage::addEditDelete()
{
    Editor e;
    e.form.SetManager(manager.get());
    QCOMPARE(e.form.windowTitle(), QStringLiteral("计量单位 - 数据字典"));
    QCOMPARE(e.row(1), (QStringList{QStringLiteral("01"), QStringLiteral("克"), QString()}));
    QCOMPARE(e.row(2), (QStringList{QStringLiteral("02"), QStringLiteral("毫升"), QString()}));
    QVERIFY(e.form.CodePromptShown());
    QCOMPARE(e.edit("edtValueCode")->placeholderText(), QStringLiteral("单击此处添加新字典项"));
    QCOMPARE(e.edit("edtValueCode")->text(), QString());

    // A new item saved while the prompt shows has no code.
    e.edit("edtValueName")->setText(QStringLiteral(" 份 "));
    e.edit("edtValueMemo")->setText(QStringLiteral("一人份"));
    e.click("btnSave");
    e.type(QStringLiteral(" 04 "), QStringLiteral("碗"), QString());
    e.click("btnSave");
    QCOMPARE(e.row(3), (QStringList{QString(), QStringLiteral("份"), QStringLiteral("一人份")}));
    QCOMPARE(e.row(4), (QStringList{QStringLiteral("04"), QStringLiteral("碗"), QString()}));
    QVERIFY(e.form.CodePromptShown());

    // Edit the second row.
    e.grid()->SetCurrentCell(1, 2);
    e.click("btnEdit");
    QVERIFY(e.form.Editing());
    QVERIFY(!e.form.findChild<QToolButton *>(QStringLiteral("btnDelete"))->isEnabled());
    QCOMPARE(e.edit("edtValueName")->text(), QStringLiteral("毫升"));
    e.edit("edtValueCode")->setText(QStringLiteral("03"));
    e.edit("edtValueMemo")->setText(QStringLiteral("液体"));
    e.click("btnSave");
    QVERIFY(!e.form.Editing());
    QCOMPARE(e.row(2), (QStringList{QStringLiteral("03"), QStringLiteral("毫升"), QStringLiteral("液体")}));

    // Delete the first row: the later rows move up.
    messages->sink().answers = {TMessageSink::Yes};
    e.grid()->SetCurrentCell(1, 1);
    e.click("btnDelete");
    QCOMPARE(e.row(1), (QStringList{QStringLiteral("03"), QStringLiteral("毫升"), QStringLiteral("液体")}));
    QCOMPARE(e.row(3), (QStringList{QStringLiteral("04"), QStringLiteral("碗"), QString()}));
    QCOMPARE(e.row(4), (QStringList{QString(), QString(), QString()}));
    QCOMPARE(stored(QStringLiteral("QA")), (QStringList{QStringLiteral("03|毫升|液体"), QStringLiteral("|份|一人份"), QStringLiteral("04|碗|")}));
    QCOMPARE(messages->texts(), QStringList{QStringLiteral("确认要删除当前字典项吗？")});

    // Reopened on the same manager, the deleted item stays out of the grid.
    Editor again;
    again.form.SetManager(manager.get());
    QCOMPARE(again.row(1).at(1), QStringLiteral("毫升"));
    QCOMPARE(again.row(4).at(1), QString());
}

void tst_wBaseDictionaryManage::refusals_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("new, empty name") << false << QStringLiteral("05") << QStringLiteral("  ") << QStringLiteral("请填写信息。");
    QTest::newRow("edit, empty name") << true << QStringLiteral("01") << QString() << QStringLiteral("请填写信息。");
    QTest::newRow("new, code of another item") << false << QStringLiteral("02") << QStringLiteral("升") << QStringLiteral("编码重复，请重新输入编码。");
    QTest::newRow("edit, code of another item") << true << QStringLiteral("02") << QStringLiteral("克") << QStringLiteral("编码重复，请重新输入编码。");
}

// Would break if a refused save changed the table, the grid, the edits or the editing state, or
// left a never-stored item (or refused values) in the manager's list for a later save to write.
void tst_wBaseDictionaryManage::refusals()
{
    QFETCH(bool, editing);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, message);
    Editor e;
    e.form.SetManager(manager.get());
    if (editing) {
        e.grid()->SetCurrentCell(1, 1);
        e.click("btnEdit");
    }
    e.type(code, name, QStringLiteral("备注"));
    e.click("btnSave");
    QCOMPARE(messages->texts(), QStringList{message});
    QCOMPARE(e.form.Editing(), editing);
    QCOMPARE(e.edit("edtValueName")->text(), name);
    QCOMPARE(e.edit("edtValueMemo")->text(), QStringLiteral("备注"));
    QCOMPARE(e.row(1), (QStringList{QStringLiteral("01"), QStringLiteral("克"), QString()}));
    QCOMPARE(e.row(3), (QStringList{QString(), QString(), QString()}));
    QCOMPARE(stored(QStringLiteral("QA")), (QStringList{QStringLiteral("01|克|"), QStringLiteral("02|毫升|")}));
    QCOMPARE(int(manager->Items().size()), 2);
    QCOMPARE(manager->Items()[0]->Code(), QStringLiteral("01"));
    QCOMPARE(manager->Items()[0]->Memo(), QString());
}

QTEST_MAIN(tst_wBaseDictionaryManage)
#include "tst_wBaseDictionaryManage.moc"
