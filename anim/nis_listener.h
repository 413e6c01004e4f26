// The race start's ties to cinematics: the listener that starts the start
// lights and lets the flag girl go when the local player's car is ready, that
// freezes and releases the camera on request; and the police-car doors a
// cinematic opens.
#pragma once
#include "foundation/math/umath.h"
#include "foundation/utl/singleton.h"
#include "messages/handler.h"
#include "messages/message_kinds.h"
#include "sim/sim/activity.h"

// The single listener, held by UTL::Singleton<INISLISTENER>.
class INISLISTENER : public UTL::Singleton<INISLISTENER> {
public:
    virtual ~INISLISTENER() {}
};

// Sends a stimulus to every event sequencer within radius of centre (the
// start-light sequences hear "StartLight"). Installed above animation; empty: skipped.
extern void (*gProcessAreaStimulus)(u32 stimulus, u32 system, u32 queueMode, float radius, const UMath::Vector3& centre);

// Made by the activity factory under the name "NISListenerActivity".
class NISListenerActivity : public Sim::Activity, public INISLISTENER {
public:
    explicit NISListenerActivity(const Sim::Param& param);
    ~NISListenerActivity() override;
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    // Null while a listener exists.
    static Sim::IActivity* Construct(Sim::Param param);

    bool OnTask(HSIMTASK task, float dt) override;
    void OnFreezeCamera(const MFreezeCamera& message);
    void OnRacerStart(const MNotifyRacerReady& message);

    static bool isHSimablePlayer(HSIMABLE handle);
    static void StartLightTree();
    static int GetLightTreeStarts(); // how often the lights were started (tests)

private:
    HSIMTASK mTask = nullptr;
    Verude::HHANDLER mFreezeHandler = nullptr;
    Verude::HHANDLER mRacerHandler = nullptr;
};

// The police-car doors: four, each animating from StartCopDoorAnim until its duration has passed.
constexpr int kCopCarDoors = 4;
extern float gCopCarDoorAnim_CurrentTime[kCopCarDoors];
extern float gCopCarDoorAnim_AnimLength[kCopCarDoors]; // 0: not animating
extern float gCopCarDoorAnim_StartPos[kCopCarDoors];
extern float gCopCarDoorAnim_Delta[kCopCarDoors];
extern float NISCopCarDoorOpenAmount[kCopCarDoors];
// A door outside 0 to 3 is ignored.
void StartCopDoorAnim(int door, float startOpen, float duration, float endOpen);
void UpdateCopDoorPositions(float dt);
