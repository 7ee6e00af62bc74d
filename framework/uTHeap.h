#pragma once

//! Sets the process's allocator for the large buffers that come and go many times a second:
//! Qt's PDF writer takes two 10 MB buffers for every page it compresses and frees them at once.
//! With the allocator's defaults the freed top of the heap is handed back to the system after
//! each page and taken again for the next, so that printing 2,000 pages spent more time on
//! page faults and page-table work than on drawing and compressing. Called once at start-up,
//! before any thread is started.
void ConfigureHeap();
