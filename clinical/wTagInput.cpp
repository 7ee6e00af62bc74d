/*
 * Offers the tag list's names in a list box. Each click, or Space on the current entry, appends
 * that name to the edit with a comma, and the edit's text is what TagText returns. Names are read
 * once, at the first showing, with duplicates dropped; OK and Cancel only close the dialog.
 */
#include "wTagInput.h"
#include "ui_wTagInput.h"

#include "uTMessages.h"
#include "uTTagList.h"
#include "uTvxEngine.h"
#include "wItemViewKeys.h"
#include "wFormEntry.h"

#include <QListWidget>

TfmTagInput::TfmTagInput(QWidget *owner) : TBaseForm(owner), ui(std::make_unique<Ui::TfmTagInput>())
{
    ui->setupUi(this);
    MarkEnterStep(ui->btnOK);
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->lstTag, &QListWidget::itemClicked, this, Guarded(this, [this](QListWidgetItem *item) {
                if (item)
                    lstTagClick(item->text());
            }));
    // Space on the current entry takes the same path as a click.
    ChooseCurrentOnSpace(ui->lstTag, Guarded(this, [this](const QModelIndex &current) { lstTagClick(current.data().toString()); }));
    FormCreate();
}

TfmTagInput::~TfmTagInput() = default;

QString TfmTagInput::TagText() const
{
    return ui->edtTag->text();
}

void TfmTagInput::showEvent(QShowEvent *event)
{
    TBaseForm::showEvent(event);
    // LoadNames sets m_loaded itself, so later showings keep the list already read.
    if (!m_loaded)
        RunGuarded(this, [this] { LoadNames(); });
}

void TfmTagInput::LoadNames()
{
    m_loaded = true;
    m_names.clear();
    // Without an engine or a manager the list stays empty.
    if (TvxEngine *engine = TvxEngine::Current()) {
        auto manager = engine->NewObject<TTagListManager>();
        if (manager) {
            manager->LoadAll(false);
            TTagListCacheManager *cache = manager->Cache();
            for (int i = 0; i < cache->GetCount(); ++i) {
                const QString name = cache->KeyAt(i);
                // Duplicate keys are dropped, and each name keeps the position of its first
                // occurrence.
                if (!m_names.contains(name))
                    m_names.append(name);
            }
        }
    }
    ui->lstTag->clear();
    ui->lstTag->addItems(m_names);
}

void TfmTagInput::lstTagClick(const QString &name)
{
    const QString text = ui->edtTag->text();
    // Example: with "甲" in the edit, a click on "乙" gives "甲,乙", and another click on "甲" changes
    // nothing. The test is on substrings, so a name contained in text already typed is not added.
    if (text.isEmpty())
        ui->edtTag->setText(name);
    else if (!text.contains(name))
        ui->edtTag->setText(text + QLatin1Char(',') + name);
}
