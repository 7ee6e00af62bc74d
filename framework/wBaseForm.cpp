#include "wBaseForm.h"
#include "wQuestionChoices.h"
#include "wFormEntry.h"

#include "uTDataService.h"
#include "uTErrors.h"
#include "uTMessages.h"
#include "uTSession.h"
#include "uTvxBaseObject.h"
#include "wAltLetters.h"
#include "wFocusMark.h"
#include "wTvxCurEdit.h"
#include "wTvxStringGrid.h"
#include "wUIServicesObject.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSet>
#include <QShortcutEvent>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace {

//! The combo box whose dropped-down list holds the widget, null when it is in none.
QComboBox *comboOfOpenList(QWidget *widget)
{
    QWidget *popup = widget ? widget->window() : nullptr;
    if (!popup || popup->windowType() != Qt::Popup || !popup->isVisible())
        return nullptr;
    return qobject_cast<QComboBox *>(popup->parentWidget());
}

bool isMemo(QWidget *w)
{
    return qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w);
}

bool isReadOnlyMemo(const QWidget *w)
{
    if (const auto *memo = qobject_cast<const QPlainTextEdit *>(w))
        return memo->isReadOnly();
    const auto *memo = qobject_cast<const QTextEdit *>(w);
    return memo && memo->isReadOnly();
}

bool isEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

//! True when every row (or column) after the given one is hidden: moving on would leave the
//! visible part of the grid.
bool nothingVisibleAfter(QAbstractItemView *view, int from, bool rows)
{
    QAbstractItemModel *m = view->model();
    auto *table = qobject_cast<QTableView *>(view);
    if (!m || !table)
        return false;
    const int count = rows ? m->rowCount(view->rootIndex()) : m->columnCount(view->rootIndex());
    if (from + 1 >= count)
        return false;
    for (int i = from + 1; i < count; ++i)
        if (!(rows ? table->isRowHidden(i) : table->isColumnHidden(i)))
            return false;
    return true;
}

//! The line edit inside a spin box or an editable combo: the box itself is the control.
bool isInnerEdit(const QWidget *w)
{
    const QWidget *parent = w->parentWidget();
    return qobject_cast<const QLineEdit *>(w) && (qobject_cast<const QAbstractSpinBox *>(parent) || qobject_cast<const QComboBox *>(parent));
}

} // namespace

bool IsFormEntry(const QWidget *w)
{
    if (isInnerEdit(w))
        return false;
    if (const auto *edit = qobject_cast<const QLineEdit *>(w))
        return !edit->isReadOnly();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(w))
        return !spin->isReadOnly();
    if (const auto *memo = qobject_cast<const QPlainTextEdit *>(w))
        return !memo->isReadOnly();
    if (const auto *memo = qobject_cast<const QTextEdit *>(w))
        return !memo->isReadOnly();
    return qobject_cast<const QComboBox *>(w) || qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w);
}

bool IsChooserButton(const QWidget *control)
{
    const auto *button = qobject_cast<const QAbstractButton *>(control);
    if (!button)
        return false;
    if (button->property("opensWindow").toBool())
        return true;
    const QString text = button->text().trimmed();
    return text == QLatin1String("...") || text == QStringLiteral("…");
}

void MarkOpensWindow(QWidget *button)
{
    button->setProperty("opensWindow", true);
}

void MarkEnterStep(QWidget *button, bool step)
{
    button->setProperty("enterStep", step);
}

bool IsEnterStep(const QWidget *control)
{
    return control && control->property("enterStep").toBool();
}

void MarkStepDone(QWidget *button, bool done)
{
    button->setProperty("enterStepDone", done);
}

bool PassedOverByEnter(const QWidget *control)
{
    // Check and radio boxes are QAbstractButtons too, but entries: Enter moves on from them.
    return (qobject_cast<const QPushButton *>(control) || qobject_cast<const QToolButton *>(control)) &&
           (!IsEnterStep(control) || control->property("enterStepDone").toBool());
}

void ShowReadOnly(QWidget *control)
{
    control->setProperty("kvsShownReadOnly", true);
    control->setAttribute(Qt::WA_TransparentForMouseEvents);
    control->setFocusPolicy(Qt::NoFocus);
}

bool IsShownReadOnly(const QWidget *control)
{
    return control && control->property("kvsShownReadOnly").toBool();
}

