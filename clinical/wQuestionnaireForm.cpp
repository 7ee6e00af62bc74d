/*
 * Builds the frame shared by the questionnaire dialogs: a scrolled panel whose layout m_items the
 * subclasses fill using the helpers (AddHeading, AddChoices, NewWeightSpin, AddSummaryLine), and a
 * result row and a button row beneath it. Subclasses decide completeness through IsComplete and
 * FirstUnanswered. OK accepts only a complete form; otherwise it refuses at the first unanswered
 * control with the message given at construction. The form's answers are filled in through
 * FillControls once, on the first showEvent. An event filter on the panel and the viewport turns
 * mouse drags and wheel steps into scrolling.
 */
#include "wQuestionnaireForm.h"

#include "uTMessages.h"
#include "uTQuestionnaire.h"
#include "wFormEntry.h"
#include "wTvxInputs.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>

TQuestionnaireForm::TQuestionnaireForm(QWidget *owner, const QString &caption, const QString &incompleteMessage)
    : TBaseForm(owner), m_incompleteMessage(incompleteMessage)
{
    setWindowTitle(caption);
    resize(760, 640);

    auto *outer = new QVBoxLayout(this);
    m_scrollBox = new QScrollArea(this);
    m_scrollBox->setObjectName(QStringLiteral("ScrollBox1"));
    m_scrollBox->setWidgetResizable(true);
    m_scrollBox->setFrameShape(QFrame::StyledPanel);
    // The panel is created without a parent; setWidget hands it to the scroll area, and
    // widgetResizable makes its width follow the viewport.
    m_itemPanel = new QWidget;
    m_itemPanel->setObjectName(QStringLiteral("plItem"));
    m_itemPanel->setCursor(Qt::SizeVerCursor);
    m_itemPanel->setAutoFillBackground(true);
    m_items = new QVBoxLayout(m_itemPanel);
    m_items->setSpacing(8);
    m_scrollBox->setWidget(m_itemPanel);
    outer->addWidget(m_scrollBox, 1);
    // The panel's filter drives drag scrolling and the viewport's filter handles the wheel; both
    // land in eventFilter below.
    m_itemPanel->installEventFilter(this);
    m_scrollBox->viewport()->installEventFilter(this);

    auto *bottom = new QHBoxLayout;
    // Kept so that subclasses can add their own scores to the result line.
    m_resultRow = bottom;
    auto *resultCaption = new QLabel(QStringLiteral("评价结果："), this);
    lbResultValue = NewLabel({}, QStringLiteral("lbResultValue"));
    lblConclusion = NewLabel({}, QStringLiteral("lblConclusion"));
    QFont strong = lblConclusion->font();
    strong.setBold(true);
    strong.setPixelSize(14);
    lblConclusion->setFont(strong);
    lblConclusion->setStyleSheet(QStringLiteral("color:#c0392b;"));
    lblConclusion->setWordWrap(true);
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    MarkEnterStep(btnOK);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    bottom->addWidget(resultCaption);
    bottom->addWidget(lbResultValue);
    bottom->addSpacing(12);
    bottom->addWidget(lblConclusion, 1);
    outer->addLayout(bottom);
    // The buttons have a row of their own, so that a long result line never squeezes the
    // conclusion into a narrow column.
    m_buttonRow = new QHBoxLayout;
    m_buttonRow->addStretch(1);
    m_buttonRow->addWidget(btnOK);
    m_buttonRow->addWidget(btnCancel);
    outer->addLayout(m_buttonRow);
    connect(btnOK, &QPushButton::clicked, this, Guarded(this, &TQuestionnaireForm::btnOKClick));
    // Cancel closes without any completeness check.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TQuestionnaireForm::SelectChoice(QButtonGroup *group, int index)
{
    const QList<QAbstractButton *> buttons = group->buttons();
    // Blocking both the group and each button keeps the clicked and toggled handlers from running.
    // With index -1 no id matches, so every button ends unchecked, which works only while
    // exclusivity is switched off.
    const QSignalBlocker blockGroup(group);
    const bool exclusive = group->exclusive();
    group->setExclusive(false); // an exclusive group cannot be cleared otherwise
    for (QAbstractButton *b : buttons) {
        const QSignalBlocker blockButton(b);
        b->setChecked(group->id(b) == index);
    }
    group->setExclusive(exclusive);
}

int TQuestionnaireForm::Chosen(const QButtonGroup *group)
{
    // The ids are the positions assigned in AddChoices, and the result is -1 when nothing is
    // checked.
    return group->checkedId();
}

QString TQuestionnaireForm::AnswerText(double value)
{
    // -1 is the unanswered marker; any other value, zero included, is formatted by ScoreText.
    return value == -1 ? QString() : ScoreText(value);
}

QString TQuestionnaireForm::Fixed2(double value)
{
    // For example, 3.456 becomes "3.46" and 2 becomes "2.00".
    return QString::number(value, 'f', 2);
}

void TQuestionnaireForm::btnOKClick()
{
    if (IsComplete()) {
        accept();
        return;
    }
    // FirstUnanswered may return null when a subclass names no control.
    RefuseAt(FirstUnanswered(), TMessageSink::Kind::Information, QStringLiteral("提示"), m_incompleteMessage);
}

QWidget *TQuestionnaireForm::FirstChoice(const QButtonGroup *group)
{
    // The buttons come back in the order they were added, so this is position 0 of an AddChoices
    // group; a null or empty group gives null.
    return group && !group->buttons().isEmpty() ? group->buttons().constFirst() : nullptr;
}

QLabel *TQuestionnaireForm::AddHeading(QBoxLayout *into, const QString &text)
{
    auto *label = new QLabel(text);
    QFont f = label->font();
    f.setBold(true);
    f.setPixelSize(14);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("background:#dfe9f5; color:#1f3b63; padding:4px 6px;"));
    into->addWidget(label);
    return label;
}

