// The base form: Enter moves on and never presses the default button, a memo breaks its line on
// Enter as on Shift+Enter (which keeps the focus), grids stay in their visible part, input-method
// hints are cleared, a control entered and left only as the focus moves between the form's
// controls, the shared save and delete steps of the editors, a key handler that fails without
// taking the form down, and the buttons that open a window of their own, which Enter walks past.
#include "Hand.h"
#include "TestModal.h"
#include "TestSupport.h"
#include "uTDataService.h"
#include "uTvxBaseObject.h"
#include "wBaseForm.h"
#include "wFormEntry.h"
#include "wTvxCurEdit.h"
#include "wTvxStringGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QToolButton>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlError>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

//! A record whose insert hands out keys from a counter and counts the calls.
class TFakeRecord : public TvxDataObject
{
public:
    void Insert() override
    {
        if (refused)
            throw EDataError::FromDriver(QSqlError(QStringLiteral("Unable to fetch row"), QStringLiteral("CHECK constraint failed: cName"),
                                                   QSqlError::ConnectionError, QStringLiteral("275")),
                                         false, QStringLiteral("INSERT INTO TFake (cName) VALUES (:n)"));
        ++inserts;
        SetID(giveKey ? 40 + inserts : -1);
    }
    void Update() override { ++updates; }
    void Delete() override { ++deletes; }
    int inserts = 0;
    int updates = 0;
    int deletes = 0;
    bool giveKey = true;
    bool refused = false;
};

//! A small editor over the fake record, built the way the program's editors are.
class TFakeEditor : public TBaseForm
{
public:
    TFakeEditor(TFakeRecord *record, TEditorCallback callback, int row)
        : TBaseForm(nullptr, record, std::move(callback), row), m_record(record)
    {
        setWindowTitle(QStringLiteral("测试编辑"));
        auto *layout = new QVBoxLayout(this);
        first = new QLineEdit(this);
        first->setInputMethodHints(Qt::ImhLatinOnly | Qt::ImhDigitsOnly);
        second = new QLineEdit(this);
        memo = new QPlainTextEdit(this);
        value = new TvxCurEdit(this);
        value->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        combo = new QComboBox(this);
        combo->setEditable(true);
        combo->setInputMethodHints(Qt::ImhPreferLatin);
        password = new QLineEdit(this);
        password->setEchoMode(QLineEdit::Password);
        grid = new TvxStringGrid(this);
        store = new QPushButton(QStringLiteral("保存"), this);
        store->setAutoDefault(false);
        ok = new QPushButton(QStringLiteral("确定"), this);
        ok->setDefault(true);
        check = new QToolButton(this);
        check->setText(QStringLiteral("检查"));
        check->setFocusPolicy(Qt::TabFocus);
        for (QWidget *w : std::initializer_list<QWidget *>{first, second, memo, value, combo, password, grid, store, ok, check})
            layout->addWidget(w);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        // The entry rows' 保存 and the dialog's 确定 are where Enter through the fields leads.
        MarkEnterStep(store);
        MarkEnterStep(ok);
        // A check of the form's own: an empty second field is refused in a box raised on the
        // form, and the focus is put into that field.
        connect(check, &QToolButton::clicked, this, [this] {
            ++checks;
            if (!second->text().isEmpty())
                return;
            QMessageBox::warning(this, windowTitle(), QStringLiteral("请填写。"));
            second->setFocus();
        });
        first->setObjectName(QStringLiteral("first"));
        second->setObjectName(QStringLiteral("second"));
        FormCreate();
    }
    void ControlEntered(QWidget *control) override { moves << QLatin1Char('+') + control->objectName(); }
    void ControlLeft(QWidget *control) override { moves << QLatin1Char('-') + control->objectName(); }
    int SaveRecord(QString &message) override
    {
        if (refuseAt) {
            message = QStringLiteral("请填写。");
            LeadRefusalTo(refuseAt);
            return -1;
        }
        return SaveSteps(message, QStringLiteral("测试记录"), m_record, [this] { m_record->Insert(); },
                         [this] { m_record->Update(); });
    }
    void SaveWithMessage() override
    {
        QString message;
        ShowResult(SaveRecord(message), message);
    }
    bool Delete()
    {
        return DeleteSteps(QStringLiteral("测试记录"), m_record, [this] { m_record->Delete(); });
    }
    void FillControls() override { ++fills; }
    bool FormKeyDown(QWidget *sender, QKeyEvent *key) override
    {
        if (key->key() == Qt::Key_F9)
            throw EDataError(EDataError::Category::Other, QStringLiteral("打印失败"));
        return TBaseForm::FormKeyDown(sender, key);
    }

