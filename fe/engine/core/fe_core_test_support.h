// The engine core's test fixture: a fresh heap for every test, the engine's
// pools emptied with it, and a check that a test leaves no pooled record behind.
#pragma once
#include "fe/engine/core/fe_message_response.h"
#include "fe/engine/core/fe_object.h"
#include "fe/engine/core/fe_script.h"
#include "fe/engine/core/fengine.h"
#include "foundation/memory/heap_test_support.h"

class FECoreTest : public HeapFixture {
protected:
    void SetUp() override {
        FEngPoolsResetForTests();
        HeapFixture::SetUp();
    }
    void TearDown() override {
        EXPECT_EQ(FEKeyNode::NodePool.GetNumElements(), 0u) << "key-node blocks left";
        EXPECT_EQ(FEScript::NodePool.GetNumElements(), 0u) << "script blocks left";
        EXPECT_EQ(FEMessageResponse::NodePool.GetNumElements(), 0u) << "response blocks left";
        EXPECT_EQ(ObjDataPool.GetNumElements(), 0u) << "data-block slot pools left";
        FEPackage::uHoldDirtyFlags = 0xFFFFFFFFu; // an engine update may have cleared it
        FEngPoolsResetForTests();
        HeapFixture::TearDown();
    }
};

// An engine on the fixture's engine heap, talking to a host of class Host.
template <class Host>
class FEEngineTest : public FECoreTest {
protected:
    void SetUp() override {
        FECoreTest::SetUp();
        InitFEngMemoryPool();
        mEngine = new FEngine();
        mEngine->mGameInterface = &mHost;
    }
    void TearDown() override {
        delete mEngine;
        FECoreTest::TearDown();
    }
    Host mHost;
    FEngine* mEngine = nullptr;
};