namespace {

//! The window whose control is handling an Enter now: its move-on passes over the buttons that
//! replace a field's value. A window that the Enter opens (a picker, a question) is another one,
//! and its Tab order stays whole.
QPointer<QWidget> s_windowMovingOnByEnter;

//! Tab can stop on the control now.
bool isTabStop(const QWidget *w, const QWidget *window)
{
    return w->isVisibleTo(window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

//! A scroll area around controls that Tab stops on: those controls are the stops, and the area
//! scrolls to the one that takes the focus. A stop of its own, it would hold the focus where
//! nothing shows it and no key does anything.
bool isFrameOfStops(const QWidget *w, const QWidget *window)
{
    const auto *area = qobject_cast<const QScrollArea *>(w);
    if (!area || !area->widget())
        return false;
    const auto inside = area->widget()->findChildren<QWidget *>();
    return std::any_of(inside.cbegin(), inside.cend(), [window](const QWidget *c) { return isTabStop(c, window); });
}

//! The widget holds a field the operator fills in (or a list): it is a part of the window of its
//! own, not a bar of buttons.
bool holdsEntry(const QWidget *w)
{
    for (const QWidget *c : w->findChildren<QWidget *>())
        if (c->isVisibleTo(w) && (IsFormEntry(c) || qobject_cast<const QAbstractItemView *>(c)))
            return true;
    return false;
}

//! A button that closes or leaves its form (返回, 关闭, the list's or the window's close): a form
//! never opens on it, and the focus a form loses never falls on it, where one more Enter left
//! the form with the operator's input.
bool isFormClose(const QWidget *w)
{
    const auto *button = qobject_cast<const QAbstractButton *>(w);
    if (!button)
        return false;
    if (button->objectName().startsWith(QLatin1String("btnClose")))
        return true;
    const QString text = button->text().trimmed();
    return text.startsWith(QStringLiteral("返回")) || text.startsWith(QStringLiteral("关闭"));
}

} // namespace

QList<QAbstractButton *> QuestionChoices(QAbstractButton *button)
{
    QList<QAbstractButton *> choices;
    if (!button->isCheckable())
        return choices;
    if (QButtonGroup *group = button->group())
        return group->exclusive() ? group->buttons() : choices;
    if (!qobject_cast<QRadioButton *>(button) || !button->autoExclusive() || !button->parentWidget())
        return choices;
    for (QAbstractButton *b : button->parentWidget()->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly))
        if (b->isCheckable() && b->autoExclusive() && !b->group())
            choices << b;
    return choices;
}

namespace {

//! Makes the chosen answer of each question of the window its Tab stop (the first choice where
//! none is chosen), so that Tab, Shift+Tab and Enter's move-on come into the question on the
//! answer, where Space keeps it. Qt moves the stop only when a choice takes the focus: an answer
//! checked by the form (one the form works out from a measure) left it on the first choice, and
//! Space there changed the answer. Questions taken out of the walk (no choice is a stop now) and
//! those whose answer is shown read only stay as they are.
void keepChoiceStopsOnAnswers(QWidget *window)
{
    QSet<QAbstractButton *> seen;
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (seen.contains(button))
            continue;
        const QList<QAbstractButton *> choices = QuestionChoices(button);
        if (choices.isEmpty())
            continue;
        QList<QAbstractButton *> stops;
        const QAbstractButton *answer = nullptr;
        bool inWalk = false;
        for (QAbstractButton *b : choices) {
            seen.insert(b);
            const bool reachable = b->window() == window && b->isEnabled() && b->isVisibleTo(window) && !IsShownReadOnly(b) &&
                                   b->focusPolicy() != Qt::NoFocus;
            if (b->isChecked())
                answer = b;
            if (!reachable)
                continue;
            stops << b;
            inWalk = inWalk || (b->focusPolicy() & Qt::TabFocus);
        }
        if (stops.isEmpty() || !inWalk || (answer && !stops.contains(answer)))
            continue;
        const QAbstractButton *stop = answer ? answer : stops.constFirst();
        for (QAbstractButton *b : std::as_const(stops)) {
            const Qt::FocusPolicy policy = b == stop ? Qt::FocusPolicy(b->focusPolicy() | Qt::TabFocus)
                                                     : Qt::FocusPolicy(b->focusPolicy() & ~Qt::TabFocus);
            if (policy != b->focusPolicy())
                b->setFocusPolicy(policy);
        }
    }
}

//! How many parents the widget has below the window.
int depthOf(const QWidget *w)
{
    int depth = 0;
    for (; w && !w->isWindow(); w = w->parentWidget())
        ++depth;
    return depth;
}

} // namespace

TBaseForm::TBaseForm(QWidget *owner) : QDialog(owner)
{
    setUp();
}

TBaseForm::TBaseForm(QWidget *owner, TDataObjectRoot *manager, TEditorCallback callback, int rowIndex,
                     TPatientInfo *patient)
    : QDialog(owner), m_manager(manager), m_callback(std::move(callback)), m_rowIndex(rowIndex), m_patient(patient)
{
    setUp();
}

TBaseForm::~TBaseForm() = default;

void TBaseForm::setUp()
{
    setWindowTitle(QStringLiteral("BaseForm"));
    resize(693, 479);
    QFont f = font();
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC")});
    f.setPixelSize(12);
    setFont(f);
    // The form sees every key before the focused control does.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &TBaseForm::focusChanged);
    // Every control Tab stops on shows that it has the focus, those the style leaves plain too.
    FocusMark::Install();
    // An Alt letter no control takes types nothing into a field.
    AltLetters::Install();
}

void TBaseForm::FormCreate()
{
    m_created = true;
    // A form may carry input-method restrictions on its edits; clearing them leaves the
    // operator's own (Chinese) input method in force. Password and numeric edits keep theirs.
    const auto edits = findChildren<QLineEdit *>();
    for (QLineEdit *e : edits) {
        if (qobject_cast<TvxCurEdit *>(e) || e->echoMode() != QLineEdit::Normal)
            continue;
        e->setInputMethodHints(Qt::ImhNone);
        e->setAttribute(Qt::WA_InputMethodEnabled, true);
    }
    // Tab leaves a memo for the next control, as it leaves an edit; a memo never keeps the
    // focus the operator moves on with.
    for (QPlainTextEdit *memo : findChildren<QPlainTextEdit *>())
        memo->setTabChangesFocus(true);
    for (QTextEdit *memo : findChildren<QTextEdit *>())
        memo->setTabChangesFocus(true);
    const auto combos = findChildren<QComboBox *>();
    for (QComboBox *c : combos) {
        c->setInputMethodHints(Qt::ImhNone);
        c->setAttribute(Qt::WA_InputMethodEnabled, true);
    }
    limitComboInput();
    for (QWidget *box : findChildren<QWidget *>())
        keepReadOnlyOutOfTabOrder(box);
    for (QTabWidget *pages : findChildren<QTabWidget *>())
        if (owningForm(pages) == this)
            connect(pages, &QTabWidget::currentChanged, this, [this, pages] { RunGuarded(this, [&] { focusIntoPage(pages); }); });
}

void TBaseForm::focusIntoPage(QTabWidget *pages)
{
    // Qt hands the focus that was in the page left to the first stop of the page brought
    // forward; a page that begins with its commands (添加…) left it on a button, where the next
    // Enter ran the command. The page opens as a window does: on its list, else its first entry.
    QWidget *page = pages->currentWidget();
    QWidget *focus = QApplication::focusWidget();
    if (!page || !focus || !page->isAncestorOf(focus) || !(qobject_cast<QPushButton *>(focus) || qobject_cast<QToolButton *>(focus)))
        return;
    for (QWidget *w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain())
        if (page->isAncestorOf(w) && qobject_cast<QAbstractItemView *>(w) && isTabStop(w, page) && !IsCovered(w)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    FocusIntoForm(page);
}

void TBaseForm::keepReadOnlyOutOfTabOrder(QWidget *widget)
{
    bool readOnly = false;
    if (auto *edit = qobject_cast<QLineEdit *>(widget); edit && !isInnerEdit(edit))
        readOnly = edit->isReadOnly();
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(widget))
        readOnly = spin->isReadOnly();
    else
        return;
    static const char *const kept = "kvsTabFocusPolicy";
    const bool keptAsStop = widget->property("tabStop").toBool();
    if (readOnly && !keptAsStop && (widget->focusPolicy() & Qt::TabFocus)) {
        widget->setProperty(kept, int(widget->focusPolicy()));
        widget->setFocusPolicy(Qt::ClickFocus);
    } else if ((!readOnly || keptAsStop) && widget->property(kept).isValid()) {
        widget->setFocusPolicy(Qt::FocusPolicy(widget->property(kept).toInt()));
        widget->setProperty(kept, QVariant());
    }
}