    TFakeRecord *m_record;
    QLineEdit *first;
    QLineEdit *second;
    QPlainTextEdit *memo;
    TvxCurEdit *value;
    QComboBox *combo;
    QLineEdit *password;
    TvxStringGrid *grid;
    QPushButton *store;
    QPushButton *ok;
    QToolButton *check;
    //! The field a refused save names (null: the save goes to the record).
    QWidget *refuseAt = nullptr;
    int fills = 0;
    int checks = 0;
    //! "+name" for each control entered, "-name" for each left, in order.
    QStringList moves;
};

//! The messages as boxes of their own on the active window, each answered as the test says: what
//! a refusal does to the focus shows only after a real box closed over the form.
class TBoxSink : public TMessageSink
{
public:
    void Show(Kind, const QString &caption, const QString &text) override
    {
        QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, QApplication::activeWindow());
        box.exec();
    }
    int Ask(const QString &, const QString &, bool, Answer) override { return No; }
};

//! A window of the kinds that share an Alt key: a head with the record's 保存(&S), a line panel
//! with the line's 保存(&S), and a note under neither; its first control in Tab order is a button,
//! the record's code beside it read only.
class TSharedKeyForm : public TBaseForm
{
public:
    TSharedKeyForm()
    {
        // The record's commands on a bar of their own above a page that holds the record's head
        // and its line, each a group with its fields.
        auto *layout = new QVBoxLayout(this);
        auto *bar = new QWidget(this);
        auto *barLayout = new QHBoxLayout(bar);
        save = new QToolButton(bar);
        save->setObjectName(QStringLiteral("btnSave"));
        save->setText(QStringLiteral("保存(&S)"));
        barLayout->addWidget(save);
        auto *page = new QWidget(this);
        auto *pageLayout = new QVBoxLayout(page);
        auto *head = new QGroupBox(QStringLiteral("基本信息"), page);
        auto *headLayout = new QHBoxLayout(head);
        code = new QLineEdit(head);
        code->setObjectName(QStringLiteral("edtCode"));
        code->setReadOnly(true);
        name = new QLineEdit(head);
        name->setObjectName(QStringLiteral("edtName"));
        headLayout->addWidget(code);
        headLayout->addWidget(name);
        auto *line = new QGroupBox(QStringLiteral("明细"), page);
        auto *lineLayout = new QHBoxLayout(line);
        quantity = new QLineEdit(line);
        quantity->setObjectName(QStringLiteral("edtQuantity"));
        lineSave = new QPushButton(QStringLiteral("保存(&S)"), line);
        lineSave->setObjectName(QStringLiteral("btnLineSave"));
        lineSave->setAutoDefault(false);
        lineLayout->addWidget(quantity);
        lineLayout->addWidget(lineSave);
        note = new QLineEdit(this);
        note->setObjectName(QStringLiteral("edtNote"));
        pageLayout->addWidget(head);
        pageLayout->addWidget(line);
        layout->addWidget(bar);
        layout->addWidget(page);
        layout->addWidget(note);
    }
    QToolButton *save;
    QLineEdit *code;
    QLineEdit *name;
    QLineEdit *quantity;
    QPushButton *lineSave;
    QLineEdit *note;
};

//! A field with a button beside it that opens a window of its own for it (a questionnaire, a
//! picker), the field after it and the save: the button is a chooser's "…" or one its form marks.
class TOpenerForm : public TBaseForm
{
public:
    explicit TOpenerForm(const QString &caption, bool marked)
    {
        auto *layout = new QHBoxLayout(this);
        score = new QLineEdit(this);
        score->setObjectName(QStringLiteral("edtScore"));
        opener = new QToolButton(this);
        opener->setObjectName(QStringLiteral("btnOpener"));
        opener->setText(caption);
        opener->setFocusPolicy(Qt::TabFocus);
        if (marked)
            MarkOpensWindow(opener);
        next = new QLineEdit(this);
        next->setObjectName(QStringLiteral("edtNext"));
        save = new QPushButton(QStringLiteral("保存"), this);
        save->setAutoDefault(false);
        for (QWidget *w : std::initializer_list<QWidget *>{score, opener, next, save})
            layout->addWidget(w);
        // The window's 确定 fills the field; its close leaves the field as it was.
        connect(opener, &QToolButton::clicked, this, [this] {
            ++opened;
            QDialog window(this);
            auto *ok = new QPushButton(QStringLiteral("确定"), &window);
            ok->setDefault(true);
            (new QHBoxLayout(&window))->addWidget(ok);
            connect(ok, &QPushButton::clicked, &window, &QDialog::accept);
            if (window.exec() == QDialog::Accepted)
                score->setText(QStringLiteral("5"));
        });
        FormCreate();
    }
    QLineEdit *score;
    QToolButton *opener;
    QLineEdit *next;
    QPushButton *save;
    int opened = 0;
};

