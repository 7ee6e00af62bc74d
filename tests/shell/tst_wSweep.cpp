// A crawl over every window the program opens, as an administrator, one home tile a row: the
// windows come from the program itself (the home tiles, each module window's function buttons,
// and whatever shows while the crawl presses the commands of what it found), caught by an event
// filter on Show. Each window shown is held to the keyboard rules of every form:
//
// - read-only stays read-only: an input shown read-only keeps its value under the arrows, Space,
//   Home, End, PageUp, PageDown and typed text, and the arrows of its group never land on it;
// - Enter alone, in a window that holds input, from its first focus up to three times its Tab stops,
//   until its save, finish or confirm button: the window stays open, nothing typed, chosen or checked
//   is reset, nothing is stored or deleted on the way, and no 删除 comes before the save; in a list, Enter stores and deletes nothing;
// - an Enter storm from its first focus, on a second opening of a window that has a save (the
//   first is left unsaved for the Esc check): the command that opened it runs again, text is
//   typed into its empty fields, and Enter is pressed up to ten times (see the storms below);
// - Esc after typing into the first field that takes text: the question of the window's own close
//   where it asks (否 keeps the window and the text, then 是 closes it), else the window closes;
// - Esc in a laid editor beside another: text typed into another laid editor of the window first
//   (on its own tab), then the Esc check in this one; the editor's host and the other editor stay
//   shown, the text in it;
// - a key path for every command a click runs (a Tab stop, a mnemonic, a shortcut, the arrows of
//   its group): those without one are listed, and each fails the row unless kNoKeyPathNeeded
//   gives the reason it needs none;
// - Enter storms, from each state the crawl makes (the first focus of a window or page; the first
//   row or node of each list chosen by a click, the last by Ctrl+End; a line saved by Enter, in a
//   new and in a stored record, typed into where the grid held none; Esc having closed a laid
//   editor or a module window's page), with text typed into the window's empty fields (its laid
//   editors' too) first: Enter up to ten times wherever the focus is, each question answered by
//   Enter, the save and close buttons it lands on pressed (a module window's functions and 返回
//   are not: the storm stops there). No row is deleted (from the database or from a list), the
//   window or page closes only by its save, nothing is stored beyond what a save may (its stamps,
//   the log tables, what was typed; a new row only in a new record or for a line added), Enter
//   where no command is changes no row, tab or page shown, Enter's move-on lands on no push or
//   tool button other than the form's declared steps (IsEnterStep), and a refusal leads to its
//   field (a chooser's "…" at most), a password's text selected;
// - every push or tool button captioned as a step of Enter's walk (a save, 确定, 完成, 下一步,
//   添加, 立即搜索, 查询) is declared one, or kNotEnterSteps says why not (a panel toggle, a window
//   opener, a second save);
// - a module function's window that has a save opens a second time, for an Enter storm from its
//   first focus (a window of lists and their 确定 as well as one with entries), and once more for
//   each list of kStormsFromLists, which the crawl leaves behind a tab;
// - a save that updates only a changed record (kSavesOnlyChanged), reached by Enter from its
//   window's first list with a row chosen and nothing typed, and pressed twice, stores nothing;
// - a window or page opens with the focus elsewhere than on its close, and after a window a
//   function opened closes, the focus is not on another button of the module window;
// - the line editors by the mouse too: 修改 clicked on a line closes the grid that held the
//   focus, and the focus is then on the line's first entry;
// - the two password dialogs, opened from the home window's user menu and 权限管理's 设置密码,
//   refused with text typed (an Enter storm);
// - a second Ctrl+F8 in the system window keeps, or asks about, what was typed in the first one's
//   report;
// - every control holding the focus shows it plainly (ShowsFocusPlainly): each Tab stop reached
//   by Tab, each field reached by its label's Alt letter, each field a refusal leads to.
// - at every stop of every walk and storm (and of the Tab round of the marks' check), the control
//   holding the focus lies inside the visible part of every scroll area holding it, or fills that
//   part where it is larger, and no other button of the window is framed as the default one;
// - at every stop of every walk and storm, an Alt letter no control of the window carries (X, the
//   usual letter of 返回 and 关闭, first) changes no input of the window, a question the walk came
//   into holds the focus on its answer, and Enter on a text only read moves the focus on.
//
// The universe the crawl answers for is every class derived from TBaseForm in the source; those it
// never showed are printed with the reason, and the listing names every window shown, each
// window's declared steps, and every state and storm walked. A fault found fails the row unless
// kKnownFaults names it as what a window does by design, with the reason; a finding about stored
// rows is matched table by table, so that one expected difference cannot hide another.
#include "../basedata/CompanyFixture.h"
#include "../basedata/ItemFixture.h"
#include "../basedata/OrgFixture.h"
#include "FocusPicture.h"
#include "RealMessageBoxes.h"
#include "wQuestionChoices.h"
#include "ShellWithPatient.h"
#include "dwHome.h"
#include "wBaseForm.h"
#include "wFormEntry.h"
#include "wListManagerForm.h"
#include "wModuleKvs.h"
#include "wNutritionalAssessmentManager.h"
#include "wUIServicesObject.h"
#include "wBaseAuthorizeManage.h"
#include "wUserPasswordChange.h"
#include "uTBaseItem.h"
#include "uTBriefnessMenu.h"
#include "uTKnowledge.h"
#include "uTPatientKnowledge.h"
#include "uTReport.h"
#include "uTReportManager.h"
#include "wqrFuntionPanel.h"

#include <functional>

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QScopeGuard>
#include <QShortcut>
#include <QSqlQuery>
#include <QSqlIndex>
#include <QSqlRecord>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QWindow>

#include <array>
#include <optional>
#include <vector>

namespace {

//! A finding the sweep expects: a fault another change mends, or what a window does by design
//! that a check reads as a fault. The window's class, the check and a part of the finding's text
//! name it (for a finding about stored rows, the start of one table's difference: each table's is
//! matched on its own); the last text says which and why.
struct TKnownFault
{
    const char *window;
    const char *check;
    const char *text;
    const char *fault;
};

// A null window stands for every window; the text is matched whatever its case (PostgreSQL
// names its tables in lower case).
const std::vector<TKnownFault> kKnownFaults = {
    // By design, not a fault: the evaluation wizard's 下一步 on the standard's page runs the
    // evaluation, which writes the run's figures to TMenuAssessmentResult (under the run's own key)
    // for the result page and its report, before 完成.
    {"TfmNutritionalAssessmentWizard", "enter", "TMenuAssessmentResult: 0 rows gone",
     "by design: the evaluation wizard's 下一步 writes the run's results for its result page and report; the walk counts it as a store"},
    {"TfmNutritionalAssessmentWizard", "enter", "SystemOperateLog",
     "by design: the audit lines of the evaluation wizard's results follow their write (read where the log tables share the database)"},
    // By design, not a fault: in the item sorting, Enter on << files the item chosen in the list of
    // items not filed yet under the category chosen in the tree (the second Enter is refused).
    {"TfmItemSort", "storm", "Enter on QPushButton btnMoveLeft",
     "by design: << files the chosen item under the chosen category, which takes it out of the list of items not filed yet"},
    {"TfmItemSort", "storm", "cAscriptionCount",
     "by design: an item filed by << is counted in its own row"},
    {"TfmItemSort", "enter", "Enter never reached a save",
     "by design: the item sorting has no save; << and >> file and take out at once"},
    // By design: a window whose declared step stays disabled until its line is valid, or whose step
    // leads back to its first entry for the next one, has no save for the walk to end at.
    {"Tfm24hDietaryRecallItem", "enter", "Enter never reached a save",
     "by design: 保存 is enabled only once a food and its amount are chosen; the walk cycles through the entries"},
    {"TfmOrgannizationMemberItem", "enter", "Enter never reached a save",
     "by design: 保存 is enabled only once the member's name is valid; the walk cycles through the entries"},
    {"TfmBaseDictionarysManage", "enter", "Enter never reached a save",
     "by design: 添加 files the new type and leads back to 新建类别名称 for the next one"},
    {"TfmBaseDictionaryManage", "storm", "BaseSystemDictionary: a new row",
     "by design: the storm typed a value and 保存 stored it as a new item of the type"},
    {"TfmTagManage", "state", "after a line's save",
     "by design: a saved tag leaves the focus in the list, which shows it; the next tag begins in the name (Shift+Tab twice, or a click)"},
};

//! Commands a click runs that need no key path of their own, with the reason each: the window's
//! class and the button's object name.
struct TNoKeyPathNeeded
{
    const char *window;
    const char *button;
    const char *reason;
};

// None today: every command a click runs has a Tab stop, a mnemonic, a shortcut or its group's arrows.
constexpr std::array<TNoKeyPathNeeded, 0> kNoKeyPathNeeded{};

//! A button captioned as a step of Enter's walk the program's forms give: a save, 确定, 完成,
//! 下一步, a picker's 添加, a query's 立即搜索 or 查询. Each is declared one (MarkEnterStep), or
//! listed in kNotEnterSteps with the reason.
const QRegularExpression &stepCaption()
{
    static const QRegularExpression re(QStringLiteral("^(保存.*|确定|完成|下一步|添加|立即搜索|查询)$"));
    return re;
}

//! Buttons captioned as a step that are none, with the reason: the window's class (null for
//! every window) and the button's object name.
struct TNotEnterStep
{
    const char *window;
    const char *button;
    const char *reason;
};

const TNotEnterStep kNotEnterSteps[] = {
    {nullptr, "btnQueryState", "a panel toggle: the list windows' checkable 查询(&H) shows or hides the query panel, whose 立即搜索 is the step"},
    // Window openers: Tab reaches each and Enter there opens its window, whose 确定 or save is
    // the step; a window accepted moves the focus on.
    {"Tfm24hDietaryRecall", "btnAdd", "a window opener: 添加 opens the new line's editor, whose 保存 is the step"},
    {"TfmOrganizationMember", "btnAdd", "a window opener: 添加 opens the new member's editor, whose 保存 is the step"},
    {"TfmAuthorizeGroupProperty", "btnAdd", "a window opener: 添加 opens the operators' picker, whose 添加 and 确定 are the steps"},
    {"TfmBaseAuthorize", "btnAddGroup", "a window opener: 添加 opens the groups' picker, whose 添加 and 确定 are the steps"},
    {"TfmReportManageForm", "btnQuery",
     "a window opener: the runner's 查询 opens the report's 查询条件 dialog, whose 确定 is the step (a report without conditions queries as it is shown)"},
    // A second save beside the record's own.
    {"TfmBaseDepot", "btnSaveAndNew",
     "a second save: 保存并新建 stores the depot and empties the form for the next one; Enter's walk ends at the record's 保存并关闭, and never empties a form"},
};

//! Lists on a tab the crawl of a window leaves behind (it presses the other tabs' commands last):
//! the function that opens the window opens it once more for an Enter storm from each.
struct TStormFromList
{
    const char *window;
    const char *list;
};

const TStormFromList kStormsFromLists[] = {
    {"TfmBaseAuthorizeManage", "tvBaseOP_Group"}, // 权限管理's groups and operators
};

//! The saves that update a stored record only when something of it changed, by the window's class
//! and the button's object name: pressed with nothing changed, such a save stores nothing, its
//! stamps (who saved last, and when) included.
struct TSaveOfChanges
{
    const char *window;
    const char *button;
};

const TSaveOfChanges kSavesOnlyChanged[] = {
    {"TfmReportManageForm", "btnSave"}, // the report manager's 保存
};

//! Commands the crawl does not press, with the reason; matched against the caption without "&".
struct TLeftAlone
{
    const char *pattern;
    const char *reason;
};

const TLeftAlone kLeftAlone[] = {
    {"删除|清除|移除", "deletes stored records"},
    {"打印|预览", "prints"},
    {"^(导入|导出)(?!向导)|Excel|备份|恢复", "file import and export (their wizards are walked up to 完成)"},
    {"注销|退出|登录|切换", "ends the session"},
    {"更新|升级", "the update check goes to the network"},
    {"关闭|取消|返回", "the window's close: the Esc check takes it"},
    {"保存|确定|完成|确认|OK|应用", "the save: the Enter walk ends at it"},
};

//! A button that closes, cancels or steps back: Enter's walk stops before it and names it.
const QRegularExpression &closeCaption()
{
    static const QRegularExpression re(QStringLiteral("^(关闭|取消|返回|退出|上一步)"));
    return re;
}

const QRegularExpression &saveCaption()
{
    static const QRegularExpression re(QStringLiteral("^(保存|确定|完成|确认|OK|登录|应用)"));
    return re;
}

QString caption(const QAbstractButton *b)
{
    QString text = b->text();
    text.remove(QLatin1Char('&'));
    text.remove(QRegularExpression(QStringLiteral("\\([A-Za-z0-9]\\)")));
    text = text.trimmed();
    return text.isEmpty() ? (b->toolTip().isEmpty() ? b->objectName() : b->toolTip()) : text;
}

QString nameOf(const QWidget *w)
{
    if (!w)
        return QStringLiteral("nothing");
    QString text = QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName();
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        text += QStringLiteral(" \"%1\"").arg(caption(b));
    return text;
}

//! A push or tool button: a command that Enter runs where it has the focus (check boxes, radio
//! buttons and tab bars are entries, not commands).
bool isCommandButton(const QWidget *w)
{
    return qobject_cast<const QPushButton *>(w) || qobject_cast<const QToolButton *>(w);
}

//! A field that narrows a list as it is typed into, or names a folder or file: the storms leave
//! it empty, so that the list keeps its rows and nothing is written where the text would lead.
bool isSearchField(const QWidget *w)
{
    static const QRegularExpression re(QStringLiteral("find|search|filter|query|qry|keyword|key$|locate|dir|folder|path|file"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(w->objectName()).hasMatch();
}

//! The rows of a list or grid that show something: a grid keeps blank rows below its records,
//! so its row count does not fall when a record leaves it.
int filledRows(const QAbstractItemView *view)
{
    const QAbstractItemModel *m = view->model();
    if (!m)
        return 0;
    int filled = 0;
    const int rows = std::min(m->rowCount(view->rootIndex()), 2000);
    const int columns = std::min(m->columnCount(view->rootIndex()), 16);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (!m->index(r, c, view->rootIndex()).data().toString().trimmed().isEmpty()) {
                ++filled;
                break;
            }
    return filled;
}

//! The form a control belongs to: its nearest TBaseForm.
TBaseForm *formOf(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget())
        if (auto *form = qobject_cast<TBaseForm *>(p))
            return form;
    return nullptr;
}

//! What an input shows, for the comparisons.
QString valueOf(const QWidget *w)
{
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text();
    if (auto *s = qobject_cast<const QAbstractSpinBox *>(w))
        return s->text();
    if (auto *t = qobject_cast<const QTextEdit *>(w))
        return t->toPlainText();
    if (auto *t = qobject_cast<const QPlainTextEdit *>(w))
        return t->toPlainText();
    // An editable combo holds what it shows: Enter there may match the text to a row of the same text.
    if (auto *c = qobject_cast<const QComboBox *>(w))
        return c->isEditable() ? c->currentText() : QString::number(c->currentIndex()) + u':' + c->currentText();
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked");
    if (auto *v = qobject_cast<const QAbstractItemView *>(w)) {
        QString text = QString::number(v->currentIndex().row());
        const QAbstractItemModel *m = v->model();
        for (int r = 0; m && r < m->rowCount() && r < 200; ++r)
            if (m->index(r, 0).data(Qt::CheckStateRole).isValid())
                text += u',' + QString::number(m->index(r, 0).data(Qt::CheckStateRole).toInt());
        return text;
    }
    return {};
}

bool isInput(const QWidget *w)
{
    if (qobject_cast<const QLineEdit *>(w))
        return !qobject_cast<QAbstractSpinBox *>(w->parentWidget()) && !qobject_cast<QComboBox *>(w->parentWidget());
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->isCheckable();
    return qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w)
           || qobject_cast<const QComboBox *>(w) || (qobject_cast<const QAbstractItemView *>(w) && !qobject_cast<const QHeaderView *>(w));
}

//! An input the window shows read-only: an edit, spinner or memo set read-only, or a box or combo
//! the mouse passes through and Tab passes over.
bool shownReadOnly(const QWidget *w)
{
    if (!w->isVisible() || !w->isEnabled() || !isInput(w))
        return false;
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->isReadOnly();
    if (auto *s = qobject_cast<const QAbstractSpinBox *>(w))
        return s->isReadOnly();
    if (auto *t = qobject_cast<const QTextEdit *>(w))
        return t->isReadOnly();
    if (auto *t = qobject_cast<const QPlainTextEdit *>(w))
        return t->isReadOnly();
    if (qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QComboBox *>(w))
        return w->testAttribute(Qt::WA_TransparentForMouseEvents) && w->focusPolicy() == Qt::NoFocus;
    return false;
}

//! A text only read (a hand-out's article, a body being checked): Enter moves on from it.
bool isReadOnlyText(const QWidget *w)
{
    if (auto *t = qobject_cast<const QTextEdit *>(w))
        return t->isReadOnly();
    auto *t = qobject_cast<const QPlainTextEdit *>(w);
    return t && t->isReadOnly();
}

//! A box a document is written in: Enter breaks its line there, and the operator leaves it by Tab.
bool writtenIn(const QWidget *w)
{
    return w->property("wantReturns").toBool() && !isReadOnlyText(w);
}

//! The letters the window's controls carry with Alt: mnemonics of buttons, labels, group boxes
//! and tabs, and the Alt shortcuts of buttons, actions and shortcuts.
QSet<QChar> altLettersOf(QWidget *window)
{
    QSet<QChar> carried;
    static const QRegularExpression mnemonic(QStringLiteral("&([^&])"));
    auto fromText = [&](const QString &text) {
        for (auto it = mnemonic.globalMatch(text); it.hasNext();)
            carried.insert(it.next().captured(1).at(0).toUpper());
    };
    auto fromKey = [&](const QKeySequence &key) {
        for (int i = 0; i < key.count(); ++i)
            if (key[i].keyboardModifiers() & Qt::AltModifier)
                carried.insert(QChar(int(key[i].key())).toUpper());
    };
    for (QWidget *c : window->findChildren<QWidget *>()) {
        if (auto *b = qobject_cast<QAbstractButton *>(c)) {
            fromText(b->text());
            fromKey(b->shortcut());
        } else if (auto *l = qobject_cast<QLabel *>(c)) {
            fromText(l->text());
        } else if (auto *g = qobject_cast<QGroupBox *>(c)) {
            fromText(g->title());
        } else if (auto *t = qobject_cast<QTabBar *>(c)) {
            for (int i = 0; i < t->count(); ++i)
                fromText(t->tabText(i));
        }
        for (QAction *a : c->actions()) {
            fromText(a->text());
            fromKey(a->shortcut());
        }
    }
    for (QAction *a : window->findChildren<QAction *>()) {
        fromText(a->text());
        fromKey(a->shortcut());
    }
    for (QShortcut *sc : window->findChildren<QShortcut *>())
        fromKey(sc->key());
    return carried;
}

//! True when the operator can run the button without the mouse.
bool hasKeyPath(const QAbstractButton *b)
{
    if (b->focusPolicy() & Qt::TabFocus)
        return true;
    if (QRegularExpression(QStringLiteral("&[^&]")).match(b->text()).hasMatch() || !b->shortcut().isEmpty())
        return true;
    if (auto *tool = qobject_cast<const QToolButton *>(b); tool && tool->defaultAction() && !tool->defaultAction()->shortcut().isEmpty())
        return true;
    if (b->group() || b->autoExclusive()) {
        const auto siblings = b->parentWidget()->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly);
        for (const QAbstractButton *s : siblings)
            if (s != b && s->isVisible() && (s->focusPolicy() & Qt::TabFocus) && (s->group() == b->group()))
                return true;
    }
    return false;
}

