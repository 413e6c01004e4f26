// The whole-file loader: loads files into buffers it allocates, driven
// entirely by file-system completion callbacks (open, size, reads of the
// large-read piece, close); the caller collects the result by request id.
#pragma once

// Load flags.
constexpr int ASYNCFILE_ALIGN = 0x400;   // the buffer aligned to the file alignment (options word 12)
constexpr int ASYNCFILE_HIGH_END = 0x100; // the buffer from the high end of the heap

constexpr int kAsyncFileMaxRequests = 256;

// Once: count requests (1 to 256; other counts, and later calls, do nothing).
void ASYNCFILE_init(int count, int flags);
// Frees the requests (tests and shut-down); every load must have been released.
void ASYNCFILE_restore();
// A request id (256 or more), or 0 when no request or no operation record is free.
int ASYNCFILE_load(const char* name, int flags);
// Waits until the request's chain has ended, hands over the buffer (the
// caller owns it; free it with the file system's allocator and the size) and
// frees the request: 1. -1 for an id that names no request. A file that
// could not be opened gives a null buffer and size 0.
int ASYNCFILE_release(int id, void** buffer, int* size);
// Frees a buffer ASYNCFILE_release handed over.
void ASYNCFILE_freebuffer(void* buffer, int size);