void TBaseForm::placeFirstFocus()
{
    QWidget *current = focusWidget();
    // The focus a kept dialog had when it last closed is no choice of the form's for this opening.
    const bool leftOver = current && current == m_focusWhenClosed;
    m_focusWhenClosed = nullptr;
    if (leftOver && FocusFirstEntry(this))
        return;
    for (QWidget *w = nextInFocusChain(); !current && w && w != this; w = w->nextInFocusChain())
        if (isTabStop(w, this)) {
            current = w;
            // Given now, not left to the window's activation: a button before it that the form
            // enables meanwhile (a picker's 刷新 once its tree is filled) would take it then.
            if (IsFormEntry(w))
                w->setFocus(Qt::TabFocusReason);
        }
    if (current && (IsFormEntry(current) || current == m_placedFocus))
        return;
    // A window without an entry opens in its list, else on its declared end, else on its first
    // function: never on 返回 or 关闭, the first stop of many windows.
    if (FocusFirstEntry(this) || (current && qobject_cast<QAbstractItemView *>(current)))
        return;
    FocusIntoForm(this);
}

void TBaseForm::PlaceFocus(QWidget *control)
{
    if (!control)
        return;
    m_placedFocus = control;
    if (m_deliveringEnter)
        m_focusPlacedDuringEnter = true;
    control->setFocus(Qt::OtherFocusReason);
}

void TBaseForm::PlaceFocusAfter(QWidget *part)
{
    QWidget *top = window();
    for (QWidget *w = part->nextInFocusChain(); w && w != part; w = w->nextInFocusChain()) {
        if (w->window() != top || part->isAncestorOf(w) || !isTabStop(w, top) || IsCovered(w) || isFrameOfStops(w, top) ||
            PassedOverByEnter(w))
            continue;
        PlaceFocus(w);
        return;
    }
}

bool TBaseForm::PlaceFocusOnListBeside()
{
    if (isWindow())
        return false;
    QWidget *top = window();
    for (QWidget *around = parentWidget(); around; around = around->isWindow() ? nullptr : around->parentWidget())
        for (QWidget *w = top->nextInFocusChain(); w && w != top; w = w->nextInFocusChain())
            if (around->isAncestorOf(w) && !isAncestorOf(w) && qobject_cast<QAbstractItemView *>(w) && isTabStop(w, top) &&
                !IsCovered(w)) {
                PlaceFocus(w);
                return true;
            }
    return false;
}

void TBaseForm::RefuseAt(QWidget *control, TMessageSink::Kind kind, const QString &caption, const QString &text)
{
    Messages().Show(kind, caption, text);
    leadAfterRefusal(control);
}

void TBaseForm::leadAfterRefusal(QWidget *control)
{
    // A form not on screen has no focus to lead.
    if (!isVisible())
        return;
    if (!control) {
        // A refusal that names no field: the button that refused keeps no focus, where the next
        // Enter would only be refused again; the form is begun again from its first entry. The
        // window's own focus: the message's box may have closed before the window is active.
        QWidget *focus = window()->focusWidget();
        if (!focus || !isAncestorOf(focus) || !(qobject_cast<QPushButton *>(focus) || qobject_cast<QToolButton *>(focus))
            || IsChooserButton(focus))
            return;
        FocusIntoForm(this);
        if (window()->focusWidget() != focus && m_deliveringEnter)
            m_focusPlacedDuringEnter = true;
        return;
    }
    for (QWidget *page = control; page && page != this; page = page->parentWidget()) {
        // A tab page sits in the tab widget's stack.
        QWidget *stack = page->parentWidget();
        auto *tabs = qobject_cast<QTabWidget *>(stack ? stack->parentWidget() : nullptr);
        if (tabs && tabs->indexOf(page) >= 0)
            tabs->setCurrentWidget(page);
    }
    PlaceFocus(control);
    // Led to the field it held already, which the operator may have scrolled away from.
    FocusMark::BringIntoView(control);
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->selectAll();
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(control))
        spin->selectAll();
    else if (auto *combo = qobject_cast<QComboBox *>(control); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
}

bool FocusFirstEntry(QWidget *form)
{
    // An embedded form's controls are part of its window's focus chain, which leads on past them.
    for (QWidget *w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain()) {
        if (form->isAncestorOf(w) && isTabStop(w, form) && IsFormEntry(w)) {
            w->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

void FocusIntoForm(QWidget *form)
{
    if (FocusFirstEntry(form))
        return;
    QWidget *list = nullptr;
    QWidget *step = nullptr;
    QWidget *function = nullptr;
    for (QWidget *w = form->nextInFocusChain(); w && w != form && !list; w = w->nextInFocusChain()) {
        if (!form->isAncestorOf(w) || !isTabStop(w, form))
            continue;
        if (qobject_cast<QAbstractItemView *>(w))
            list = w;
        else if (!step && IsEnterStep(w))
            step = w;
        else if (!function && !isFormClose(w))
            function = w;
    }
    if (QWidget *to = list ? list : step ? step : function)
        to->setFocus(Qt::TabFocusReason);
}

namespace {

//! A form shown inside another window (a dialog made a child, or marked as embedded).
bool isLaidForm(const QWidget *w)
{
    return qobject_cast<const QDialog *>(w) || w->property("kvsEmbeddedForm").toBool();
}

} // namespace

bool IsCovered(const QWidget *control)
{
    const QPoint centre = control->rect().center();
    for (const QWidget *a = control; a && !a->isWindow() && a->parentWidget(); a = a->parentWidget()) {
        const QWidget *parent = a->parentWidget();
        const QPoint at = control->mapTo(parent, centre);
        // Scrolled out of a view's port, the control is clipped there: what lies beside the port
        // (its scroll bars) covers nothing of it.
        if (!a->geometry().contains(at))
            return false;
        // The parent's children are in their stacking order: those after this one lie above it.
        const QObjectList &siblings = parent->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget *>(a)) + 1; i < siblings.size(); ++i) {
            // Only a form laid over it covers a control: controls of one form may overlap at
            // their edges (a tool bar squeezed at a small size) and are still in sight.
            const auto *above = qobject_cast<const QWidget *>(siblings.at(i));
            if (above && !above->isWindow() && !above->isHidden() && isLaidForm(above) && above->geometry().contains(at))
                return true;
        }
    }
    return false;
}

bool TBaseForm::focusNextPrevChild(bool next)
{
    if (!isWindow())
        return QDialog::focusNextPrevChild(next);
    // Qt moves the focus on from a control that is disabled or hidden while it holds it.
    if (QWidget *lost = QApplication::focusWidget();
        lost && lost != this && lost->window() == this && (!lost->isEnabled() || !lost->isVisibleTo(this)))
        return keepFocusInPart(lost);
    // Qt walks the whole chain of the window; the controls under a form laid over them, the
    // scroll areas around controls and, on Enter's move-on, the buttons it passes over are taken
    // out of it while it walks.
    keepChoiceStopsOnAnswers(this);
    QList<QPair<QWidget *, Qt::FocusPolicy>> covered;
    const bool byEnter = s_windowMovingOnByEnter == this;
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (w->window() == this && isTabStop(w, this) &&
            (IsCovered(w) || isFrameOfStops(w, this) || (byEnter && PassedOverByEnter(w)))) {
            covered.append({w, w->focusPolicy()});
            w->setFocusPolicy(Qt::ClickFocus);
        }
    }
    const bool moved = QDialog::focusNextPrevChild(next);
    for (const auto &[w, policy] : std::as_const(covered))
        w->setFocusPolicy(policy);
    return moved;
}