//! The columns a save stamps on every row it writes, as the schema spells them: who saved the
//! row last and when. Saving a record the operator did not change may change these and nothing
//! else; the creator and creation time are written once and stay.
const char *const kStampColumns[] = {
    "cOperatorID", "cOperator_ID", "cOperator",                                       // last operator
    "cOperateDate", "cOperateDateTime", "cOperatorDatetime", "cOperate_Datetime",      // its time
};

bool isStampColumn(const QString &column)
{
    for (const char *stamp : kStampColumns)
        if (column.compare(QLatin1String(stamp), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

//! A table whose rows record what was done (the audit's day tables): every save adds to it.
bool isLogTable(const QString &table)
{
    return table.contains(QLatin1String("log"), Qt::CaseInsensitive);
}

//! One table's rows by their key (the primary key; the whole row without its stamps where the
//! table has none), each row as its cells by column.
struct TTableRows
{
    QMap<QString, QMap<QString, QString>> rows;
};

using TSnapshot = QMap<QString, TTableRows>;

//! Every row of every table.
TSnapshot snapshot()
{
    TSnapshot tables;
    QSqlDatabase &db = Engine->Connection()->Database();
    for (const QString &table : db.tables()) {
        // The engine's own bookkeeping (SQLite's sequences), not the program's data.
        if (table.startsWith(QLatin1String("sqlite_")))
            continue;
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT * FROM ") + table))
            continue;
        // The keys are read from the catalogue once for each database and table (PostgreSQL
        // answers each with a query of its own).
        static QHash<QString, QSqlIndex> primaries;
        const QString of = db.databaseName() + u'/' + table;
        if (!primaries.contains(of))
            primaries.insert(of, db.primaryIndex(table));
        const QSqlIndex primary = primaries.value(of);
        TTableRows &rows = tables[table];
        while (q.next()) {
            const QSqlRecord r = q.record();
            QMap<QString, QString> cells;
            QStringList key, plain;
            for (int i = 0; i < r.count(); ++i) {
                const QString column = r.fieldName(i);
                const QString value = q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString();
                cells.insert(column, value);
                if (primary.contains(column))
                    key << value;
                if (!isStampColumn(column))
                    plain << column + u'=' + value;
            }
            QString id = key.isEmpty() ? plain.join(u'|') : key.join(u'|');
            // Rows alike in all but their stamps, in a table with no key.
            for (int n = 2; rows.rows.contains(id); ++n)
                id = (key.isEmpty() ? plain.join(u'|') : key.join(u'|')) + QStringLiteral(" #%1").arg(n);
            rows.rows.insert(id, cells);
        }
    }
    return tables;
}

//! The tables whose rows differ, with what came, went or changed.
QStringList differences(const TSnapshot &before, const TSnapshot &after)
{
    QStringList out;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const auto &old = before.value(it.key()).rows;
        const auto &now = it.value().rows;
        if (old == now)
            continue;
        int gone = 0, added = 0, changed = 0;
        for (auto row = old.cbegin(); row != old.cend(); ++row)
            if (!now.contains(row.key()))
                ++gone;
            else if (now.value(row.key()) != row.value())
                ++changed;
        for (auto row = now.cbegin(); row != now.cend(); ++row)
            added += old.contains(row.key()) ? 0 : 1;
        out << QStringLiteral("%1: %2 rows gone, %3 new, %4 changed").arg(it.key()).arg(gone).arg(added).arg(changed);
    }
    return out;
}

//! True when the stored value is what was typed into a field (a number field keeps its digits
//! only, and stores them as a number).
bool typedValue(const QString &value, const QStringList &typed)
{
    for (const QString &t : typed) {
        bool isNumber = false;
        const double number = t.toDouble(&isNumber);
        if ((t.size() >= 2 && value.contains(t)) || value == t || (isNumber && value.toDouble() == number && !value.isEmpty()))
            return true;
    }
    return false;
}

//! What a save changed beyond what it may: a stored row's cell other than its stamps (or than
//! what was typed into the window), a stored row gone, and, for the save of an existing record,
//! a row added outside the log tables (the save stored the record a second time).
QStringList beyondTheSave(const TSnapshot &before, const TSnapshot &after, bool existingRecord, const QStringList &typed = {})
{
    QStringList out;
    for (auto table = before.cbegin(); table != before.cend(); ++table) {
        const auto &now = after.value(table.key()).rows;
        for (auto row = table->rows.cbegin(); row != table->rows.cend(); ++row) {
            if (!now.contains(row.key())) {
                out << QStringLiteral("%1: the row %2 is gone").arg(table.key(), row.key());
                continue;
            }
            const QMap<QString, QString> &cells = now.value(row.key());
            for (auto cell = row->cbegin(); cell != row->cend(); ++cell)
                if (!isStampColumn(cell.key()) && cells.value(cell.key()) != cell.value() && !typedValue(cells.value(cell.key()), typed))
                    out << QStringLiteral("%1.%2 of the row %3: \"%4\" became \"%5\"")
                               .arg(table.key(), cell.key(), row.key(), cell.value(), cells.value(cell.key()));
        }
    }
    if (!existingRecord)
        return out;
    for (auto table = after.cbegin(); table != after.cend(); ++table) {
        if (isLogTable(table.key()))
            continue;
        const auto &old = before.value(table.key()).rows;
        for (auto row = table->rows.cbegin(); row != table->rows.cend(); ++row)
            if (!old.contains(row.key()))
                out << QStringLiteral("%1: a new row %2 from the save of an existing record").arg(table.key(), row.key());
    }
    return out;
}

//! The classes derived, directly or not, from TBaseForm in the source, with the base of each.
QMap<QString, QString> formClassesInSource()
{
    QMap<QString, QString> baseOf;
    static const QRegularExpression decl(QStringLiteral("class\\s+(\\w+)\\s*(?:final\\s*)?:\\s*public\\s+(\\w+)"));
    QDirIterator it(QStringLiteral(KVS_SOURCE_DIR), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(QStringLiteral("/tests/")) || path.contains(QStringLiteral("/build")) || path.contains(QStringLiteral("/bench/")))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto m = decl.globalMatch(text); m.hasNext();) {
            const auto match = m.next();
            baseOf.insert(match.captured(1), match.captured(2));
        }
    }
    QMap<QString, QString> forms;
    for (auto it = baseOf.cbegin(); it != baseOf.cend(); ++it) {
        for (QString base = it.value(); !base.isEmpty(); base = baseOf.value(base)) {
            if (base == QLatin1String("TBaseForm")) {
                forms.insert(it.key(), it.value());
                break;
            }
            if (base == it.key())
                break;
        }
    }
    return forms;
}

//! Why a form class has no window of its own that the crawl could show.
QString reasonNotShown(const QString &cls, const QMap<QString, QString> &forms, const QSet<QString> &shown)
{
    static const QHash<QString, QString> known{
        {QStringLiteral("TfmDataServerSetup"), QStringLiteral("opened from the login window, before any login, and from 系统设置")},
        {QStringLiteral("TfmNotAvailable"), QStringLiteral("stands in for a function this build does not have")},
        {QStringLiteral("TfmUserPasswordChange"), QStringLiteral("the home window's user menu, not a module's")},
        {QStringLiteral("TfmBaseUpdatePassword"), QStringLiteral("the home window's user menu and 权限管理's 设置密码")},
        {QStringLiteral("TfmRecipePrintSetup"),
         QStringLiteral("asks the portions to print, opened only by the recipe editor's 打印 on its way to the printer: "
                        "打印 is left alone")},
        {QStringLiteral("TfmSelectPatient"), QStringLiteral("no command opens it: the window service's ShowSelectPatientForm has no caller")},
    };
    if (known.contains(cls))
        return known.value(cls);
    // A base, directly or through other bases, of a class whose window was shown.
    for (const QString &window : shown)
        for (QString base = forms.value(window); !base.isEmpty() && base != window && base != QLatin1String("TBaseForm"); base = forms.value(base))
            if (base == cls)
                return QStringLiteral("a base: the window of its derived class %1 stands for it").arg(window);
    return QStringLiteral("no command of the crawled modules opened it (no stored record led there, or a module not crawled)");
}

//! What one process of the sweep saw, over its rows.
struct TSeen
{
    QSet<QString> shown;
    QSet<QString> checked;
    QStringList noKeyPath;
    QStringList expected;
    //! The states and Enter sequences walked: the window, the state, the keys.
    QStringList sequences;
    //! The buttons each window declares steps of Enter's walk, by the window's class.
    QMap<QString, QStringList> steps;
    //! The buttons captioned as steps that are none (kNotEnterSteps), with the reason.
    QStringList notSteps;
};

TSeen &seen()
{
    static TSeen s;
    return s;
}

//! The crawl of one home tile.
class TCrawl : public QObject
{
public:
    //! The crawl of a module window's functions i with i % shares == share (a long module's crawl
    //! is shared among rows); its own shortcut counts as the function after the last, and the Esc
    //! of its page goes with the last function.
    explicit TCrawl(int share = 0, int shares = 1)
        : m_share(share)
        , m_shares(shares)
    {
        qApp->installEventFilter(this);
        m_standing = WhenEveryModal<QWidget>([this](QWidget *w) { answer(w); });
    }
    ~TCrawl() override { qApp->removeEventFilter(this); }

    QStringList findings;

    void start(QAbstractButton *tile) { QTest::mouseClick(tile, Qt::LeftButton); }

    //! The test's own step for a window or menu that shows: true when it took it, and the crawl
    //! leaves it alone.
    std::function<bool(QWidget *)> onWindow;

    //! The window shown now, checked, then an Enter storm from its first focus; then closed.
    void stormWindow(QWidget *w, const QString &state)
    {
        QPointer<QWidget> guard(w);
        activate(w);
        checkAll(w);
        QWidget *first = QApplication::focusWidget();
        if (!first || first->window() != w)
            first = w->focusWidget();
        storm(w, first, state);
        const TBoxAnswer was = std::exchange(m_boxAnswer, TBoxAnswer::Yes);
        closeWindow(guard);
        m_boxAnswer = was;
    }

    //! The windows shown and never checked.
    QStringList unchecked() const
    {
        QStringList out;
        for (const QString &cls : m_shownHere)
            if (!seen().checked.contains(cls))
                out << cls;
        return out;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            if (auto *form = qobject_cast<TBaseForm *>(watched)) {
                const QString cls = QString::fromLatin1(form->metaObject()->className());
                seen().shown.insert(cls);
                m_shownHere.insert(cls);
                if (!form->isWindow())
                    m_laid << form;
                else if (!form->isModal() && !qobject_cast<TfmModuleKvs *>(form))
                    m_free << form;
            }
        }
        return false;
    }

private:
    //! How the crawl answers a message box: Esc, 否, 是, or Enter (what an Enter storm presses).
    enum class TBoxAnswer { Escape, No, Yes, Enter };

    void finding(QWidget *window, const QString &check, const QString &text)
    {
        finding(QString::fromLatin1(window->metaObject()->className()), check, text);
    }

    void finding(const QString &cls, const QString &check, const QString &text)
    {
        if (!known(cls, check, text, text, false))
            add(QStringLiteral("%1 [%2]: %3").arg(cls, check, text));
    }

    //! A finding about stored rows: what is said first, then each table's difference, matched
    //! against the expected findings on its own; those left make the finding.
    void findingOfRows(const QString &cls, const QString &check, const QString &lead, const QStringList &tables)
    {
        QStringList left;
        for (const QString &table : tables) {
            // The table without its schema (PostgreSQL keeps the log tables in a schema of their own).
            const int dot = table.lastIndexOf(u'.', table.indexOf(u':'));
            if (!known(cls, check, lead + table, table.mid(dot + 1), true))
                left << table;
        }
        if (!left.isEmpty())
            add(QStringLiteral("%1 [%2]: %3").arg(cls, check, lead + left.join(QStringLiteral("; "))));
    }

    //! True, with the finding listed as expected, when kKnownFaults names it: its text found in
    //! the finding's, or at the start of the one table's difference.
    bool known(const QString &cls, const QString &check, const QString &text, const QString &matched, bool atStart)
    {
        for (const TKnownFault &k : kKnownFaults) {
            const QString expected = QString::fromUtf8(k.text);
            if ((k.window && cls != QLatin1String(k.window)) || check != QLatin1String(k.check)
                || !(atStart ? matched.startsWith(expected, Qt::CaseInsensitive) : matched.contains(expected, Qt::CaseInsensitive)))
                continue;
            const QString line = QStringLiteral("%1 [%2]: %3 -- known: %4").arg(cls, check, text, QString::fromUtf8(k.fault));
            if (!seen().expected.contains(line))
                seen().expected << line;
            return true;
        }
        return false;
    }

    void add(const QString &line)
    {
        if (!findings.contains(line))
            findings << line;
    }

    //! Every modal window that shows while the crawl runs.
    void answer(QWidget *w)
    {
        ++m_opened;
        if (onWindow && onWindow(w))
            return;
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            answerBox(box);
            return;
        }
        if (auto *menu = qobject_cast<QMenu *>(w); menu && !m_menuOf.isEmpty() && !m_walking) {
            chooseInMenu(menu);
            return;
        }
        if (qobject_cast<QMenu *>(w) || qobject_cast<QFileDialog *>(w)) {
            QTest::keyClick(w, Qt::Key_Escape);
            if (w->isVisible())
                w->close();
            return;
        }
        if (m_walking || !ours(w)) {
            // A window the Enter walk opened: Esc closes it, as the operator who did not mean it.
            trace(QStringLiteral("Esc on %1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle()));
            activate(w);
            if (ours(w) && !m_storming)
                checkAll(w);
            QWidget *focused = w->focusWidget();
            QTest::keyClick(focused ? focused : w, Qt::Key_Escape);
            if (w->isVisible())
                if (auto *d = qobject_cast<QDialog *>(w)) {
                    d->reject();
                    // Its close asked and the question's Esc kept it: 是 drops what it holds.
                    const TBoxAnswer was = m_boxAnswer;
                    m_boxAnswer = TBoxAnswer::Yes;
                    if (d->isVisible())
                        d->reject();
                    m_boxAnswer = was;
                }
            return;
        }
        QPointer<QWidget> guard(w);
        if (m_moduleOpening && m_share != 0) {
            // The first function's window, opened with its module: crawled in the first function's share.
            activate(w);
            checkAll(w);
            const TBoxAnswer was = std::exchange(m_boxAnswer, TBoxAnswer::Yes);
            closeWindow(guard);
            m_boxAnswer = was;
            return;
        }
        // A window opened again for a storm from one of its lists (kStormsFromLists).
        if (const QString list = std::exchange(m_stormFromList, QString()); !list.isEmpty()) {
            stormFromList(w, list);
            const TBoxAnswer was = std::exchange(m_boxAnswer, TBoxAnswer::Yes);
            closeWindow(guard);
            m_boxAnswer = was;
            return;
        }
        // The command that opened the window asks for it again, for its save walk, when the
        // window walked to a save; the windows its commands open answer to their own commands.
        // A module function's window with a save opens again for a storm from its first focus,
        // whether or not it holds an entry to walk (a window of lists and their 确定).
        bool *const walkedToSave = std::exchange(m_wantSave, nullptr);
        const bool byFunction = std::exchange(m_functionOpening, false);
        m_lastWindowClass = QString::fromLatin1(w->metaObject()->className());
        if (std::exchange(m_saveWalk, false)) {
            saveWalk(w);
        } else {
            m_walkedToSave = nullptr;
            const bool saves = hasSave(w);
            crawlWindow(w);
            if (walkedToSave && (m_walkedToSave == w || (byFunction && saves)))
                *walkedToSave = true;
        }
        closeWindow(guard);
        if (guard && guard->isVisible()) {
            // Its close asked about what the crawl changed and Esc kept it open: 是 drops it.
            const TBoxAnswer was = m_boxAnswer;
            m_boxAnswer = TBoxAnswer::Yes;
            closeWindow(guard);
            m_boxAnswer = was;
        }
    }

    void closeWindow(QPointer<QWidget> w)
    {
        if (!w || !w->isVisible())
            return;
        if (auto *module = qobject_cast<TfmModuleKvs *>(w.data()))
            click(moduleClose(module));
        else if (auto *d = qobject_cast<QDialog *>(w.data()))
            d->reject();
        else
            w->close();
    }

    //! A context menu the crawl opened: its first command not pressed yet, by the arrows and Enter
    //! as the operator does; Esc when none is left.
    void chooseInMenu(QMenu *menu)
    {
        // Only the menu the crawl opened: a window its command opens has menus of its own.
        const QString of = m_menuOf;
        bool *chose = m_menuChose;
        m_menuOf.clear();
        m_menuChose = nullptr;
        for (QAction *a : menu->actions()) {
            QString text = a->text();
            text.remove(QLatin1Char('&'));
            text.remove(QRegularExpression(QStringLiteral("\\([A-Za-z0-9]\\)")));
            text = text.trimmed();
            const QString key = of + QStringLiteral("/menu/") + text;
            if (a->isSeparator() || !a->isEnabled() || !a->isVisible() || a->menu() || text.isEmpty() || leftAlone(text))
                continue;
            // The command run again for its save walk chooses the same command again.
            if (!m_replayChoice.isEmpty() ? key != m_replayChoice : m_pressed.contains(key))
                continue;
            m_replayChoice.clear();
            if (m_choiceOut) {
                *m_choiceOut = key;
                m_choiceOut = nullptr;
            }
            m_pressed.insert(key);
            if (chose)
                *chose = true;
            trace(QStringLiteral("menu ") + key);
            menu->setActiveAction(a);
            QTest::keyClick(menu, Qt::Key_Return);
            return;
        }
        QTest::keyClick(menu, Qt::Key_Escape);
        if (menu->isVisible())
            menu->close();
    }

    //! The rows of stored records: a list's first row; in a tree, the last row of each top-level
    //! branch (its roots and folders stand for no record; a tree of two kinds, groups and
    //! operators, has a branch of each). The nodes are opened as the operator opens them.
    static QList<QModelIndex> recordRows(QAbstractItemView *view)
    {
        QModelIndex cell = view->model()->index(0, 0);
        auto *tree = qobject_cast<QTreeView *>(view);
        if (!tree)
            return {cell};
        tree->expandAll();
        QList<QModelIndex> rows;
        const int branches = tree->model()->rowCount();
        for (int b = 0; b < branches; ++b) {
            const QModelIndex top = tree->model()->index(b, 0);
            const QModelIndex next = b + 1 < branches ? tree->model()->index(b + 1, 0) : QModelIndex();
            QModelIndex last = top;
            for (QModelIndex below = tree->indexBelow(top); below.isValid() && below != next; below = tree->indexBelow(below))
                last = below;
            if (last != top || branches == 1)
                rows << last;
        }
        return rows;
    }

    //! The row of a stored record the commands act on: the last of recordRows.
    static QModelIndex recordRow(QAbstractItemView *view)
    {
        const QList<QModelIndex> rows = recordRows(view);
        const QModelIndex cell = rows.isEmpty() ? view->model()->index(0, 0) : rows.last();
        view->scrollTo(cell);
        return cell;
    }

    //! The context menu of each list and tree, every command of it once.
    void pressMenus(QWidget *window)
    {
        QPointer<QWidget> w(window);
        QList<QPointer<QAbstractItemView>> views;
        for (QAbstractItemView *v : w->findChildren<QAbstractItemView *>())
            if (v->contextMenuPolicy() != Qt::NoContextMenu)
                views << v;
        for (const QPointer<QAbstractItemView> &view : views) {
            const int branches = view && view->model() && view->model()->rowCount() > 0 ? int(recordRows(view).size()) : 1;
            for (int branch = 0; branch < branches; ++branch) {
                const QString of = QStringLiteral("%1/%2#%3").arg(QString::fromLatin1(formOf(view) ? formOf(view)->metaObject()->className() : "?"), view ? view->objectName() : QString()).arg(branch);
                for (int round = 0; round < 20 && view && w && view->isVisible() && formOf(view); ++round) {
                    bool chose = false;
                    run(of, [&] {
                        if (!view || !w || !view->isVisible())
                            return;
                        chose = chooseInMenuOf(of, [&view, branch, this] {
                        const QList<QModelIndex> rows = view->model() && view->model()->rowCount() > 0 ? recordRows(view) : QList<QModelIndex>();
                        const QModelIndex cell = rows.value(branch);
                        if (cell.isValid())
                            view->scrollTo(cell);
                        const QPoint at = cell.isValid() ? view->visualRect(cell).center() : QPoint(5, 5);
                        if (cell.isValid())
                            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
                        rightClick(view->viewport(), at);
                        });
                    });
                    if (!chose)
                        break;
                }
            }
        }
    }

    //! Opens a menu by the step given and chooses its first command not pressed yet (see
    //! chooseInMenu); true when one was chosen. A menu shown by popup() is answered from the
    //! event loop after the step returned: the crawl waits for it.
    bool chooseInMenuOf(const QString &of, const std::function<void()> &open)
    {
        bool chose = false;
        m_menuOf = of;
        m_menuChose = &chose;
        open();
        if (QApplication::activePopupWidget())
            static_cast<void>(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, 2000));
        m_menuOf.clear();
        m_menuChose = nullptr;
        drainLaid();
        return chose;
    }

