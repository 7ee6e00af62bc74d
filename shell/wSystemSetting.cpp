/*
 * A modal dialog for the automatic update address and information file, with a button that opens
 * the local import database's setup. The constructor builds the widgets, wires the buttons and
 * calls FormCreate. FormCreate shows the local database's server and fills both edits from the
 * current engine's system settings. Saving checks the input, makes sure the address ends in a
 * slash, writes both values and closes. ShowSystemSettingForm builds the dialog and runs it
 * modally.
 */
#include "wSystemSetting.h"

#include "ui_wSystemSetting.h"
#include "uTDataService.h"
#include "uTMessages.h"
#include "uTqrInifile.h"
#include "uTvxEngine.h"
#include "uTvxSystemSettings.h"
#include "wAdminForms.h"
#include "wDataServerSetup.h"
#include "wFormEntry.h"

namespace {
constexpr int kSettingLength = 500; // BaseSystemSetting.cValue
}

TfmSystemSetting::TfmSystemSetting(const QString &configFileName, QWidget *owner)
    : TBaseForm(owner), ui(std::make_unique<Ui::TfmSystemSetting>()),
      m_localDB(std::make_unique<TLocalDBConnection>(configFileName))
{
    ui->setupUi(this);
    MarkEnterStep(ui->btnSave);
    QFont f = ui->lblHeading->font();
    f.setBold(true);
    ui->lblHeading->setFont(f);
    // Both are stored in a settings value of 500 characters.
    ui->edtURL->setMaxLength(kSettingLength);
    ui->edtInfofile->setMaxLength(kSettingLength);
    connect(ui->btnLocalDB, &QPushButton::clicked, this, Guarded(this, &TfmSystemSetting::btnLocalDBClick));
    MarkOpensWindow(ui->btnLocalDB);
    connect(ui->btnSave, &QPushButton::clicked, this, Guarded(this, &TfmSystemSetting::btnSaveClick));
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Called last, because it fills widgets that only exist after setupUi.
    FormCreate();
}

TfmSystemSetting::~TfmSystemSetting() = default;

void TfmSystemSetting::FormCreate()
{
    TBaseForm::FormCreate();
    m_localDB->ApplyConnectionString();
    ui->lbLocalDBName->setText(m_localDB->Server);
    // Without a current engine there are no settings, so both edits are left empty.
    TvxSystemSettings *settings = TvxEngine::Current() ? TvxEngine::Current()->Settings() : nullptr;
    if (settings)
        settings->EnsureLoaded();
    // Both edits are filled only when a "url" setting exists; "info_file" is read without a check
    // of its own.
    if (settings && settings->Find(QStringLiteral("url"))) {
        ui->edtURL->setText(settings->GetText(QStringLiteral("url")));
        ui->edtInfofile->setText(settings->GetText(QStringLiteral("info_file")));
    } else {
        ui->edtURL->clear();
        ui->edtInfofile->clear();
    }
}

void TfmSystemSetting::btnLocalDBClick()
{
    // The label changes only when the setup dialog is accepted; the settings are read again and
    // applied first, so the label shows the new server.
    if (ShowLocalDBSetupDialog(m_localDB.get(), this) == QDialog::Accepted) {
        m_localDB->ReadSettings();
        m_localDB->ApplyConnectionString();
        ui->lbLocalDBName->setText(m_localDB->Server);
    }
}

void TfmSystemSetting::btnSaveClick()
{
    QString url = ui->edtURL->text().trimmed();
    if (url.isEmpty()) {
        Messages().Show(TMessageSink::Kind::Information, AppTitle(), QStringLiteral("更新地址没有输入。"));
        ui->edtURL->setFocus();
        return;
    }
    // Only the emptiness check trims this value; the text is stored exactly as typed.
    const QString infoFile = ui->edtInfofile->text();
    if (infoFile.trimmed().isEmpty()) {
        Messages().Show(TMessageSink::Kind::Information, AppTitle(), QStringLiteral("信息文件没有输入。"));
        ui->edtInfofile->setFocus();
        return;
    }
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    if (url.size() > kSettingLength) {
        // Worded as every too-long value is, under the field's own caption.
        const EDataError tooLong = EDataError::TooLong(QStringLiteral("BaseSystemSetting"), QStringLiteral("cValue"),
                                                       int(url.size()), kSettingLength)
                                       .WithFieldCaption(ui->lblURL->text());
        Messages().Show(TMessageSink::Kind::Information, AppTitle(), tooLong.Message());
        ui->edtURL->setFocus();
        return;
    }
    // Only settings that exist are changed; a database without them keeps its rows as they are.
    // A write that fails keeps the dialog open with what was typed, and the settings keep what
    // the table holds.
    if (TvxSystemSettings *settings = TvxEngine::Current() ? TvxEngine::Current()->Settings() : nullptr) {
        // When there is no engine, nothing is written, yet the dialog is still accepted below.
        try {
            settings->WriteValues({{QStringLiteral("url"), url}, {QStringLiteral("info_file"), infoFile}});
        } catch (const std::exception &e) {
            ShowError(AppTitle(), QStringLiteral("保存系统设置"), e);
            return;
        }
    }
    accept();
}

int AdminForms::ShowSystemSettingForm(const QString &configFileName, QWidget *owner)
{
    TfmSystemSetting form(configFileName, owner);
    // Returns QDialog::Accepted only after a save that passed every check.
    return form.exec();
}
