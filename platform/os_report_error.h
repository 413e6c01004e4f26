// Faults the player should see (damaged saved data, for one): told on stderr,
// or to the report sink (os_report.h) when a test has set one.
#pragma once

void OSReportError(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
