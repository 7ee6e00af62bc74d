/*
 * Picks one standard recipe in a modal dialog. LoadRecipes opens the recipes through a new
 * TRecipeManager and keeps a pointer to its data set in m_rows. The filter then loads into the
 * grid only the records Accepts lets through. OK copies the current row's code, name and ID cell
 * into the recipe given by SetRecipe, and closes only when the ID parsed.
 */
#include "wSelectRecipe.h"
#include "ui_wSelectRecipe.h"

#include "uTMessages.h"
#include "uTRecipe.h"
#include "uTvxEngine.h"
#include "wTvxStringGrid.h"
#include "wFormEntry.h"

namespace {
// Grid key of the recipe's ID column, read on OK.
const QString kKey = QStringLiteral("@cRID");
} // namespace

TfmSelectRecipe::TfmSelectRecipe(QWidget *owner) : TBaseForm(owner), ui(std::make_unique<Ui::TfmSelectRecipe>())
{
    ui->setupUi(this);
    MarkEnterStep(ui->btnOK);
    ui->grdSelectRecipe->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(ui->edtCode, &QLineEdit::textChanged, this, Guarded(this, &TfmSelectRecipe::edtCodeChange));
    connect(ui->edtName, &QLineEdit::textChanged, this, Guarded(this, &TfmSelectRecipe::edtCodeChange));
    connect(ui->btnOK, &QPushButton::clicked, this, Guarded(this, &TfmSelectRecipe::btnOKClick));
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->grdSelectRecipe, &QAbstractItemView::doubleClicked, this, Guarded(this, &TfmSelectRecipe::btnOKClick));
    FormCreate();
    InitForm();
}

TfmSelectRecipe::~TfmSelectRecipe() = default;

void TfmSelectRecipe::InitForm()
{
    TBaseForm::InitForm();
    const QStringList columns = {QStringLiteral("编号=cRCode,90"),    QStringLiteral("名称=cSpmc,200"),
                                 QStringLiteral("加工份数=#cJgfs,60"), QStringLiteral("编制人=cName,100"),
                                 QStringLiteral("总费用=$cZfy,50"),   QStringLiteral("操作人=cOperator,100"),
                                 QStringLiteral("操作时间=cOperatorDatetime,120"), QStringLiteral("ID=@cRID,100")};
    // Eight specs give nine columns, one more than the specs name.
    ui->grdSelectRecipe->SetColCount(int(columns.size()) + 1);
    ui->grdSelectRecipe->SetColumnSpecs(columns);
}

void TfmSelectRecipe::LoadRecipes()
{
    try {
        TvxEngine *engine = TvxEngine::Current();
        if (!engine)
            throw EDataError(EDataError::Category::Other, QStringLiteral("查询标准食谱出错"));
        // Each call replaces the manager, and with it the data set that m_rows is pointed at
        // below.
        m_manager = engine->NewObject<TRecipeManager>();
        TRecipes *list = m_manager->List();
        list->SetFilter(TSqlCondition());
        if (list->Open() < 0) {
            // A null m_rows makes the filter do nothing, so the grid keeps what ShowListFailure
            // put there.
            m_rows = nullptr;
            ShowListFailure(ui->grdSelectRecipe, QStringLiteral("查询标准食谱"), list->OpenError());
            return;
        }
        m_rows = list->DataSet();
        edtCodeChange();
    } catch (const std::exception &) {
        m_rows = nullptr;
        ShowListFailure(ui->grdSelectRecipe, QStringLiteral("查询标准食谱"), std::current_exception());
    }
}

bool TfmSelectRecipe::Accepts(const QString &code, const QString &name, const QString &rowCode, const QString &rowName)
{
    // The caller trims both edits; here the row code is trimmed but the row name is not. For
    // example, code "r0" passes a row code " R012".
    return (code.isEmpty() || rowCode.trimmed().startsWith(code, Qt::CaseInsensitive))
           && (name.isEmpty() || rowName.contains(name, Qt::CaseInsensitive));
}

void TfmSelectRecipe::edtCodeChange()
{
    // Nothing was loaded yet, or the load failed.
    if (!m_rows)
        return;
    const QString code = ui->edtCode->text().trimmed();
    const QString name = ui->edtName->text().trimmed();
    const int codeField = m_rows->FieldIndex(QStringLiteral("cRCode"));
    const int nameField = m_rows->FieldIndex(QStringLiteral("cSpmc"));
    QList<int> rows;
    for (int r = 0; r < m_rows->RecordCount(); ++r)
        if (Accepts(code, name, m_rows->Value(r, codeField).toString(), m_rows->Value(r, nameField).toString()))
            rows.append(r);
    ui->grdSelectRecipe->LoadRowsFromDataSet(m_rows, rows, true);
}

void TfmSelectRecipe::btnOKClick()
{
    if (!m_recipe)
        return;
    m_recipe->Clear();
    TvxStringGrid *grid = ui->grdSelectRecipe;
    const int row = grid->Row();
    // Row 0 and the last row are never read as records; with no code the dialog stays open, and
    // the recipe has already been cleared.
    const QString code = row > 0 && row < grid->RowCount() - 1 ? grid->GetCellByKey(QStringLiteral("cRCode"), row).trimmed() : QString();
    if (code.isEmpty())
        return;
    bool ok = false;
    const int key = grid->GetCellByKey(kKey, row).trimmed().toInt(&ok);
    m_recipe->SetRCode(code);
    m_recipe->SetSpmc(grid->GetCellByKey(QStringLiteral("cSpmc"), row).trimmed());
    // An ID cell that does not parse becomes -1, which the check below refuses while the code and
    // name stay set on the recipe.
    m_recipe->SetID(ok ? key : -1);
    if (m_recipe->ID() == -1) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("请选择物料信息信息。"));
        return;
    }
    accept();
}
