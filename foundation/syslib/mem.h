// Word-wise memory copy and fill of the system library.
#pragma once

// Copies forward; nothing when size is 0 (or less) or both pointers are equal.
// Overlapping ranges are only safe when the destination lies below the source.
void MEM_copy(void* destination, const void* source, int size);
// Writes value at natural widths in platform byte order: a byte takes its low
// byte, a halfword its low 16 bits, a word all of it. A uniform byte fill
// therefore needs the byte repeated in all four bytes of value.
void MEM_fill(void* destination, unsigned value, int size);
void MEM_clear(void* destination, int size);
