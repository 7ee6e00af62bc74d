#pragma once

#include "wBaseForm.h"

#include <QStringList>

class QBoxLayout;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QVBoxLayout;

//! A group of choices built for a questionnaire: the titled box (named after the control), the
//! exclusive button group whose ids are the choice positions, and the score label beside it.
struct TChoiceBlock
{
    QGroupBox *box = nullptr;
    QButtonGroup *group = nullptr;
    QLabel *score = nullptr;
};

//! The layout every questionnaire form shares: the questions on a tall panel inside a scroll box
//! (dragging the panel scrolls it, the wheel scrolls a page), and below it the result line, the
//! conclusion and the OK and Cancel buttons. OK closes only a complete questionnaire; otherwise the
//! form's incomplete message is shown and the form stays open.
class TQuestionnaireForm : public TBaseForm
{
    Q_OBJECT

public:
    TQuestionnaireForm(QWidget *owner, const QString &caption, const QString &incompleteMessage);

    QScrollArea *ScrollBox() const { return m_scrollBox; }
    QWidget *ItemPanel() const { return m_itemPanel; }

    //! Chooses position index of a button group without running its handlers; -1 chooses none.
    static void SelectChoice(QButtonGroup *group, int index);
    //! The chosen position of a group, -1 when none is chosen.
    static int Chosen(const QButtonGroup *group);
    //! A score as the labels show it: empty while unanswered (-1), otherwise the shortest form.
    static QString AnswerText(double value);
    //! A number with two decimals.
    static QString Fixed2(double value);

public Q_SLOTS:
    void btnOKClick();

protected:
    virtual bool IsComplete() const = 0;
    //! The control of the first question still without an answer, where OK's refusal leads;
    //! null when the form names none.
    virtual QWidget *FirstUnanswered() const { return nullptr; }
    //! The first choice of a group, where the focus goes to answer it.
    static QWidget *FirstChoice(const QButtonGroup *group);
    //! The answers shown on the form once it is on screen; runs once, when it is first shown.
    void FillControls() override {}

    //! A section heading in the style of the printed form.
    QLabel *AddHeading(QBoxLayout *into, const QString &text);
    //! A wrapped note in the muted colour of explanations.
    QLabel *AddNote(QBoxLayout *into, const QString &text);
    //! A plain label; named when a name is given.
    QLabel *NewLabel(const QString &text, const QString &name = {});
    //! A score label (bold, right of its question).
    QLabel *NewScoreLabel(const QString &name);
    //! A titled box of choices laid out in the given number of columns, with an optional score
    //! label; a read-only box shows a choice the form makes itself and ignores the mouse.
    TChoiceBlock AddChoices(QBoxLayout *into, const QString &name, const QString &caption,
                            const QStringList &options, int columns, const QString &scoreName = {},
                            bool readOnly = false);
    //! A whole-kilogram entry from 0 to max; a refused entry names it by the caption.
    QSpinBox *NewWeightSpin(const QString &name, int max, const QString &caption);
    //! Places a summary row (a caption, a value label) in a layout.
    QLabel *AddSummaryLine(QBoxLayout *into, const QString &caption, const QString &valueName);

    void ScrollToTop();
    //! "评价得分:%s" in the result line and the conclusion beside it.
    void ShowResult(double value, const QString &conclusion);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

    QVBoxLayout *m_items = nullptr; //!< the question panel's layout
    QLabel *lbResultValue = nullptr;
    QLabel *lblConclusion = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QBoxLayout *m_resultRow = nullptr; //!< the result line: caption, scores and the conclusion
    QBoxLayout *m_buttonRow = nullptr; //!< the row of OK and Cancel, for forms that add a note before them
    bool m_shown = false;

private:
    QScrollArea *m_scrollBox = nullptr;
    QWidget *m_itemPanel = nullptr;
    QString m_incompleteMessage;
    int m_dragY = 0;
    bool m_dragging = false;
};
