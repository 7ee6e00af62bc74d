/*
 * Shows a centred notice for a function that cannot be used yet: its name as a title, the notice
 * text under it and a back button, laid out between stretches weighted 2 above and 3 below. The
 * back button closes the form, schedules its deletion and hands focus back to the widget it
 * covered.
 */
#include "wNotAvailable.h"

#include "uTMessages.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TfmNotAvailable::TfmNotAvailable(const QString &function, QWidget *owner) : TBaseForm(owner), m_function(function)
{
    setObjectName(QStringLiteral("TfmNotAvailable"));
    setWindowTitle(function);
    setStyleSheet(QStringLiteral("#TfmNotAvailable { background: #f4f7fa; }"
                                 "#lblFunction { color: #1f5f8b; font-size: 20px; font-weight: bold; }"
                                 "#lblNotice { color: #4d5d6c; font-size: 14px; }"));
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(2);
    auto *title = new QLabel(function, this);
    title->setObjectName(QStringLiteral("lblFunction"));
    // Plain text, so a function name holding markup characters is shown as typed.
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    auto *notice = new QLabel(NoticeText(function), this);
    notice->setObjectName(QStringLiteral("lblNotice"));
    notice->setTextFormat(Qt::PlainText);
    notice->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    layout->addSpacing(12);
    layout->addWidget(notice);
    layout->addSpacing(24);
    // The way back when the notice covers a whole window, under the notice where the eye is; a
    // module window has its own. Its own mnemonic: the covered window's "返回(&X)" stays in place
    // underneath.
    auto *back = new QPushButton(QStringLiteral("返回(&B)"), this);
    // The name btnClose is what the button is known by.
    back->setObjectName(QStringLiteral("btnClose"));
    back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    back->setMinimumWidth(96);
    connect(back, &QPushButton::clicked, this, Guarded(this, &TfmNotAvailable::btnCloseClick));
    layout->addWidget(back, 0, Qt::AlignHCenter);
    layout->addStretch(3);
    FormCreate();
}

void TfmNotAvailable::btnCloseClick()
{
    // The parent is read before close and deleteLater, which defers deletion to the event loop, so
    // focus can go back to it afterwards.
    QWidget *covered = parentWidget();
    close();
    deleteLater();
    if (covered)
        covered->setFocus();
}

QString TfmNotAvailable::NoticeText(const QString &function)
{
    // The function name fills %1 between the quotation marks.
    return QStringLiteral("“%1”尚未安装，暂时不能使用。").arg(function);
}
