// The car replay: every car's pose and controls sampled thirty times a second
// into a ring (or the file "CarAnimRec.raw" in the save directory), and played
// back from the ring by driving the cars, as the camera-track scene
// "Recorded0001". Development switches select what it does; all start off.
#pragma once
#include "platform/os_types.h"
#include "sim/iface/ice_scene.h"

#include <cstddef>

extern bool gReplayFromBuffer;        // ring mode: record into the ring and play back from it
extern bool Tweak_ICERecordingOn;     // record into the file
extern bool Tweak_ICERecordingExport; // the recorder is suspended
extern const char* AnimCarOuputFile;  // "CarAnimRec.raw"
extern float AnimCarReplay_gStartTime, AnimCarReplay_gEndTime;

// One car in one sampled frame.
struct CarAnimPackage {
    float mOrientation[4]; // quaternion x, y, z, w
    float mPosition[3];
    float mSteering, mGas, mBrake, mHandBrake, mClutch;
    float mNitrous; // 1 on, 0 off
    u32 mSample;    // ring only: the sample counter when written
};
static_assert(sizeof(CarAnimPackage) == 56);

// The recording file's head, least significant byte first; the records follow
// most significant byte first.
struct CarAnimRecHeader {
    u32 mDataOffset; // 16
    u32 mRecordSize; // 56
    u32 mCarCount;
    float mStartTime;
};
static_assert(sizeof(CarAnimRecHeader) == 16);

constexpr int kCarReplayMaxCars = 12;
constexpr u32 kCarReplayMaxRingFrames = 225;

// Checks the header at bytes (as stored) of a recording of size bytes; only
// the 16 header bytes are read. The frame count on success, else false with a
// fault naming the file and offset.
bool CheckCarAnimRec(const u8* bytes, size_t size, CarAnimRecHeader* header, u32* frames, char* fault, size_t faultSize);
// Frame f's record for car c of a checked recording, in host order.
CarAnimPackage ReadCarAnimRecord(const u8* bytes, const CarAnimRecHeader& header, u32 frame, u32 car);
// The bytes of a record as the file holds them.
void WriteCarAnimRecord(const CarAnimPackage& p, u8 out[56]);

// What the replay needs of the world: its cars in vehicle-list order, the
// simulation clock and whether a cinematic runs. The game's own is over the vehicles.
class CarReplayWorld {
public:
    virtual ~CarReplayWorld() = default;
    virtual int CarCount() = 0;
    virtual void Sample(int car, CarAnimPackage* out) = 0; // fills what the car's body and input give
    virtual void Apply(int car, const CarAnimPackage& cur, const CarAnimPackage& next, const CarAnimPackage& prev,
                       float alpha) = 0;
    virtual void InitCar(int car) = 0;     // still, its input cleared
    virtual bool CreateCar() = 0;          // a "coupe_track" car appended to the list
    virtual void KillCar(int car) = 0;
    virtual void StopAttachments(int car) = 0;
    virtual float Now() = 0;               // simulation seconds
    virtual bool ClockRuns() = 0;          // the simulation is running
    virtual bool CinematicRuns() = 0;
};
CarReplayWorld& TheGameCarReplayWorld();

class AnimCarReplay : public ICEScene {
public:
    static constexpr float kUpdateRate = 0.0333333f;
    static constexpr u32 kRingRecords = kCarReplayMaxRingFrames * kCarReplayMaxCars;

    AnimCarReplay() = default;
    void SetWorld(CarReplayWorld* world) { mWorld = world; } // null: the game's

    u32 GetSceneHash() const override;
    int GetCameraTrackNumber() const override { return 0; }
    void HandleCameraFinished() override;
    bool IsControllingCamera() const override { return false; }
    bool IsCameraFixingElevation() const override { return false; }
    float GetTimeTotalLength() const override;
    float GetTimeElapsed() const override;
    void SetTime(float t) override;
    bool Pause() override { return mPaused = true; }
    bool UnPause() override { return !(mPaused = false); }
    bool IsPlaying() const override { return !mPaused; }
    bool IsPaused() const override { return mPaused; }
    bool IsQueueing() const override { return false; }
    const bMatrix4& GetOrientation() const override;
    const bVector4& GetPosition() const override;

    void Update(float dt); // once per simulation tick
    void StartRecording();
    void StopRecording();
    void StartPlayback() { mPlaying = true; }
    void StopPlayback();
    bool IsPlaybackOn() const { return mPlaying; }
    bool IsRecording() const { return mRecording; }
    u32 FrameCount() const { return mFrameCount; }
    u32 CurrentFrame() const { return mCurrentFrame; }
    u32 CreatedCount() const { return mCreatedCount; }
    const CarAnimPackage& Current(int car) const { return mCurrent[car]; }
    // Forgets everything but the world (start-up, tests).
    void Reset();

private:
    void Idle();
    void Record(float dt);
    void Playback(float dt);
    void OpenPositionsForRead();
    void ReadPositions();
    void CloseFile();
    int Cars() const;
    CarReplayWorld* W() const { return mWorld ? mWorld : &TheGameCarReplayWorld(); }

    CarReplayWorld* mWorld = nullptr;
    bool mRecording = false, mPlaying = false, mPaused = false, mNeedsReopen = true;
    float mStartTime = 0.0f, mTimeOffset = 0.0f, mAccumulator = kUpdateRate;
    CarAnimRecHeader mHeader{16, 56, 0, 0.0f};
    u32 mFrameCount = 0, mReadFrame = 0, mCurrentFrame = 0, mCarCount = 0, mCreatedCount = 0;
    CarAnimPackage mCurrent[kCarReplayMaxCars] = {}, mPrevious[kCarReplayMaxCars] = {}, mNext[kCarReplayMaxCars] = {};
    s32 mFile = -1;
    u32 mFileBytes = 0; // written so far
    float mFrameReadTime = 0.0f;
    CarAnimPackage mRing[kRingRecords] = {};
    u32 mRingWrite = 0, mSampleCounter = 0;
    u32 mRingBase = 0;        // ring index of frame 0 of the frames played back
    u32 mRecordingStart = 0;  // ring index where the current recording began
    u32 mRecordedFrames = 0;  // frames of the current recording
};

extern AnimCarReplay TheAnimCarReplay;
