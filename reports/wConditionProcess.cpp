/*
 * Hosts a report's condition panels on a frameless form, one for each condition parsed from the
 * condition text, and collects their SQL, report variables and saved input state. The constructor
 * creates the panels with CreatePanel and stacks them top to bottom. Only then does it align every
 * input column after the widest caption, so all panels must exist before the alignment.
 * GetStatement asks each panel in order for its fragment and joins them, while Entries and
 * SetEntries read and write the same ordered list of input widgets.
 */
#include "wConditionProcess.h"

#include "uTConditionPanelManager.h"
#include "uTReportTemplate.h"
#include "uTControls.h"
#include "wConditionPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

#include <QResizeEvent>
#include <algorithm>

TfmConditionProcess::TfmConditionProcess(QWidget *parentControl, const QString &conditionText, const TConditionPanelManager *kinds)
    : TBaseForm(parentControl)
{
    setObjectName(QStringLiteral("fmConditionProcess"));
    setWindowTitle(QStringLiteral("输入查询参数"));
    setWindowFlags(Qt::Widget | Qt::FramelessWindowHint);
    // Without a given manager the shared ConditionPanelManager is used. If neither exists, the
    // form raises instead of being built.
    if (!kinds)
        kinds = ConditionPanelManager;
    if (!kinds)
        throw EReportError(QStringLiteral("查询条件类别尚未登记。"));
    int top = 0;
    int inputLeft = 0;
    // Each panel goes under the previous one: two panels of height 25 end with top at 50.
    for (const TConditionInfo &info : ParseReportConditions(conditionText)) {
        TConditionPanel *panel = CreatePanel(*kinds, info, this);
        panel->move(0, top);
        top += panel->height();
        m_panels.push_back(panel);
        // The caption room is measured here but applied only after the loop, once the widest
        // caption is known. SetInputLeft still keeps the column at 80 or more.
        inputLeft = std::max(inputLeft, panel->CaptionRoom());
    }
    // The inputs line up after the widest caption, each caption shown whole.
    for (TConditionPanel *panel : m_panels)
        panel->SetInputLeft(inputLeft);
    setMinimumHeight(top);
    FormCreate();
    FormResize();
}

TfmConditionProcess::~TfmConditionProcess() = default;

TSqlFragment TfmConditionProcess::GetStatement(int type) const
{
    QList<TSqlFragment> pieces;
    for (size_t i = 0; i < m_panels.size(); ++i)
        pieces << m_panels[i]->getConditionStatement(type, QStringLiteral("kvs_c%1").arg(i + 1));
    return JoinConditionFragments(pieces);
}

void TfmConditionProcess::CheckInput() const
{
    // The statements are built only so that any panel's Value can raise EReportError before a
    // query runs; the results are discarded.
    for (int type = 1; type <= 3; ++type)
        GetStatement(type);
}

QHash<QString, QString> TfmConditionProcess::ReportVariables() const
{
    QHash<QString, QString> out;
    for (const TConditionPanel *p : m_panels)
        if (!p->ConditionInfo().variable.isEmpty())
            out.insert(p->ConditionInfo().variable, p->DisplayValue());
    return out;
}

int TfmConditionProcess::ContentHeight() const
{
    int h = 0;
    for (const TConditionPanel *p : m_panels)
        h += p->height();
    return h;
}

void TfmConditionProcess::FormResize()
{
    for (TConditionPanel *p : m_panels)
        p->resize(width(), p->height());
}

void TfmConditionProcess::resizeEvent(QResizeEvent *event)
{
    TBaseForm::resizeEvent(event);
    FormResize();
}

QList<QWidget *> TfmConditionProcess::inputs() const
{
    QList<QWidget *> out;
    // The order is panel order, then each panel's child order. Entries and SetEntries rely on this
    // order being the same on save and on restore.
    for (const TConditionPanel *panel : m_panels)
        for (QWidget *w : panel->findChildren<QWidget *>())
            if (qobject_cast<QDateEdit *>(w) || qobject_cast<QCheckBox *>(w) || qobject_cast<QComboBox *>(w)
                || (qobject_cast<QLineEdit *>(w) && !qobject_cast<QComboBox *>(w->parentWidget())
                    && !qobject_cast<QAbstractSpinBox *>(w->parentWidget())))
                out << w; // the edit inside a date or a combo is the date's or the combo's
    return out;
}

QVariantList TfmConditionProcess::Entries() const
{
    QVariantList out;
    for (QWidget *w : inputs()) {
        // Each entry holds the widget's control tag plus fields that depend on the widget's type.
        QVariantMap entry{{QStringLiteral("tag"), ControlTag(w)}};
        if (auto *date = qobject_cast<QDateEdit *>(w))
            entry.insert(QStringLiteral("date"), date->date());
        else if (auto *check = qobject_cast<QCheckBox *>(w))
            entry.insert(QStringLiteral("checked"), check->isChecked());
        else if (auto *combo = qobject_cast<QComboBox *>(w))
            entry.insert({{QStringLiteral("index"), combo->currentIndex()}, {QStringLiteral("text"), combo->currentText()}});
        else if (auto *edit = qobject_cast<QLineEdit *>(w))
            entry.insert({{QStringLiteral("text"), edit->text()}, {QStringLiteral("modified"), edit->isModified()}});
        out << entry;
    }
    return out;
}

void TfmConditionProcess::SetEntries(const QVariantList &entries)
{
    const QList<QWidget *> all = inputs();
    // A list of a different length comes from another set of conditions, so nothing is restored.
    if (all.size() != entries.size())
        return;
    for (qsizetype i = 0; i < all.size(); ++i) {
        QWidget *w = all[i];
        const QVariantMap entry = entries[i].toMap();
        if (auto *date = qobject_cast<QDateEdit *>(w)) {
            date->setDate(entry.value(QStringLiteral("date")).toDate());
        } else if (auto *check = qobject_cast<QCheckBox *>(w)) {
            check->setChecked(entry.value(QStringLiteral("checked")).toBool());
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            // An index of -1 restores an empty selection, and an editable combo also gets its
            // typed text back.
            combo->setCurrentIndex(entry.value(QStringLiteral("index")).toInt());
            if (combo->isEditable())
                combo->setEditText(entry.value(QStringLiteral("text")).toString());
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            edit->setText(entry.value(QStringLiteral("text")).toString());
            // The modified flag is restored after setText, because setText itself resets it to
            // false.
            edit->setModified(entry.value(QStringLiteral("modified")).toBool());
        }
        // The key behind a code goes back last: showing the text may have cleared it.
        if (ControlTag(w) != entry.value(QStringLiteral("tag")).toInt())
            SetControlTag(w, entry.value(QStringLiteral("tag")).toInt());
    }
}
