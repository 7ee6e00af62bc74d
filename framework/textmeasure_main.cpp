// The layout helper: lays out the texts the program hands it with Qt's own parser and layout,
// so that a text that would freeze the program is stopped in a process of its own.
#include "uTTextMeasure.h"

#include <QGuiApplication>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    return TTextMeasure::RunWorker();
}