bool TBaseForm::keepFocusInPart(QWidget *lost)
{
    // The part of the window the operator works in: the innermost form laid in it around the
    // control that still shows (a grid disabled by a line's 修改 leaves its editor in sight; a
    // page that closes leaves its host).
    QWidget *part = this;
    for (QWidget *w = lost->parentWidget(); w && w != this; w = w->parentWidget())
        if (isLaidForm(w) && w->isVisibleTo(this) && w->isEnabled()) {
            part = w;
            break;
        }
    // The next control the move-on of Enter would take inside the part, round to its start: Qt's
    // own move went on to whatever came next in the window, 返回 as well, where the next Enter
    // left the form with the operator's input.
    for (QWidget *w = lost->nextInFocusChain(); w && w != lost; w = w->nextInFocusChain()) {
        if (part->isAncestorOf(w) && w->window() == this && isTabStop(w, this) && !IsCovered(w) && !isFrameOfStops(w, this) &&
            !PassedOverByEnter(w)) {
            w->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    FocusIntoForm(part);
    return QApplication::focusWidget() != lost;
}

bool TBaseForm::resolveSharedMnemonic(QWidget *receiver, const QKeySequence &key)
{
    QWidget *window = receiver->window();
    QList<QAbstractButton *> carriers;
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
        if (button->shortcut() == key && button->isVisible() && button->isEnabled())
            carriers << button;
    if (carriers.isEmpty())
        return false;
    // A form laid over another one (the lists a module window shows one above the other) covers
    // the commands below it: the key is for a command the operator can see.
    QList<QAbstractButton *> seen;
    for (QAbstractButton *button : std::as_const(carriers))
        if (!IsCovered(button))
            seen << button;
    if (!seen.isEmpty())
        carriers = seen;
    // The command of the part of the window the operator works in: the button that shares the
    // deepest container with the focused control. A button inside a part of the window that has
    // fields of its own (a line's group) is that part's command, not the command of the part
    // beside it: while the focus is in the record's head, Alt+S saves the record, not the line.
    // Between equals, the first in Tab order.
    QWidget *focus = QApplication::focusWidget();
    if (focus && !window->isAncestorOf(focus))
        focus = nullptr;
    QAbstractButton *chosen = nullptr;
    int best = -1;
    bool bestInPart = false;
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        auto *button = qobject_cast<QAbstractButton *>(w);
        if (!button || !carriers.contains(button))
            continue;
        QWidget *container = window;
        for (QWidget *a = focus; a; a = a->parentWidget())
            if (a->isAncestorOf(button)) {
                container = a;
                break;
            }
        bool inPart = true;
        for (QWidget *between = button->parentWidget(); between && !between->isAncestorOf(container); between = between->parentWidget())
            if (holdsEntry(between)) {
                inPart = false;
                break;
            }
        const int shared = depthOf(container);
        if (inPart > bestInPart || (inPart == bestInPart && shared > best)) {
            best = shared;
            bestInPart = inPart;
            chosen = button;
        }
        carriers.removeOne(button);
    }
    if (!chosen) // a carrier outside the focus chain
        chosen = carriers.first();
    chosen->click();
    return true;
}

void TBaseForm::limitComboInput()
{
    // A line edit's limit is its maxLength; a combo has none of its own, so an editable combo
    // whose text is stored carries its column's length as the property of that name, and its
    // line edit takes it. Again at every showing: code may make a combo editable after
    // FormCreate, which gives it a new line edit.
    const auto combos = findChildren<QComboBox *>();
    for (QComboBox *c : combos) {
        const int most = c->property("maxLength").toInt();
        if (most > 0 && c->lineEdit() && c->lineEdit()->maxLength() != most)
            c->lineEdit()->setMaxLength(most);
    }
}

TBaseForm *TBaseForm::owningForm(QWidget *widget) const
{
    // A window's controls are its own: a message box or a dialog opened from the form is a window
    // of its own, and its keys and focus are none of the form's. A control's own list or menu
    // (a popup) stays part of the control: Enter there chooses and moves on.
    for (QWidget *w = widget; w; w = w->isWindow() && w->windowType() != Qt::Popup ? nullptr : w->parentWidget())
        if (auto *form = qobject_cast<TBaseForm *>(w))
            return form;
    return nullptr;
}

bool TBaseForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && m_deliveringEnter) {
        if (auto *window = qobject_cast<QWidget *>(watched); window && window->isWindow() && window->isModal()) {
            m_modalDuringEnter = true;
            if (!m_chooserDialog)
                m_chooserDialog = qobject_cast<QDialog *>(window);
        }
        return false;
    }
    if (event->type() == QEvent::Hide && m_chooserDialog && watched == m_chooserDialog) {
        // The dialog has its result when it hides; the chooser's caller may free it afterwards.
        m_chooserAccepted = m_chooserDialog->result() == QDialog::Accepted;
        return false;
    }
    if (event->type() == QEvent::ReadOnlyChange) {
        if (auto *widget = qobject_cast<QWidget *>(watched); widget && owningForm(widget) == this)
            keepReadOnlyOutOfTabOrder(widget);
        return false;
    }
    if (event->type() == QEvent::Shortcut && static_cast<QShortcutEvent *>(event)->isAmbiguous()) {
        // The window's form settles the key for every form embedded in it.
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || widget->window() != this)
            return false;
        bool handled = false;
        RunGuarded(this, [&] { handled = resolveSharedMnemonic(widget, static_cast<QShortcutEvent *>(event)->key()); });
        return handled;
    }
    if (event->type() == QEvent::FocusIn) {
        // The focus event comes before the application says where the focus came from; only
        // Tab, Backtab and a click can be an entry. A list or menu closing, a dialog ending and
        // the window's activation give the focus back for other reasons.
        // The first focus the window gives a control once it shows enters that control too.
        // (The window itself hears of the focus as well: only its controls are entered.)
        // A dialog that shows also sends its focus widget a focus event of its own before the
        // window is active; only the focus the application really gives counts.
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget != this && widget == QApplication::focusWidget() && owningForm(widget) == this) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            const bool byHand = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason;
            m_enteringFirst = m_awaitingFirstFocus && reason != Qt::PopupFocusReason;
            m_awaitingFirstFocus = false;
            m_entering = byHand || m_enteringFirst ? widget : nullptr;
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease && !m_deliveringEnter && !m_deliveringClick) {
        auto *button = qobject_cast<QAbstractButton *>(watched);
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (button && button->isDown() && button->isEnabled() && mouse->button() == Qt::LeftButton && IsChooserButton(button) &&
            button->rect().contains(mouse->position().toPoint()) && owningForm(button) == this) {
            RunGuarded(this, [&] { clickChooser(button, mouse); });
            return true;
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress || m_deliveringEnter || m_deliveringKey)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // Only the first delivery, to the focused control, and only for this form's own controls
    // (an embedded form handles the keys of its controls itself).
    if (!widget || widget != QApplication::focusWidget() || owningForm(widget) != this)
        return false;
    bool handled = false;
    const QPointer<QWidget> outer = s_windowMovingOnByEnter;
    if (isEnter(static_cast<QKeyEvent *>(event)))
        s_windowMovingOnByEnter = widget->window();
    RunGuarded(this, [&] { handled = FormKeyDown(widget, static_cast<QKeyEvent *>(event)); });
    s_windowMovingOnByEnter = outer;
    return handled;
}

