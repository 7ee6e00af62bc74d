/*
 * Builds and runs the SGA dialog: one row of radio buttons per item from SGA::Items(), a floating
 * panel with the grading legend, and an OK that closes the dialog only once every item has a
 * grade. A click in any item group re-reads every group into m_score, which supplies the counts
 * shown in lbInfo and the conclusion shown in lbResult. Execute returns that label's text after
 * OK. The constructor must build all the widgets before FormCreate runs, because InitForm clears
 * both labels and hides the legend.
 */
#include "wfmSGA.h"

#include "uTMessages.h"
#include "wFormEntry.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Creates an unparented label whose font is a bold copy of its default font; the layout the caller
// adds it to takes it over.
QLabel *BoldLabel(const QString &text)
{
    auto *label = new QLabel(text);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}
} // namespace

TfmSGA::TfmSGA(QWidget *owner) : TBaseForm(owner)
{
    setObjectName(QStringLiteral("fmSGA"));
    setWindowTitle(QStringLiteral("SGA评定"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(700, 520);
    auto *outer = new QVBoxLayout(this);
    QLabel *title = BoldLabel(QStringLiteral("SGA主要内容和评定标准"));
    title->setAlignment(Qt::AlignCenter);
    QFont tf = title->font();
    tf.setPixelSize(16);
    title->setFont(tf);
    outer->addWidget(title);

    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("plItems"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(panel);
    grid->setHorizontalSpacing(16);
    const QStringList heads{QStringLiteral("指标"), QStringLiteral("A级"), QStringLiteral("B级"), QStringLiteral("C级")};
    for (int c = 0; c < heads.size(); ++c)
        grid->addWidget(BoldLabel(heads.at(c)), 0, c);
    // Each item takes grid row item + 1, below the header row. Each grade's button uses the grade
    // index as its group id and sits in column grade + 1, so checkedId later gives 0, 1 or 2 for
    // the A, B and C columns, or -1 when nothing is checked.
    for (int item = 0; item < SGA::ItemCount; ++item) {
        const TQuestion &q = SGA::Items().at(item);
        grid->addWidget(new QLabel(q.caption), item + 1, 0);
        auto *group = new QButtonGroup(panel);
        group->setObjectName(QStringLiteral("RadioGroup%1").arg(item + 1));
        for (int grade = 0; grade < q.options.size(); ++grade) {
            auto *rb = new QRadioButton(q.options.at(grade));
            rb->setObjectName(QStringLiteral("RadioGroup%1_%2").arg(item + 1).arg(grade));
            group->addButton(rb, grade);
            grid->addWidget(rb, item + 1, grade + 1);
        }
        m_groups << group;
        // A click in any group runs the full re-read rather than updating just that item, so the
        // counts never depend on which group fired.
        connect(group, &QButtonGroup::idClicked, this, Guarded(this, &TfmSGA::CheckSelectItem));
    }
    outer->addWidget(panel);

    auto *note = new QLabel(QStringLiteral("注：\n1.应激反应：疾病或创伤会对病人产生应激反应，如大面积烧伤、高烧或大量出血属于高应激反应；\n"
                                           "2.长期发热、慢性腹泻等为重度应激反应；3.长期低烧或恶性肿瘤为低应激反应"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color:#6b6b6b;"));
    outer->addWidget(note);
    lbInfo = new QLabel;
    lbInfo->setObjectName(QStringLiteral("lbInfo"));
    outer->addWidget(lbInfo);
    outer->addStretch(1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("评价结果：")));
    lbResult = BoldLabel({});
    lbResult->setObjectName(QStringLiteral("lbResult"));
    lbResult->setStyleSheet(QStringLiteral("color:#c0392b;"));
    bottom->addWidget(lbResult, 1);
    auto *btnStandard = new QPushButton(QStringLiteral("评定标准"));
    btnStandard->setObjectName(QStringLiteral("btnStandard"));
    auto *btnOK = new QPushButton(QStringLiteral("确定"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    MarkEnterStep(btnOK);
    auto *btnCancel = new QPushButton(QStringLiteral("取消"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    bottom->addWidget(btnStandard);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    outer->addLayout(bottom);
    connect(btnStandard, &QPushButton::clicked, this, Guarded(this, &TfmSGA::btnStandardClick));
    connect(btnOK, &QPushButton::clicked, this, Guarded(this, &TfmSGA::btnOKClick));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The legend floats over the form, outside the layout.
    plStandard = new QFrame(this);
    plStandard->setObjectName(QStringLiteral("plStandard"));
    plStandard->setFrameShape(QFrame::Box);
    plStandard->setAutoFillBackground(true);
    plStandard->setStyleSheet(QStringLiteral("QFrame#plStandard { background:#fffbe6; border:1px solid #c9a227; }"));
    auto *legend = new QVBoxLayout(plStandard);
    auto *legendHead = new QHBoxLayout;
    legendHead->addWidget(BoldLabel(QStringLiteral("评定标准")), 1);
    auto *close = new QPushButton(QStringLiteral("×"));
    close->setObjectName(QStringLiteral("btnplStandardClose"));
    close->setFlat(true);
    close->setFixedWidth(24);
    legendHead->addWidget(close);
    legend->addLayout(legendHead);
    for (const char *line : {"5项属于C级，为重度营养不良，", "5项属于“B级＋C级”为中度营养不良，",
                             "B级个数＋C级个数小于5项，为营养状况正常"})
        legend->addWidget(new QLabel(QString::fromUtf8(line)));
    // Sizes the panel to its labels now; btnStandardClick sizes it again each time it is shown.
    plStandard->adjustSize();
    connect(close, &QPushButton::clicked, this, Guarded(this, &TfmSGA::btnplStandardCloseClick));

    // Called last, because InitForm touches lbInfo, lbResult and plStandard, which exist only from
    // this point on.
    FormCreate();
}

QString TfmSGA::Execute(QWidget *owner)
{
    TfmSGA form(owner);
    // The form lives on the stack, so its label can still be read after exec returns; Cancel or
    // closing the window yields an empty text.
    return form.exec() == QDialog::Accepted ? form.Conclusion() : QString();
}

void TfmSGA::FormCreate()
{
    TBaseForm::FormCreate();
    InitForm();
}

void TfmSGA::InitForm()
{
    lbInfo->clear();
    lbResult->clear();
    plStandard->hide();
}

QString TfmSGA::Conclusion() const
{
    // This is whatever CheckSelectItem last put into lbResult, so it stays empty until an item is
    // clicked or OK is pressed.
    return lbResult->text().trimmed();
}

void TfmSGA::CheckSelectItem()
{
    // A group with no checked button passes -1, so m_score always reflects the current state of
    // every group.
    for (int item = 0; item < m_groups.size(); ++item)
        m_score.Select(item, m_groups.at(item)->checkedId());
    lbInfo->setText(QStringLiteral("已评测%1项。其中%2项属于A级，%3项属于B级，%4项属于C级。")
                        .arg(m_score.Answered())
                        .arg(m_score.GradeCount(0))
                        .arg(m_score.GradeCount(1))
                        .arg(m_score.GradeCount(2)));
    // Green text once every item has a grade, red while any item is still open.
    lbInfo->setStyleSheet(m_score.IsComplete() ? QStringLiteral("color:#17703c;") : QStringLiteral("color:#c0392b;"));
    lbResult->setText(m_score.Conclusion());
}

void TfmSGA::btnOKClick()
{
    // Re-reads the groups first, so the decision never rests on a stale score.
    CheckSelectItem();
    if (m_score.IsComplete()) {
        accept();
        return;
    }
    // The refusal leads to the first item still without a grade.
    const auto open = std::find_if(m_groups.cbegin(), m_groups.cend(),
                                   [](const QButtonGroup *group) { return !group->checkedButton(); });
    // The first button of the first open group is handed to RefuseAt; first is nullptr when no
    // open group is found or that group has no buttons.
    QWidget *first = open != m_groups.cend() && !(*open)->buttons().isEmpty() ? (*open)->buttons().constFirst() : nullptr;
    RefuseAt(first, TMessageSink::Kind::Information, QStringLiteral("提示"), QStringLiteral("SGA评价还没有完成。"));
}

void TfmSGA::btnStandardClick()
{
    // Sizes the panel before centring it over the form: a 700 by 520 form and a 300 by 100 panel
    // give (200, 210). raise then puts it above the sibling widgets it overlaps.
    plStandard->adjustSize();
    plStandard->move(qRound((width() - plStandard->width()) / 2.0), qRound((height() - plStandard->height()) / 2.0));
    plStandard->raise();
    plStandard->show();
}

void TfmSGA::btnplStandardCloseClick()
{
    plStandard->hide();
}