public:
    //! The right mouse button on a point of a widget, delivered to its window as the window system
    //! delivers it: the window makes the context menu event of it, whatever the widget's menu policy.
    static void rightClick(QWidget *w, QPoint at)
    {
        QWindow *window = w->window()->windowHandle();
        if (!window)
            return;
        const QPoint inWindow = w->mapTo(w->window(), at);
        QTest::mousePress(window, Qt::RightButton, {}, inWindow);
        if (w->isVisible() && w->window()->windowHandle() == window)
            QTest::mouseRelease(window, Qt::RightButton, {}, inWindow);
    }

private:
    //! A window of this program, not one of Qt's standard dialogs (colour, font) it borrows.
    static bool ours(const QWidget *w)
    {
        return qobject_cast<const TBaseForm *>(w) || !QByteArray(w->metaObject()->className()).startsWith('Q');
    }

    void answerBox(QMessageBox *box)
    {
        m_lastBox = box->text();
        // The button Enter presses: the push button with the focus, else the box's default.
        auto *enter = qobject_cast<QPushButton *>(QApplication::focusWidget());
        if (!enter || !box->isAncestorOf(enter))
            enter = box->defaultButton();
        m_lastBoxEnterYes = enter && (box->standardButton(enter) == QMessageBox::Yes || caption(enter).startsWith(QStringLiteral("是")));
        trace(QStringLiteral("box \"%1\"").arg(box->text()));
        ++m_boxes;
        QAbstractButton *chosen = nullptr;
        for (QAbstractButton *b : box->buttons()) {
            const QMessageBox::StandardButton sb = box->standardButton(b);
            if (m_boxAnswer == TBoxAnswer::No && (sb == QMessageBox::No || caption(b).startsWith(QStringLiteral("否"))))
                chosen = b;
            if (m_boxAnswer == TBoxAnswer::Yes && (sb == QMessageBox::Yes || caption(b).startsWith(QStringLiteral("是"))))
                chosen = b;
        }
        activate(box);
        if (m_boxAnswer == TBoxAnswer::Enter) {
            trace(QStringLiteral("box: Enter on %1").arg(nameOf(enter)));
            QWidget *focused = QApplication::focusWidget();
            QTest::keyClick(focused && box->isAncestorOf(focused) ? focused : box, Qt::Key_Return);
        } else if (chosen) {
            chosen->setFocus(Qt::TabFocusReason);
            QTest::keyClick(chosen, Qt::Key_Space);
        } else {
            QWidget *focused = QApplication::focusWidget();
            QTest::keyClick(focused && box->isAncestorOf(focused) ? focused : box, Qt::Key_Escape);
        }
        if (box->isVisible())
            box->reject();
    }

    //! With KVS_SWEEP_TRACE set, the crawl's steps as it takes them.
    static void trace(const QString &step)
    {
        static const bool on = qEnvironmentVariableIsSet("KVS_SWEEP_TRACE");
        if (on)
            qInfo().noquote() << "sweep:" << step;
    }

    //! A window shown on its own: checked, then its commands pressed.
    void crawlWindow(QWidget *w)
    {
        if (++m_depth > kDeepest) {
            // Deeper than the crawl goes: the window is checked where it shows, and its commands
            // are pressed where it opens nearer the top (the same window, from another opener).
            activate(w);
            checkAll(w);
            --m_depth;
            return;
        }
        if (qobject_cast<TfmModuleKvs *>(w)) {
            w->resize(1366, 768);
            // A first function that opens a window does so from the event loop, as early as the
            // activation's wait.
            m_moduleOpening = true;
            m_openedWithModule = m_opened;
        }
        activate(w);
        trace(QStringLiteral("window %1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle()));
        if (auto *module = qobject_cast<TfmModuleKvs *>(w)) {
            crawlModule(module);
        } else {
            // The walk starts where the window opens, not where the commands pressed left the focus.
            // (The window's own focus where the activation has not reached it yet.)
            QPointer<QWidget> opensOn = QApplication::focusWidget();
            if (!opensOn || opensOn->window() != w)
                opensOn = w->focusWidget();
            if (opensOn && isCommandButton(opensOn) && closeCaption().match(caption(static_cast<QAbstractButton *>(opensOn.data()))).hasMatch())
                finding(w, QStringLiteral("storm"), QStringLiteral("opens with the focus on %1").arg(nameOf(opensOn)));
            const QString firstMark = QString::fromLatin1(w->metaObject()->className()) + QStringLiteral("/first");
            // A box or list of choices the window opens on: its look is the style's (a text field
            // shows its frame and caret however the focus came).
            if (opensOn && QApplication::focusWidget() == opensOn && IsFormEntry(opensOn) && !qobject_cast<QLineEdit *>(opensOn.data())
                && !qobject_cast<QAbstractSpinBox *>(opensOn.data()) && !m_marksChecked.contains(firstMark)) {
                m_marksChecked.insert(firstMark);
                judgeMark(opensOn, QString::fromLatin1(w->metaObject()->className()), QStringLiteral("as the window's first focus"));
            }
            checkAll(w);
            QPointer<QWidget> guard(w);
            checkFocusMarks(w);
            // The forms laid in it (the conditions of a query dialog) are checked above and
            // pressed with it: not again, from inside a window one of their commands opens.
            m_laid.removeIf([w](const QPointer<TBaseForm> &form) { return !form || w->isAncestorOf(form); });
            pressCommands(w);
            if (guard && w->isVisible())
                saveLines(w);
            if (guard && w->isVisible())
                walkStates(w);
            // A window with a save storms from its first focus on its second opening, up to the save.
            if (guard && w->isVisible() && !hasSave(w) && opensOn && opensOn->isVisible() && w->isAncestorOf(opensOn))
                storm(w, opensOn, QStringLiteral("its first focus"));
            if (guard && w->isVisible())
                walkAndEscape(w, opensOn && opensOn->window() == w && opensOn->isVisible() ? opensOn.data() : nullptr);
        }
        --m_depth;
    }

    //! Each function of the module window, then the commands of the form it shows.
    void crawlModule(TfmModuleKvs *module)
    {
        check(module);
        // The first function's form comes from the event loop (or its window, which the wait
        // answers); the buttons are pressed either way.
        static_cast<void>(QTest::qWaitFor([module, this] { return topForm(module) != nullptr || m_opened != m_openedWithModule; }, 10000));
        m_moduleOpening = false;
        TqrFuntionPanel *panel = module->FunctionPanel();
        for (int i = 0; i < panel->GetButtonCount(); ++i) {
            if (!module->isVisible())
                return;
            if (i % m_shares != m_share)
                continue;
            TqrFuntionSpeedButton *button = panel->GetButton(i);
            if (!button->isVisible() || !button->isEnabled())
                continue;
            activate(module);
            trace(QStringLiteral("function ") + caption(button));
            const int opened = m_opened;
            QPointer<QWidget> shownBefore = topForm(module);
            // A window of its own that the function opens and that walked to a save opens again,
            // for an Enter storm from its first focus (a page laid in the module window is
            // stormed where it shows).
            m_lastWindowClass.clear();
            run(QStringLiteral("function/") + caption(button), [this, button] {
                if (!button || !button->isVisible() || !button->isEnabled())
                    return;
                activate(button->window());
                m_functionOpening = true;
                click(button);
                m_functionOpening = false;
                settle();
            });
            // Opened once more for each list the crawl leaves behind a tab (kStormsFromLists).
            for (const TStormFromList &from : kStormsFromLists)
                if (m_lastWindowClass == QLatin1String(from.window) && module->isVisible() && button->isVisible() && button->isEnabled()) {
                    activate(module);
                    m_stormFromList = QString::fromLatin1(from.list);
                    click(button);
                    m_stormFromList.clear();
                    settle();
                }
            if (m_opened != opened && module->isVisible())
                activate(module);
            QPointer<QWidget> opensOn = QApplication::focusWidget();
            if (m_opened != opened && module->isVisible() && opensOn && opensOn != button && opensOn->window() == module
                && isCommandButton(opensOn) && !IsEnterStep(opensOn))
                // The window the function opened has closed: the focus is back on the function.
                finding(module, QStringLiteral("storm"),
                        QStringLiteral("after the window of the function \"%1\" closed, the focus is on %2, where the next Enter does not go on from the function")
                            .arg(caption(button), nameOf(opensOn)));
            if (QPointer<QWidget> form = topForm(module)) {
                trace(QStringLiteral("form ") + QString::fromLatin1(form->metaObject()->className()));
                const bool laidNow = form != shownBefore || m_opened == opened;
                if (laidNow && opensOn && isCommandButton(opensOn) && closeCaption().match(caption(static_cast<QAbstractButton *>(opensOn.data()))).hasMatch())
                    finding(form, QStringLiteral("storm"), QStringLiteral("opens with the focus on %1").arg(nameOf(opensOn)));
                checkAll(form);
                checkFocusMarks(form);
                if (form)
                    pressCommands(form);
                // A command can lay a new form in the old one's place.
                if (!form && module->isVisible())
                    form = topForm(module);
                if (form && laidNow)
                    pageStorms(form, opensOn);
                if (form)
                    walkStates(form);
            }
            drainLaid();
        }
        if ((panel->GetButtonCount() - 1) % m_shares == m_share)
            escapePage(module);
        // The window's own shortcut command (the report designer, Ctrl+F8, in the system window).
        if (module->isVisible() && panel->GetButtonCount() % m_shares == m_share) {
            activate(module);
            trace(QStringLiteral("Ctrl+F8"));
            if (QWidget *focused = QApplication::focusWidget())
                QTest::keyClick(focused, Qt::Key_F8, Qt::ControlModifier);
            settle();
            if (QWidget *form = module->isVisible() ? topForm(module) : nullptr) {
                checkAll(form);
                checkFocusMarks(form);
                // The first report chosen with nothing typed yet: its save stores nothing.
                for (QAbstractItemView *v : form->findChildren<QAbstractItemView *>())
                    if (v->isVisible() && v->model() && v->model()->rowCount() > 0 && !qobject_cast<QHeaderView *>(v) && formOf(v) == form) {
                        chooseFirst(v);
                        unchangedSave(form, v);
                        break;
                    }
                if (module->isVisible())
                    secondShortcut(module);
            }
            if (QWidget *form = module->isVisible() ? topForm(module) : nullptr)
                pressCommands(form);
            drainLaid();
        }
    }

    //! Esc in the page the module window shows: where it closes the page, the focus goes to a list
    //! or input of what stays, so that the next Enter does not leave the window.
    void escapePage(TfmModuleKvs *module)
    {
        QPointer<QWidget> page(module->isVisible() ? topForm(module) : nullptr);
        if (!page)
            return;
        const QString cls = QString::fromLatin1(page->metaObject()->className());
        activate(module);
        if (!QApplication::focusWidget() || !page->isAncestorOf(QApplication::focusWidget()))
            FocusIntoForm(page);
        QWidget *focused = QApplication::focusWidget();
        if (!focused || !page->isAncestorOf(focused))
            return;
        trace(QStringLiteral("Esc in the page ") + cls);
        m_walking = true;
        QTest::keyClick(focused, Qt::Key_Escape);
        m_walking = false;
        if (!module->isVisible() || (page && page->isVisible()))
            return;
        afterClose(cls, module, QStringLiteral("Esc closed the page"));
        storm(module, QApplication::focusWidget(), QStringLiteral("Esc closed the page %1").arg(cls));
    }

    //! After a close: the focus is in a list or an input of the window that stays.
    void afterClose(const QString &cls, QWidget *window, const QString &what)
    {
        QWidget *focused = QApplication::focusWidget();
        if (!focused || focused->window() != window->window() || !isInput(focused))
            finding(cls, QStringLiteral("after a close"), QStringLiteral("%1; the focus is on %2, not in a list or input of %3").arg(what, nameOf(focused), nameOf(window->window())));
    }

    //! The shortcut pressed again with something typed in the page it opened: the page asks before
    //! it goes, or stays with the text. The keys go to the module window, as the page that had the
    //! focus can be gone before the key is released.
    void secondShortcut(TfmModuleKvs *module)
    {
        QPointer<QWidget> page(topForm(module));
        if (!page)
            return;
        // The first record of its list opened in its editor, by a double click.
        for (QAbstractItemView *v : page->findChildren<QAbstractItemView *>())
            if (v->isVisible() && v->model() && v->model()->rowCount() > 0 && !qobject_cast<QHeaderView *>(v)) {
                const QModelIndex cell = v->model()->index(0, 0);
                v->scrollTo(cell);
                doubleClick(v, v->visualRect(cell).center());
                break;
            }
        QPointer<QLineEdit> edit;
        for (TBaseForm *form : page ? page->findChildren<TBaseForm *>() : QList<TBaseForm *>())
            if (!edit && form->isVisible())
                edit = firstTextField(form);
        if (!edit && page)
            edit = firstTextField(page);
        if (!edit || !page)
            return;
        const QString cls = QString::fromLatin1(page->metaObject()->className());
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, QStringLiteral("XG"));
        const QString typed = edit->text();
        trace(QStringLiteral("Ctrl+F8 again, with %1 typed in %2").arg(typed, nameOf(edit)));
        m_boxes = 0;
        QTest::keyPress(module, Qt::Key_F8, Qt::ControlModifier);
        QTest::keyRelease(module, Qt::Key_F8, Qt::ControlModifier);
        settle();
        if (m_boxes == 0 && (!edit || edit->text() != typed))
            finding(cls, QStringLiteral("sequence"), QStringLiteral("a second Ctrl+F8 dropped \"%1\" typed in the report without a question").arg(typed));
        const QString line = QStringLiteral("%1 with \"%2\" typed: Ctrl+F8, Ctrl+F8").arg(cls, typed);
        if (!seen().sequences.contains(line))
            seen().sequences << line;
    }

    static QWidget *topForm(TfmModuleKvs *module)
    {
        QWidget *shown = nullptr;
        for (TBaseForm *form : module->RightPanel()->findChildren<TBaseForm *>(Qt::FindDirectChildrenOnly))
            if (form->isVisible())
                shown = form;
        if (!shown)
            for (TBaseForm *form : module->RightPanel()->findChildren<TBaseForm *>())
                if (form->isVisible())
                    return form;
        return shown;
    }

    //! The forms laid into a window since the last look: checked where they show. A window that
    //! a command opened free-standing (not modal) is crawled as a modal one, then closed.
    void drainLaid()
    {
        while (!m_free.isEmpty()) {
            QPointer<QWidget> w(m_free.takeFirst().data());
            if (!w || !w->isVisible())
                continue;
            crawlWindow(w);
            closeWindow(w);
        }
        while (!m_laid.isEmpty()) {
            QPointer<TBaseForm> form = m_laid.takeFirst();
            if (form && form->isVisible()) {
                check(form);
                // A laid form shows again each time its tab comes to the front: its commands and
                // tabs are crawled on its first showing only, or the tabs would crawl each other.
                if (m_drained.contains(form.data()))
                    continue;
                m_drained.insert(form.data());
                connect(form, &QObject::destroyed, this, [this, gone = static_cast<QObject *>(form.data())] { m_drained.remove(gone); });
                QPointer<QWidget> opensOn = QApplication::focusWidget();
                if (opensOn && form->isAncestorOf(opensOn) && isCommandButton(opensOn)
                    && closeCaption().match(caption(static_cast<QAbstractButton *>(opensOn.data()))).hasMatch())
                    finding(form, QStringLiteral("storm"), QStringLiteral("opens with the focus on %1").arg(nameOf(opensOn)));
                checkFocusMarks(form);
                if (form)
                    saveLines(form);
                // The commands of a form laid into its window (the clinic view in the register),
                // each once, as deep as the windows go.
                if (!qobject_cast<TfmModuleKvs *>(form->window()) && m_depth <= kDeepest) {
                    ++m_depth;
                    pressCommands(form);
                    --m_depth;
                }
                // Its commands can have put another tab in front of it.
                if (form && TUIServicesObject::IsLaidEditor(form))
                    walkLaid(form);
                if (form && form->isVisible() && TUIServicesObject::IsLaidEditor(form))
                    escapeKeepsOtherEditors(form);
            }
        }
    }

    void checkAll(QWidget *w)
    {
        check(w);
        for (TBaseForm *form : w->findChildren<TBaseForm *>())
            if (form->isVisible())
                check(form);
    }

    //! The checks that leave the window as it is: read-only and the key paths.
    void check(QWidget *w)
    {
        const QString cls = QString::fromLatin1(w->metaObject()->className());
        if (qobject_cast<TBaseForm *>(w)) {
            seen().checked.insert(cls);
            QStringList &steps = seen().steps[cls];
            for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
                if (formOf(b) == w && IsEnterStep(b) && !steps.contains(nameOf(b)))
                    steps << nameOf(b);
        }
        checkReadOnly(w);
        checkSteps(w);
        for (QAbstractButton *b : w->findChildren<QAbstractButton *>()) {
            // A table's corner button (select all) is part of the table, not a command.
            if (!b->isVisible() || !b->isEnabled() || b->isCheckable() || hasKeyPath(b) || qobject_cast<TqrFuntionSpeedButton *>(b)
                || caption(b).isEmpty())
                continue;
            const QString line = QStringLiteral("%1: %2").arg(cls, nameOf(b));
            QString excused;
            for (const TNoKeyPathNeeded &n : kNoKeyPathNeeded)
                if (cls == QLatin1String(n.window) && b->objectName() == QLatin1String(n.button))
                    excused = QString::fromUtf8(n.reason);
            const QString listed = excused.isEmpty() ? line : QStringLiteral("%1 -- %2").arg(line, excused);
            if (!seen().noKeyPath.contains(listed))
                seen().noKeyPath << listed;
            if (excused.isEmpty())
                finding(cls, QStringLiteral("key path"), QStringLiteral("a click runs %1, no key does").arg(nameOf(b)));
        }
    }

    //! Every button of the form captioned as a step of Enter's walk (stepCaption) is declared one,
    //! or kNotEnterSteps says why not; on a page not shown yet too (a wizard's search), but not a
    //! button the form hides for good (the editor's 查询).
    void checkSteps(QWidget *w)
    {
        if (!qobject_cast<TBaseForm *>(w))
            return;
        const QString cls = QString::fromLatin1(w->metaObject()->className());
        for (QAbstractButton *b : w->findChildren<QAbstractButton *>()) {
            if (formOf(b) != w || !isCommandButton(b) || b->isHidden() || IsEnterStep(b) || !stepCaption().match(caption(b)).hasMatch())
                continue;
            QString reason;
            for (const TNotEnterStep &n : kNotEnterSteps)
                if ((!n.window || cls == QLatin1String(n.window)) && b->objectName() == QLatin1String(n.button))
                    reason = QString::fromUtf8(n.reason);
            if (reason.isEmpty()) {
                finding(cls, QStringLiteral("step"), QStringLiteral("%1 is captioned as a step of Enter's walk and is not declared one").arg(nameOf(b)));
                continue;
            }
            const QString line = QStringLiteral("%1: %2 -- %3").arg(cls, nameOf(b), reason);
            if (!seen().notSteps.contains(line))
                seen().notSteps << line;
        }
    }

    void checkReadOnly(QWidget *w)
    {
        const QList<QWidget *> all = w->findChildren<QWidget *>();
        for (QWidget *ro : all) {
            if (!shownReadOnly(ro) || (formOf(ro) != formOf(w) && formOf(ro) != w))
                continue;
            const QString before = valueOf(ro);
            static const Qt::Key keys[] = {Qt::Key_Up,   Qt::Key_Down,     Qt::Key_Left,     Qt::Key_Right, Qt::Key_Space,
                                           Qt::Key_Home, Qt::Key_End,      Qt::Key_PageUp,   Qt::Key_PageDown};
            static const Qt::Key moves[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End};
            if (ro->focusPolicy() != Qt::NoFocus) {
                for (Qt::Key key : keys) {
                    ro->setFocus(Qt::TabFocusReason);
                    if (QApplication::focusWidget() != ro)
                        break;
                    QTest::keyClick(ro, key);
                }
                if (QApplication::focusWidget() == ro)
                    QTest::keyClicks(ro, QStringLiteral("a1"));
            } else {
                // A box the mouse and Tab pass over: the arrows of the boxes beside it must not land
                // on it, and Space there must not choose it.
                for (QWidget *s : ro->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                    if (s == ro || !s->isVisible() || !s->isEnabled() || !(s->focusPolicy() & Qt::TabFocus) || !isInput(s))
                        continue;
                    for (Qt::Key key : moves) {
                        s->setFocus(Qt::TabFocusReason);
                        if (QApplication::focusWidget() != s)
                            break;
                        QTest::keyClick(s, key);
                        if (QApplication::focusWidget() == ro) {
                            QTest::keyClick(ro, Qt::Key_Space);
                            finding(formOf(ro) ? static_cast<QWidget *>(formOf(ro)) : w, QStringLiteral("read-only"),
                                    QStringLiteral("%1 from %2 reaches the read-only %3").arg(QKeySequence(key).toString(), nameOf(s), nameOf(ro)));
                        }
                    }
                }
            }
            if (valueOf(ro) != before)
                finding(formOf(ro) ? static_cast<QWidget *>(formOf(ro)) : w, QStringLiteral("read-only"),
                        QStringLiteral("%1 changed from \"%2\" to \"%3\" by keys").arg(nameOf(ro), before, valueOf(ro)));
        }
    }

    //! The commands of a window or laid form, each pressed once per crawl; the windows they open are
    //! crawled by the answer to every modal window.
    void pressCommands(QWidget *window)
    {
        // A command can close and delete the window or page it was pressed in.
        QPointer<QWidget> w(window);
        QList<QPointer<QAbstractItemView>> views;
        for (QAbstractItemView *v : w->findChildren<QAbstractItemView *>())
            views << v;
        if (!isChooser(w))
            doubleClickRows(w, views);
        // The commands act on the record the operator clicked first: a tree's record row (its
        // double click may have been taken in an earlier opening of the same window).
        for (const QPointer<QAbstractItemView> &view : views) {
            auto *tree = qobject_cast<QTreeView *>(view.data());
            if (!tree || !w || !tree->isVisible() || !tree->model() || tree->model()->rowCount() == 0 || !formOf(tree))
                continue;
            const QModelIndex cell = recordRow(tree);
            if (tree->currentIndex() == cell || !cell.isValid())
                continue;
            trace(QStringLiteral("click the record row of %1").arg(tree->objectName()));
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(cell).center());
        }
        if (w)
            chooseAddNew(w);
        // A command can replace the window's controls: each is looked at only while it lives.
        QList<QPointer<QAbstractButton>> buttons;
        for (QAbstractButton *b : w ? w->findChildren<QAbstractButton *>() : QList<QAbstractButton *>())
            buttons << b;
        for (const QPointer<QAbstractButton> &b : buttons) {
            if (!b || !w || !w->isVisible() || !b->isVisible() || !b->isEnabled() || b->isCheckable() || qobject_cast<TqrFuntionSpeedButton *>(b.data()))
                continue;
            const QString text = caption(b);
            // A button with no caption, tip or name (a table's corner) is no command of the form.
            if (leftAlone(text) || text.isEmpty())
                continue;
            const QString key = QStringLiteral("%1/%2/%3").arg(placeOf(b), b->objectName(), text);
            if (m_pressed.contains(key))
                continue;
            m_pressed.insert(key);
            trace(QStringLiteral("press ") + key);
            // A button that pops a menu is pressed again for each command of its menu.
            for (int round = 0; round < 10 && b && b->isVisible() && b->isEnabled(); ++round) {
                bool chose = false;
                run(key, [&b, &key, &chose, this] {
                    if (!b || !b->isVisible() || !b->isEnabled())
                        return;
                    if (QApplication::activeWindow() != b->window())
                        activate(b->window());
                    chose = chooseInMenuOf(key, [&b] { click(b); });
                });
                if (!chose)
                    break;
            }
        }
        if (w && w->isVisible())
            pressMenus(w);
        // The other pages of its tabs.
        QList<QPointer<QTabWidget>> tabWidgets;
        for (QTabWidget *t : w ? w->findChildren<QTabWidget *>() : QList<QTabWidget *>())
            tabWidgets << t;
        for (const QPointer<QTabWidget> &tabs : tabWidgets) {
            if (!tabs || !tabs->isVisible())
                continue;
            for (int i = 0; i < tabs->count(); ++i) {
                if (!tabs || !tabs->isTabEnabled(i) || !tabs->isVisible())
                    continue;
                trace(QStringLiteral("tab %1 of %2").arg(tabs->tabText(i), tabs->objectName()));
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
                drainLaid();
                QPointer<QWidget> page = tabs ? tabs->widget(i) : nullptr;
                if (page && page->isVisible())
                    checkAll(page);
                if (page && page->isVisible())
                    pressCommands(page);
            }
        }
        // In a chooser the double click is the choice, which closes it: there it comes last.
        if (w && isChooser(w))
            doubleClickRows(w, views);
    }

    //! A window whose double click on a row chooses it and closes: it has a 确定.
    static bool isChooser(QWidget *w)
    {
        for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
            if (b->isVisible() && QRegularExpression(QStringLiteral("^(确定|OK)")).match(caption(b)).hasMatch())
                return true;
        return false;
    }

    //! A double click on the record rows of each list: the existing record's editor.
    void doubleClickRows(QPointer<QWidget> w, const QList<QPointer<QAbstractItemView>> &views)
    {
        for (const QPointer<QAbstractItemView> &view : views) {
            for (int branch = 0; view && w && branch < 10; ++branch) {
                const QString key = QStringLiteral("%1/%2/dblclick#%3").arg(QString::fromLatin1(formOf(view) ? formOf(view)->metaObject()->className() : "?"), view->objectName()).arg(branch);
                if (!view->isVisible() || !view->model() || view->model()->rowCount() == 0 || m_pressed.contains(key) || !formOf(view))
                    break;
                const QList<QModelIndex> rows = recordRows(view);
                if (branch >= rows.size())
                    break;
                m_pressed.insert(key);
                const QModelIndex cell = rows[branch];
                view->scrollTo(cell);
                const QPoint at = view->visualRect(cell).center();
                if (at.x() < 0)
                    continue;
                trace(QStringLiteral("double click ") + key);
                run(key, [&view, at] { doubleClick(view, at); });
                drainLaid();
            }
        }
    }

    //! Press, release, press, double click, release on the point of the list, as a mouse does.
    static void doubleClick(QPointer<QAbstractItemView> view, QPoint at)
    {
        using TStep = void (*)(QWidget *, Qt::MouseButton, Qt::KeyboardModifiers, QPoint, int);
        const TStep steps[] = {QTest::mousePress, QTest::mouseRelease, QTest::mousePress, QTest::mouseDClick, QTest::mouseRelease};
        for (TStep step : steps)
            if (view && view->isVisible())
                step(view->viewport(), Qt::LeftButton, {}, at, -1);
    }

    //! Where a control sits, for telling commands apart: its form's class and, where the form
    //! builds its panels in code (one per query condition), the class of the panel around it.
    static QString placeOf(QWidget *control)
    {
        TBaseForm *form = formOf(control);
        QString place = QString::fromLatin1(form ? form->metaObject()->className() : "?");
        for (QWidget *p = control->parentWidget(); p && p != form; p = p->parentWidget())
            if (!QByteArray(p->metaObject()->className()).startsWith('Q')) {
                place += u'/' + QString::fromLatin1(p->metaObject()->className());
                break;
            }
        return place;
    }

    //! The "-添加新项-" of each list that has one, chosen as the operator chooses it: the list
    //! opened by a click on the combo's arrow, the item clicked. It opens the editor of a new record.
    void chooseAddNew(QWidget *window)
    {
        QPointer<QWidget> w(window);
        QList<QPointer<QComboBox>> combos;
        for (QComboBox *c : w->findChildren<QComboBox *>())
            combos << c;
        for (const QPointer<QComboBox> &combo : combos) {
            if (!combo || !w || !w->isVisible() || !combo->isVisible() || !combo->isEnabled() || combo->count() == 0
                || combo->itemText(combo->count() - 1) != QStringLiteral("-添加新项-") || !formOf(combo))
                continue;
            const QString key = QStringLiteral("%1/%2/添加新项").arg(placeOf(combo), combo->objectName());
            if (m_pressed.contains(key))
                continue;
            m_pressed.insert(key);
            trace(QStringLiteral("choose ") + key);
            if (QApplication::activeWindow() != combo->window())
                activate(combo->window());
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            option.subControls = QStyle::SC_All;
            const QPoint arrow = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, combo).center();
            QTest::mouseClick(combo, Qt::LeftButton, {}, arrow);
            QAbstractItemView *list = combo->view();
            if (!QTest::qWaitFor([list] { return list->isVisible(); }, 2000)) {
                finding(formOf(combo), QStringLiteral("reach"), QStringLiteral("a click on the arrow of %1 does not open its list").arg(nameOf(combo)));
                continue;
            }
            // The list takes no click within a double click's time of opening.
            settle();
            const QModelIndex last = list->model()->index(combo->count() - 1, combo->modelColumn());
            list->scrollTo(last);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(last).intersected(list->viewport()->rect()).center());
            drainLaid();
        }
    }

    static bool leftAlone(const QString &text)
    {
        for (const TLeftAlone &l : kLeftAlone)
            if (QRegularExpression(QString::fromUtf8(l.pattern)).match(text).hasMatch())
                return true;
        return false;
    }

    //! The states the Enter storms start from, in a window or page that shows a list or tree with
    //! rows: its first row or node chosen by a click, then its last by Ctrl+End; each followed by
    //! an Enter storm from each list. The lists are chosen last to first, so that the first keeps
    //! the focus, as after the operator's own click.
    void walkStates(QWidget *w)
    {
        QPointer<QWidget> guard(w);
        for (const bool last : {false, true}) {
            if (!guard || !w->isVisible())
                return;
            // A click on one list can replace another (the details of the row chosen).
            QList<QPointer<QAbstractItemView>> views;
            for (QAbstractItemView *v : w->findChildren<QAbstractItemView *>())
                if (v->isVisible() && v->isEnabled() && (v->focusPolicy() & Qt::TabFocus) && v->model() && v->model()->rowCount() > 0
                    && !qobject_cast<QHeaderView *>(v) && formOf(v) && (formOf(v) == w || w->isAncestorOf(formOf(v))))
                    views.prepend(v);
            if (views.isEmpty())
                return;
            activate(w->window());
            QPointer<QAbstractItemView> from;
            for (const QPointer<QAbstractItemView> &v : views) {
                if (!v || !v->isVisible() || !v->model() || v->model()->rowCount() == 0)
                    continue;
                from = v;
                if (last)
                    chooseLast(v);
                else
                    chooseFirst(v);
                if (!guard || !w->isVisible() || !from)
                    return;
            }
            if (!last && guard && w->isVisible())
                unchangedSave(w, views.last());
            // An Enter storm from each list, the first first (three at most: a window's lists
            // beyond them show details of the rows chosen in the first); from the last row of the
            // first list only, and only where it is another row than the first.
            for (qsizetype i = views.size() - 1, n = 0; i >= 0 && n < (last ? 1 : 3) && guard && w->isVisible(); --i, ++n) {
                const QPointer<QAbstractItemView> &v = views[i];
                if (v && v->isVisible() && v->isEnabled() && (!last || filledRows(v) > 1))
                    storm(w, v, QStringLiteral("%1 of %2 chosen").arg(last ? QStringLiteral("the last row") : QStringLiteral("the first row"), nameOf(v)));
            }
        }
    }

    //! Where the window shows a form whose save stores only a changed record (kSavesOnlyChanged):
    //! from the first list, its first row chosen, Enter alone up to that save and through it twice
    //! (what an Enter storm does with nothing typed); nothing is stored outside the log tables.
    //! Once for each form class.
    void unchangedSave(QWidget *w, QAbstractItemView *from)
    {
        QList<QWidget *> forms{w};
        for (TBaseForm *f : w->findChildren<TBaseForm *>())
            forms << f;
        QWidget *form = nullptr;
        QString button;
        for (QWidget *f : forms)
            for (const TSaveOfChanges &s : kSavesOnlyChanged)
                // (The form may hide the save: the report runner is the editor's class.)
                if (f->isVisible() && f->metaObject()->className() == QByteArray(s.window) && f->findChild<QAbstractButton *>(QString::fromLatin1(s.button))
                    && !f->findChild<QAbstractButton *>(QString::fromLatin1(s.button))->isHidden()) {
                    form = f;
                    button = QString::fromLatin1(s.button);
                }
        if (!form || !from || !from->isVisible())
            return;
        const QString cls = QString::fromLatin1(form->metaObject()->className());
        if (m_stormed.contains(cls + QStringLiteral("/unchanged save")))
            return;
        m_stormed.insert(cls + QStringLiteral("/unchanged save"));
        QPointer<QWidget> guard(w);
        activate(w->window());
        from->setFocus(Qt::TabFocusReason);
        const TSnapshot before = snapshot();
        QStringList walked;
        int saves = 0;
        const bool walking = std::exchange(m_walking, true);
        const TBoxAnswer answering = std::exchange(m_boxAnswer, TBoxAnswer::Enter);
        for (int i = 0; i < 3 * kStormEnters && saves < 2 && guard && w->isVisible(); ++i) {
            QWidget *focused = QApplication::focusWidget();
            if (!focused || focused->window() != w->window()) {
                // The save's message hands the activation back as the window system does.
                activate(w->window());
                focused = QApplication::focusWidget();
            }
            if (!focused || focused->window() != w->window() || (isCommandButton(focused) && ofModuleWindow(focused)))
                break;
            if (focused->property("wantReturns").toBool()) {
                walked << QStringLiteral("Tab");
                QTest::keyClick(focused, Qt::Key_Tab);
                continue;
            }
            const bool onSave = focused->objectName() == button && formOf(focused) == form;
            walked << (isCommandButton(focused) ? caption(static_cast<QAbstractButton *>(focused)) : QString::fromLatin1(focused->metaObject()->className()));
            QTest::keyClick(focused, Qt::Key_Return);
            saves += onSave ? 1 : 0;
        }
        m_boxAnswer = answering;
        m_walking = walking;
        QStringList stored;
        for (const QString &table : differences(before, snapshot()))
            if (!isLogTable(table.left(table.indexOf(u':'))))
                stored << table;
        if (saves == 0)
            finding(cls, QStringLiteral("unchanged save"),
                    QStringLiteral("Enter from %1 never reached %2 (Enters: %3)").arg(nameOf(from), button, walked.join(QStringLiteral(", "))));
        else if (!stored.isEmpty())
            findingOfRows(cls, QStringLiteral("unchanged save"),
                          QStringLiteral("%1 pressed by Enter with nothing changed (Enters: %2) stored: ").arg(button, walked.join(QStringLiteral(", "))), stored);
        const QString line = QStringLiteral("%1 from %2, nothing changed: %3").arg(cls, nameOf(from), walked.join(QStringLiteral(", ")));
        if (!seen().sequences.contains(line))
            seen().sequences << line;
    }

    //! A click on the first row or node of the list, in its first shown column.
    static void chooseFirst(QAbstractItemView *view)
    {
        for (int column = 0; column < view->model()->columnCount(); ++column) {
            const QModelIndex cell = view->model()->index(0, column);
            view->scrollTo(cell);
            const QRect at = view->visualRect(cell).intersected(view->viewport()->rect());
            if (at.isEmpty())
                continue;
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at.center());
            return;
        }
    }

    //! Ctrl+End in the list, reached by Tab (the list chosen): in a flat list it ends on the last row
    //! of the whole list, however much of it was read when the key came. (A tree opens its nodes
    //! as they are read: its last node is where the key left it.)
    void chooseLast(QAbstractItemView *view)
    {
        tabInto(view);
        if (QApplication::focusWidget() != view)
            view->setFocus(Qt::TabFocusReason);
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        if (qobject_cast<QTreeView *>(view))
            return;
        QPointer<QAbstractItemView> v(view);
        auto atLast = [v] {
            if (!v || !v->model())
                return true;
            QAbstractItemModel *m = v->model();
            const QModelIndex current = v->currentIndex();
            return current.isValid() && current.row() == m->rowCount() - 1 && !m->canFetchMore({});
        };
        if (!QTest::qWaitFor(atLast, 3000) && v)
            finding(formOf(v), QStringLiteral("state"),
                    QStringLiteral("Ctrl+End in %1 stopped on row %2 of %3").arg(nameOf(v)).arg(v->currentIndex().row() + 1).arg(v->model()->rowCount()));
    }

    //! What the operator sees of a window or page: the row or node chosen in each list and tree,
    //! the page and tab shown, and what each input holds.
    static QStringList stateOf(QWidget *w)
    {
        QStringList out;
        for (QWidget *c : w->findChildren<QWidget *>()) {
            if (!c->isVisible())
                continue;
            if (auto *v = qobject_cast<QAbstractItemView *>(c); v && !qobject_cast<QHeaderView *>(v) && v->model()) {
                QStringList path;
                for (QModelIndex i = v->currentIndex(); i.isValid(); i = i.parent())
                    path.prepend(QStringLiteral("%1 \"%2\"").arg(i.row() + 1).arg(i.siblingAtColumn(0).data().toString()));
                out << QStringLiteral("%1 on row %2").arg(nameOf(v), path.isEmpty() ? QStringLiteral("none") : path.join(u'/'));
            } else if (auto *t = qobject_cast<QTabWidget *>(c)) {
                out << QStringLiteral("%1 on tab %2").arg(nameOf(t), t->tabText(t->currentIndex()));
            } else if (auto *s = qobject_cast<QStackedWidget *>(c)) {
                out << QStringLiteral("%1 on page %2").arg(nameOf(s)).arg(s->currentIndex());
            } else if (isInput(c) && !qobject_cast<QAbstractItemView *>(c)) {
                out << QStringLiteral("%1 = \"%2\"").arg(nameOf(c), valueOf(c));
            }
        }
        return out;
    }

    //! The lines of one state not in the other, for the finding.
    static QString stateChange(const QStringList &before, const QStringList &after)
    {
        QStringList out;
        for (const QString &line : before)
            if (!after.contains(line))
                out << QStringLiteral("was ") + line;
        for (const QString &line : after)
            if (!before.contains(line))
                out << QStringLiteral("now ") + line;
        return out.join(QStringLiteral("; "));
    }

    //! What the operator sees of a window beside its inputs: the row or node chosen in each list
    //! and tree, the page and tab shown. Enter where no command is changes none of it.
    static QStringList placesOf(QWidget *w)
    {
        QStringList out;
        for (const QString &line : stateOf(w))
            if (!line.contains(QStringLiteral(" = \"")))
                out << line;
        return out;
    }

    //! Types a text of its own into each empty field of the window that takes text (its laid
    //! editors' too; not a search field, which would empty its list), clicked into as the operator
    //! does; the texts the fields hold afterwards (a number field keeps the digits).
    QStringList typeIntoEmpty(QWidget *root)
    {
        QStringList typed;
        QList<QPointer<QWidget>> fields;
        for (QWidget *c : root->findChildren<QWidget *>()) {
            if (!c->isVisible() || !c->isEnabled() || !(c->focusPolicy() & Qt::ClickFocus) || isSearchField(c) || IsCovered(c))
                continue;
            if (auto *edit = qobject_cast<QLineEdit *>(c); edit && isInput(edit) && !edit->isReadOnly() && edit->text().isEmpty())
                fields << c;
            else if (auto *memo = qobject_cast<QPlainTextEdit *>(c); memo && !memo->isReadOnly() && memo->toPlainText().isEmpty())
                fields << c;
            else if (auto *memo = qobject_cast<QTextEdit *>(c); memo && !memo->isReadOnly() && memo->toPlainText().isEmpty())
                fields << c;
        }
        const bool walking = std::exchange(m_walking, true);
        int n = 0;
        for (const QPointer<QWidget> &field : fields) {
            if (!field || !field->isVisible() || !field->isEnabled() || typed.size() >= 12)
                continue;
            click(field);
            if (QApplication::focusWidget() != field)
                continue;
            QTest::keyClicks(field, QStringLiteral("K7") + QChar(u'a' + n++));
            if (field && !valueOf(field).isEmpty())
                typed << valueOf(field);
        }
        m_walking = walking;
        return typed;
    }

    //! Whether the control that has the focus shows it plainly, judged by its picture now and
    //! after Tab takes the focus on; the focus is brought back by Shift+Tab.
    void judgeMark(QWidget *control, const QString &cls, const QString &how)
    {
        QPointer<QWidget> c(control);
        if (!c || !c->isVisible() || QApplication::focusWidget() != c)
            return;
        const QImage with = c->grab().toImage();
        QTest::keyClick(c, Qt::Key_Tab);
        if (!c || QApplication::focusWidget() == c)
            return;
        const QImage without = c->grab().toImage();
        const bool plain = ShowsFocusPlainly(with, without);
        trace(QStringLiteral("focus mark of %1 %2: %3").arg(nameOf(c), how, plain ? QStringLiteral("shown") : QStringLiteral("none")));
        if (!plain)
            finding(formOf(c) ? QString::fromLatin1(formOf(c)->metaObject()->className()) : cls, QStringLiteral("focus mark"),
                    QStringLiteral("%1, reached %2, shows no plain mark of its focus").arg(nameOf(c), how));
        if (QWidget *now = QApplication::focusWidget())
            QTest::keyClick(now, Qt::Key_Backtab);
    }

    //! A command of the module window around a page (a function, its 返回): where an Enter storm
    //! from the page comes to one, it stops (the move-on that led there is the finding), so that
    //! the crawl of the module's other functions goes on.
    static bool ofModuleWindow(QWidget *control)
    {
        return qobject_cast<TqrFuntionSpeedButton *>(control) || qobject_cast<TfmModuleKvs *>(formOf(control));
    }

    //! An Enter storm: from the control the state left the focus on, with text typed into the
    //! window's empty fields first, Enter pressed up to kStormEnters times wherever the focus is,
    //! each question answered by Enter, each window opened on the way closed by Esc. A finding:
    //! Enter's move-on landing on a push or tool button that is not a declared step; a refusal
    //! leaving the focus on a button; an Enter where no command is that changes the row, tab or
    //! page shown; a row taken out of a list by Enter; the window or page closed other than by
    //! its save; a stored row gone or changed beyond what a save may (its stamps, the log tables,
    //! what was typed; a new row only in a new record, or for the lines added). Once for each
    //! window class and state.
    void storm(QWidget *w, QWidget *from, const QString &state, bool linesAdded = false)
    {
        if (!w || !from || !w->isVisible() || !from->isVisible() || !w->window()->isAncestorOf(from))
            return;
        const QString cls = QString::fromLatin1(w->metaObject()->className());
        if (m_stormed.contains(cls + u'/' + state))
            return;
        m_stormed.insert(cls + u'/' + state);
        QPointer<QWidget> guard(w);
        QPointer<QWidget> start(from);
        activate(w->window());
        const bool storming = std::exchange(m_storming, true);
        const QStringList typed = typeIntoEmpty(w->window());
        if (!guard || !w->isVisible() || !start || !start->isVisible()) {
            m_storming = storming;
            return;
        }
        if (QApplication::activeWindow() != w->window())
            activate(w->window());
        if (QApplication::focusWidget() != start)
            start->setFocus(Qt::TabFocusReason);
        trace(QStringLiteral("storm in %1 with %2 from %3").arg(cls, state, nameOf(start)));
        const TSnapshot before = snapshot();
        QStringList walked;
        const bool walking = std::exchange(m_walking, true);
        const TBoxAnswer answering = std::exchange(m_boxAnswer, TBoxAnswer::Enter);
        const QString with = QStringLiteral("with %1 (%2 typed)").arg(state).arg(typed.size());
        for (int i = 0; i < kStormEnters && guard && w->isVisible(); ++i) {
            QWidget *focused = QApplication::focusWidget();
            if (!focused || focused->window() != w->window()) {
                activate(w->window());
                focused = QApplication::focusWidget();
            }
            if (!focused || focused->window() != w->window())
                break;
            checkInSight(w, focused, with);
            checkStop(w, focused, with);
            if (!guard || !w->isVisible() || QApplication::focusWidget() != focused)
                continue;
            if (writtenIn(focused)) {
                walked << QStringLiteral("Tab");
                QTest::keyClick(focused, Qt::Key_Tab);
                continue;
            }
            auto *button = qobject_cast<QAbstractButton *>(focused);
            const bool onCommand = isCommandButton(focused);
            if (onCommand && ofModuleWindow(focused)) {
                walked << QStringLiteral("stop before ") + caption(button);
                break;
            }
            QPointer<QWidget> on(focused);
            const QString onName = nameOf(focused);
            const bool onEnd = onCommand && saveCaption().match(caption(button)).hasMatch();
            static const QRegularExpression narrows(QStringLiteral("查询|搜索|检索|定位|刷新|筛选|过滤|查找"));
            const bool onQuery = onCommand && narrows.match(caption(button)).hasMatch();
            walked << (onCommand ? caption(button) : QString::fromLatin1(focused->metaObject()->className()));
            const QStringList places = onCommand ? QStringList() : placesOf(w);
            QList<QPair<QPointer<QAbstractItemView>, int>> rows;
            for (QAbstractItemView *v : w->findChildren<QAbstractItemView *>())
                if (v->isVisible() && !qobject_cast<QHeaderView *>(v))
                    rows.append({v, filledRows(v)});
            // Read around a save or step only: what another command stores is read at the end.
            std::optional<TSnapshot> beforeCommand;
            if (onEnd || IsEnterStep(focused))
                beforeCommand = snapshot();
            const int opened = m_opened;
            const int boxes = m_boxes;
            const bool onText = isReadOnlyText(focused);
            QTest::keyClick(focused, Qt::Key_Return);
            if (onText && on && QApplication::focusWidget() == on)
                finding(cls, QStringLiteral("storm"),
                        QStringLiteral("%1, Enter on %2, a text only read, keeps the focus there (Enters: %3)").arg(with, onName, walked.join(QStringLiteral(", "))));
            if (!guard || !w->isVisible()) {
                walked << QStringLiteral("closed");
                if (!onEnd)
                    finding(cls, QStringLiteral("storm"),
                            QStringLiteral("%1, Enter on %2 closed the window or page (Enters: %3)").arg(with, onName, walked.join(QStringLiteral(", "))));
                break;
            }
            const bool boxShown = m_boxes != boxes;
            const bool windowShown = m_opened != opened;
            // A window shown on the way hands the activation back as the window system does.
            if (windowShown && (!QApplication::focusWidget() || QApplication::focusWidget()->window() != w->window()))
                activate(w->window());
            QWidget *now = QApplication::focusWidget();
            if (onCommand && !onQuery)
                for (const auto &[v, count] : rows)
                    if (v && v->isVisible() && filledRows(v) < count)
                        finding(cls, QStringLiteral("storm"),
                                QStringLiteral("%1, Enter on %2 took a row out of %3 (%4 rows, then %5; Enters: %6)")
                                    .arg(with, onName, nameOf(v))
                                    .arg(count)
                                    .arg(filledRows(v))
                                    .arg(walked.join(QStringLiteral(", "))));
            // A refusal: the save or step Enter ran showed a message, not one of success, and
            // stored nothing.
            bool refused = boxShown && beforeCommand && !m_lastBox.contains(QStringLiteral("成功"));
            if (refused)
                for (const QString &table : differences(*beforeCommand, snapshot()))
                    refused = refused && isLogTable(table.left(table.indexOf(u':')));
            if (refused && now && w->isAncestorOf(now)) {
                if (!IsFormEntry(now) && !IsChooserButton(now) && !qobject_cast<QAbstractItemView *>(now)) {
                    finding(cls, QStringLiteral("storm"),
                            QStringLiteral("%1, the refusal \"%2\" from Enter on %3 leaves the focus on %4, not on the field it names").arg(with, m_lastBox, onName, nameOf(now)));
                } else {
                    if (auto *edit = qobject_cast<QLineEdit *>(now);
                        edit && edit->echoMode() != QLineEdit::Normal && !edit->text().isEmpty() && edit->selectedText() != edit->text())
                        finding(cls, QStringLiteral("storm"),
                                QStringLiteral("%1, the refusal \"%2\" leads to %3 with its text not selected, to be typed again").arg(with, m_lastBox, nameOf(now)));
                    judgeMark(now, cls, QStringLiteral("by the refusal \"%1\"").arg(m_lastBox));
                    now = QApplication::focusWidget();
                }
            } else if (now && now != on && w->window()->isAncestorOf(now) && isCommandButton(now) && !IsEnterStep(now)
                       && !(windowShown && IsChooserButton(now))) {
                finding(cls, QStringLiteral("storm"),
                        (windowShown ? QStringLiteral("%1, after Enter on %2 and the window it showed, the focus is on %3, which is no step of Enter's walk")
                                     : QStringLiteral("%1, Enter's move-on from %2 lands on %3, which is no step of Enter's walk"))
                            .arg(with, onName, nameOf(now)));
            }
            // A command that answered by a message and kept the focus would only say it again.
            if (onCommand && boxShown && QApplication::focusWidget() == on)
                break;
            if (!onCommand && !windowShown && placesOf(w) != places) {
                // A list the move-on reaches with no row current makes its first row current, as
                // a list does whenever it takes the focus: that is no change of the operator's choice.
                QStringList after = placesOf(w);
                if (auto *view = qobject_cast<QAbstractItemView *>(now); view && view->currentIndex().row() == 0) {
                    const QString was = QStringLiteral("%1 on row none").arg(nameOf(view));
                    if (places.contains(was))
                        after.replaceInStrings(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(nameOf(view)) + QStringLiteral(" on row .*$")), was);
                }
                if (after != places)
                    finding(cls, QStringLiteral("storm"),
                            QStringLiteral("%1, Enter on %2 changed what the window shows: %3").arg(with, onName, stateChange(places, placesOf(w))));
            }
        }
        if (guard && w->isVisible())
            checkInSight(w, QApplication::focusWidget(), with);
        m_boxAnswer = answering;
        m_walking = walking;
        m_storming = storming;
        const QString lead = QStringLiteral("%1, the Enters (%2) changed ").arg(with, walked.join(QStringLiteral(", ")));
        for (const QString &line : beyondTheSave(before, snapshot(), m_onRecord && !linesAdded, typed))
            findingOfRows(cls, QStringLiteral("storm"), lead, {line});
        const QString line = QStringLiteral("%1 with %2 from %3: %4").arg(cls, state, start ? nameOf(start) : QStringLiteral("?"), walked.join(QStringLiteral(", ")));
        if (!seen().sequences.contains(QStringLiteral("storm in ") + line))
            seen().sequences << QStringLiteral("storm in ") + line;
    }

    //! The control holding the focus at a stop of a walk or storm lies inside the visible part of
    //! every scroll area holding it, or fills that part where it is larger (FocusOutOfSight): the
    //! next key never goes to a control the operator cannot see; and no other button of the
    //! window is framed as its default one.
    void checkInSight(QWidget *w, QWidget *focused, const QString &how)
    {
        if (!focused || !focused->isVisible() || focused->window() != w->window())
            return;
        const QString cls = QString::fromLatin1((formOf(focused) ? formOf(focused) : w)->metaObject()->className());
        const QStringList hidden = FocusOutOfSight(focused);
        if (!hidden.isEmpty())
            finding(cls, QStringLiteral("in sight"),
                    QStringLiteral("%1, %2, lies out of sight in %3").arg(nameOf(focused), how, hidden.join(QStringLiteral(", "))));
        // Where Enter moves on, a button framed as the default one reads as a second focus.
        if (qobject_cast<TBaseForm *>(focused->window()))
            for (QPushButton *b : focused->window()->findChildren<QPushButton *>())
                if (b->window() == focused->window() && b->isVisible() && b->isDefault() && b != focused)
                    finding(cls, QStringLiteral("in sight"),
                            QStringLiteral("%1 is framed as the default button while %2 has the focus, %3").arg(nameOf(b), nameOf(focused), how));
    }

    //! At a stop of a walk or storm, the keys that must leave the window's input alone:
    //! - an Alt letter no control of the window carries (X, the usual letter of 返回 and 关闭, where
    //!   the window has none) types nothing into any of the window's inputs;
    //! - a question the walk came into holds the focus on its answer (the first choice where none
    //!   is chosen), where Space keeps it.
    void checkStop(QWidget *w, QWidget *focused, const QString &how)
    {
        if (!focused || !focused->isVisible() || focused->window() != w->window())
            return;
        QWidget *window = w->window();
        const QString cls = QString::fromLatin1((formOf(focused) ? formOf(focused) : w)->metaObject()->className());
        if (auto *button = qobject_cast<QAbstractButton *>(focused)) {
            const QList<QAbstractButton *> choices = QuestionChoices(button);
            const auto answer = std::find_if(choices.cbegin(), choices.cend(), [](const QAbstractButton *b) { return b->isChecked(); });
            if (answer != choices.cend() && *answer != button && (*answer)->isEnabled() && (*answer)->isVisible() &&
                (*answer)->focusPolicy() != Qt::NoFocus)
                finding(cls, QStringLiteral("choice"),
                        QStringLiteral("%1, %2, holds the focus while %3 is the answer chosen").arg(nameOf(button), how, nameOf(*answer)));
        }
        const QSet<QChar> carried = altLettersOf(window);
        QChar letter;
        for (const QChar c : QStringLiteral("XUNQJKZ"))
            if (!carried.contains(c)) {
                letter = c;
                break;
            }
        if (letter.isNull())
            return;
        QHash<QWidget *, QString> values;
        for (QWidget *c : window->findChildren<QWidget *>())
            if (c->isVisible() && isInput(c))
                values.insert(c, valueOf(c));
        const QPointer<QWidget> guard(focused);
        QTest::keyClick(focused, char(letter.toLower().unicode()), Qt::AltModifier);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            if (window->findChildren<QWidget *>().contains(it.key()) && valueOf(it.key()) != it.value())
                finding(cls, QStringLiteral("alt"),
                        QStringLiteral("Alt+%1 on %2, %3, changed %4 from \"%5\" to \"%6\"")
                            .arg(letter, guard ? nameOf(guard) : QStringLiteral("?"), how, nameOf(it.key()), it.value(), valueOf(it.key())));
    }

    //! Every Tab stop of the window or page shows that it has the focus plainly (ShowsFocusPlainly
    //! between its pictures with and without the focus), reached by Tab, and each field a label's
    //! Alt letter leads to, reached by that letter. Once for each class.
    void checkFocusMarks(QWidget *w)
    {
        const QString cls = QString::fromLatin1(w->metaObject()->className());
        if (m_marksChecked.contains(cls) || !w->isVisible())
            return;
        m_marksChecked.insert(cls);
        activate(w->window());
        QWidget *start = QApplication::focusWidget();
        if (!start || !w->isAncestorOf(start)) {
            FocusIntoForm(w);
            start = QApplication::focusWidget();
        }
        if (!start || !w->isAncestorOf(start))
            return;
        // Each stop is looked at as Tab brings the focus to it and again as the next Tab takes it
        // on, once round.
        QSet<QWidget *> reached;
        QPointer<QWidget> guard(w);
        QTest::keyClick(start, Qt::Key_Tab);
        for (int i = 0; i < 200 && guard && w->isVisible(); ++i) {
            QPointer<QWidget> now = QApplication::focusWidget();
            if (!now || reached.contains(now))
                break;
            reached.insert(now);
            checkInSight(w, now, QStringLiteral("reached by Tab"));
            const QImage with = w->isAncestorOf(now) ? now->grab().toImage() : QImage();
            QTest::keyClick(now, Qt::Key_Tab);
            if (!now || with.isNull() || QApplication::focusWidget() == now)
                continue;
            const bool plain = ShowsFocusPlainly(with, now->grab().toImage());
            trace(QStringLiteral("focus mark of %1: %2").arg(nameOf(now), plain ? QStringLiteral("shown") : QStringLiteral("none")));
            if (!plain)
                finding(formOf(now) ? QString::fromLatin1(formOf(now)->metaObject()->className()) : cls, QStringLiteral("focus mark"),
                        QStringLiteral("%1, reached by Tab, shows no plain mark of its focus").arg(nameOf(now)));
        }
        // The fields the Alt letters of their labels lead to.
        QList<QPointer<QWidget>> buddies;
        for (QLabel *label : guard ? w->findChildren<QLabel *>() : QList<QLabel *>())
            if (label->isVisible() && label->buddy() && QRegularExpression(QStringLiteral("&[^&]")).match(label->text()).hasMatch())
                buddies << label->buddy();
        int judged = 0;
        for (const QPointer<QWidget> &buddy : buddies) {
            if (!guard || !w->isVisible() || !buddy || !buddy->isVisible() || !buddy->isEnabled() || judged >= 8)
                continue;
            auto *label = [&]() -> QLabel * {
                for (QLabel *l : w->findChildren<QLabel *>())
                    if (l->buddy() == buddy && l->isVisible())
                        return l;
                return nullptr;
            }();
            const auto m = QRegularExpression(QStringLiteral("&([^&])")).match(label ? label->text() : QString());
            QWidget *focused = QApplication::focusWidget();
            if (!m.hasMatch() || !focused || focused == buddy || focused->window() != w->window())
                continue;
            // A letter a button carries as well runs the button: left to the key-path checks.
            const QKeySequence alt(QStringLiteral("Alt+") + m.captured(1).toUpper());
            bool shared = false;
            for (QAbstractButton *b : w->window()->findChildren<QAbstractButton *>())
                shared = shared || (b->isVisible() && b->shortcut() == alt);
            if (shared)
                continue;
            QTest::keyClick(focused, m.captured(1).toLower().at(0).toLatin1(), Qt::AltModifier);
            if (buddy && QApplication::focusWidget() == buddy) {
                ++judged;
                judgeMark(buddy, cls, QStringLiteral("by its Alt letter %1").arg(m.captured(1).toUpper()));
            }
        }
    }

    //! The line editors of a window or laid form (修改 beside a line's 保存, each on its own tab
    //! where the form has several), each once for a new and once for a stored record:
    //! - where the grid holds lines, the first chosen by a click and 修改 clicked by the mouse: the
    //!   grid that held the focus is closed while the line is edited, and the focus is on the
    //!   line's first entry, inside the group (not on whatever stop of the window comes next);
    //!   then 修改 by Enter takes the line and Enter on the line's 保存 writes it back;
    //! - where it holds none, text typed into the line's empty fields and Enter on its 保存;
    //! after a line saved, the focus is on an entry of the next line, and an Enter storm starts
    //! from there.
    void saveLines(QWidget *w)
    {
        const QString cls = QString::fromLatin1(w->metaObject()->className());
        QPointer<QWidget> guard(w);
        QList<QPointer<QAbstractButton>> edits;
        for (QAbstractButton *edit : w->findChildren<QAbstractButton *>())
            if (caption(edit) == QStringLiteral("修改") && formOf(edit) == w)
                edits << edit;
        for (const QPointer<QAbstractButton> &edit : edits) {
            if (!guard || !w->isVisible() || !edit)
                return;
            QWidget *group = edit->parentWidget();
            const QString key = QStringLiteral("%1/%2 %3/%4").arg(cls, QString::fromLatin1(group->metaObject()->className()), group->objectName(),
                                                             m_onRecord ? QStringLiteral("stored") : QStringLiteral("new"));
            if (m_linesSaved.contains(key))
                continue;
            bringToFront(edit);
            if (!edit->isVisible() || !edit->isEnabled())
                continue;
            QPointer<QAbstractButton> save;
            for (QAbstractButton *b : group->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly))
                if (b->isVisible() && b->isEnabled() && caption(b).startsWith(QStringLiteral("保存")))
                    save = b;
            QPointer<QAbstractItemView> lines;
            for (QAbstractItemView *v : group->findChildren<QAbstractItemView *>())
                if (!lines && v->isVisible() && v->isEnabled() && formOf(v) == w && !qobject_cast<QHeaderView *>(v))
                    lines = v;
            if (!lines)
                for (QAbstractItemView *v : w->findChildren<QAbstractItemView *>())
                    if (!lines && v->isVisible() && v->isEnabled() && formOf(v) == w && !qobject_cast<QHeaderView *>(v))
                        lines = v;
            if (!save || !lines || !lines->model())
                continue;
            m_linesSaved.insert(key);
            const QString where = QStringLiteral("%1 of %2, in %3 record")
                                      .arg(nameOf(group), cls, m_onRecord ? QStringLiteral("a stored") : QStringLiteral("a new"));
            activate(w->window());
            const int filled = filledRows(lines);
            bool saved = false;
            bool added = false;
            m_walking = true;
            if (filled > 0) {
                // By the mouse: the row clicked, then 修改.
                chooseFirst(lines);
                if (QApplication::focusWidget() == lines && edit) {
                    click(edit);
                    QWidget *focused = QApplication::focusWidget();
                    if (edit && caption(edit) != QStringLiteral("修改")
                        && (!focused || !group->isAncestorOf(focused) || !IsFormEntry(focused)))
                        finding(cls, QStringLiteral("state"),
                                QStringLiteral("修改 clicked in %1 closes the grid that had the focus and leaves the focus on %2, not on the line's first entry")
                                    .arg(where, nameOf(focused)));
                    if (edit && caption(edit) != QStringLiteral("修改"))
                        click(edit);
                    const QString line = QStringLiteral("%1: 修改 clicked on its first line").arg(where);
                    if (!seen().sequences.contains(line))
                        seen().sequences << line;
                }
                // By the keys: 修改 by Enter, then Enter on the line's 保存.
                if (guard && lines && edit) {
                    chooseFirst(lines);
                    tabInto(edit);
                    if (QApplication::focusWidget() == edit)
                        QTest::keyClick(edit, Qt::Key_Return);
                }
                const bool taken = guard && edit && caption(edit) != QStringLiteral("修改");
                if (taken && save && save->isVisible() && save->isEnabled()) {
                    tabInto(save);
                    if (QApplication::focusWidget() == save) {
                        trace(QStringLiteral("line: Enter on %1 in %2").arg(nameOf(save), where));
                        const int opened = m_opened;
                        QTest::keyClick(save, Qt::Key_Return);
                        saved = guard && edit && m_opened == opened && caption(edit) == QStringLiteral("修改");
                    }
                }
            } else {
                // A new line, typed into its empty fields.
                const QStringList typed = typeIntoEmpty(group);
                m_walking = true;
                if (guard && save && save->isVisible() && save->isEnabled() && !typed.isEmpty()) {
                    tabInto(save);
                    if (QApplication::focusWidget() == save) {
                        trace(QStringLiteral("line: typed %1, Enter on %2 in %3").arg(typed.join(u','), nameOf(save), where));
                        QTest::keyClick(save, Qt::Key_Return);
                        saved = added = guard && lines && filledRows(lines) > filled;
                    }
                }
            }
            m_walking = false;
            if (!guard || !w->isVisible())
                return;
            if (saved) {
                QWidget *focused = QApplication::focusWidget();
                if (!focused || !w->isAncestorOf(focused) || !IsFormEntry(focused))
                    finding(cls, QStringLiteral("state"),
                            QStringLiteral("after a line's save by Enter in %1 the focus is on %2, not on an entry of the next line").arg(where, nameOf(focused)));
                storm(w, focused, QStringLiteral("%1 line saved by Enter in %2").arg(added ? QStringLiteral("a new") : QStringLiteral("its first"), where), added);
            } else {
                const QString line = QStringLiteral("%1: no line saved (%2)").arg(where, filled > 0 ? QStringLiteral("its first line not taken") : QStringLiteral("the typed line refused"));
                if (!seen().sequences.contains(line))
                    seen().sequences << line;
            }
            if (!guard || !w->isVisible())
                return;
            // Left in the editor (the save refused): its 取消 leaves the line as it was.
            if (edit && edit->isVisible() && caption(edit) != QStringLiteral("修改"))
                click(edit);
        }
    }

    //! Enter storms in a page a function laid, after its commands: from the control it opened on,
    //! and from its first list.
    void pageStorms(QWidget *form, QPointer<QWidget> first)
    {
        QPointer<QWidget> page(form);
        if (first && first->isVisible() && form->isAncestorOf(first))
            storm(form, first, QStringLiteral("its first focus"));
        QAbstractItemView *view = nullptr;
        for (QAbstractItemView *v : page ? page->findChildren<QAbstractItemView *>() : QList<QAbstractItemView *>())
            if (!view && v->isVisible() && v->isEnabled() && !qobject_cast<QHeaderView *>(v) && (v->focusPolicy() & Qt::TabFocus))
                view = v;
        if (page && view && view != first.data())
            storm(page, view, QStringLiteral("its first list as its commands left it"));
    }

    //! The Enter walk, then the Esc check, in a window that holds input.
    void walkAndEscape(QWidget *w, QWidget *opensOn)
    {
        QPointer<QWidget> guard(w);
        if (walk(w, opensOn, false) && guard && w->isVisible())
            escape(w);
        stormAfterEscape();
    }

    //! An Enter storm from the first row of a list of the window, brought to the front (its tab
    //! clicked) and the row clicked.
    void stormFromList(QWidget *w, const QString &name)
    {
        activate(w);
        auto *view = w->findChild<QAbstractItemView *>(name);
        if (!view) {
            finding(w, QStringLiteral("storm"), QStringLiteral("no list %1 to storm from").arg(name));
            return;
        }
        bringToFront(view);
        if (!view->isVisible() || !view->model() || view->model()->rowCount() == 0) {
            finding(w, QStringLiteral("storm"), QStringLiteral("the list %1 shows no row to storm from").arg(nameOf(view)));
            return;
        }
        chooseFirst(view);
        storm(w, view, QStringLiteral("the first row of %1 chosen, on its own tab").arg(nameOf(view)));
    }

    //! The second opening of a window that has a save: Enter alone from where it opens, on through
    //! its save, and the database afterwards differs only where the save wrote.
    void saveWalk(QWidget *w)
    {
        activate(w);
        QWidget *opensOn = QApplication::focusWidget();
        trace(QStringLiteral("save walk in %1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle()));
        if (opensOn && opensOn->window() == w && opensOn != w)
            storm(w, opensOn, m_onRecord ? QStringLiteral("its first focus, a stored record") : QStringLiteral("its first focus"));
        else
            walk(w, nullptr, true);
    }

    //! Enter alone from the first focus up to the save, finish or confirm button, which it presses
    //! when told to save. Without the save nothing may be stored; with it, a stored row changes only
    //! in its stamps. False when the window holds no input to walk or is gone.
    bool walk(QWidget *w, QWidget *opensOn, bool save)
    {
        // The save can close and delete the window.
        const QString cls = QString::fromLatin1(w->metaObject()->className());
        // The commands pressed before can have left another tab in front: the walk starts on the
        // page the window opens on (its first, where it showed no focus of its own).
        if (opensOn) {
            bringToFront(opensOn);
        } else {
            for (QTabWidget *t : w->findChildren<QTabWidget *>())
                if (t->isVisible() && t->currentIndex() > 0 && t->isTabEnabled(0))
                    QTest::mouseClick(t->tabBar(), Qt::LeftButton, {}, t->tabBar()->tabRect(0).center());
        }
        QList<QWidget *> inputs;
        for (QWidget *c : w->findChildren<QWidget *>())
            if (c->isVisible() && c->isEnabled() && IsFormEntry(c))
                inputs << c;
        if (inputs.isEmpty()) {
            trace(QStringLiteral("walk: no input shown in %1 (opens on %2)").arg(cls, nameOf(opensOn)));
            return false;
        }
        activate(w->window());
        // Where the window shows no focus of its own yet, it takes it as a window coming to the
        // front does, not where the commands pressed before left it.
        if (opensOn)
            opensOn->setFocus(Qt::ActiveWindowFocusReason);
        else
            FocusIntoForm(w);
        QWidget *first = QApplication::focusWidget();
        if (!first || !w->isAncestorOf(first)) {
            finding(w, QStringLiteral("enter"), QStringLiteral("opens with the focus on ") + nameOf(first));
            return false;
        }
        if (w->isWindow() && hasSave(w))
            m_walkedToSave = w;
        // The Tab stops, round to the first.
        int stops = 1;
        for (QWidget *now = press(Qt::Key_Tab); now && now != first && stops < 200; now = press(Qt::Key_Tab))
            ++stops;
        first->setFocus(Qt::TabFocusReason);

        QHash<QWidget *, QString> values;
        QSet<QWidget *> notShownYet;
        for (QWidget *c : w->findChildren<QWidget *>())
            if (isInput(c)) {
                values.insert(c, valueOf(c));
                if (!c->isVisible())
                    notShownYet.insert(c);
            }
        const TSnapshot before = snapshot();
        bool reached = false;
        QPointer<QWidget> stuckOn;
        // The messages the save showed.
        int saveBoxes = 0;
        m_walking = true;
        QPointer<QWidget> guard(w);
        for (int i = 0; i < 3 * stops && guard && w->isVisible(); ++i) {
            QWidget *focused = QApplication::focusWidget();
            if (!focused || (focused != w && !w->isAncestorOf(focused))) {
                // A window the walk opened and Esc closed hands the activation back to this one.
                activate(w->window());
                if (!QApplication::focusWidget() && w->focusWidget())
                    w->focusWidget()->setFocus(Qt::ActiveWindowFocusReason);
                focused = QApplication::focusWidget();
            }
            if (!focused)
                break;
            checkInSight(w, focused, QStringLiteral("in the Enter walk"));
            checkStop(w, focused, QStringLiteral("in the Enter walk"));
            if (!guard || !w->isVisible() || QApplication::focusWidget() != focused)
                continue;
            if (auto *b = qobject_cast<QAbstractButton *>(focused); b && saveCaption().match(caption(b)).hasMatch()) {
                reached = true;
                if (save) {
                    // A question the save asks is answered 是; a window it opens, Esc.
                    trace(QStringLiteral("save: Enter on ") + nameOf(b));
                    const TBoxAnswer was = std::exchange(m_boxAnswer, TBoxAnswer::Yes);
                    const int boxes = std::exchange(m_boxes, 0);
                    QTest::keyClick(b, Qt::Key_Return);
                    if (m_boxes)
                        trace(QStringLiteral("save: answered \"%1\"").arg(m_lastBox));
                    saveBoxes = m_boxes;
                    m_boxes += boxes;
                    m_boxAnswer = was;
                }
                break;
            }
            if (auto *b = qobject_cast<QAbstractButton *>(focused); b && closeCaption().match(caption(b)).hasMatch()) {
                // A window with nothing to save (a manager of lists, a line whose save waits for a
                // valid entry) ends at its close: a cancel there drops nothing.
                if (hasSave(w))
                    finding(w, QStringLiteral("enter"), QStringLiteral("Enter's walk reaches %1 before the save").arg(nameOf(b)));
                reached = true;
                break;
            }
            if (auto *b = qobject_cast<QAbstractButton *>(focused); b && !b->isCheckable() && caption(b).startsWith(QStringLiteral("删除")) && hasSave(w)) {
                // The record's delete before its save: Enter alone never saves an edited record.
                finding(w, QStringLiteral("enter"), QStringLiteral("Enter's walk reaches %1 before the save").arg(nameOf(b)));
                reached = true;
                break;
            }
            if (focused == stuckOn) {
                // Enter ran the button and left the focus on it: an Enter walk never gets past it.
                finding(w, QStringLiteral("enter"), QStringLiteral("Enter on %1 runs it and stays there: Enter alone never passes it").arg(nameOf(focused)));
                // On as Enter's move-on would go: past the buttons it passes over.
                QTest::keyClick(focused, Qt::Key_Tab);
                for (int n = 0; n < stops && QApplication::focusWidget() && PassedOverByEnter(QApplication::focusWidget()); ++n)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                stuckOn = nullptr;
                continue;
            }
            if (writtenIn(focused)) {
                // A box a document is written in keeps Enter as its line break: the operator
                // leaves it by Tab.
                trace(QStringLiteral("walk: Tab out of ") + nameOf(focused));
                QTest::keyClick(focused, Qt::Key_Tab);
                continue;
            }
            const int opened = m_opened;
            trace(QStringLiteral("walk: Enter on ") + nameOf(focused));
            QTest::keyClick(focused, Qt::Key_Return);
            if (isReadOnlyText(focused) && guard && w->isVisible() && QApplication::focusWidget() == focused)
                finding(w, QStringLiteral("enter"), QStringLiteral("Enter on %1, a text only read, keeps the focus there").arg(nameOf(focused)));
            if (guard && w->isVisible() && (QApplication::focusWidget() == focused || w->focusWidget() == focused) && m_opened != opened)
                stuckOn = focused;
            // A refusal that leads to the field it names (a wizard's folder left empty): the walk
            // ends where the operator has to type.
            QWidget *led = guard && w->isVisible() && m_opened != opened ? w->focusWidget() : nullptr;
            const bool ledToField = led && led != focused && isInput(led);
            if (!guard || !w->isVisible()) {
                finding(w, QStringLiteral("enter"), QStringLiteral("Enter on %1 closed the window").arg(nameOf(focused)));
                break;
            }
            // A page shown for the first time (a wizard's next) shows what the program put there.
            for (auto it = notShownYet.begin(); it != notShownYet.end();) {
                if (w->findChildren<QWidget *>().contains(*it) && (*it)->isVisible()) {
                    values[*it] = valueOf(*it);
                    it = notShownYet.erase(it);
                } else {
                    ++it;
                }
            }
            for (auto it = values.cbegin(); it != values.cend(); ++it) {
                if (w->findChildren<QWidget *>().contains(it.key()) && valueOf(it.key()) != it.value()) {
                    finding(w, QStringLiteral("enter"),
                            QStringLiteral("Enter on %1 changed %2 from \"%3\" to \"%4\"").arg(nameOf(focused), nameOf(it.key()), it.value(), valueOf(it.key())));
                    values[it.key()] = valueOf(it.key());
                }
            }
            if (ledToField) {
                trace(QStringLiteral("walk: refused, led to ") + nameOf(led));
                reached = true;
                break;
            }
        }
        m_walking = false;
        if (save) {
            const TSnapshot after = snapshot();
            trace(QStringLiteral("save: stored %1").arg(differences(before, after).join(QStringLiteral("; "))));
            for (const QString &line : beyondTheSave(before, after, m_onRecord))
                findingOfRows(cls, QStringLiteral("save"), QStringLiteral("the save by Enter changed "), {line});
            if (guard && w->isVisible() && saveBoxes)
                afterSave(w, differences(before, after).isEmpty());
            return !guard.isNull();
        }
        if (!guard)
            return false;
        if (!reached && w->isVisible())
            finding(w, QStringLiteral("enter"), QStringLiteral("Enter never reached a save, finish or confirm (left on %1)").arg(nameOf(QApplication::focusWidget())));
        findingOfRows(cls, QStringLiteral("enter"), QStringLiteral("the Enter walk stored or deleted: "), differences(before, snapshot()));
        return true;
    }

    //! After the save's message, in the window that stays: a refusal (nothing stored) has led to
    //! the field it names, and one more Enter stores nothing outside the log tables and the stamps.
    void afterSave(QWidget *w, bool refused)
    {
        const QString cls = QString::fromLatin1(w->metaObject()->className());
        const QString message = m_lastBox;
        activate(w->window());
        QWidget *focused = QApplication::focusWidget();
        if (!focused || !w->isAncestorOf(focused))
            return;
        // A picker's refusal ("请选择…") names the list or tree the choice is made in.
        if (refused && !IsFormEntry(focused) && !IsChooserButton(focused)
            && !qobject_cast<QAbstractItemView *>(focused))
            finding(cls, QStringLiteral("save"), QStringLiteral("the refusal \"%1\" leaves the focus on %2, not on the field it names").arg(message, nameOf(focused)));
        const TSnapshot before = snapshot();
        const QString on = nameOf(focused);
        QPointer<QWidget> guard(w);
        m_walking = true;
        QTest::keyClick(focused, Qt::Key_Return);
        m_walking = false;
        for (const QString &line : beyondTheSave(before, snapshot(), true))
            findingOfRows(cls, QStringLiteral("save"), QStringLiteral("the Enter on %1 after \"%2\" changed ").arg(on, message), {line});
        const QString line = QStringLiteral("%1 after \"%2\": Enter on %3").arg(cls, message, on);
        if (!seen().sequences.contains(line))
            seen().sequences << line;
    }

    static bool hasSave(QWidget *w)
    {
        for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
            if (b->isVisible() && b->isEnabled() && saveCaption().match(caption(b)).hasMatch())
                return true;
        return false;
    }

    //! Types into the first field and presses Esc: the close of the window or laid editor with its
    //! question. False when it has no field to type into.
    bool escape(QWidget *w)
    {
        activate(w->window());
        QLineEdit *edit = firstTextField(w);
        if (!edit)
            return false;
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, QStringLiteral("7"));
        const QString typed = edit->text();
        QPointer<QWidget> guard(w);
        // An editor laid in a window: the part that stays when it closes.
        QPointer<QWidget> host(w->isWindow() ? nullptr : w->window());
        const QString cls = QString::fromLatin1(w->metaObject()->className());
        m_boxes = 0;
        m_boxAnswer = TBoxAnswer::No;
        QTest::keyClick(edit, Qt::Key_Escape);
        m_boxAnswer = TBoxAnswer::Escape;
        // The question's 是 drops what was typed: Enter, pressed on it by habit, answers 否.
        if (m_boxes && m_lastBoxEnterYes)
            finding(cls, QStringLiteral("esc"), QStringLiteral("Enter on \"%1\", asked by Esc after typing in %2, answers 是 and drops it").arg(m_lastBox, nameOf(edit)));
        trace(QStringLiteral("esc: %1 after typing in %2, %3").arg(m_boxes ? QStringLiteral("asked \"%1\"").arg(m_lastBox) : QStringLiteral("no question"), nameOf(edit), guard && w->isVisible() ? QStringLiteral("open") : QStringLiteral("closed")));
        if (m_boxes == 0) {
            if (guard && w->isVisible())
                finding(w, QStringLiteral("esc"), QStringLiteral("Esc in %1 neither asked nor closed the window").arg(nameOf(edit)));
            else if (host && host->isVisible()) {
                afterClose(cls, host, QStringLiteral("Esc closed the laid editor"));
                m_closedEditor = {host, cls, QApplication::focusWidget()};
            }
            return true;
        }
        if (!guard || !w->isVisible()) {
            finding(w, QStringLiteral("esc"), QStringLiteral("否 to \"%1\" did not keep the window").arg(m_lastBox));
            return true;
        }
        if (edit->text() != typed)
            finding(w, QStringLiteral("esc"), QStringLiteral("否 to \"%1\" did not keep what was typed").arg(m_lastBox));
        m_boxAnswer = TBoxAnswer::Yes;
        activate(w->window());
        if (QWidget *focused = QApplication::focusWidget())
            QTest::keyClick(focused, Qt::Key_Escape);
        m_boxAnswer = TBoxAnswer::Escape;
        if (guard && w->isVisible())
            finding(w, QStringLiteral("esc"), QStringLiteral("是 to \"%1\" did not close the window").arg(m_lastBox));
        else if (host && host->isVisible()) {
            afterClose(cls, host, QStringLiteral("是 to \"%1\" closed the laid editor").arg(m_lastBox));
            m_closedEditor = {host, cls, QApplication::focusWidget()};
        }
        return true;
    }

    //! An Enter storm in what stays of a window after Esc closed an editor laid in it (the last
    //! escape() that did, once its own checks are done): from the focus the close left, in the
    //! form that held the editor.
    void stormAfterEscape()
    {
        const TClosedEditor closed = std::exchange(m_closedEditor, {});
        QWidget *focused = closed.focus;
        if (!closed.window || !closed.window->isVisible() || !focused || !focused->isVisible() || focused->window() != closed.window->window())
            return;
        TBaseForm *host = formOf(focused);
        if (qobject_cast<TfmModuleKvs *>(host) || !host)
            host = qobject_cast<TBaseForm *>(closed.window->window());
        if (host)
            storm(host, focused, QStringLiteral("Esc closed the laid editor %1").arg(closed.editor));
    }

    //! The first field of the window or editor that takes typed text, reached by Tab from its first
    //! entry (a date or a list can come first), with the focus in it; null when it has none.
    static QLineEdit *firstTextField(QWidget *w)
    {
        if (!FocusFirstEntry(w))
            return nullptr;
        for (int i = 0; i < 40; ++i) {
            QWidget *focused = QApplication::focusWidget();
            if (!focused || !w->isAncestorOf(focused))
                return nullptr;
            if (auto *edit = qobject_cast<QLineEdit *>(focused); edit && !edit->isReadOnly() && isInput(edit))
                return edit;
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        return nullptr;
    }

    //! Esc in a laid editor keeps every other editor of its window with its input: text typed into
    //! another laid editor's first field (on its own tab where it has one), then the Esc check in
    //! this one, and the other editor is still there with the text. Once for each window, editor
    //! and other editor.
    //! An editor laid in its host's panel (a visit record in the clinic view, an item beside its
    //! list): the Enter walk up to its save, as in a window of its own; once for each class.
    void walkLaid(TBaseForm *editor)
    {
        const QString cls = QString::fromLatin1(editor->metaObject()->className());
        if (m_laidWalked.contains(cls))
            return;
        m_laidWalked.insert(cls);
        bringToFront(editor);
        trace(QStringLiteral("laid walk in ") + cls);
        walk(editor, nullptr, false);
    }

    void escapeKeepsOtherEditors(TBaseForm *editor)
    {
        QPointer<QWidget> window(editor->window());
        const QString cls = QString::fromLatin1(editor->metaObject()->className());
        // A tab clicked on the way can close an editor: each is looked at only while it lives.
        QList<QPointer<TBaseForm>> candidates;
        for (TBaseForm *candidate : window->findChildren<TBaseForm *>())
            candidates << candidate;
        QPointer<TBaseForm> self(editor);
        for (const QPointer<TBaseForm> &candidate : candidates) {
            if (!self || !window)
                return;
            if (!candidate || candidate == editor || !TUIServicesObject::IsLaidEditor(candidate) || candidate->isAncestorOf(editor)
                || editor->isAncestorOf(candidate))
                continue;
            const QString otherCls = QString::fromLatin1(candidate->metaObject()->className());
            const QString key = QStringLiteral("%1/%2/%3").arg(QString::fromLatin1(window->metaObject()->className()), otherCls, cls);
            if (m_escapedBeside.contains(key))
                continue;
            QPointer<TBaseForm> other(candidate);
            bringToFront(other);
            activate(window);
            QPointer<QLineEdit> edit = other ? firstTextField(other) : nullptr;
            if (!edit)
                continue;
            m_escapedBeside.insert(key);
            QTest::keyClick(edit, Qt::Key_End);
            QTest::keyClicks(edit, QStringLiteral("8"));
            const QString typed = edit->text();
            trace(QStringLiteral("esc beside: typed in %1 of %2, Esc in %3").arg(nameOf(edit), otherCls, cls));
            if (!self)
                return;
            // The part that holds the editor: it stays when the editor closes.
            QPointer<QWidget> host(formOf(editor->parentWidget()));
            bringToFront(editor);
            if (!escape(editor)) {
                // Nothing to type into here: the other editor goes back as it was.
                if (other && edit) {
                    bringToFront(other);
                    edit->setFocus(Qt::TabFocusReason);
                    QTest::keyClick(edit, Qt::Key_Backspace);
                }
                continue;
            }
            const QString where = QStringLiteral("Esc in %1 after typing in %2 of %3").arg(cls, edit ? nameOf(edit) : QStringLiteral("a field"), otherCls);
            if (other)
                bringToFront(other);
            if (!window || !window->isVisible())
                finding(cls, QStringLiteral("esc"), where + QStringLiteral(": the window closed, and the other editor's input with it"));
            else if (!other || !edit)
                finding(cls, QStringLiteral("esc"), where + QStringLiteral(": the other editor was closed"));
            else if (!host || !host->isVisible() || !other->isVisible())
                finding(cls, QStringLiteral("esc"), where + QStringLiteral(": %1 closed, and the other editor can no longer be reached").arg(host ? nameOf(host) : QStringLiteral("its host")));
            else if (edit->text() != typed)
                finding(cls, QStringLiteral("esc"), QStringLiteral("%1: its text became \"%2\", typed \"%3\"").arg(where, edit->text(), typed));
            else {
                edit->setFocus(Qt::TabFocusReason);
                QTest::keyClick(edit, Qt::Key_Backspace);
            }
            stormAfterEscape();
            return;
        }
    }

    //! Clicks the tabs that hold the form, outermost first, so that it shows.
    static void bringToFront(QWidget *form)
    {
        QList<QPair<QTabWidget *, int>> tabs;
        for (QWidget *p = form; p && !p->isWindow(); p = p->parentWidget())
            if (auto *t = qobject_cast<QTabWidget *>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr); t && t->indexOf(p) >= 0)
                tabs.prepend({t, t->indexOf(p)});
        for (const auto &[t, i] : tabs)
            if (t->currentIndex() != i && t->isTabEnabled(i))
                QTest::mouseClick(t->tabBar(), Qt::LeftButton, {}, t->tabBar()->tabRect(i).center());
    }

    //! Runs a command that can open a window. A window with a save is checked on its first opening
    //! (the Enter walk up to the save, then Esc with its question), which leaves it unsaved and
    //! closed; the command then runs once more, and on that second opening Enter walks through the
    //! save.
    void run(const QString &key, const std::function<void()> &command)
    {
        bool walkedToSave = false;
        // A command chosen in the menu the step opens: the one the second opening chooses again.
        QString choice;
        bool *const outerWant = std::exchange(m_wantSave, &walkedToSave);
        QString *const outerChoice = std::exchange(m_choiceOut, &choice);
        const bool outerOnRecord = std::exchange(m_onRecord, opensRecord(key));
        command();
        m_wantSave = nullptr;
        m_choiceOut = nullptr;
        if (walkedToSave) {
            trace(QStringLiteral("again, to save: ") + (choice.isEmpty() ? key : choice));
            m_onRecord = opensRecord(choice.isEmpty() ? key : choice);
            m_replayChoice = choice;
            m_saveWalk = true;
            command();
            m_saveWalk = false;
            m_replayChoice.clear();
        }
        m_wantSave = outerWant;
        m_choiceOut = outerChoice;
        m_onRecord = outerOnRecord;
    }

    //! A command that opens a stored record: 修改 or 编辑, or a double click on its row.
    static bool opensRecord(const QString &key)
    {
        static const QRegularExpression re(QStringLiteral("/(修改|编辑)[^/]*$|/dblclick(#\\d+)?$"));
        return re.match(key).hasMatch();
    }

    //! How many windows deep the crawl goes: a module window, a query dialog, a chooser, a new
    //! record's editor and the chooser of one of its fields.
    static constexpr int kDeepest = 5;
    //! The Enters of one storm, at most.
    static constexpr int kStormEnters = 10;
    const int m_share;
    const int m_shares;
    std::unique_ptr<TestModal::TStanding> m_standing;
    //! A module function's click is opening its window (answered first after the click).
    bool m_functionOpening = false;
    //! The class of the last window answered.
    QString m_lastWindowClass;
    //! The list the window opening now storms from (kStormsFromLists).
    QString m_stormFromList;
    //! Set by run(): where the window a command opens tells that it walked to a save, and whether
    //! that command runs again for the save walk.
    bool *m_wantSave = nullptr;
    bool m_saveWalk = false;
    //! Where run() learns the menu command its step chose, and the one its second opening chooses.
    QString *m_choiceOut = nullptr;
    QString m_replayChoice;
    //! The command running opens an existing record: its save adds no row outside the log tables.
    bool m_onRecord = false;
    //! The last window whose Enter walk started in a window with a save.
    const QWidget *m_walkedToSave = nullptr;
    QSet<QString> m_shownHere;
    QList<QPointer<TBaseForm>> m_laid;
    //! The laid forms whose commands the crawl has pressed, while they live.
    QSet<QObject *> m_drained;
    //! The classes of laid editors walked by Enter.
    QSet<QString> m_laidWalked;
    //! The classes whose Tab stops were checked for their focus mark.
    QSet<QString> m_marksChecked;
    //! The classes in which a line was saved by Enter.
    QSet<QString> m_linesSaved;
    //! The windows' classes and states an Enter storm started from.
    QSet<QString> m_stormed;
    //! An Enter storm runs: the windows it opens are closed unchecked.
    bool m_storming = false;
    //! The window whose laid editor the last escape() closed, the editor's class and the control
    //! the close left the focus on.
    struct TClosedEditor
    {
        QPointer<QWidget> window;
        QString editor;
        QPointer<QWidget> focus;
    };
    TClosedEditor m_closedEditor;
    QList<QPointer<TBaseForm>> m_free;
    QSet<QString> m_pressed;
    //! The windows, other editors and editors the Esc beside another editor's input was tried in.
    QSet<QString> m_escapedBeside;
    //! The list whose context menu the crawl opened, and whether it chose a command in it.
    QString m_menuOf;
    bool *m_menuChose = nullptr;
    bool m_walking = false;
    //! The module window is opening: the window shown now is its first function's.
    bool m_moduleOpening = false;
    int m_openedWithModule = 0;
    int m_depth = 0;
    TBoxAnswer m_boxAnswer = TBoxAnswer::Escape;
    int m_boxes = 0;
    //! The windows opened so far.
    int m_opened = 0;
    QString m_lastBox;
    //! Enter on the last box shown answers 是.
    bool m_lastBoxEnterYes = false;
};

