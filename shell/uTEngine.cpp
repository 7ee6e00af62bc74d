#include "uTEngine.h"

#include "uTReportManager.h"
#include "uTqrInifile.h"

TEngine::TEngine(std::unique_ptr<TqrInifile> iniFile) : TvxEngine({}, std::move(iniFile))
{
    // The type-code table: 14xx single records, 24xx lists and managers, 2501 the report
    // manager. Codes without a class answer nothing.
    RegisterClass(TReportManager::ClassTypeCode, MakeReportManager);
}