QLabel *TQuestionnaireForm::AddNote(QBoxLayout *into, const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color:#6b6b6b;"));
    into->addWidget(label);
    return label;
}

QLabel *TQuestionnaireForm::NewLabel(const QString &text, const QString &name)
{
    auto *label = new QLabel(text);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

QLabel *TQuestionnaireForm::NewScoreLabel(const QString &name)
{
    auto *label = NewLabel({}, name);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color:#1a5fb4;"));
    label->setMinimumWidth(28);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

TChoiceBlock TQuestionnaireForm::AddChoices(QBoxLayout *into, const QString &name, const QString &caption,
                                            const QStringList &options, int columns, const QString &scoreName,
                                            bool readOnly)
{
    TChoiceBlock block;
    block.box = new QGroupBox(caption);
    block.box->setObjectName(name);
    // The group is parented to the box, so it is destroyed with it, and each button's id is its
    // position in options.
    block.group = new QButtonGroup(block.box);
    block.group->setObjectName(name + QStringLiteral("Group"));
    auto *row = new QHBoxLayout(block.box);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(18);
    for (int i = 0; i < options.size(); ++i) {
        auto *button = new QRadioButton(options.at(i));
        block.group->addButton(button, i);
        // Options fill the grid row by row. With five options in two columns they land at (0,0),
        // (0,1), (1,0), (1,1) and (2,0). columns must be at least 1.
        grid->addWidget(button, i / columns, i % columns);
        if (readOnly)
            ShowReadOnly(button);
    }
    row->addLayout(grid, 1);
    // Without a score name, block.score stays null.
    if (!scoreName.isEmpty()) {
        row->addWidget(new QLabel(QStringLiteral("得分：")), 0, Qt::AlignRight | Qt::AlignVCenter);
        block.score = NewScoreLabel(scoreName);
        row->addWidget(block.score, 0, Qt::AlignVCenter);
    }
    into->addWidget(block.box);
    return block;
}

QSpinBox *TQuestionnaireForm::NewWeightSpin(const QString &name, int max, const QString &caption)
{
    auto *spin = new TvxSpinEdit;
    spin->SetCaption(caption, QStringLiteral("kg"));
    spin->setObjectName(name);
    // Whole numbers only, from 0 to max inclusive.
    spin->setRange(0, max);
    spin->setMinimumWidth(70);
    spin->setAlignment(Qt::AlignRight);
    return spin;
}

QLabel *TQuestionnaireForm::AddSummaryLine(QBoxLayout *into, const QString &caption, const QString &valueName)
{
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(caption);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    row->addWidget(label);
    QLabel *value = NewScoreLabel(valueName);
    // Overrides NewScoreLabel's right alignment, so the value sits just after its caption.
    value->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(value);
    row->addStretch(1);
    into->addLayout(row);
    return value;
}

void TQuestionnaireForm::ScrollToTop()
{
    m_scrollBox->verticalScrollBar()->setValue(0);
}

void TQuestionnaireForm::ShowResult(double value, const QString &conclusion)
{
    lbResultValue->setText(QStringLiteral("评价得分:%1").arg(ScoreText(value)));
    lblConclusion->setText(conclusion);
}

bool TQuestionnaireForm::eventFilter(QObject *watched, QEvent *event)
{
    QScrollBar *bar = m_scrollBox ? m_scrollBox->verticalScrollBar() : nullptr;
    // Both filters may fire before the scroll box is usable, so nothing happens without a scroll
    // bar.
    if (bar && watched == m_itemPanel) {
        // Dragging the panel itself moves the questions like a sheet of paper.
        auto *mouse = static_cast<QMouseEvent *>(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse->button() == Qt::LeftButton) {
                m_dragging = true;
                // Global coordinates are used because the panel itself moves under the cursor as
                // it scrolls, and local positions would drift.
                m_dragY = int(mouse->globalPosition().y());
            }
            break;
        case QEvent::MouseMove:
            if (m_dragging) {
                const int y = int(mouse->globalPosition().y());
                // Moving the mouse up raises the bar's value by the distance travelled. For
                // example, going from y 300 to y 280 adds 20, so the content follows the hand.
                bar->setValue(bar->value() + m_dragY - y);
                m_dragY = y;
            }
            break;
        case QEvent::MouseButtonRelease:
            // Any button's release ends the drag.
            m_dragging = false;
            break;
        default:
            break;
        }
    } else if (bar && watched == m_scrollBox->viewport() && event->type() == QEvent::Wheel) {
        // One wheel step turns a page of questions.
        const auto *wheel = static_cast<QWheelEvent *>(event);
        // A positive or zero delta pages up, and a negative one pages down. Returning true keeps
        // the scroll area from also scrolling by its own step.
        bar->triggerAction(wheel->angleDelta().y() >= 0 ? QAbstractSlider::SliderPageStepSub
                                                        : QAbstractSlider::SliderPageStepAdd);
        return true;
    }
    // Mouse events on the panel are not consumed and continue to the base handler.
    return TBaseForm::eventFilter(watched, event);
}

void TQuestionnaireForm::showEvent(QShowEvent *event)
{
    TBaseForm::showEvent(event);
    // m_shown makes the fill run only on the first show, so showing the form again does not
    // overwrite answers the operator changed.
    if (m_shown)
        return;
    m_shown = true;
    RunGuarded(this, [this] { FillControls(); });
}