QAbstractButton *tileButton(QWidget *tile)
{
    return tile->findChild<QAbstractButton *>(QStringLiteral("btnopenapp"));
}

} // namespace

class tst_wSweep : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void crawl_data();
    void crawl();
    //! The two password dialogs, opened from where the operator opens them (the home window's user
    //! menu, 权限管理's 设置密码 on an operator) and refused with text typed: an Enter storm from
    //! their first focus.
    void passwordDialogs_data();
    void passwordDialogs();
    void cleanupTestCase();

private:
    //! One stored record for each list the crawl opens, so that 修改 and a double click open the
    //! editor of an existing record: a department with an employee, a company with a contact, an
    //! item in its tree and one not filed yet, query conditions of every chooser, a one-day menu, a hand-out of the patient.
    static void seedRecords(int patientKey);
    //! The shell at its home window, the administrator logged in at the login window.
    static bool openHome(std::unique_ptr<TShellFixture> &f, std::unique_ptr<TPatientInfo> &patient);
};

void tst_wSweep::seedRecords(int patientKey)
{
    using namespace OrgFixture;
    using namespace CompanyFixture;
    TvxEngine *engine = Engine;
    const int department = AddDepartment(engine, QStringLiteral("0901"), QStringLiteral("膳食科"));
    const int employee = AddEmployee(engine, QStringLiteral("0911"), QStringLiteral("李娜"), department);
    const int departmentRow = OrgFixture::AddNode(engine, 0, QStringLiteral("0901 膳食科"), department, onkDepartment);
    OrgFixture::AddNode(engine, departmentRow, QStringLiteral("0911 李娜"), employee, onkEmployee);
    const int company = AddCompany(engine, QStringLiteral("0901"), QStringLiteral("康源"), true, true, true);
    const int contact = AddContact(engine, QStringLiteral("0912"), QStringLiteral("李经理"));
    const int companyRow = AddCompanyNode(engine, 0, QStringLiteral("康源"), company, cnkCompany);
    AddCompanyNode(engine, companyRow, QStringLiteral("李经理"), contact, cnkContact);
    TItemTreeRows itemRows(engine->Connection());
    const int grain = itemRows.InsertRow(0, QStringLiteral("粮食"), -1, inkCategory);
    itemRows.InsertRow(grain, QStringLiteral("大米"), ItemFixture::AddItem(engine, QStringLiteral("0901"), QStringLiteral("大米")), inkItem);
    // An item filed under no category yet, for the item sorting's "<<" to file.
    ItemFixture::AddItem(engine, QStringLiteral("0902"), QStringLiteral("小米"));

    // The first report of the list asks for a record of each kind that has a chooser of its own,
    // so that its query conditions lead to the choosers and, through them, to the editors.
    auto reports = engine->NewObject<TReportManager>();
    if (reports->LoadReports() && !reports->ReportList().empty()) {
        TReport &report = *reports->ReportList().front();
        QList<TReportConditionDef> conditions = ParseReportConditions(report.Condition());
        const std::pair<const char16_t *, int> kinds[] = {{u"联系人", 5}, {u"往来单位", 7},  {u"客户", 8},    {u"供应商", 9},
                                                          {u"仓库", 10},  {u"物料", 12},    {u"委外单位", 13}, {u"物料类别", 14}};
        for (const auto &[caption, kind] : kinds) {
            TReportConditionDef c;
            c.caption = QString::fromUtf16(caption);
            c.kind = kind;
            conditions << c;
        }
        report.SetCondition(ComposeReportConditions(conditions));
        report.Update();
    }

    // A stored one-day menu with a line of a food (its evaluation and the patient's choice of a
    // menu start from one) and an article handed out to the patient.
    QSqlQuery sql(engine->Connection()->Database());
    sql.exec(QStringLiteral("INSERT INTO TFoodElement (cFoodCode, cFD_name) VALUES ('S0901', '粳米')"));
    // A DRIs standard for the evaluation to measure the menu against.
    sql.exec(QStringLiteral("INSERT INTO TDRIs (cType, cAge_min, cAge_max, cPL, cPAL, cEncal, cEnJ, cPro, cFat, cCHO, cPCp, cPCf, cPCc) "
                            "VALUES (1, 18, 49, '', '轻', 2100, 8.79, 60, 50, 352.5, 11.4286, 21.4286, 67.1429)"));
    auto menu = engine->NewObject<TBriefnessMenu>();
    menu->Clear();
    menu->SetBMCode(QStringLiteral("0901"));
    menu->SetSpmc(QStringLiteral("低盐普食"));
    menu->SetEdit_type(bmkGeneral);
    TBriefnessMenuItem *line = menu->GetItem(menu->AddItem());
    line->SetCb(QStringLiteral("早餐"));
    line->SetCpmc(QStringLiteral("米饭"));
    line->SetFoodCode(QStringLiteral("S0901"));
    line->SetFoodName(QStringLiteral("粳米"));
    line->SetSwzl(100);
    menu->Insert();
    auto article = engine->NewObject<TKnowledge>();
    article->SetTitle(QStringLiteral("低盐饮食"));
    article->SetContent(QStringLiteral("<p>每日食盐不超过5克</p>"));
    article->SetCreatorID(employee);
    article->SetOperatorID(employee);
    article->Save();
    engine->NewObject<TPatientKnowledgeManager>()->HandOut(patientKey, *article, employee);
}

