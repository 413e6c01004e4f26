// The horizon fog: one screen-covering grid textured with the scene's fog
// intensity, its vertex colours the fog colour with a strength that falls off
// around the point where the view meets the horizon.
#pragma once
#include "platform/os_types.h"

class View;

inline constexpr int kHorizonFogPoints = 128;   // 16 x 8 grid points
inline constexpr int kHorizonFogVertices = 224; // 7 strips of 32
extern float HORIZON_FOG_GRID_POS_ARRAY[kHorizonFogPoints][3];
extern float HORIZON_FOG_GRID_UVS_ARRAY[kHorizonFogPoints][2];
extern u8 HORIZON_FOG_GRID_CLR_ARRAY[kHorizonFogVertices][4]; // r, g, b, a
extern u8 HORIZON_FOG_GRID_DISPLAY_LIST[768];
extern u8 HorizonCurrentPOS, HorizonCurrentCLR, HorizonCurrentUVS;
extern void* DLHorizonFogGrid;
extern u32 DLHorizonFogGridSize;
extern int FogInner; // px; 0: never set

void eInitHorizonFogDisplayList();
void GenerateHorizonFogDisplayList(void** list, u32* size, int vertexFormat);
u8 AddHorizonFogEntryPOS(float x, float y, float z);
u8 AddHorizonFogEntryUVS(float u, float v);
u8 AddHorizonFogEntryCLR(u32 colour);
void GenerateHorizonFogVertexColors();
// 0..128 at screen point (x, y), the grid rotated by rotation (16-bit angle) about the target's centre.
u8 eFogAtDistant(int x, int y, int horizonX, int horizonY, u16 rotation, View* view);
// The octagonal distance of (ax, ay): the larger plus a quarter of the smaller.
int HorizonFogDistance(int ax, int ay);
// The cosine and sine eFogAtDistant last computed (tests).
void HorizonFogRotation(float* cosine, float* sine, int* angle);
// The strip vertex k's grid column and row.
void HorizonFogVertexGrid(int k, int* column, int* row);
void RenderHorizonFog();
