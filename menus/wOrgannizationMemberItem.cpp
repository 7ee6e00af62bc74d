/*
 * Edits one member group in a small dialog: sex, age, activity level and head count. A change of
 * sex or age queries the DRIs manager again, so the activity combo offers only the levels stored
 * for that sex and age band. ReadControls writes the controls into the member passed in, Validate
 * reports the first bad field by its caption, and SaveRefused moves the focus to that field.
 */
#include "wOrgannizationMemberItem.h"

#include "uTDRIs.h"
#include "uTMessages.h"
#include "uTOrganzitionMember.h"
#include "uTvxEngine.h"
#include "wExchange.h"
#include "wTvxInputs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

TfmOrgannizationMemberItem::TfmOrgannizationMemberItem(QWidget *owner, TDataObjectRoot *member, TEditorCallback callback,
                                                       int rowIndex)
    : TDetailLineForm(owner, member, std::move(callback), rowIndex), m_member(dynamic_cast<TOrganzitionMember *>(member))
{
    setObjectName(QStringLiteral("TfmOrgannizationMemberItem"));
    setWindowTitle(QStringLiteral("团体成员"));
    if (TvxEngine *engine = TvxEngine::Current())
        m_dris = engine->NewObject<TDRIsManager>();
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    cbbSex = new QComboBox(this);
    cbbSex->setObjectName(QStringLiteral("cbbSex"));
    // Sex is stored as combo index + 1: the first item gives 1, the second 2.
    cbbSex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    form->addRow(QStringLiteral("性别"), cbbSex);
    // Whole numbers typed as typed: a click into the 0 selects it, and what the range cannot
    // take is refused aloud.
    auto *age = new TvxSpinEdit(this);
    age->SetCaption(QStringLiteral("年龄"));
    edtAge = age;
    edtAge->setObjectName(QStringLiteral("edtAge"));
    edtAge->setRange(0, 300);
    form->addRow(QStringLiteral("年龄"), edtAge);
    cbbPAL = new QComboBox(this);
    cbbPAL->setObjectName(QStringLiteral("cbbPAL"));
    cbbPAL->addItems({QStringLiteral("轻"), QStringLiteral("中"), QStringLiteral("重"), QStringLiteral("无")});
    form->addRow(QStringLiteral("体力活动"), cbbPAL);
    auto *count = new TvxSpinEdit(this);
    count->SetCaption(QStringLiteral("人数"));
    edtNum = count;
    edtNum->setObjectName(QStringLiteral("edtNum"));
    edtNum->setRange(0, 300);
    form->addRow(QStringLiteral("人数"), edtNum);

    AddLineButtons(layout);
    resize(320, 180);

    // Sex and age changes rebuild the activity list, while activity and head count changes only
    // refresh the save action.
    connect(cbbSex, &QComboBox::currentIndexChanged, this, Guarded(this, &TfmOrgannizationMemberItem::edtAgeChange));
    connect(edtAge, &QSpinBox::valueChanged, this, Guarded(this, &TfmOrgannizationMemberItem::edtAgeChange));
    connect(cbbPAL, &QComboBox::currentIndexChanged, this, Guarded(this, &TDetailLineForm::actSaveUpdate));
    connect(edtNum, &QSpinBox::valueChanged, this, Guarded(this, &TDetailLineForm::actSaveUpdate));
    FormCreate();
    InitForm();
}

TfmOrgannizationMemberItem::~TfmOrgannizationMemberItem() = default;

void TfmOrgannizationMemberItem::InitForm()
{
    TBaseForm::InitForm();
    // A new line (negative row index) starts from sex 1, age 0 and head count 0.
    if (m_member && RowIndex() < 0) {
        m_member->SetSex(1);
        m_member->SetAge(0);
        m_member->SetNum(0);
    }
    FillControls();
    actDeleteUpdate();
}

