/*
 * Points TZ at /etc/localtime, unless TZ is already set.
 */
#include "uTLocalTime.h"

#include <QByteArray>
#include <QtGlobal>

void ConfigureLocalTime()
{
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
}
