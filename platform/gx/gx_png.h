// PNG files of 8-bit RGB pictures (screenshots), through libpng.
#pragma once
#include <vector>

#include "platform/os_types.h"

// rgba: width x height pixels of 4 bytes, line 0 first; alpha is dropped.
// False with the reason in error when the file cannot be written.
bool GxWritePng(const char* path, const u8* rgba, u32 width, u32 height, char* error, u32 errorSize);
// Reads an 8-bit RGB or RGBA PNG into rgba (4 bytes a pixel); false on any fault.
bool GxReadPng(const char* path, std::vector<u8>& rgba, u32& width, u32& height);