void TBaseForm::focusChanged(QWidget *old, QWidget *now)
{
    QWidget *entering = m_entering;
    const bool first = m_enteringFirst;
    m_entering = nullptr;
    m_enteringFirst = false;
    // Leaving and entering happen between two controls of the same window: the control's own
    // list is a window of its own, and a window that loses or regains the focus keeps its
    // focused control.
    const bool withinWindow = old && now && old != now && !now->isAncestorOf(old) && !old->isAncestorOf(now) &&
                              old->window() == now->window();
    if (withinWindow && owningForm(old) == this)
        RunGuarded(this, [this, old] { ControlLeft(old); });
    if (!now || now != entering || !(withinWindow || first))
        return;
    RunGuarded(this, [this, now] { ControlEntered(now); });
}

namespace {

//! The keys that leave a control's value alone: they move on, close, or are a command's.
bool keepsValue(const QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return true;
    default:
        return key->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    }
}

bool isArrow(const QKeyEvent *key)
{
    const int k = key->key();
    return k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_Left || k == Qt::Key_Right;
}

//! The boxes shown read only among those an arrow on the button moves along: its group's, or
//! the auto-exclusive boxes beside it. Qt's move goes to any of them, focusable or not.
QList<QAbstractButton *> readOnlyMatesOf(QAbstractButton *button)
{
    QList<QAbstractButton *> mates;
    if (button->group())
        mates = button->group()->buttons();
    else if (button->autoExclusive() && button->parentWidget())
        for (QAbstractButton *b : button->parentWidget()->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly))
            if (b->autoExclusive())
                mates << b;
    QList<QAbstractButton *> held;
    for (QAbstractButton *b : std::as_const(mates))
        if (b != button && IsShownReadOnly(b) && b->isEnabled())
            held << b;
    return held;
}

} // namespace

void TBaseForm::deliverAgain(QWidget *receiver, QKeyEvent *key)
{
    m_deliveringKey = true;
    QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count());
    QApplication::sendEvent(receiver, &copy);
    m_deliveringKey = false;
}

void TBaseForm::openChooser(QAbstractButton *button)
{
    if (button->isEnabled())
        openWindowOf(button, [button] { button->click(); });
}

void TBaseForm::clickChooser(QAbstractButton *button, QMouseEvent *release)
{
    if (button->focusPolicy() & Qt::TabFocus)
        button->setFocus(Qt::MouseFocusReason);
    openWindowOf(button, [this, button, release] {
        m_deliveringClick = true;
        QApplication::sendEvent(button, release);
        m_deliveringClick = false;
    });
}

void TBaseForm::openWindowOf(QAbstractButton *button, const std::function<void()> &press)
{
    const QPointer<QAbstractButton> guard = button;
    m_deliveringEnter = true;
    m_modalDuringEnter = false;
    m_focusPlacedDuringEnter = false;
    m_chooserDialog = nullptr;
    m_chooserAccepted = false;
    press();
    m_deliveringEnter = false;
    if (!guard) {
        m_chooserDialog = nullptr;
        return;
    }
    const bool chosen = m_chooserAccepted;
    m_chooserDialog = nullptr;
    m_chooserAccepted = false;
    // A choice or a save leads on to the next field (the weight after the food, the field after a
    // questionnaire's score); a cancelled window leaves the focus on its button, to open it again
    // or to go on by Tab. The window may not be active again yet: the focus it gives back when it
    // is is the one that moves.
    if (!chosen || !isVisible() || m_focusPlacedDuringEnter || window()->focusWidget() != button)
        return;
    const QPointer<QWidget> outer = s_windowMovingOnByEnter;
    s_windowMovingOnByEnter = window();
    moveOnAfterEnter();
    s_windowMovingOnByEnter = outer;
}

