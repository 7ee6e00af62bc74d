#pragma once

//! Lets the subsystems' windows print by report key: the report manager of the engine shows the
//! stored report in the preview. Installed by the program at start-up (and by tests that run
//! the program's windows).
void InstallReportPrinting();