bool tst_wSweep::openHome(std::unique_ptr<TShellFixture> &f, std::unique_ptr<TPatientInfo> &patient)
{
    f = std::make_unique<TShellFixture>();
    patient = AddAssessedPatient();
    seedRecords(patient->ID());
    f->controller->toState(asStateStart);
    f->logInAtWindow(QStringLiteral("admin"), QStringLiteral("pw-1"));
    return QTest::qWaitFor([&f] { return f->ui()->HomeWindow() != nullptr; });
}

void tst_wSweep::crawl_data()
{
    QTest::addColumn<int>("tile");
    // The screen's width: the operator's 1366, and for the clinic view also a narrow screen, where
    // it opens the assessment sheet as a window of its own instead of laying it beside the visit
    // record (the one window that lays itself out by the screen).
    QTest::addColumn<int>("screenWidth");
    // A module whose crawl is long is shared among rows, each crawling every n-th of its functions,
    // so that no row holds a parallel run's last minute alone.
    QTest::addColumn<int>("share");
    QTest::addColumn<int>("shares");
    static const QHash<QString, int> sharesOf{{QStringLiteral("基础信息"), 3}, {QStringLiteral("系统管理"), 4}, {QStringLiteral("统计报表"), 2}};
    std::unique_ptr<TShellFixture> f;
    std::unique_ptr<TPatientInfo> patient;
    if (!openHome(f, patient))
        qFatal("the home window did not open");
    const QList<QWidget *> tiles = f->ui()->HomeWindow()->Tiles();
    for (int i = 0; i < tiles.size(); ++i) {
        const QString title = tileButton(tiles[i]) ? f->ui()->HomeWindow()->AppList().Get(i).Title : QString::number(i);
        const int shares = sharesOf.value(title, 1);
        for (int share = 0; share < shares; ++share) {
            if (shares == 1)
                QTest::newRow(qPrintable(title)) << i << 1366 << 0 << 1;
            else
                QTest::addRow("%s, functions %d of %d", qPrintable(title), share + 1, shares) << i << 1366 << share << shares;
        }
        if (title == QStringLiteral("营养门诊"))
            QTest::addRow("%s, narrow screen", qPrintable(title)) << i << TfmNutritionalAssessmentManager::kNarrowScreen << 0 << 1;
    }
    patient.reset();
    f.reset();
}

