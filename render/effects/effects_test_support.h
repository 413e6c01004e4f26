// Test helpers of the particle effects: a fresh emitter system per test with
// its cameras placed by hand, and emitter data built field by field.
#pragma once
#include "render/effects/emitter_system.h"
#include "render/engine/view.h"

#include <gtest/gtest.h>

namespace EffectsTest {

// Camera at p looking along +z (identity rotation).
inline void PlaceCamera(Camera& c, const bVector3& p) {
    bMatrix4 m;
    bIdentity(&m);
    m.v3 = bVector4(-p.x, -p.y, -p.z, 1.0f);
    c.SetCameraMatrix(m, 0.0f);
}

// A continuous emitter of rate particles/s living life s.
inline EmitterDataAttribWrapper Emitter(float rate, float life = 1.0f) {
    EmitterDataAttribWrapper w;
    w.mData.mRate = rate;
    w.mData.mLife = life;
    w.mData.mSizeKeys[0] = w.mData.mSizeKeys[1] = w.mData.mSizeKeys[2] = w.mData.mSizeKeys[3] = 1.0f;
    w.mData.mColour[0] = w.mData.mColour[1] = w.mData.mColour[2] = w.mData.mColour[3] = 0xFFFFFFFF;
    return w;
}

class EffectsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // A started engine's views keep their cameras for the renderer's other tests.
        mSavedCamera[0] = View::sViews[EVIEW_PLAYER1].mCamera;
        mSavedCamera[1] = View::sViews[EVIEW_PLAYER2].mCamera;
        mSavedViewMode = CurrentViewMode;
        EnableParticleSystem = true;
        IsInNIS = false;
        CurrentViewMode = 1;
        gEmitterSystem.InitPools();
        PlaceCamera(mCamera, bVector3(0, 0, 0));
        View::sViews[EVIEW_PLAYER1].mCamera = &mCamera;
        gEmitterSystem.UpdateInterestPoints(); // the first frame tests with these
    }
    void TearDown() override {
        gEmitterSystem.Shutdown();
        gEmitterSystemHooks = EmitterSystemHooks();
        View::sViews[EVIEW_PLAYER1].mCamera = mSavedCamera[0];
        View::sViews[EVIEW_PLAYER2].mCamera = mSavedCamera[1];
        CurrentViewMode = mSavedViewMode;
    }
    // A group of the given emitters (keys key+1...), returned by key.
    u32 Define(u32 key, const std::vector<EmitterDataAttribWrapper>& emitters, float radius = 100.0f) {
        std::vector<u32> keys;
        for (size_t i = 0; i < emitters.size(); ++i) {
            keys.push_back(key + 1 + u32(i));
            gEmitterSystem.DefineEmitterData(keys.back(), emitters[i]);
        }
        gEmitterSystem.DefineZorbEffect(key, keys, radius);
        return key;
    }
    static ZorbEffect* At(ZorbEffect* e, float x, float y, float z) {
        bMatrix4 m;
        bIdentity(&m);
        m.v3 = bVector4(x, y, z, 1);
        e->SetLocalWorld(&m);
        return e;
    }
    static ZorbEmitter* FirstEmitter(ZorbEffect* e) { return static_cast<ZorbEmitter*>(e->Emitters().GetHead()); }

    Camera mCamera;
    Camera* mSavedCamera[2] = {};
    int mSavedViewMode = 0;
};

} // namespace EffectsTest