//! A window with a form laid in it: the form's list, entry and commands (删除 of a line, a tool
//! button, a check box, its 保存), then the window's 返回.
class TLaidFormWindow : public TBaseForm
{
public:
    TLaidFormWindow()
    {
        auto *layout = new QVBoxLayout(this);
        part = new TBaseForm(this);
        part->setWindowFlags(Qt::Widget);
        auto *inner = new QVBoxLayout(part);
        grid = new TvxStringGrid(part);
        entry = new QLineEdit(part);
        remove = new QPushButton(QStringLiteral("删除"), part);
        tool = new QToolButton(part);
        tool->setText(QStringLiteral("检查"));
        tool->setFocusPolicy(Qt::TabFocus);
        check = new QCheckBox(QStringLiteral("停用"), part);
        last = new QLineEdit(part);
        save = new QPushButton(QStringLiteral("保存"), part);
        MarkEnterStep(save);
        for (QWidget *w : std::initializer_list<QWidget *>{grid, entry, remove, tool, check, last, save})
            inner->addWidget(w);
        back = new QPushButton(QStringLiteral("返回(&X)"), this);
        layout->addWidget(part);
        layout->addWidget(back);
        connect(back, &QPushButton::clicked, this, &QDialog::reject);
        FormCreate();
    }
    TBaseForm *part;
    TvxStringGrid *grid;
    QLineEdit *entry;
    QPushButton *remove;
    QToolButton *tool;
    QCheckBox *check;
    QLineEdit *last;
    QPushButton *save;
    QPushButton *back;
};

} // namespace

class tst_wBaseForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void enterMovesFocusAndNeverCloses();
    void enterPressesTheFocusedButton();
    void keyPressesAFocusedToolButton_data();
    void keyPressesAFocusedToolButton();
    void boxAnsweredByEnterLeavesTheFormAlone_data();
    void boxAnsweredByEnterLeavesTheFormAlone();
    void memoEnter_data();
    void memoEnter();
    void gridStaysInVisiblePart();
    void inputMethodHintsCleared();
    void entryAndLeaving();
    void savingTwiceInsertsOnce();
    void failedSaveShowsWarning_data();
    void failedSaveShowsWarning();
    void failingKeyHandlerLeavesFormUsable();
    void deleteOfUnsavedRecordIsRefused();
    void refusalLeadsOffItsButton_data();
    void refusalLeadsOffItsButton();
    void deleteAsksAndTellsTheList();
    void opensInItsFirstEntry();
    void readOnlyBoxIsNoTabStop();
    void sharedAltKeyDoesTheNearestCommand_data();
    void sharedAltKeyDoesTheNearestCommand();
    void tabLeavesAnOpenList_data();
    void tabLeavesAnOpenList();
    void buttonThatOpensAWindow_data();
    void buttonThatOpensAWindow();
    void enterStopsOnlyAtDeclaredSteps();
    void opensNeverOnItsClose_data();
    void opensNeverOnItsClose();
    void lostFocusStaysInItsPart();
};

// Breaks when a window whose Tab order begins with a button opens on it: typing goes nowhere and
// Enter presses the button.
void tst_wBaseForm::opensInItsFirstEntry()
{
    TSharedKeyForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), form.name);
    // A form that chose an entry itself keeps it.
    TSharedKeyForm chosen;
    chosen.note->setFocus();
    chosen.show();
    QVERIFY(QTest::qWaitForWindowActive(&chosen));
    QCOMPARE(QApplication::focusWidget(), chosen.note);
}

// Breaks when Enter's move-on stops on a button the form did not declare a step of its walk (the
// next Enter deleted a line or left the window), passes over a check box, or skips the declared
// 保存; or when Tab no longer reaches a passed-over button, or Enter there no longer runs it.
void tst_wBaseForm::enterStopsOnlyAtDeclaredSteps()
{
    TLaidFormWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QSignalSpy removed(window.remove, &QPushButton::clicked);
    QSignalSpy saved(window.save, &QPushButton::clicked);
    QSignalSpy left(&window, &QDialog::rejected);
    window.entry->setFocus(Qt::TabFocusReason);
    QCOMPARE(press(Qt::Key_Return), static_cast<QWidget *>(window.check));
    QCOMPARE(press(Qt::Key_Return), static_cast<QWidget *>(window.last));
    QCOMPARE(press(Qt::Key_Return), static_cast<QWidget *>(window.save));
    press(Qt::Key_Return);
    QCOMPARE(saved.count(), 1);
    for (int i = 0; i < 8; ++i)
        QVERIFY(press(Qt::Key_Return) != window.back);
    QCOMPARE(removed.count(), 0);
    QCOMPARE(left.count(), 0);
    window.entry->setFocus(Qt::TabFocusReason);
    QCOMPARE(press(Qt::Key_Tab), static_cast<QWidget *>(window.remove));
    press(Qt::Key_Return);
    QCOMPARE(removed.count(), 1);
    QVERIFY(window.isVisible());
}

void tst_wBaseForm::opensNeverOnItsClose_data()
{
    QTest::addColumn<bool>("list");
    QTest::addColumn<bool>("step");
    QTest::addColumn<QString>("opensOn");
    QTest::newRow("its list") << true << true << "grid";
    QTest::newRow("its declared end") << false << true << "save";
    QTest::newRow("its first function") << false << false << "remove";
}

