// Fixed-width integer names the console-shaped interfaces use.
#pragma once
#include <cstdint>
#include <cstddef>

typedef uint8_t u8;
typedef uint16_t u16;
typedef uint32_t u32;
typedef uint64_t u64;
typedef int8_t s8;
typedef int16_t s16;
typedef int32_t s32;
typedef int64_t s64;
typedef float f32;
typedef double f64;

typedef s64 OSTime; // time-base ticks since the clock started
typedef u32 OSTick; // lower 32 bits of the time base
