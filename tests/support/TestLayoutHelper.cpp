// Every test and benchmark lays rich text out with the layout helper of its own build tree: a
// test binary does not sit beside the program.
#include "uTTextMeasure.h"

#include <QCoreApplication>

namespace {
void useBuiltLayoutHelper()
{
    TTextMeasure::SetWorker(QStringLiteral(KVS_TEXTMEASURE));
}
} // namespace
Q_COREAPP_STARTUP_FUNCTION(useBuiltLayoutHelper)