// Breaks when a window without an entry opens on its first stop, 返回, where one Enter closed it.
void tst_wBaseForm::opensNeverOnItsClose()
{
    QFETCH(bool, list);
    QFETCH(bool, step);
    QFETCH(QString, opensOn);
    TBaseForm window;
    auto *layout = new QVBoxLayout(&window);
    auto *back = new QPushButton(QStringLiteral("返回(&X)"), &window);
    auto *remove = new QPushButton(QStringLiteral("删除"), &window);
    remove->setObjectName(QStringLiteral("remove"));
    auto *grid = new TvxStringGrid(&window);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setVisible(list);
    auto *save = new QPushButton(QStringLiteral("确定"), &window);
    save->setObjectName(QStringLiteral("save"));
    if (step)
        MarkEnterStep(save);
    for (QWidget *w : std::initializer_list<QWidget *>{back, remove, grid, save})
        layout->addWidget(w);
    window.FormCreate();
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), opensOn);
}

// Breaks when the focus a disabled or hidden control held is handed on by Qt's own order, out of
// the laid form that held it, to the window's 返回 (where the next Enter left the window) or to a
// button that Enter would run.
void tst_wBaseForm::lostFocusStaysInItsPart()
{
    TLaidFormWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The last stop of the part: Qt's next would be 返回.
    window.save->setFocus(Qt::TabFocusReason);
    window.save->setEnabled(false);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(window.grid));
    window.grid->setFocus(Qt::MouseFocusReason);
    window.grid->setEnabled(false);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(window.entry));
    window.grid->setEnabled(true);
    window.last->setFocus(Qt::MouseFocusReason);
    window.last->hide();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(window.grid));
}

// Breaks when Tab stops on a box the operator cannot type in (what is typed next goes nowhere),
// when a box made editable stays out of the order, or when a read-only box the form keeps as a
// stop is skipped.
void tst_wBaseForm::readOnlyBoxIsNoTabStop()
{
    TSharedKeyForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.save->setFocus(Qt::TabFocusReason);
    QCOMPARE(press(Qt::Key_Tab), form.name);
    form.code->setReadOnly(false);
    form.save->setFocus(Qt::TabFocusReason);
    QCOMPARE(press(Qt::Key_Tab), form.code);
    form.code->setReadOnly(true);
    QCOMPARE(press(Qt::Key_Tab), form.name);
    QCOMPARE(press(Qt::Key_Backtab), form.save);
    // Still reached by a click, to copy its text.
    click(form.code);
    QCOMPARE(QApplication::focusWidget(), form.code);

    TSharedKeyForm kept;
    kept.code->setProperty("tabStop", true);
    kept.show();
    QVERIFY(QTest::qWaitForWindowActive(&kept));
    kept.save->setFocus(Qt::TabFocusReason);
    QCOMPARE(press(Qt::Key_Tab), kept.code);
}

void tst_wBaseForm::sharedAltKeyDoesTheNearestCommand_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("pressed");
    QTest::newRow("in the line") << "edtQuantity" << "btnLineSave";
    QTest::newRow("in the head") << "edtName" << "btnSave";
    QTest::newRow("outside the head and the line") << "edtNote" << "btnSave";
    QTest::newRow("on the line's own button") << "btnLineSave" << "btnLineSave";
}

// Breaks when an Alt key that two commands of a window carry only moves the focus between them
// (Alt+S saved nothing), or does the command of another part of the window than the one worked in
// (the line's save from the record's head, the two groups sharing a page).
void tst_wBaseForm::sharedAltKeyDoesTheNearestCommand()
{
    QFETCH(QString, focus);
    QFETCH(QString, pressed);
    TSharedKeyForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QSignalSpy record(form.save, &QAbstractButton::clicked);
    QSignalSpy line(form.lineSave, &QAbstractButton::clicked);
    QWidget *start = form.findChild<QWidget *>(focus);
    start->setFocus(Qt::TabFocusReason);
    QTest::keyClick(start, Qt::Key_S, Qt::AltModifier);
    QCOMPARE(record.count(), pressed == QLatin1String("btnSave") ? 1 : 0);
    QCOMPARE(line.count(), pressed == QLatin1String("btnLineSave") ? 1 : 0);
    QCOMPARE(QApplication::focusWidget(), start);
    // Again: the same command, not the other one in turn.
    QTest::keyClick(start, Qt::Key_S, Qt::AltModifier);
    QCOMPARE(record.count() + line.count(), 2);
    QCOMPARE(record.count(), pressed == QLatin1String("btnSave") ? 2 : 0);
}

