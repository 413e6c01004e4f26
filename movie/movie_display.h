// The movie frame display: draws the current frame's Y, U and V planes full
// screen through the graphics layer, converting to RGB in the texture
// environment (full-range BT.601) with no pixel work on the CPU. The planes
// stay in their raster layout; GX textures are tiled, so each plane is read
// through two indirect stages whose address maps find, for every texel, the
// byte of the raster plane. Tables and maps are pure functions, built once
// per movie.
#pragma once
#include "platform/gx/gx.h"
#include "platform/os_types.h"

struct SHAPE;
struct TextureInfo;

// What the display needs of the screen: its size, the console's aspect and
// the renderer's 2-D state to return to. Filled by the program's wiring (or
// tests); empty entries read 640 x 480, 4:3, nothing to restore.
struct MovieScreen {
    int (*mWidth)() = nullptr;       // ScreenWidth
    int (*mHeight)() = nullptr;      // ScreenHeight
    bool (*mWidescreen)() = nullptr; // eIsWidescreen
    void (*mRestore2D)() = nullptr;  // __InitGXlite
};
extern MovieScreen gMovieScreen;

namespace MovieDisplay {

// The colour tables, GX IA8 entries in platform order (alpha << 8 | intensity):
// Y in slot 2, V (Cr) in slot 1, U (Cb) in slot 0.
constexpr u32 kTlutU = 0, kTlutV = 1, kTlutY = 2;
void BuildTables(u16 y[256], u16 v[256], u16 u[256]);

// The address maps of a raster plane W bytes wide read as a tiled texture of
// tw x th tiles: for a raster position (x, y < th), map A holds (tile column,
// tile row) and map B (column in the tile, row in the tile - y + 128).
struct MapTexel {
    u8 s, t;
};
MapTexel MapA(int x, int y, int W, int tw, int th);
MapTexel MapB(int x, int y, int W, int tw, int th);
// Byte offset of texel (x, y) in a tiled 16-bit texture W texels wide.
u32 Tiled16Offset(int x, int y, int W);

// Where the planes of an image lie (Part of the frame contract with the codecs).
struct Planes {
    const u8* mY;
    const u8* mU;
    const u8* mV;
    int mW;      // texture width: w + 96 bordered, else w
    int mH;      // picture rows
    bool mBottomUp;
};
Planes LayoutOf(SHAPE* image, bool bordered);

// The quad the picture fills on a screen: x0, y0 to x1, y1 in pixels.
struct Rect {
    float x0, y0, x1, y1;
};
Rect QuadFor(int w, int h, int screenWidth, int screenHeight, bool widescreen);

} // namespace MovieDisplay

// One plane size's address maps (two IA8 textures W x th) and their objects.
struct tBigSwizzler {
    int mW, mTileW, mTileH;
    u16* mMapA;
    u16* mMapB;
    GXTexObj mTexA, mTexB;
};

struct tBigYUVSwizzler {
    u16 mTables[3][256]; // slots 0 (U), 1 (V), 2 (Y)
    tBigSwizzler* mY;
    tBigSwizzler* mChroma; // made from the V texture, used for U and V alike
    GXTlutObj mTlut[3];
};

class REVHW_VD {
public:
    REVHW_VD(SHAPE* first, bool bordered);
    ~REVHW_VD();
    bool IsValid() const { return mSwizzler != nullptr; }
    void SetImage(SHAPE* image) { mImage = image; }
    SHAPE* Image() const { return mImage; }
    bool Bordered() const { return mBordered != 0; }
    void iDraw();

private:
    tBigYUVSwizzler* mSwizzler = nullptr;
    GXTexObj mYTex{}, mUTex{}, mVTex{};
    SHAPE* mImage = nullptr;
    u8 mBordered = 0;
    int mW = 0, mH = 0; // texture sizes of the planes this display was made for
};

extern REVHW_VD* gREVVD;

// The texture record that stands for the playing movie where the renderer
// asks for a texture; all zero, as the display draws the planes itself.
extern TextureInfo MovieTextureInfo;

// The first frame of a movie makes the display unless one exists; the new
// display has no current image.
void PlatSetFirstMovieFrame(void* textureInfo, SHAPE* image, bool bordered);
void FillInTextureInfo(SHAPE* image); // the current image (null: none)
void REVDrawMovie();
void PlatFinishMovie();
