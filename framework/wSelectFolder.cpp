#include "wSelectFolder.h"

#include "uTStringUtils.h"
#include "wFileDialog.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool isInside(const QString &path, const QString &root)
{
    const QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString r = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
    return p == r || p.startsWith(EnsureTrailingSlash(r));
}

} // namespace

bool SelectFolder(QWidget *owner, const QString &caption, const QString &root, QString &folder)
{
    const bool rooted = !root.isEmpty() && QFileInfo(root).isDir();
    QString start = QFileInfo(folder).isDir() ? folder : QString();
    if (rooted && (start.isEmpty() || !isInside(start, root)))
        start = root;

    // Qt's own dialog, so that the root can be enforced and tests can drive it.
    TFileDialog dialog(owner, caption, start);
    dialog.setObjectName(QStringLiteral("SelectFolderDialog"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    dialog.setWindowModality(Qt::ApplicationModal);
    const QString rootPath = rooted ? QDir::cleanPath(QFileInfo(root).absoluteFilePath()) : QString();
    // Selecting a folder shows its parent with the folder marked; the root itself is shown open,
    // since its parent lies outside it.
    if (!start.isEmpty() && QDir::cleanPath(QFileInfo(start).absoluteFilePath()) != rootPath)
        dialog.selectFile(start);
    if (rooted) {
        QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog, [&dialog, rootPath](const QString &dir) {
            if (!isInside(dir, rootPath))
                dialog.setDirectory(rootPath);
        });
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return false;
    QString path = QDir::cleanPath(chosen.first());
    if (rooted && !isInside(path, root))
        return false;
    folder = EnsureTrailingSlash(path);
    return true;
}
