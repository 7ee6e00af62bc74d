#pragma once

//! Makes the C library read the local time zone once instead of at every conversion. Without
//! TZ in the environment, glibc looks at /etc/localtime again (a file status call) each time it
//! converts between local time and UTC, and Qt converts every date-time it reads from
//! PostgreSQL and every one it formats that way: a list of 100,000 patients spent more time on
//! those calls than on its rows. TZ naming that same file gives the same zone, read once. A TZ
//! already set, even empty, is left as it is. Called once at start-up, before any thread is
//! started and before any time is converted.
void ConfigureLocalTime();