void tst_wSweep::crawl()
{
    QFETCH(int, tile);
    QFETCH(int, screenWidth);
    QFETCH(int, share);
    QFETCH(int, shares);
    TfmNutritionalAssessmentManager::ScreenWidthHook = [screenWidth] { return screenWidth; };
    const auto wide = qScopeGuard([] { TfmNutritionalAssessmentManager::ScreenWidthHook = {}; });
    std::unique_ptr<TShellFixture> f;
    std::unique_ptr<TPatientInfo> patient;
    QVERIFY(openHome(f, patient));
    TRealMessageBoxes boxes;
    // The crawl shows the privilege manager itself.
    f->managerCloser.reset();
    QStringList findings;
    QStringList unchecked;
    {
        TCrawl crawl(share, shares);
        QWidget *home = f->ui()->HomeWindow();
        QAbstractButton *button = tileButton(f->ui()->HomeWindow()->Tiles().value(tile));
        QVERIFY(button);
        activate(home);
        crawl.start(button);
        findings = crawl.findings;
        unchecked = crawl.unchecked();
    }
    for (const QString &line : findings)
        qInfo().noquote() << "FOUND" << line;
    QVERIFY2(unchecked.isEmpty(), qPrintable(QStringLiteral("shown and left unchecked: ") + unchecked.join(QStringLiteral(", "))));
    QVERIFY2(findings.isEmpty(), qPrintable(QStringLiteral("%1 faults found (listed above)").arg(findings.size())));
}

