// Compiles Lua 5.0 source text into a Lua 5.0 precompiled chunk as the game's
// script VM loads it: 4-byte int, size_t and instruction, 4-byte float numbers,
// little-endian, debug information (lines, locals, upvalue names) included.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// chunkName is stored as the main function's source name, as luac does
// ("@file.lua" for a file). Syntax errors read "<name>:<line>: <message>",
// where <name> is chunkName without a leading '@' or '='.
// Returns false with the message in `error` (and `chunk` untouched) on a
// syntax error or when the program exceeds a limit of the 5.0 instruction set.
bool Luac50Compile(const std::string& source, const std::string& chunkName,
                   std::vector<uint8_t>& chunk, std::string& error);
