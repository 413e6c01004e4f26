// The chunk bundle built into the program ("Embedded GlobalA.bun"), generated
// at build time by tools/chunks/mkembed from the bundle writer. Writable: the
// start-up moves it up to the next 128-byte boundary of its own storage (the
// storage has 128 spare bytes for that) before loading it in place.
#pragma once

extern unsigned char bin_globala_bun[];
extern const int bin_globala_bun_size; // bytes of chunk data, without the spare bytes
constexpr int kEmbeddedBundleSpare = 128;
constexpr const char kEmbeddedGlobalAName[] = "Embedded GlobalA.bun";