void tst_wBaseForm::enterMovesFocusAndNeverCloses()
{
    TFakeRecord record;
    TFakeEditor form(&record, {}, -1);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QSignalSpy accepted(&form, &QDialog::accepted);
    QSignalSpy returned(form.first, &QLineEdit::returnPressed);
    form.first->setFocus();
    QTest::keyClick(form.first, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), form.second);
    QCOMPARE(returned.count(), 1); // the edit still saw its Enter
    QTest::keyClick(form.second, Qt::Key_Enter);
    QCOMPARE(QApplication::focusWidget(), form.memo);
    QCOMPARE(accepted.count(), 0);
    QVERIFY(form.isVisible());
}

// Would break if Enter on a focused button that is not the dialog's automatic default (the
// entry rows' 保存 of the editors) moved on without pressing it, pressed it twice, or pressed the
// default button instead.
void tst_wBaseForm::enterPressesTheFocusedButton()
{
    TFakeRecord record;
    TFakeEditor form(&record, {}, -1);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QSignalSpy accepted(&form, &QDialog::accepted);
    QSignalSpy stored(form.store, &QPushButton::clicked);
    form.store->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form.store, Qt::Key_Return);
    QCOMPARE(stored.count(), 1);
    QCOMPARE(QApplication::focusWidget(), form.ok);
    QCOMPARE(accepted.count(), 0);
}

void tst_wBaseForm::keyPressesAFocusedToolButton_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("movesOn");
    QTest::newRow("Enter") << int(Qt::Key_Return) << true;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << true;
    QTest::newRow("Space") << int(Qt::Key_Space) << false;
}

// Would break if Enter on a tool button that Tab stops on (the entry rows' 保存 of the editors,
// the record's 保存) moved on without pressing it, so that an edit is lost while the record's
// save reports success.
void tst_wBaseForm::keyPressesAFocusedToolButton()
{
    QFETCH(int, key);
    QFETCH(bool, movesOn);
    TFakeRecord record;
    TFakeEditor form(&record, {}, -1);
    form.show();
    QVERIFY(activate(&form));
    QTest::keyClicks(form.second, QStringLiteral("x"));
    QVERIFY(tabTo(form.check));
    QSignalSpy accepted(&form, &QDialog::accepted);
    QTest::keyClick(form.check, Qt::Key(key));
    QCOMPARE(form.checks, 1);
    QCOMPARE(QApplication::focusWidget() == form.check, !movesOn);
    QCOMPARE(accepted.count(), 0);
}

void tst_wBaseForm::boxAnsweredByEnterLeavesTheFormAlone_data()
{
    QTest::addColumn<bool>("fromEdit");
    QTest::newRow("a button's check") << false;
    QTest::newRow("an edit's check on Enter") << true;
}

