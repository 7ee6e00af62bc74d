#pragma once

#include <QString>

class QWidget;

//! Lets the operator choose a folder (folders only), starting at the given folder when it
//! exists, kept inside the root folder when one is given. The program's other windows wait while
//! it is open. On OK the folder receives the chosen path with a trailing "/" and the answer is
//! true; on cancel the folder is left as it was and the answer is false.
bool SelectFolder(QWidget *owner, const QString &caption, const QString &root, QString &folder);
