#include "wFileDialog.h"

#include <QAbstractFileIconProvider>
#include <QFileSystemModel>
#include <QHash>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMimeDatabase>
#include <QMutex>

namespace {

//! The dialog's view of the file-system model with the modification date written anew.
class TFileDateProxy : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    static constexpr int kDateColumn = 3;

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole && index.column() == kDateColumn)
            if (const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel()))
                return QLocale().toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }
};

//! Type and icon of a file by its suffix, asked of the MIME database once per suffix. Called from
//! the file-system model's gatherer thread and from the event loop alike. Folders, drives and the
//! fallback icon come from the provider Qt gave the dialog: Qt's style decodes its built-in icon
//! files again at each request, and a provider of our own would decode them a second time for the
//! same pictures.
class TSuffixIconProvider : public QAbstractFileIconProvider
{
public:
    explicit TSuffixIconProvider(const QAbstractFileIconProvider *qtIcons) : m_qtIcons(qtIcons) {}

    QIcon icon(IconType type) const override { return m_qtIcons->icon(type); }
    QIcon icon(const QFileInfo &info) const override
    {
        if (!info.isFile())
            return m_qtIcons->icon(info);
        return known(info).icon;
    }
    QString type(const QFileInfo &info) const override
    {
        if (!info.isFile())
            return m_qtIcons->type(info);
        return known(info).type;
    }

private:
    struct TKind
    {
        QString type;
        QIcon icon;
    };

    TKind known(const QFileInfo &info) const
    {
        const QString suffix = info.suffix().toLower();
        const QMutexLocker lock(&m_mutex);
        const auto found = m_kinds.constFind(suffix);
        if (found != m_kinds.constEnd())
            return *found;
        // A name made of the suffix alone: the same answer for every file that has it.
        const QMimeType mime = QMimeDatabase().mimeTypeForFile(QStringLiteral("file.") + suffix, QMimeDatabase::MatchExtension);
        TKind kind;
        kind.type = mime.comment().isEmpty() ? mime.name() : mime.comment();
        kind.icon = QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName(), m_qtIcons->icon(File)));
        m_kinds.insert(suffix, kind);
        return kind;
    }

    const QAbstractFileIconProvider *m_qtIcons;
    mutable QMutex m_mutex;
    mutable QHash<QString, TKind> m_kinds;
};

} // namespace

TFileDialog::TFileDialog(QWidget *parent, const QString &caption, const QString &directory, const QString &filter)
    : QFileDialog(parent, caption, directory, filter)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setProxyModel(new TFileDateProxy(this));
    // The provider lives as long as the model that asks it, whose gatherer thread may still ask
    // while the dialog is being destroyed. Qt's provider belongs to the dialog and outlives the
    // model, a child of the dialog.
    auto *files = findChild<QFileSystemModel *>();
    if (files && iconProvider()) {
        auto *icons = new TSuffixIconProvider(iconProvider());
        setIconProvider(icons);
        connect(files, &QObject::destroyed, [icons] { delete icons; });
    }
}
