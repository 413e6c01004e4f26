// Wall-clock and world time: the frame's step quantised to whole 1/3600 s,
// capped at four video fields with the rounding remainder carried, recorded
// to and replayed from the input log; the frame and tick counters of both
// clocks; the video mode that sets the field length; the Timer value type.
#pragma once

// Wall-clock state (main thread only).
extern float RealTimeElapsed;       // s: RealTimeElapsedQuantized / 3600; 2/30 until the first frame
extern int RealTimeElapsedQuantized; // 1/3600 s
extern float RealTimeElapsedError;  // s carried into the next step
extern float RealTimeElapsedFrame;  // s of a 1/60 s frame not yet counted
extern int RealTimeFrames;          // 1/60 s frames of wall-clock time, from 1
extern int RealTime;                // always RealTimeFrames
extern int RealTimeFramesElapsed;   // frames counted in the last frame, at least 1
extern int RealLoopCounter;         // main-loop frames completed
extern float MaxTicksPerTimestep;   // 4.0: the step cap in video fields
extern int CurrentVideoMode;        // 0 = 50 Hz, 1 = 60 Hz; 2 until the display is set up

// World-time state.
extern float WorldTimeElapsed;           // s prepared for this frame; 0 once consumed
extern int VoveToPrepareWorldTimestep;   // 1: the next PrepareWorldTimestep is taken
extern float WorldTimeElapsedFrame;      // s of a 1/60 s world frame not yet counted
extern int WorldTimeFrames;
extern int WorldTime;                    // always WorldTimeFrames
extern int WorldTimeFramesElapsed;
extern int WorldLoopCounter;             // 100000 until the first reset
extern float WorldTimeSeconds;           // WorldTimer in s
extern float AccumulatedWorldTimeSeconds;

// A time in 1/4000 s. 0 and 2,147,483,647 both mean "not set".
class Timer {
public:
    static constexpr int kTicksPerSecond = 4000;
    static constexpr int kUnsetHigh = 0x7FFFFFFF;

    constexpr Timer() = default;
    constexpr explicit Timer(int ticks) : mTicks(ticks) {}

    int GetPackedTime() const { return mTicks; }
    void SetPackedTime(int ticks) { mTicks = ticks; }
    bool IsSet() const { return mTicks != 0 && mTicks != kUnsetHigh; }
    float GetSeconds() const { return static_cast<float>(mTicks) * 0.00025f; }

    // A set timer loses (int)(4000 s) ticks, stopping at 0; whether it is still set.
    bool CountDown(float seconds);
    // For a value of 0 or more (integer division throughout).
    void GetHoursMinsSeconds(int& hours, int& minutes, int& seconds, int& milliseconds) const;
    // Through the language's time format; a negative time prints its absolute
    // value in the signed form (format flag 1) unless format flag 2 is given.
    void PrintToString(char* buffer, int format) const;

    Timer& operator+=(int ticks) {
        mTicks += ticks;
        return *this;
    }
    bool operator==(const Timer&) const = default;

private:
    int mTicks = 0;
};

extern Timer RealTimer;  // wall-clock time since start
extern Timer WorldTimer; // the simulation time rounded to 1/4000 s
// The front end's clock for when it made its messenger; unset from the start,
// as nothing is timed against it until one is made.
extern Timer MessengerCreationTimer;

// First in every full and mini frame: the measured step becomes the frame's step.
void PrepareRealTimestep(float seconds);
// Last in every full and mini frame.
void AdvanceRealTime();
// When a world is set up and when it is shut down: world time restarts from the simulation's time.
void ResetWorldTime();
// From the simulation frame's world update: only the first call between two advances counts.
void PrepareWorldTimestep(float seconds);
// After drawing: advances world time when a step was prepared.
void AdvanceWorldTime();

float GetDebugRealTime(); // RealTimer in seconds
int GetVideoMode();
int SetVideoMode(int mode); // the previous mode
int GetBuildRegionVideoMode(); // 0: the European build region is 50 Hz

// The plausibility watch: latched when a measured or capped step lay outside
// 0 .. 1 day; it never changes the step.
struct RealTimestepProblem {
    bool mLatched;
    float mSeconds;
    float mStep;
    float mCapped;
};
extern RealTimestepProblem gRealTimestepProblem;

// What the step's cap took from measured steps: the frames whose step it cut
// and the seconds it dropped (the game ran that much slower than the wall
// clock). Replayed steps are the log's and count nothing.
struct RealTimestepCapped {
    int mFrames;
    float mSeconds;
};
extern RealTimestepCapped gRealTimestepCapped;

// Tests: every counter back to its start-up value.
void ResetTimeForTests();
