// Every test and benchmark lays rich text out with the layout helper of its own build tree: a
// test binary does not sit beside the program.
#include "TestLayoutHelper.h"
#include "uTTextMeasure.h"

#include <QCoreApplication>

QString BuiltLayoutHelper()
{
    return QStringLiteral(KVS_TEXTMEASURE);
}

namespace {
void useBuiltLayoutHelper()
{
    TTextMeasure::SetWorker(BuiltLayoutHelper());
}
} // namespace
Q_COREAPP_STARTUP_FUNCTION(useBuiltLayoutHelper)
