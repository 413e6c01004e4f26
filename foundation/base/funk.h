// bFunkCallASync: a packet to a remote debug tool. No such tool is attached to
// this system, so nothing is sent.
#pragma once

inline void bFunkCallASync(const char*, int, const void*, int) {}
