// What later passes read of the EFB: capture buffers (a texture, its pixel
// memory and the EFB rectangle a capture copies), the effect maps made of
// them, the sphere map the six environment faces fold into for the car
// shading, and the two environment textures of the stream packs.
#pragma once
#include "platform/os_types.h"

struct TextureInfo;

class cCaptureBuffer {
public:
    cCaptureBuffer() = default;
    virtual ~cCaptureBuffer() { Destroy(); }
    cCaptureBuffer(const cCaptureBuffer&) = delete;
    cCaptureBuffer& operator=(const cCaptureBuffer&) = delete;

    void Init(int x, int y, int width, int height, int format, int nameIndex, bool mem2);
    // Copies the rectangle at (x, y) of the buffer's size (twice it, box
    // filtered, when halfSize) into the texture; nothing before Init.
    void CaptureEFB(bool clear, bool halfSize, int copyFormat, bool resetDepth);
    void Destroy();

    TextureInfo* texture = nullptr;
    int x = 0, y = 0;
    int width = 0, height = 0;
    void* pixels = nullptr;
    u8 initialised = 0;
    int capacity = 0; // bytes of pixels: a capture larger than this (rectangle changed) is refused
};

// Bytes per texel of a GX texture format; 0 for formats a capture cannot hold.
int eCaptureBytesPerTexel(int format);
extern const char* const s_CaptureBufferAllocationString[17];

class cReflectMap {
public:
    virtual ~cReflectMap();
    void Init(int count);
    int width = 256, height = 256;
    int count = 0;
    cCaptureBuffer* buffers = nullptr;
};

class cSpecularMap {
public:
    virtual ~cSpecularMap() = default;
    void Init();
    int width = 64, height = 64;
    cCaptureBuffer buffers[2]; // one per player
};

class cQuarterSizeMap {
public:
    virtual ~cQuarterSizeMap() = default;
    void Init(bool hasDepth, int format, int nameIndex, bool mem2);
    int width = 320, height = 240;
    bool hasDepth = false;
    cCaptureBuffer colour;
    cCaptureBuffer depth; // Z16, only with hasDepth
};

extern cReflectMap ReflectMap;
extern cSpecularMap SpecularMap;
extern cQuarterSizeMap QSizeI8_Z8, QSizeScratchPad, QSizeAccumulationI8, QSizeAccumulation;
extern cCaptureBuffer EighthSizeScratchPad, EighthSizeScratchPad2, EighthSizeAccumulation, EighthSizeI8;
extern cCaptureBuffer FullSizeScratchPad, FullSizeIntensity;

// The effect maps above, the horizon-fog grid (once it exists) and the
// screen-position matrix; once, at the renderer's start-up.
void eExStartup();

class cSphereMap {
public:
    static constexpr u32 kDisplayListCapacity = 20480;

    virtual ~cSphereMap() { Destroy(); }
    void Init(int size0, int size1, int size2, int size3, int size4, int size5);
    // Folds the faces into the sphere texture; null before Init.
    TextureInfo* BuildSphereMap();
    void Destroy();
    void genSphere();
    void genSphereMap();
    void clrSphere() {}

    void* faceTextureObjects[6] = {};
    cCaptureBuffer faces[6];
    TextureInfo* sphereTexture = nullptr;
    void* spherePixels = nullptr;
    u8 initialised = 0;
    void* displayList = nullptr;
    u32 displayListSize = 0;
    int sphereWidth = 256, sphereHeight = 256;
    int tessellation = 30;
    int faceSize = 128;
    u8 firstFace = 0, faceCount = 6;
    float faceRotation[6] = {90.0f, 180.0f, 270.0f, 0.0f, 90.0f, -90.0f};
    char faceRotationAxis[6] = {'y', 'y', 'y', 'y', 'x', 'x'};
    float facePreRotationY[6] = {0.0f, 0.0f, 0.0f, 0.0f, 180.0f, 180.0f};
};
extern cSphereMap SphereMap;
// The fold's light: material and light colour of the one channel.
extern u8 TweakSphereMapClr[4];

// ---- environment textures of the stream packs
extern TextureInfo* pTextureInfoCarSelectEnvMap; // front-end car select
extern TextureInfo* pTextureInfoStaticEnvMap;    // split-screen car reflections
extern u32 static_2p_envmap_hash;
const char* GetStaticEnvmapName(int track);
u32 GetStaticEnvmapHash(int track);
// "<prefix>_CARSELECTENVMAPWII" into a buffer of size bytes; false (and an
// empty text) when it does not fit.
bool eFormatCarSelectEnvMapName(char* out, int size, const char* garagePrefix);
void eInitFEEnvMapPlat();
void eRemoveFEEnvMapPlat();
void eLoadStaticEnvMap(int track);
void eUnLoadStaticEnvMap();
// The front end's garage prefix for the car-select texture (null: none loaded).
extern const char* (*gGaragePrefixForEnvMap)();