// Would break if the Enter that closes a box the form raised were taken as the form's own key:
// the focus moved on from the field the form put it in (the next typing lands in the wrong
// field), or the form's focused control acted on it.
void tst_wBaseForm::boxAnsweredByEnterLeavesTheFormAlone()
{
    QFETCH(bool, fromEdit);
    TFakeRecord record;
    TFakeEditor form(&record, {}, -1);
    if (fromEdit)
        connect(form.first, &QLineEdit::returnPressed, form.check, &QToolButton::click);
    form.show();
    QVERIFY(activate(&form));
    QVERIFY(tabTo(fromEdit ? static_cast<QWidget *>(form.first) : form.check));
    QSignalSpy accepted(&form, &QDialog::accepted);
    QSignalSpy stored(form.store, &QPushButton::clicked);
    QString said;
    WhenModal<QMessageBox>([&](QMessageBox *box) {
        said = box->text();
        QVERIFY(activate(box));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(VerifyModalsAnswered());
    QCOMPARE(said, QStringLiteral("请填写。"));
    QCOMPARE(form.checks, 1);
    QVERIFY(activate(&form)); // the window manager gives the focus back to the form
    QCOMPARE(QApplication::focusWidget(), form.second);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab"));
    QCOMPARE(form.second->text(), QStringLiteral("ab"));
    QCOMPARE(stored.count(), 0);
    QCOMPARE(accepted.count(), 0);
}

void tst_wBaseForm::memoEnter_data()
{
    QTest::addColumn<bool>("document");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<bool>("stays");
    QTest::addColumn<QString>("text");
    QTest::newRow("Shift+Enter breaks the line") << false << true << true << "ab\ncd";
    // Enter only moves on: a note walked through by Enter is stored unchanged.
    QTest::newRow("Enter moves on and leaves the text") << false << false << false << "abcd";
    QTest::newRow("Enter in a document breaks the line") << true << false << true << "ab\ncd";
}

void tst_wBaseForm::memoEnter()
{
    QFETCH(bool, document);
    QFETCH(bool, shift);
    QFETCH(bool, stays);
    QFETCH(QString, text);
    TFakeRecord record;
    TFakeEditor form(&record, {}, -1);
    form.memo->setProperty("wantReturns", document);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.memo->setFocus();
    QTest::keyClicks(form.memo, QStringLiteral("ab"));
    QTest::keyClick(form.memo, Qt::Key_Return, shift ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(QApplication::focusWidget() == form.memo, stays);
    if (!stays) {
        form.memo->setFocus();
        form.memo->moveCursor(QTextCursor::End);
    }
    QTest::keyClicks(form.memo, QStringLiteral("cd"));
    // A soft line break (Shift+Enter) reads as a new line in the plain text.
    QCOMPARE(form.memo->toPlainText().replace(QChar(0x2028), QLatin1Char('\n')), text);
}

void tst_wBaseForm::gridStaysInVisiblePart()
{
    TFakeRecord record;
    TFakeEditor form(&record, {}, -1);
    TvxStringGrid *grid = form.grid;
    grid->SetColCount(4);
    grid->SetColumnSpecs({QStringLiteral("名称=cName,80"), QStringLiteral("ID=@cID,60"), QStringLiteral("数量=#cQty,60")});
    grid->ResizeRows(4); // two data rows and the hidden key row
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    grid->setFocus();
    grid->SetCurrentCell(3, 2);
    QTest::keyClick(grid, Qt::Key_Down); // the next row is the key row
    QCOMPARE(grid->Row(), 2);
    QTest::keyClick(grid, Qt::Key_Right); // nothing visible to the right
    QCOMPARE(grid->Col(), 3);
    QTest::keyClick(grid, Qt::Key_Left); // over the hidden column to the first one
    QCOMPARE(grid->Col(), 1);
    QTest::keyClick(grid, Qt::Key_Up);
    QCOMPARE(grid->Row(), 1);
    grid->setRowHidden(1, true);
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(grid->Row(), 1);
}

void tst_wBaseForm::inputMethodHintsCleared()
{
    TFakeRecord record;
    TFakeEditor form(&record, {}, -1);
    form.first->setText(QStringLiteral("保持"));
    form.FormCreate();
    QCOMPARE(form.first->inputMethodHints(), Qt::ImhNone);
    QCOMPARE(form.first->text(), QStringLiteral("保持"));
    QCOMPARE(form.combo->inputMethodHints(), Qt::ImhNone);
    QCOMPARE(form.value->inputMethodHints(), Qt::ImhFormattedNumbersOnly); // numeric edits keep theirs
    QVERIFY(form.password->inputMethodHints() & Qt::ImhHiddenText);         // passwords stay hidden from it
}

// Would break if the first focus of a shown form, Tab or a click between two controls went
// unreported, or if the focus going to the control's own menu or to another window and coming
// back were taken for leaving and entering (a control that clears or proposes its text on entry
// would change what the operator left there).
void tst_wBaseForm::entryAndLeaving()
{
    TFakeRecord record;
    TFakeEditor form(&record, {}, -1);
    form.show();
    QVERIFY(activate(&form));
    QCOMPARE(form.moves, QStringList{QStringLiteral("+first")});
    form.moves.clear();
    QTest::keyClick(form.first, Qt::Key_Tab);
    QCOMPARE(form.moves, (QStringList{QStringLiteral("-first"), QStringLiteral("+second")}));
    form.moves.clear();
    click(form.first);
    QCOMPARE(form.moves, (QStringList{QStringLiteral("-second"), QStringLiteral("+first")}));
    form.moves.clear();

    // The edit's own menu, opened and closed with Esc.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, form.first->rect().center(),
                              form.first->mapToGlobal(form.first->rect().center()));
    QApplication::sendEvent(form.first, &menuKey);
    QWidget *menu = QApplication::activePopupWidget();
    QVERIFY(qobject_cast<QMenu *>(menu));
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    // Another window, and back.
    QWidget other;
    other.resize(200, 100);
    other.show();
    QVERIFY(activate(&other));
    QVERIFY(activate(&form));
    QCOMPARE(QApplication::focusWidget(), form.first);
    QCOMPARE(form.moves, QStringList());
}

void tst_wBaseForm::savingTwiceInsertsOnce()
{
    TMessageRecorder messages;
    TFakeRecord record;
    QStringList listRows; // the list form's grid, one text per row
    TEditorCallback callback = [&](TDataObjectRoot *saved, int &row) {
        QVERIFY(saved == &record);
        if (row < 0) {
            listRows << QString();
            row = int(listRows.size()) - 1;
        }
        listRows[row] = QString::number(record.ID());
    };
    TFakeEditor form(&record, callback, -1);
    form.SaveWithMessage();
    form.SaveWithMessage();
    QCOMPARE(record.inserts, 1);
    QCOMPARE(record.updates, 1);
    QCOMPARE(form.fills, 1); // the new key is shown after the insert
    QCOMPARE(listRows, QStringList{QStringLiteral("41")});
    QCOMPARE(form.RowIndex(), 0);
    QCOMPARE(messages.sink().entries.size(), 2);
    QCOMPARE(messages.sink().entries[0].kind, TMessageSink::Kind::Information);
    QCOMPARE(messages.sink().entries[0].caption, QStringLiteral("测试编辑"));
    QCOMPARE(messages.sink().entries[0].text, QStringLiteral("测试记录保存成功！"));
}

void tst_wBaseForm::failedSaveShowsWarning_data()
{
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("inDetails");
    QTest::newRow("insert gives no key") << false << QStringLiteral("测试记录保存失败！") << QString();
    QTest::newRow("database refuses the row")
        << true << QStringLiteral("保存测试记录失败：数据库操作出现错误。") << QStringLiteral("CHECK constraint failed: cName");
}

// Would break if a failed save were reported as done, lost the name of what was saved, or lost
// the database's own text under the details.
void tst_wBaseForm::failedSaveShowsWarning()
{
    QFETCH(bool, refused);
    QFETCH(QString, text);
    QFETCH(QString, inDetails);
    TMessageRecorder messages;
    TFakeRecord record;
    record.giveKey = false;
    record.refused = refused;
    int calls = 0;
    TFakeEditor form(&record, [&](TDataObjectRoot *, int &) { ++calls; }, -1);
    form.show();
    form.SaveWithMessage();
    QCOMPARE(calls, 0);
    QCOMPARE(messages.sink().entries.size(), 1);
    QCOMPARE(messages.sink().entries[0].kind, TMessageSink::Kind::Warning);
    QCOMPARE(messages.sink().entries[0].caption, QStringLiteral("测试编辑"));
    QCOMPARE(messages.sink().entries[0].text, text);
    QCOMPARE(messages.sink().entries[0].details.contains(inDetails), true);
    QCOMPARE(messages.sink().entries[0].details.isEmpty(), inDetails.isEmpty());
    QVERIFY(form.isVisible()); // the form stays open
}

// Would break if an error raised in a key handler crossed the event loop.
void tst_wBaseForm::failingKeyHandlerLeavesFormUsable()
{
    TMessageRecorder messages;
    TFakeRecord record;
    TFakeEditor form(&record, {}, -1);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.first->setFocus();
    QTest::keyClick(form.first, Qt::Key_F9);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("打印失败")});
    QTest::keyClick(form.first, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), form.second);
}

