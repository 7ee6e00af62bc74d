/*
 * Shows the about box: a bold, enlarged title, the version line, and a label that scrolls up
 * through Panel1 by one pixel every 50 ms, wrapping to the bottom once it has left the top. Mouse
 * moves over the label stop the timer and moves over the dialog restart it; the dialog's own event
 * filter sees both. ShowAboutForm runs the box modally and frees it on return.
 */
#include "wAbout.h"

#include "ui_wAbout.h"
#include "uTMessages.h"
#include "uTVersionService.h"
#include "wAdminForms.h"

#include <QEvent>
#include <QLabel>

TfmAbout::TfmAbout(QWidget *owner, const QString &company) : QDialog(owner), ui(std::make_unique<Ui::TfmAbout>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui->lblTitle->setText(TVersionService::GetFullTitle());
    QFont f = ui->lblTitle->font();
    f.setBold(true);
    // The title's point size is scaled by 1.3, e.g. 10 pt becomes 13 pt.
    f.setPointSizeF(f.pointSizeF() * 1.3);
    ui->lblTitle->setFont(f);
    ui->lSoftVersion->setText(VersionText());

    m_panel2 = new QLabel(ui->Panel1);
    m_panel2->setObjectName(QStringLiteral("Panel2"));
    m_panel2->setWordWrap(true);
    m_panel2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_panel2->setTextFormat(Qt::PlainText);
    QStringList lines{TVersionService::ProductTitle(), QString(),
                      QStringLiteral("面向医院营养科的临床营养工作站："), QStringLiteral("病人营养评估、营养门诊、营养食谱与配餐、"),
                      QStringLiteral("营养知识库、团体膳食与统计报表。"), QString()};
    // The licence line is added only for a non-empty trimmed company name; plain-text format shows
    // the name exactly as stored.
    if (!company.trimmed().isEmpty())
        lines << QStringLiteral("授权单位：%1").arg(company.trimmed());
    m_panel2->setText(lines.join(QLatin1Char('\n')));
    // The label is 8 pixels narrower than Panel1's minimum width and is placed 4 pixels in,
    // leaving a 4-pixel margin on each side; adjustSize then sets its height to fit the wrapped
    // text.
    m_panel2->setFixedWidth(ui->Panel1->minimumWidth() - 8);
    m_panel2->adjustSize();
    m_panel2->move(4, 4);

    ui->Panel1->setMouseTracking(true);
    m_panel2->setMouseTracking(true);
    setMouseTracking(true);
    m_panel2->installEventFilter(this);
    installEventFilter(this);
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, Guarded(this, &TfmAbout::Timer1Timer));
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    m_timer.start();
}

TfmAbout::~TfmAbout() = default;

QString TfmAbout::VersionText()
{
    return QStringLiteral("版本:%1  内部版本号:%2").arg(TVersionService::GetBuildText(), QStringLiteral(KVS_VERSION));
}

void TfmAbout::Timer1Timer()
{
    // The label keeps moving up until its bottom edge reaches Panel1's top: a 120-pixel label
    // jumps back once y reaches -120, and it restarts just below Panel1's bottom edge.
    if (m_panel2->y() > -m_panel2->height())
        m_panel2->move(m_panel2->x(), m_panel2->y() - 1);
    else
        m_panel2->move(m_panel2->x(), ui->Panel1->height());
}

bool TfmAbout::eventFilter(QObject *watched, QEvent *event)
{
    // Reading the text stops it; moving back to the rest of the box lets it run again.
    if (event->type() == QEvent::MouseMove) {
        if (watched == m_panel2)
            m_timer.stop();
        else if (watched == this)
            m_timer.start();
    }
    // Every event is passed on, so the filter only watches mouse moves and never consumes them.
    return QDialog::eventFilter(watched, event);
}

void AdminForms::ShowAboutForm(const QString &company, QWidget *owner)
{
    TfmAbout form(owner, company);
    form.exec();
}
