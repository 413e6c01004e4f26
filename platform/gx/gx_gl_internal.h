// Inside the GL back end: the key that names one shading set-up (stages,
// texture-coordinate generation, colour channels, alpha test, z texture,
// pixel format) and the GLSL written for it. Values that change without
// changing the program (registers, matrices, lights) are uniforms.
#pragma once
#include <string>

#include "platform/gx/gx_stream.h"

struct GxProgramKey {
    struct Stage {
        u8 mColorIn[4], mAlphaIn[4];
        u8 mColorOp, mColorBias, mColorScale, mColorClamp, mColorOut;
        u8 mAlphaOp, mAlphaBias, mAlphaScale, mAlphaClamp, mAlphaOut;
        u8 mKColorSel, mKAlphaSel;
        u8 mRasSwap, mTexSwap;
        u8 mTexCoord, mTexMap, mChannel; // 0xFF: none
        u8 mIndStage, mIndMtx, mIndWrapS, mIndWrapT, mIndAddPrev, mIndBias;
    };
    struct TexGen {
        u8 mType, mSrc, mNormalize, mPost;
    };
    u8 mNumStages, mNumIndStages, mNumTexGens, mNumChans;
    Stage mStages[16];
    u8 mIndCoord[4], mIndMap[4];
    TexGen mTexGens[8];
    GxChannel mChans[4];
    u8 mSwapTable[4][4];
    u8 mAlphaComp0, mAlphaOp, mAlphaComp1;
    u8 mZTexOp;
    u8 mPixelFmt;
    // 1: the set-up's constants reach the fragment shader as flat outputs of
    // the vertex shader; 0: as uniforms it reads itself. A program passes at
    // most GxMostVaryingComponents() varying components the first way.
    u8 mFlatConstants;
};

// Fills key from the state; every byte is set (keys compare with memcmp),
// mFlatConstants to 1.
void GxBuildProgramKey(const GxState& state, GxProgramKey& key);
void GxWriteVertexShader(const GxProgramKey& key, std::string& out);
void GxWriteFragmentShader(const GxProgramKey& key, std::string& out);
u32 GxMostVaryingComponents();
