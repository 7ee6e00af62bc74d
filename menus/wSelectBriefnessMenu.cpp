/*
 * Picks one one-day menu in a modal dialog. Each page change reopens the manager's list with that
 * page's query and then runs the filter. The filter loads into the grid only the records Accepts
 * lets through. m_opened records whether the last open worked; when it did not, the filter clears
 * the grid. OK reads the ID cell of the current row, loads that menu into the caller's object and
 * closes only when the object ends with an ID of 0 or more.
 */
#include "wSelectBriefnessMenu.h"
#include "ui_wSelectBriefnessMenu.h"

#include "uTBriefnessMenu.h"
#include "uTMessages.h"
#include "uTPinyin.h"
#include "uTSession.h"
#include "uTvxEngine.h"
#include "wTvxStringGrid.h"
#include "wFormEntry.h"

namespace {
// Grid key of the column that holds the menu's ID, read on OK.
const QString kKey = QStringLiteral("@cBM_ID");
} // namespace

TfmSelectBriefnessMenu::TfmSelectBriefnessMenu(QWidget *owner, int patientKey, TBriefnessMenu *menu)
    : TBaseForm(owner), ui(std::make_unique<Ui::TfmSelectBriefnessMenu>()), m_menu(menu), m_patientKey(patientKey)
{
    ui->setupUi(this);
    MarkEnterStep(ui->btnOK);
    // With no current engine m_manager stays null; every page change then returns early and the
    // filter only clears the grid.
    if (TvxEngine *engine = TvxEngine::Current())
        m_manager = engine->NewObject<TBriefnessMenuManager>();
    ui->grdBriefnessList->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, Guarded(this, &TfmSelectBriefnessMenu::PageControl1Change));
    connect(ui->edtCode, &QLineEdit::textChanged, this, Guarded(this, &TfmSelectBriefnessMenu::edtCodeChange));
    connect(ui->edtName, &QLineEdit::textChanged, this, Guarded(this, &TfmSelectBriefnessMenu::edtCodeChange));
    connect(ui->btnOK, &QPushButton::clicked, this, Guarded(this, &TfmSelectBriefnessMenu::btnOKClick));
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->grdBriefnessList, &QAbstractItemView::doubleClicked, this, Guarded(this, &TfmSelectBriefnessMenu::btnOKClick));
    FormCreate();
    InitForm();
}

TfmSelectBriefnessMenu::~TfmSelectBriefnessMenu() = default;

void TfmSelectBriefnessMenu::InitForm()
{
    TBaseForm::InitForm();
    const QStringList columns = {QStringLiteral("编号=cBMCode,90"),      QStringLiteral("食谱名称=cSpmc,200"),
                                 QStringLiteral("全天总费用=@cQtzfy,100"), QStringLiteral("操作人=cOperator,100"),
                                 QStringLiteral("操作时间=cOperatorDatetime,120"), QStringLiteral("ID=@cBM_ID,100")};
    ui->grdBriefnessList->SetColCount(int(columns.size()) + 1);
    ui->grdBriefnessList->SetColumnSpecs(columns);
    // Without a patient the patient page is removed before the first open, so it can never be
    // chosen.
    if (m_patientKey < 0)
        ui->PageControl1->removeTab(ui->PageControl1->indexOf(ui->tsPatient));
    ui->PageControl1->setCurrentIndex(0);
    // Called directly because setCurrentIndex emits currentChanged only when the index actually
    // changes.
    PageControl1Change();
}

void TfmSelectBriefnessMenu::PageControl1Change()
{
    // Cleared first so that an early return or a failed open leaves the filter clearing the grid.
    m_opened = false;
    // Clearing the edits would emit textChanged and run the filter on the previous page's list;
    // the blockers keep it to the one run at the end.
    const QSignalBlocker code(ui->edtCode);
    const QSignalBlocker name(ui->edtName);
    ui->edtCode->clear();
    ui->edtName->clear();
    if (!m_manager)
        return;
    TBriefnessMenus *list = m_manager->List();
    QWidget *page = ui->PageControl1->currentWidget();
    int result = -1;
    if (page == ui->tsCommon) {
        result = list->OpenGeneral();
    } else if (page == ui->tsCustom) {
        result = list->OpenPatientMenus();
    } else if (page == ui->tsMy) {
        // The operator's own menus are those the operator last changed or created, both matched
        // against the same person key.
        const int person = CurrentOperator(m_manager->Connection()).personKey;
        list->SetFilter(TSqlCondition(QStringLiteral("(TBriefnessMenu.cOperatorID = :person OR TBriefnessMenu.cCreatorID = :person)"),
                                      {{QStringLiteral("person"), person}}));
        result = list->Open();
    } else if (page == ui->tsPatient) {
        result = list->OpenByPatient(m_patientKey);
    }
    // Only a result of 0 counts as opened.
    m_opened = result == 0;
    if (!m_opened) {
        ShowListFailure(ui->grdBriefnessList, QStringLiteral("查询一日食谱"), list->OpenError());
        return;
    }
    edtCodeChange();
}

bool TfmSelectBriefnessMenu::Accepts(const QString &code, const QString &name, const QString &rowCode, const QString &rowName)
{
    // Both edits are trimmed and upper-cased, and the code is matched anywhere in the row code:
    // code " ab " is compared as "AB" and passes a row code "XAB1".
    const QString c = code.trimmed().toUpper();
    const QString n = name.trimmed().toUpper();
    // The row name and its initials are joined into one text, so the name edit matches either of
    // them.
    const QString nameText = rowName.trimmed().toUpper() + GetPinyinInitials(rowName.trimmed()).toUpper();
    return (c.isEmpty() || rowCode.trimmed().toUpper().contains(c)) && (n.isEmpty() || nameText.contains(n));
}

void TfmSelectBriefnessMenu::edtCodeChange()
{
    TvxStringGrid *grid = ui->grdBriefnessList;
    if (!m_opened) {
        grid->ClearCells();
        return;
    }
    TClientDataSet *rows = m_manager->List()->DataSet();
    const int codeField = rows->FieldIndex(QStringLiteral("cBMCode"));
    const int nameField = rows->FieldIndex(QStringLiteral("cSpmc"));
    QList<int> accepted;
    for (int r = 0; r < rows->RecordCount(); ++r)
        if (Accepts(ui->edtCode->text(), ui->edtName->text(), rows->Value(r, codeField).toString(), rows->Value(r, nameField).toString()))
            accepted.append(r);
    grid->LoadRowsFromDataSet(rows, accepted, true);
}

void TfmSelectBriefnessMenu::btnOKClick()
{
    if (!m_menu)
        return;
    m_menu->Clear();
    TvxStringGrid *grid = ui->grdBriefnessList;
    const int row = grid->Row();
    bool ok = false;
    // Row 0 and the last row are never read as records; a key cell that does not parse as an
    // integer leaves ok false, and then the menu is not loaded.
    const int key = row > 0 && row < grid->RowCount() - 1 ? grid->GetCellByKey(kKey, row).trimmed().toInt(&ok) : 0;
    if (ok) {
        m_menu->SetID(key);
        m_menu->Load();
    }
    // With no key read, this ID is whatever Clear left; a negative one keeps the dialog open with
    // a notice on the grid.
    if (m_menu->ID() < 0) {
        RefuseAt(ui->grdBriefnessList, TMessageSink::Kind::Information, windowTitle(), QStringLiteral("请选择食谱。"));
        return;
    }
    accept();
}
