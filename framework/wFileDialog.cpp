#include "wFileDialog.h"

#include <QFileIconProvider>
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
//! the file-system model's gatherer thread and from the event loop alike.
class TSuffixIconProvider : public QFileIconProvider
{
public:
    QIcon icon(const QFileInfo &info) const override
    {
        if (!info.isFile())
            return QFileIconProvider::icon(info);
        return known(info).icon;
    }
    QString type(const QFileInfo &info) const override
    {
        if (!info.isFile())
            return QFileIconProvider::type(info);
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
        kind.icon = QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName(), QFileIconProvider::icon(File)));
        m_kinds.insert(suffix, kind);
        return kind;
    }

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
    // while the dialog is being destroyed.
    if (auto *files = findChild<QFileSystemModel *>()) {
        auto *icons = new TSuffixIconProvider;
        setIconProvider(icons);
        connect(files, &QObject::destroyed, [icons] { delete icons; });
    }
}