void TfmOrgannizationMemberItem::FillControls()
{
    if (!m_member)
        return;
    {
        // Blocking signals keeps edtAgeChange from firing for each value; it runs once, right
        // after both are set, so the activity list fits them before the stored level is looked up.
        const QSignalBlocker sex(cbbSex);
        const QSignalBlocker age(edtAge);
        cbbSex->setCurrentIndex(cbbSex->findText(m_member->GetSexText()));
        edtAge->setValue(m_member->cAge());
    }
    edtAgeChange();
    // A stored level that is not offered gives index -1, so nothing is selected, and Validate
    // refuses that while the list has items.
    cbbPAL->setCurrentIndex(cbbPAL->findText(m_member->cPAL().trimmed()));
    edtNum->setValue(m_member->cNum());
    actSaveUpdate();
}

void TfmOrgannizationMemberItem::ReadControls()
{
    if (!m_member)
        return;
    m_member->SetSex(cbbSex->currentIndex() + 1);
    m_member->SetAge(edtAge->value());
    m_member->SetPAL(cbbPAL->currentIndex() >= 0 ? cbbPAL->currentText() : QString());
    m_member->SetNum(edtNum->value());
}

void TfmOrgannizationMemberItem::edtAgeChange()
{
    const QString remembered = cbbPAL->currentText();
    // A result of 0 from OpenByTypeAge is taken as success; any other result leaves the activity
    // list as it was.
    if (m_dris && m_dris->OpenByTypeAge(cbbSex->currentIndex() + 1, edtAge->value()) == 0) {
        const QSignalBlocker block(cbbPAL);
        cbbPAL->clear();
        TClientDataSet *rows = m_dris->DRIss()->DataSet();
        // The band of the age is the greatest lower bound; a band below 1 year is no band yet.
        int band = -1;
        bool first = true;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            const int ageMin = rows->FieldByName(QStringLiteral("cAge_min")).AsInteger();
            // Rows are taken until cAge_min changes after a band of at least 1. With cAge_min 0,
            // 18, 18, 50, the band goes from 0 to 18, the third row matches and the fourth breaks
            // the loop; levels from the first three rows are offered.
            if (first || band < 1)
                band = ageMin;
            else if (ageMin != band)
                break;
            first = false;
            const QString pal = rows->FieldByName(QStringLiteral("cPAL")).AsString().trimmed();
            // Blank levels and levels already in the combo are skipped.
            if (!pal.isEmpty() && cbbPAL->findText(pal) < 0)
                cbbPAL->addItem(pal);
        }
        rows->Close();
        cbbPAL->setEnabled(cbbPAL->count() > 0);
        // The earlier choice is kept if it is still offered; otherwise nothing is selected.
        cbbPAL->setCurrentIndex(cbbPAL->findText(remembered));
    }
    actSaveUpdate();
}

QString TfmOrgannizationMemberItem::Validate() const
{
    if (cbbSex->currentText().trimmed().isEmpty())
        return QStringLiteral("<性别>不允许是空值！");
    // An age or head count of 0 is refused, since 0 is what a new line starts with.
    if (edtAge->value() <= 0)
        return QStringLiteral("<年龄>不允许是空值！");
    // An activity level is required only when the list offers one.
    if (cbbPAL->count() > 0 && cbbPAL->currentIndex() < 0)
        return QStringLiteral("<体力活动>需要选择！");
    if (edtNum->value() <= 0)
        return QStringLiteral("<人数>不允许是空值！");
    return QString();
}

TDataObjectRoot *TfmOrgannizationMemberItem::Line() const
{
    // Returns the edited member for the detail-line form to work on.
    return m_member;
}

void TfmOrgannizationMemberItem::SaveRefused(const QString &problem)
{
    // Each rule in Validate names its field first; the field is entered as by Tab, its value
    // selected to be typed over.
    const QList<QPair<QString, QWidget *>> fields{{QStringLiteral("<性别>"), cbbSex},
                                                 {QStringLiteral("<年龄>"), edtAge},
                                                 {QStringLiteral("<体力活动>"), cbbPAL},
                                                 {QStringLiteral("<人数>"), edtNum}};
    // The captions must match the ones Validate puts at the start of its messages; a problem that
    // matches no caption leaves the focus where it is.
    for (const auto &[caption, field] : fields)
        if (problem.startsWith(caption)) {
            field->setFocus(Qt::TabFocusReason);
            return;
        }
}