void tst_wSweep::passwordDialogs_data()
{
    QTest::addColumn<bool>("fromUserMenu");
    QTest::newRow("修改密码 from the home window's user menu") << true;
    QTest::newRow("设置密码 in 权限管理") << false;
}

void tst_wSweep::passwordDialogs()
{
    QFETCH(bool, fromUserMenu);
    std::unique_ptr<TShellFixture> f;
    std::unique_ptr<TPatientInfo> patient;
    QVERIFY(openHome(f, patient));
    TRealMessageBoxes boxes;
    f->managerCloser.reset();
    TdwHome *home = f->ui()->HomeWindow();
    QStringList findings;
    bool stormed = false;
    {
        TCrawl crawl;
        crawl.onWindow = [&](QWidget *w) {
            if (auto *menu = qobject_cast<QMenu *>(w)) {
                const QString wanted = fromUserMenu ? QStringLiteral("修改密码...") : QStringLiteral("设置密码");
                for (QAction *a : menu->actions())
                    if (QString(a->text()).remove(u'&') == wanted) {
                        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                        return true;
                    }
                QTest::keyClick(menu, Qt::Key_Escape);
                return true;
            }
            if (qobject_cast<TfmUserPasswordChange *>(w) || qobject_cast<TfmBaseUpdatePassword *>(w)) {
                stormed = true;
                crawl.stormWindow(w, fromUserMenu ? QStringLiteral("its first focus, opened from the home window's user menu")
                                                  : QStringLiteral("its first focus, opened by 权限管理's 设置密码"));
                return true;
            }
            if (auto *module = qobject_cast<TfmModuleKvs *>(w)) {
                activate(module);
                TqrFuntionPanel *panel = module->FunctionPanel();
                for (int i = 0; i < panel->GetButtonCount(); ++i)
                    if (QString(panel->GetButton(i)->text()).remove(u'&').startsWith(QStringLiteral("权限管理"))) {
                        click(panel->GetButton(i));
                        break;
                    }
                if (module->isVisible())
                    click(moduleClose(module));
                return true;
            }
            if (auto *manage = qobject_cast<TfmBaseAuthorizeManage *>(w)) {
                activate(manage);
                // Each operator of the tree in turn (a leaf), until one opens the dialog.
                auto *tree = child<QTreeWidget>(manage, "tvBaseOP_Group");
                tree->expandAll();
                QList<QTreeWidgetItem *> leaves;
                for (QTreeWidgetItemIterator it(tree); *it; ++it)
                    if ((*it)->childCount() == 0)
                        leaves << *it;
                for (QTreeWidgetItem *leaf : leaves) {
                    if (stormed)
                        break;
                    tree->scrollToItem(leaf);
                    const QPoint at = tree->visualItemRect(leaf).center();
                    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
                    TCrawl::rightClick(tree->viewport(), at);
                    static_cast<void>(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, 5000));
                }
                manage->reject();
                return true;
            }
            return false;
        };
        activate(home);
        if (fromUserMenu) {
            auto *user = home->FindControl<QAbstractButton>(QStringLiteral("userpop"));
            QVERIFY(user);
            QTest::mouseClick(user, Qt::LeftButton);
            QVERIFY(QTest::qWaitFor([&stormed] { return stormed && !QApplication::activeModalWidget() && !QApplication::activePopupWidget(); }, 20000));
        } else {
            const QList<QWidget *> tiles = home->Tiles();
            for (int i = 0; i < tiles.size(); ++i)
                if (home->AppList().Get(i).Title == QStringLiteral("系统管理") && tileButton(tiles[i]))
                    QTest::mouseClick(tileButton(tiles[i]), Qt::LeftButton);
        }
        findings = crawl.findings;
    }
    for (const QString &line : findings)
        qInfo().noquote() << "FOUND" << line;
    QVERIFY2(stormed, "the password dialog did not open");
    QVERIFY2(findings.isEmpty(), qPrintable(QStringLiteral("%1 faults found (listed above)").arg(findings.size())));
}