void tst_wBaseForm::deleteOfUnsavedRecordIsRefused()
{
    TMessageRecorder messages;
    TFakeRecord record;
    int calls = 0;
    TFakeEditor form(&record, [&](TDataObjectRoot *, int &) { ++calls; }, -1);
    QVERIFY(!form.Delete());
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("测试记录未保存，不能执行删除操作！")});
    QCOMPARE(calls, 0);
    QCOMPARE(record.deletes, 0);
}

void tst_wBaseForm::refusalLeadsOffItsButton_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("field"); // the field the save's hook names; empty for none
    QTest::addColumn<QString>("focus");
    QTest::newRow("a failed save") << "save" << QString() << "first";
    QTest::newRow("a refusal whose hook names its field") << "save" << "second" << "second";
    QTest::newRow("delete of an unsaved record") << "delete" << QString() << "first";
}

// Would break if a refusal that Enter on a button met (a save the database refused, a check that
// names its field, a delete of what was never stored) left the focus on that button after its box,
// where the next Enter met the same refusal, or led elsewhere than to the field it names, or
// the form's first entry when it names none.
void tst_wBaseForm::refusalLeadsOffItsButton()
{
    QFETCH(QString, command);
    QFETCH(QString, field);
    auto boxes = InstallMessageSink(std::make_unique<TBoxSink>());
    const auto restore = qScopeGuard([&] { InstallMessageSink(std::move(boxes)); });
    TFakeRecord record;
    record.refused = true;
    TFakeEditor form(&record, {}, -1);
    form.refuseAt = field.isEmpty() ? nullptr : form.findChild<QWidget *>(field);
    connect(form.store, &QPushButton::clicked, &form, [&form, command] {
        if (command == QLatin1String("save"))
            form.SaveWithMessage();
        else
            form.Delete();
    });
    form.show();
    QVERIFY(activate(&form));
    QVERIFY(tabTo(form.store));
    WhenModal<QMessageBox>([](QMessageBox *box) {
        QVERIFY(activate(box));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    QTest::keyClick(form.store, Qt::Key_Return);
    QVERIFY(VerifyModalsAnswered());
    QVERIFY(activate(&form));
    QTEST(QApplication::focusWidget()->objectName(), "focus");
    QCOMPARE(record.inserts + record.deletes, 0);
}

void tst_wBaseForm::deleteAsksAndTellsTheList()
{
    TMessageRecorder messages;
    messages.sink().answers = {TMessageSink::No, TMessageSink::Yes};
    TFakeRecord record;
    record.SetID(7);
    QList<QPair<TDataObjectRoot *, int>> calls;
    TFakeEditor form(&record, [&](TDataObjectRoot *r, int &row) { calls.append({r, row}); }, 3);
    form.show();
    QVERIFY(!form.Delete()); // answered No
    QCOMPARE(record.deletes, 0);
    QVERIFY(form.Delete());
    QCOMPARE(record.deletes, 1);
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].first, nullptr);
    QCOMPARE(calls[0].second, 3);
    QVERIFY(!form.isVisible());
    QCOMPARE(messages.texts().first(), QStringLiteral("确定删除当前测试记录吗？"));
}

