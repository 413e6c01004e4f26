// What screens use to reach package objects: lookups by package and name
// hash, visibility, scripts, colour, rotation, texture coordinates, scale and
// the geometry of every kind in screen units, hit tests, and the text of
// string objects (label hashes, set text, printf through the localised
// formatter). Every helper takes a null object and then does nothing; a
// change to what is drawn marks the object for a render rebuild.
#pragma once
#include "fe/engine/core/fe_object.h"
#include "fe/engine/localizer.h"

#include <cstdarg>

class FEPackage;

namespace FE {

// Flags the helpers write.
constexpr u32 kFlagHidden = 0x00000001;
constexpr u32 kFlagTextSet = 0x00000002;
constexpr u32 kFlagRebuild = 0x00400000;
constexpr u32 kFlagRedraw = 0x02000000;
constexpr u32 kFlagButtonDisabled = 0x04000000;

// Kinds 1, 7, 9 and 12: sized in texels of their texture.
bool IsImageLike(const FEObject* object);
// The texture's width and height in pixels; the renderer's 8 x 8 placeholder
// for a texture that is not loaded.
void GetTextureSize(u32 handle, float& width, float& height);

namespace Object {
FEObject* FindObject(const char* package, u32 hash);
FEGroup* FindGroup(const char* package, u32 hash);

void SetVisibility(FEObject* object, bool visible);
void SetScript(FEObject* object, u32 script, bool reset);
void SetScript(const char* package, u32 object, u32 script, bool reset);
FEScript* GetScript(FEObject* object, u32 script);
bool IsScriptSet(const FEObject* object, u32 script);
bool IsScriptRunning(const FEObject* object, u32 script);
void SetColor(FEObject* object, u32 packed); // 0xAARRGGBB
void SetColor(FEObject* object, const FEColor& colour);
FEColor GetObjectColor(const FEObject* object);
void SetRotationZ(FEObject* object, float degrees);
// A multi-image's mask rotation (degrees), or y0 + (x - x0) / (x1 - x0) x (y1 - y0).
void SetMultiImageRot(FEObject* multiImage, float value);
void SetMultiImageRot(FEObject* multiImage, float x, float x0, float x1, float y0, float y1);
// One corner of mask coordinate pair index, the other kept.
void SetMultiImageTopLeftUVs(FEObject* multiImage, const FEVector2& uv, int index);
void SetMultiImageBottomRightUVs(FEObject* multiImage, const FEVector2& uv, int index);
// Pair 0 from (s - 1, 0) to (s, 1): the mask slid across.
void SetMultiImageHorizontalSlide(FEObject* multiImage, float s);

void GetTopLeftUV(const FEObject* image, float& u, float& v);
void GetBottomRightUV(const FEObject* image, float& u, float& v);
void SetTopLeftUV(FEObject* image, float u, float v);
void SetBottomRightUV(FEObject* image, float u, float v);

float GetScaleX(const FEObject* object);
float GetScaleY(const FEObject* object);
void SetScaleX(FEObject* object, float s);
void SetScaleY(FEObject* object, float s);
void SetSize(FEObject* object, float w, float h);

// In the coordinates of the object's parent (see the kinds' rules in the .cpp).
void GetTopLeft(const FEObject* object, float& x, float& y);
void GetBottomRight(const FEObject* object, float& x, float& y);
void GetCenter(const FEObject* object, float& x, float& y);
void GetSize(const FEObject* object, float& w, float& h);
void SetTopLeft(FEObject* object, float x, float y);
void SetBottomRight(FEObject* object, float x, float y);
void SetCenter(FEObject* object, float x, float y);
// One coordinate of the corner or centre, the other kept.
void SetTopLeftX(FEObject* object, float x);
void SetTopLeftY(FEObject* object, float y);
void SetCenterX(FEObject* object, float x);
void SetCenterY(FEObject* object, float y);

// False only for a null object.
bool Get2DExtentsForMouse(const FEObject* object, FERect& rect);
// Edges inclusive; a mirrored object is tested against its normalised rectangle.
bool TestForIntersection(float x, float y, const FEObject* object);
} // namespace Object

namespace Button {
constexpr int kScreenButtonRecords = 50;
struct ScreenButtonRecord {
    u32 mPackageHash; // 0: free
    s8 mIndex;
};
// By package name (active packages only); of several buttons with the hash, the last.
void SetCurrentButton(const char* package, u32 button, bool highlight);
FEObject* GetCurrentButton(const char* package);
void SetButtonState(const char* package, u32 button, bool enabled);
// Recorded for the package's name hash; nothing once all 50 records are taken.
void SetLastButton(const char* package, u8 index);
const ScreenButtonRecord* GetScreenButtonData(); // the 50 records (tests)
} // namespace Button

namespace Image {
FEImage* FindImage(const char* package, u32 hash);
// By name: the image whose name hash is FEHashUpper(name).
FEImage* FindImage(const char* package, const char* name);
void SetTextureHash(FEObject* image, u32 hash);
inline void SetButtonTexture(FEObject* image, u32 hash) { SetTextureHash(image, hash); }
} // namespace Image

namespace Movie {
constexpr int kNameBytes = 256;
// Copies at most 255 characters and terminates, into the movie's name block.
void SetMovieName(FEObject* movie, const char* name);
} // namespace Movie

namespace String {
using Uq::Localizer::LocArg;
using Uq::Localizer::LocArgs;

constexpr int kPrintfBufferBytes = 1024;

FEString* FindString(const char* package, u32 hash);

// The label is shown again (the set-text flag goes); marked for rebuild only
// when the hash changes. A group passes it to every string in it.
void SetLanguageHash(FEObject* object, u32 hash);
void SetLanguageHash(const char* package, u32 object, u32 hash);
void SetString(FEObject* object, const char16_t* text);

// Formats with the localised formatter: the formatted length for a string,
// 0 for a group (every string in it gets the text) or another kind, -1 for a
// null object.
int Printf(FEObject* object, const char* format, LocArgs args = {});
int Printf(const char* package, u32 object, const char* format, LocArgs args = {});
// Puts a formatted text into a string object, cut at the object's own
// maximum length (0: none); the text itself is never changed. Returns length.
int DoFEngPrintf(FEString* object, const char* text, int length);

int LocSNPrintf(char* buffer, int size, const char* format, LocArgs args = {});
// As LocSNPrintf into a buffer of the printf buffer's size.
int LocSPrintf(char* buffer, const char* format, LocArgs args = {});
int SNPrintf(char* buffer, int size, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The bStringHash of the formatted text (at most 255 characters of it).
u32 HashString(const char* format, ...) __attribute__((format(printf, 1, 2)));
// One '*' per character, at most size - 1, terminated; the text's length.
int SNMakeHidden(char* buffer, int size, const char16_t* text);
} // namespace String

} // namespace FE