bool TBaseForm::FormKeyDown(QWidget *sender, QKeyEvent *key)
{
    // A box shown read only keeps its value under every key (it takes the focus only from the
    // arrows of a group, which pass over it from now on, or from code).
    if (IsShownReadOnly(sender) && !keepsValue(key))
        return true;
    if (auto *button = qobject_cast<QAbstractButton *>(sender); button && isArrow(key) && key->modifiers() == Qt::NoModifier) {
        // The arrows move along a group of choices as a click on the next one would; those shown
        // read only are out of the move while it is made, so that no key chooses them.
        const QList<QAbstractButton *> held = readOnlyMatesOf(button);
        if (!held.isEmpty()) {
            for (QAbstractButton *b : held)
                b->setEnabled(false);
            deliverAgain(sender, key);
            for (QAbstractButton *b : held)
                b->setEnabled(true);
            return true;
        }
    }
    if (IsChooserButton(sender) && key->modifiers() == Qt::NoModifier && (isEnter(key) || key->key() == Qt::Key_Space)) {
        openChooser(static_cast<QAbstractButton *>(sender));
        return true;
    }
    if (auto *view = qobject_cast<QAbstractItemView *>(sender)) {
        const QModelIndex current = view->currentIndex();
        if (current.isValid() && key->modifiers() == Qt::NoModifier) {
            if (key->key() == Qt::Key_Down && nothingVisibleAfter(view, current.row(), true))
                return true;
            if (key->key() == Qt::Key_Right && nothingVisibleAfter(view, current.column(), false))
                return true;
        }
    }
    if (qobject_cast<QDateTimeEdit *>(sender) && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
        (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
        // A date edit is one stop, as Enter takes it: Tab leaves it instead of stepping through
        // its year, month and day (the arrow keys and typing reach those).
        const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        back ? focusPreviousChild() : focusNextChild();
        return true;
    }
    if (QComboBox *combo = comboOfOpenList(sender); combo && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
                                                     (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
        // An open list takes every key; Tab and Shift+Tab leave it as they leave the closed
        // control. What the control held stays: only Enter or a click chooses from the list.
        const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        combo->hidePopup();
        combo->setFocus(Qt::PopupFocusReason);
        back ? focusPreviousChild() : focusNextChild();
        return true;
    }
    if (QComboBox *combo = comboOfOpenList(sender); combo && key->modifiers() == Qt::NoModifier) {
        // A list dropped down with nothing chosen has its first item current but not highlighted,
        // so the first Down went to the second item and Home did nothing. With no current item the
        // list's keys start from the first one, which they highlight.
        QAbstractItemView *list = combo->view();
        const QModelIndex current = list->currentIndex();
        const int k = key->key();
        if ((k == Qt::Key_Down || k == Qt::Key_Up || k == Qt::Key_Home || k == Qt::Key_PageDown || k == Qt::Key_PageUp) &&
            current.isValid() && !list->selectionModel()->isSelected(current))
            list->selectionModel()->clearCurrentIndex();
    }
    if (!isEnter(key))
        return false;
    if (isMemo(sender)) {
        // A text that is only read (an article handed out, a body being checked) breaks no line:
        // Enter goes on where Tab goes, out of the editor it lies in too, where the walk round
        // the editor's own stops found no other and stayed in the text.
        if (isReadOnlyMemo(sender)) {
            if (isVisible())
                focusNextChild();
            return true;
        }
        // Shift+Enter is the memo's line break, and the focus stays. Enter only moves on: a note
        // walked through by Enter is stored as it was, not with one more line break per walk.
        // A document written in its box (an article, a query's SQL) is no note: there Enter
        // breaks the line, and Tab leaves.
        if ((key->modifiers() & Qt::ShiftModifier) || sender->property("wantReturns").toBool())
            return false;
        if (isVisible())
            moveOnAfterEnter();
        return true;
    }
    // The control still gets its Enter (an edit finishes) and a focused command button is
    // pressed by it, as a click presses it; the form's own key handling swallows the key
    // afterwards so the default button is never pressed.
    m_deliveringEnter = true;
    m_modalDuringEnter = false;
    m_focusPlacedDuringEnter = false;
    auto *button = qobject_cast<QAbstractButton *>(sender);
    if (button && (qobject_cast<QPushButton *>(button) || qobject_cast<QToolButton *>(button))) {
        if (button->isEnabled())
            button->click();
    } else {
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count());
        QApplication::sendEvent(sender, &copy);
    }
    m_deliveringEnter = false;
    m_chooserDialog = nullptr;
    // Then the focus moves on, unless the control's action put it somewhere itself or asked
    // the operator in a window of its own (a refusal puts the focus back on the refused field;
    // the move on was the window's key, not the form's).
    if (isVisible() && !m_modalDuringEnter && !m_focusPlacedDuringEnter && QApplication::focusWidget() == sender)
        moveOnAfterEnter();
    return true;
}

void TBaseForm::moveOnAfterEnter()
{
    // An editor laid in a panel of a view that is itself laid in a window (a visit record in the
    // clinic view, an item editor beside a module window's list) keeps Enter's walk inside it:
    // past its last control lie the view's commands, 返回 among them, and the walk that went on
    // there closed the view with the record unsaved. A form that is a window's own content (the
    // conditions of a query dialog) walks on to that window's buttons; Tab keeps the window's
    // order either way.
    TBaseForm *host = nullptr;
    for (QWidget *w = isWindow() ? nullptr : parentWidget(); w && !host; w = w->isWindow() ? nullptr : w->parentWidget())
        host = qobject_cast<TBaseForm *>(w);
    if (!host || host->isWindow()) {
        focusNextChild();
        return;
    }
    // The stops outside the editor are taken out of the window's chain while it walks, so that
    // the walk comes round to the editor's first stop after its last.
    QWidget *top = window();
    QList<QPair<QWidget *, Qt::FocusPolicy>> outside;
    for (QWidget *w = top->nextInFocusChain(); w && w != top; w = w->nextInFocusChain()) {
        if (w->window() == top && !isAncestorOf(w) && isTabStop(w, top)) {
            outside.append({w, w->focusPolicy()});
            w->setFocusPolicy(Qt::ClickFocus);
        }
    }
    focusNextChild();
    for (const auto &[w, policy] : std::as_const(outside))
        w->setFocusPolicy(policy);
}

namespace {

//! After an editor laid in the host or a page over it closed, the focus goes to what is left of
//! the host in sight: its list, where the arrows go on choosing, else its first entry, else its
//! first other stop. Never to its close (返回), which Qt's own move from a hidden control could
//! reach, and where one more Enter left the host.
void focusHostAfterClose(QWidget *host)
{
    QWidget *window = host->window();
    QWidget *entry = nullptr;
    QWidget *other = nullptr;
    for (QWidget *w = host->nextInFocusChain(); w && w != host; w = w->nextInFocusChain()) {
        if (!host->isAncestorOf(w) || !isTabStop(w, window) || IsCovered(w))
            continue;
        if (qobject_cast<QAbstractItemView *>(w)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (!entry && IsFormEntry(w))
            entry = w;
        if (!other && !isFormClose(w))
            other = w;
    }
    if (QWidget *to = entry ? entry : other)
        to->setFocus(Qt::TabFocusReason);
}

} // namespace

void TBaseForm::keyPressEvent(QKeyEvent *event)
{
    if (isEnter(event)) {
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Cancel)) {
        // Esc closes the innermost part that has a close of its own, by that close and the
        // question it asks, and nothing else: a refused close keeps everything open.
        event->accept();
        if (!isWindow()) {
            // An editor laid in its host's panel is such a part; the host stays, with the input
            // of every other editor it holds. Any other form laid inside a window (the conditions
            // of a query dialog, a page over a module window) is a part of its host, and Esc goes
            // on to it: a dialog cancels as a whole, keeping the conditions and result before it.
            if (TUIServicesObject::IsLaidEditor(this))
                closeLaidEditor();
            else
                event->ignore();
            return;
        }
        QWidget *focus = QApplication::focusWidget();
        // The page a window shows over its own controls closes as its 返回 does; the window stays.
        if (QWidget *page = PageOnTop(); page && page->isAncestorOf(focus)) {
            if (page->close())
                focusHostAfterClose(this);
            return;
        }
        if (QAbstractButton *cancel = CancelOnEscape(focus); cancel && cancel->isVisible() && cancel->isEnabled()) {
            cancel->click();
            // The fields just left are shown read only now, or gone: the next key goes to the
            // form's list, where it works.
            const QWidget *now = QApplication::focusWidget();
            if (!now || !now->isVisible() || (isAncestorOf(now) && !IsFormEntry(now) && !qobject_cast<const QAbstractButton *>(now)
                                               && !qobject_cast<const QAbstractItemView *>(now)))
                focusHostAfterClose(this);
            return;
        }
        // The window's own close, with what its close asks (a dialog's reject() follows from it).
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TBaseForm::closeLaidEditor()
{
    // The focus goes back to the host's list (the row the editor showed), never on to the next
    // control of the window, where Enter could run one of the host's commands.
    QWidget *host = parentWidget();
    while (host && !qobject_cast<TBaseForm *>(host) && !host->isWindow())
        host = host->parentWidget();
    const QPointer<QWidget> back = host;
    if (!close())
        return;
    // Closed, the editor goes: the panel shows what it shows with no editor open, and no hidden
    // editor is left to be shown again with stale values or named at the logout as unsaved.
    deleteLater();
    if (back)
        focusHostAfterClose(back);
}

void TBaseForm::showEvent(QShowEvent *event)
{
    if (!event->spontaneous())
        m_awaitingFirstFocus = true;
    if (!m_created)
        RunGuarded(this, [this] { FormCreate(); });
    limitComboInput();
    if (isWindow() && !event->spontaneous())
        placeFirstFocus();
    QDialog::showEvent(event);
}

void TBaseForm::hideEvent(QHideEvent *event)
{
    // Only a modal window that ends: a window minimised, or a module window the operator leaves
    // for the home screen and comes back to, keeps its place.
    if (isWindow() && isModal() && !event->spontaneous())
        m_focusWhenClosed = focusWidget();
    QDialog::hideEvent(event);
}

void TBaseForm::ShowResult(int result, const QString &message)
{
    const QPointer<QWidget> field = std::exchange(m_refusedField, nullptr);
    const QString details = std::exchange(m_errorDetails, QString());
    if (result != 0) {
        Messages().ShowDetailed(TMessageSink::Kind::Warning, windowTitle(), message, details);
        leadAfterRefusal(field);
    } else if (!message.isEmpty()) {
        Messages().Show(TMessageSink::Kind::Information, windowTitle(), message);
    }
}

void RefuseIn(QWidget *control, TMessageSink::Kind kind, const QString &caption, const QString &text)
{
    for (QWidget *w = control; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (auto *form = qobject_cast<TBaseForm *>(w)) {
            form->RefuseAt(control, kind, caption, text);
            return;
        }
    Messages().Show(kind, caption, text);
    if (control)
        control->setFocus(Qt::OtherFocusReason);
}

QString TBaseForm::FieldCaption(const QString &column) const
{
    if (column.isEmpty())
        return QString();
    // The names the forms give the controls of a column: a prefix of the control's kind, then
    // the column's name without its leading "c".
    const QString bare = column.startsWith(QLatin1Char('c')) ? column.mid(1) : column;
    static const QStringList prefixes = {QStringLiteral("edt"), QStringLiteral("cmb"), QStringLiteral("cbo"),
                                         QStringLiteral("mmo"), QStringLiteral("dtp"), QStringLiteral("cb")};
    const QList<QLabel *> labels = findChildren<QLabel *>();
    const auto captionOf = [&labels](const QWidget *control) -> QString {
        for (const QLabel *label : labels) {
            if (label->buddy() != control)
                continue;
            static const QRegularExpression marks(QStringLiteral("\\(&.\\)|\\(\\*\\)|\\*|&|[：:]\\s*$"));
            return label->text().remove(marks).trimmed();
        }
        return QString();
    };
    const QList<QWidget *> controls = findChildren<QWidget *>();
    for (const QWidget *control : controls) {
        if (control->property("field").toString().compare(column, Qt::CaseInsensitive) == 0)
            return captionOf(control);
    }
    for (const QWidget *control : controls) {
        const QString name = control->objectName();
        for (const QString &prefix : prefixes) {
            if (name.size() == prefix.size() + bare.size() && name.startsWith(prefix, Qt::CaseInsensitive)
                && name.endsWith(bare, Qt::CaseInsensitive)) {
                if (const QString caption = captionOf(control); !caption.isEmpty())
                    return caption;
            }
        }
    }
    // A list whose rows are edited in the controls above it: its grid titles the column.
    for (const TvxStringGrid *grid : findChildren<TvxStringGrid *>()) {
        for (int c = 1; c < grid->ColCount(); ++c) {
            if (grid->GetColumnKey(c).compare(column, Qt::CaseInsensitive) != 0)
                continue;
            static const QRegularExpression sortMarks(QStringLiteral("[↑↓]"));
            if (const QString title = grid->Cells(c, 0).remove(sortMarks).trimmed(); !title.isEmpty())
                return title;
        }
    }
    return QString();
}

void TBaseForm::withFieldNamed(const std::exception &error, const std::function<void(const std::exception &)> &use) const
{
    // A refused value is named as the operator sees it: by its field's caption on this form.
    if (const auto *refused = dynamic_cast<const EDataError *>(&error); refused && !refused->field().isEmpty())
        use(refused->WithFieldCaption(FieldCaption(refused->field())));
    else
        use(error);
}

QString TBaseForm::DescribeFailure(const QString &action, const std::exception &error)
{
    TErrorReport report;
    withFieldNamed(error, [&](const std::exception &named) { report = DescribeError(action, named); });
    m_errorDetails = report.details;
    return report.text;
}

void TBaseForm::ShowFormError(const QString &caption, const QString &action, const std::exception &error, TMessageSink::Kind kind)
{
    withFieldNamed(error, [&](const std::exception &named) { ShowError(caption, action, named, kind); });
}

void TBaseForm::ShowFormErrorUnder(const QString &caption, const QString &lead, const std::exception &error,
                                   TMessageSink::Kind kind)
{
    withFieldNamed(error, [&](const std::exception &named) { ShowErrorUnder(caption, lead, named, kind); });
}

void TBaseForm::NotifyCallback(TDataObjectRoot *record)
{
    if (m_callback)
        m_callback(record, m_rowIndex);
}

int TBaseForm::SaveSteps(QString &message, const QString &entity, TRecordState *state, TDataObjectRoot *record,
                         const std::function<void()> &insert, const std::function<void()> &update)
{
    try {
        ReadControls();
        if (state->ID() < 0) {
            insert();
            if (state->ID() <= 0) {
                message = entity + QStringLiteral("保存失败！");
                return -1;
            }
            FillControls();
        } else {
            update();
        }
        message = entity + QStringLiteral("保存成功！");
        NotifyCallback(record);
        return 0;
    } catch (const std::exception &e) {
        message = DescribeFailure(QStringLiteral("保存") + entity, e);
    }
    return -1;
}

void TBaseForm::ShowListFailure(TvxStringGrid *grid, const QString &action, std::exception_ptr error)
{
    if (grid) {
        grid->SetDataSet(nullptr);
        grid->LoadRows({}, {});
    }
    ShowError(windowTitle(), action, std::move(error));
}

bool TBaseForm::ConfirmDelete(const QString &entity)
{
    return AskToDelete(windowTitle(), QStringLiteral("确定删除当前") + entity + QStringLiteral("吗？"));
}

bool TBaseForm::DeleteSteps(const QString &entity, TRecordState *state, const std::function<void()> &doDelete, int module)
{
    if (!state || state->ID() < 1) {
        RefuseAt(nullptr, TMessageSink::Kind::Information, windowTitle(), entity + QStringLiteral("未保存，不能执行删除操作！"));
        return false;
    }
    if (module && !Rights::Has(module, pvDelete))
        return false;
    if (!ConfirmDelete(entity))
        return false;
    try {
        doDelete();
    } catch (const std::exception &e) {
        ShowError(windowTitle(), QStringLiteral("删除") + entity, e);
        return false;
    }
    NotifyCallback(nullptr);
    close();
    return true;
}

bool TBaseForm::MaySave(int module, const TRecordState *state)
{
    return state && Rights::Has(module, state->Stored() ? pvModify : pvAdd);
}

int TBaseForm::SaveFirst(QString &message, const QString &entity, const QString &action, int module,
                         const TRecordState *state, bool unsavedInput)
{
    m_refusedField = nullptr;
    if (MaySave(module, state)) {
        QString reason;
        if (SaveRecord(reason) == 0)
            return 0;
        message = entity + QStringLiteral("保存失败！") + reason;
        return -1;
    }
    // Without the right to save, only what is stored may be acted on: the operator's unsaved
    // input would otherwise be printed or evaluated as if it were the record.
    if (!state || !state->Stored()) {
        message = entity + QStringLiteral("未保存，不能") + action + QStringLiteral("！");
        return -1;
    }
    if (unsavedInput) {
        message = entity + QStringLiteral("有未保存的修改，不能") + action + QStringLiteral("！");
        return -1;
    }
    return 0;
}

bool TBaseForm::SaveShowingResult()
{
    m_refusedField = nullptr;
    QString message;
    const int result = SaveRecord(message);
    ShowSaveResult(result, message);
    return result == 0;
}

bool TBaseForm::SavedWithMessageFor(const QString &entity, const QString &action, int module, const TRecordState *state,
                                    bool unsavedInput)
{
    if (MaySave(module, state))
        return SaveShowingResult();
    QString message;
    if (SaveFirst(message, entity, action, module, state, unsavedInput) == 0)
        return true;
    ShowResult(-1, message);
    return false;
}

bool TBaseForm::StepRecord(TClientDataSet *list, bool forward, QWidget *btnPre, QWidget *btnNext,
                           const std::function<void(TClientDataSet *)> &load)
{
    const bool open = list && list->Active() && list->RecordCount() > 0;
    const bool atEnd = !open || (forward ? list->RecNo() >= list->RecordCount() - 1 : m_rowIndex <= 1 || list->RecNo() <= 0);
    if (atEnd) {
        if (QWidget *button = forward ? btnNext : btnPre)
            button->setEnabled(false);
        return false;
    }
    if (forward)
        list->Next();
    else
        list->Prior();
    load(list);
    m_rowIndex += forward ? 1 : -1;
    if (QWidget *other = forward ? btnPre : btnNext)
        other->setEnabled(true);
    ApplyRights();
    return true;
}

void TBaseForm::PrintWithMessage(QWidget *printButton)
{
    if (printButton && !printButton->isEnabled())
        return;
    m_refusedField = nullptr;
    QString message;
    if (const int result = PrintRecord(message); result != 0 && !message.isEmpty())
        ShowResult(result, message);
}
