// The data-access layer as start-up, the frame and the race activities reach
// it. No data interface is registered yet: only ids given a value with
// ServeInt and the few options the renderer reads (off until set) answer;
// every other read is unanswered (false) and the caller keeps
// its own value.
#pragma once

class DALCommand;

class DALManager {
public:
    // Creates every data-access interface; then ready.
    void Init() { mReady = true; }
    bool IsReady() const { return mReady; }

    // False when no interface serves the id (value is left alone).
    bool GetInt(int id, int& value, int a = -1, int b = -1, int c = -1) const;
    bool SetInt(int id, int value, int a = -1, int b = -1, int c = -1);
    // Runs a command of a data interface (data/dal_vehicle_commands.h); its answer.
    bool HandleCommand(DALCommand& command);

    // Until Unserve, GetInt(id) answers value whatever the selectors, and
    // SetInt(id) changes it. At most kMaxServed ids; false beyond.
    static constexpr int kMaxServed = 16;
    bool ServeInt(int id, int value);
    void Unserve(int id);
    void StopServing(int id) { Unserve(id); }
    void UnserveAll() { mServedCount = 0; }

    // A data interface answers the ids of one block (id / 1000); layers above
    // this one register theirs. A null entry answers nothing.
    struct Interface {
        bool (*mGetInt)(int id, int& value, int a, int b, int c) = nullptr;
        bool (*mSetInt)(int id, int value, int a, int b, int c) = nullptr;
    };
    static constexpr int kMaxBlocks = 32;
    // False for a block outside 0..kMaxBlocks-1; null unregisters.
    bool RegisterInterface(int block, const Interface* source);

private:
    struct Served {
        int mID;
        int mValue;
    };
    Served* FindServed(int id);
    const Served* FindServed(int id) const;

    bool mReady = false;
    Served mServed[kMaxServed] = {};
    const Interface* mInterfaces[kMaxBlocks] = {};
    const Interface* InterfaceFor(int id) const {
        const int block = id / 1000;
        return id >= 0 && block < kMaxBlocks ? mInterfaces[block] : nullptr;
    }
    int mServedCount = 0;
};

extern DALManager gTheDALManager;

// Data-access ids the AI drivers read with a player's settings index. Until
// their records exist only ServeInt answers them, and the readers keep their
// own defaults.
namespace DALIds {
inline constexpr int kCareerCar = 6002;   // a player's career car (a = player, -1 default)
inline constexpr int kCurrentHub = 14001; // the current hub's collection key; set: make that hub current
inline constexpr int kNitrousEnabled = 2030;
inline constexpr int kRiredBreakerEnabled = 2031;
inline constexpr int kEventIsOnline = 3036;
inline constexpr int kAssistLevel = 5042; // also the AI's rubber-band mode (1 and 2 are used)
} // namespace DALIds

// A player's driving options by settings index. No option record exists yet:
// every player drives an automatic with the aids off.
namespace DALOptionsCommands {
inline int GetTransmission(int) { return 0; } // 0 automatic
inline int GetTractionControl(int) { return 0; }
inline int GetElectronicControl(int) { return 0; }
inline int GetABSBreaks(int) { return 0; }
inline int GetCameraType(int) { return 2; } // the near chase camera
} // namespace DALOptionsCommands

// Pause requests made during a frame take effect at its end.
namespace DALPauseStates {
extern bool mPauseOnEndOfRender; // requests are waiting for the end of the frame
extern bool mPaused;
// Refused (false) when a pause is not possible, unless forced; nothing refuses it yet.
bool RequestPause(bool force);
void RequestUnPause();
// Applies the requests made during the frame; called after drawing when the flag is set.
void PauseOnEndOfRender();
int GetPauseRequests();
// Whether the game is paused (the requests applied at the end of the last frame).
inline bool ShouldPause() { return mPaused; }
inline bool IsPaused() { return mPaused; }
extern bool mbOnlinePause; // never set: the game has no online play
} // namespace DALPauseStates
