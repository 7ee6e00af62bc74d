#include "wNotAvailable.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfmNotAvailable::TfmNotAvailable(const QString &function, QWidget *owner) : TBaseForm(owner), m_function(function)
{
    setObjectName(QStringLiteral("TfmNotAvailable"));
    setWindowTitle(function);
    setStyleSheet(QStringLiteral("#TfmNotAvailable { background: #f4f7fa; }"
                                 "#lblFunction { color: #1f5f8b; font-size: 20px; font-weight: bold; }"
                                 "#lblNotice { color: #667788; font-size: 14px; }"));
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(2);
    auto *title = new QLabel(function, this);
    title->setObjectName(QStringLiteral("lblFunction"));
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    auto *notice = new QLabel(NoticeText(function), this);
    notice->setObjectName(QStringLiteral("lblNotice"));
    notice->setTextFormat(Qt::PlainText);
    notice->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    layout->addSpacing(12);
    layout->addWidget(notice);
    layout->addStretch(3);
    auto *close = new QPushButton(QStringLiteral("关闭(&C)"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    layout->addWidget(close, 0, Qt::AlignRight);
    FormCreate();
}

QString TfmNotAvailable::NoticeText(const QString &function)
{
    return QStringLiteral("“%1”尚未安装，暂时不能使用。").arg(function);
}
