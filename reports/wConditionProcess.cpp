#include "wConditionProcess.h"

#include "uTConditionPanelManager.h"
#include "uTReportTemplate.h"
#include "wConditionPanel.h"

#include <QResizeEvent>
#include <algorithm>

TfmConditionProcess::TfmConditionProcess(QWidget *parentControl, const QString &conditionText, const TConditionPanelManager *kinds)
    : TBaseForm(parentControl)
{
    setObjectName(QStringLiteral("fmConditionProcess"));
    setWindowTitle(QStringLiteral("输入查询参数"));
    setWindowFlags(Qt::Widget | Qt::FramelessWindowHint);
    if (!kinds)
        kinds = ConditionPanelManager;
    if (!kinds)
        throw EReportError(QStringLiteral("查询条件类别尚未登记。"));
    int top = 0;
    int inputLeft = 0;
    for (const TConditionInfo &info : ParseReportConditions(conditionText)) {
        TConditionPanel *panel = CreatePanel(*kinds, info, this);
        panel->move(0, top);
        top += panel->height();
        m_panels.push_back(panel);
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