void tst_wBaseForm::tabLeavesAnOpenList_data()
{
    QTest::addColumn<bool>("back");
    QTest::addColumn<bool>("arrowed"); // an item highlighted in the list before Tab
    QTest::addRow("Tab") << false << false;
    QTest::addRow("Tab after an arrow") << false << true;
    QTest::addRow("Shift+Tab") << true << false;
}

// A list that drops down (on F4, or by itself on entry) takes every key while it is open. Would
// break if Tab or Shift+Tab stayed in the list, so that the keyboard could not get past the
// control without choosing, or if leaving the list by Tab chose the item it highlighted.
void tst_wBaseForm::tabLeavesAnOpenList()
{
    QFETCH(bool, back);
    QFETCH(bool, arrowed);
    TFakeRecord record;
    TFakeEditor form(&record, {}, -1);
    form.combo->addItems({QStringLiteral("早餐"), QStringLiteral("午餐"), QStringLiteral("晚餐")});
    form.combo->setCurrentIndex(0);
    form.show();
    QVERIFY(activate(&form));
    QVERIFY(tabTo(form.combo));
    QTest::keyClick(form.combo, Qt::Key_F4);
    QAbstractItemView *list = form.combo->view();
    QTRY_VERIFY(list->isVisible());
    if (arrowed)
        QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
    QTRY_VERIFY(!list->isVisible());
    QCOMPARE(QApplication::focusWidget(), back ? static_cast<QWidget *>(form.value) : form.password);
    QCOMPARE(form.combo->currentText(), QStringLiteral("早餐"));
}

void tst_wBaseForm::buttonThatOpensAWindow_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<int>("openKey");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("a chooser's \"…\", chosen by Enter") << QStringLiteral("…") << false << int(Qt::Key_Return) << true;
    QTest::newRow("a chooser's \"…\", cancelled") << QStringLiteral("…") << false << int(Qt::Key_Space) << false;
    QTest::newRow("a marked 评价, saved by Enter") << QStringLiteral("评价") << true << int(Qt::Key_Return) << true;
    QTest::newRow("a marked 评价, saved by Space") << QStringLiteral("评价") << true << int(Qt::Key_Space) << true;
    QTest::newRow("a marked 新建, cancelled") << QStringLiteral("新建(&N)") << true << int(Qt::Key_Return) << false;
    // Clicked (no key): the focus goes where the keys put it, not back to the field it was in.
    QTest::newRow("a chooser's \"…\" clicked, chosen") << QStringLiteral("…") << false << 0 << true;
    QTest::newRow("a chooser's \"…\" clicked, cancelled") << QStringLiteral("…") << false << 0 << false;
    QTest::newRow("a marked 新建 clicked, saved") << QStringLiteral("新建(&N)") << true << 0 << true;
}

// Would break if Enter's move-on stopped on a button that opens a window (the next Enter opens it,
// Esc closes it, the focus is back on the button, and an Enter walk never gets past), if Tab did
// not reach it or Enter or Space there did not open its window, if a window accepted left the
// focus on the button (the next Enter opens it again), or a cancelled one moved it away; or if a
// click on it left the focus elsewhere than the keys do.
void tst_wBaseForm::buttonThatOpensAWindow()
{
    QFETCH(QString, caption);
    QFETCH(bool, marked);
    QFETCH(int, openKey);
    QFETCH(bool, accepted);
    TOpenerForm form(caption, marked);
    form.show();
    QVERIFY(activate(&form));
    QCOMPARE(QApplication::focusWidget(), form.score);
    QCOMPARE(press(Qt::Key_Return), form.next);
    QCOMPARE(form.opened, 0);
    if (openKey)
        QCOMPARE(press(Qt::Key_Tab, Qt::ShiftModifier), form.opener);
    WhenModal<QDialog>([accepted](QDialog *window) {
        QVERIFY(activate(window));
        press(accepted ? Qt::Key_Return : Qt::Key_Escape);
    });
    if (openKey) {
        press(Qt::Key(openKey));
    } else {
        // Clicked from the field before it.
        click(form.score);
        click(form.opener);
    }
    QVERIFY(VerifyModalsAnswered());
    QVERIFY(activate(&form));
    QCOMPARE(form.opened, 1);
    QCOMPARE(form.score->text(), accepted ? QStringLiteral("5") : QString());
    QCOMPARE(QApplication::focusWidget(), accepted ? static_cast<QWidget *>(form.next) : form.opener);
}

QTEST_MAIN(tst_wBaseForm)
#include "tst_wBaseForm.moc"
