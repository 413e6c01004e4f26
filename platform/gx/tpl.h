// Texture palette files (tpl_format.h) bound in memory and handed out as the
// graphics layer's texture objects: the console's TPLBind and
// TPLGetGXTexObjFromPalette calls, and the CI form for indexed images.
#pragma once
#include "platform/gx/gx.h"
#include "platform/gx/tpl_format.h"

#include <cstddef>

// A bound file. The bytes stay the caller's and must outlive every texture
// object taken from it; the palette only points into them.
struct TPLPalette {
    const u8* mData = nullptr;
    u32 mSize = 0;
    u32 mNumImages = 0;
    u32 mRecordsOffset = 0;
};

// Checks the whole file before anything of it is used: header, every record,
// and every image and palette lying whole inside the file at an aligned
// offset. False with "NAME @0xOFFSET: fault" in fault (cut to faultSize).
bool TPLBind(TPLPalette* palette, const void* data, u32 size, const char* name, char* fault, size_t faultSize);
// Image id's record (false past the last image or for an unbound palette).
bool TPLGet(const TPLPalette* palette, u32 id, TplImageRecord* record);
// A direct-colour image as a texture object, clamped, without mipmaps.
bool TPLGetGXTexObjFromPalette(const TPLPalette* palette, GXTexObj* texture, u32 id);
// An indexed image as a texture object reading palette slot tlut, and its
// palette as a lookup object to load there.
bool TPLGetGXTexObjFromPaletteCI(const TPLPalette* palette, GXTexObj* texture, GXTlutObj* lookup, u32 tlut, u32 id);