void tst_wSweep::cleanupTestCase()
{
    const QMap<QString, QString> forms = formClassesInSource();
    QStringList lines;
    lines << QStringLiteral("windows checked (%1 of %2 form classes): %3")
                 .arg(seen().checked.size())
                 .arg(forms.size())
                 .arg(QStringList(seen().checked.cbegin(), seen().checked.cend()).join(u' '));
    for (auto it = forms.cbegin(); it != forms.cend(); ++it)
        if (!seen().shown.contains(it.key()))
            lines << QStringLiteral("not shown: %1 -- %2").arg(it.key(), reasonNotShown(it.key(), forms, seen().shown));
    for (const TLeftAlone &l : kLeftAlone)
        lines << QStringLiteral("not pressed: %1 -- %2").arg(QString::fromUtf8(l.pattern), QString::fromUtf8(l.reason));
    for (const QString &line : seen().noKeyPath)
        lines << QStringLiteral("no key path: ") + line;
    QStringList shown(seen().shown.cbegin(), seen().shown.cend());
    shown.sort();
    lines << QStringLiteral("windows shown: ") + shown.join(u' ');
    for (auto it = seen().steps.cbegin(); it != seen().steps.cend(); ++it)
        lines << QStringLiteral("declared steps of %1: %2").arg(it.key(), it->isEmpty() ? QStringLiteral("none") : it->join(QStringLiteral(", ")));
    for (const QString &line : seen().notSteps)
        lines << QStringLiteral("captioned as a step, not one: ") + line;
    for (const QString &line : seen().sequences)
        lines << QStringLiteral("walked: ") + line;
    for (const QString &line : seen().expected)
        lines << QStringLiteral("expected: ") + line;
    for (const QString &line : lines)
        qInfo().noquote() << line;
}

QTEST_MAIN(tst_wSweep)
#include "tst_wSweep.moc"
