// The game-side host of the front-end engine: engine time units, queued
// screen pushes, switches and pops, no-control overlays, error packages over
// everything (the first one pauses the game, the last one resumes it), the
// port and control-mask maps, string objects set by hash, single-package
// ticks and services. Once Init has made the engine, every operation is also
// carried out on it (packages the package manager holds load and run);
// beside it the stacks keep, by name, what was asked of the host, which the
// callers' checks read.
#pragma once
#include <string>
#include <vector>

class FEngine;
class FEObject;
class FEPackage;

// What pausing the game for an error package stops, installed by the program
// (which sees the data layer, sound, cinematics and the HUDs). Empty entries
// are skipped, so the host runs headless.
struct cFEngSystems {
    void (*mRequestDataPause)(bool force) = nullptr; // DALPauseStates::RequestPause
    void (*mRequestDataUnPause)() = nullptr;         // DALPauseStates::RequestUnPause
    bool (*mCinematicExists)() = nullptr;            // the in-game cinematic singleton
    void (*mPauseCinematic)(bool pause) = nullptr;
    void (*mHideEverySingleHud)() = nullptr;
    void (*mSoundPause)(bool pause, int reason) = nullptr;
    void (*mSetSoundControlState)(bool on, int state, const char* owner) = nullptr;
    bool (*mInRaceState)() = nullptr; // the game flow is racing (pushes hide the HUDs)
    double (*mFrameElapsed)() = nullptr; // the main loop's wall-clock time of the frame, in s; empty: 0
    bool (*mRaceExists)() = nullptr;       // the race status singleton is there (packages take the tint)
    bool (*mDiscErrorOccurred)() = nullptr; // the platform layer's disc-error flag
    // Room for size bytes in the track streamer's pool; false: allocate as usual.
    bool (*mMakeSpaceInPool)(int size) = nullptr;
    // The renderer flushes what the front end gave it as one layer (objects of another depth follow).
    void (*mFinishedRenderingLayer)() = nullptr;
    // Starts the movie a loaded package's movie object names (the movie
    // player, which tells the package of its end); false: nothing plays it
    // and the movie is over as soon as it starts, as when movies are skipped.
    bool (*mStartPackageMovie)(const char* package, const char* movie) = nullptr;
    // Draws the playing movie's frame where the renderer reaches a movie
    // object, so the package's objects in front of it (its subtitles) draw
    // over the picture; the front end's 2-D set-up is the renderer's again after.
    void (*mDrawMovie)() = nullptr;
};
inline cFEngSystems gFEngSystems;

namespace FE {
namespace String {
// Sets the wide text of a string object of a package ('^' breaks the line).
void SetString(const char* package, unsigned objectHash, const char16_t* text);
} // namespace String
} // namespace FE

// The engine also keeps which package, if any, holds the controls (the race
// activities ask).
class cFEng {
public:
    static cFEng* mInstance; // the engine; always there
    static cFEng& Get() { return *mInstance; }
    // Makes the engine (on the engine heap, which must be set up) with the
    // game interface as its host, unless there is one.
    static void Init();
    FEngine* GetEngine() const { return mEngine; }
    // Tests: deletes the engine Init made (before its heap goes).
    static void ShutdownForTests();

    // Case-sensitive; false for a null name or while no package holds the controls.
    bool IsPackageInControl(const char* name) const;
    // name: a constant package name, or null for none.
    void SetPackageInControl(const char* name) { mInControl = name; }

    // The engine's time unit is 1/1200 s; the fraction a frame's truncation
    // loses is not carried to the next frame.
    static int ToEngineTime(double seconds);
    // The frame's update with its wall-clock time, and the blocked update (0).
    void Service(double elapsedSeconds);
    void ServiceFengOnly();
    int GetLastDelta() const { return mLastDelta; }

    // Ports 0 to 3 are one controller each, 4 all of them and -1 none.
    static unsigned MapJoyportToControlMask(int port);
    static int MapControlMaskToJoyport(unsigned mask);
    // The mask of the controlling player's port, or of every player's port
    // while no single player is in control.
    static unsigned MapCurrControllingPlayerJoyportToControlMask();
    static void SetControllingPlayer(int player) { sControllingPlayer = player; }

    // Screen packages (priority below 100): the pushes, switches and pops are
    // queued and carried out by the next service.
    void QueuePackagePush(const char* name, int data = 0);
    void QueuePackageSwitch(const char* name, int data = 0);
    // Pops count screens; below 1 or above what is counted, every screen.
    void QueuePackagePop(int count = 1);
    // Screens up or queued, as the engine counts them (pushes add, pops take away).
    int GetNumScreensCounted() const;
    int CountScreens() const { return int(mScreens.size()); }
    const char* GetScreen(int i) const { return i >= 0 && i < CountScreens() ? mScreens[size_t(i)].c_str() : nullptr; }
    // The data argument stored for a package's screen (0 when none was).
    int GetPackageDataArg(const char* name) const;
    // An up package (error, no-control or screen) by exact name; null for null or "".
    const char* FindPackage(const char* name) const;
    // Enables every port (no flush) before a package is entered.
    void PrepareToEnterAnyPackage(const char* name);

    void PushErrorPackage(const char* name, int joystickPort, int data);
    // Takes the last pushed error package down; the last one resumes the game.
    void PopErrorPackage();
    int GetNumErrorScreenPackages() const { return int(mErrors.size()); }
    bool IsErrorState() const { return !mErrors.empty(); }
    bool IsPausedForError() const { return mPaused; }
    void PauseAllSystems(const char* name);
    void ResumeAllSystems(bool flushInput);
    // The error package or one of the no-control packages; case-sensitive.
    bool IsPackagePushed(const char* name) const;

    // Packages shown over the game that take no input (subtitles, overlays),
    // kept in push order. Pushing a package already up does nothing, so one
    // pop always takes it down.
    void PushNoControlPackage(const char* name, int priority, int data = 0);
    void PopNoControlPackage(const char* name);
    // Drops the no-control packages the package manager no longer has
    // loaded (closed under them, as the front end's stop closes every
    // package), so a later push of one puts it up again.
    void ForgetClosedNoControlPackages();
    int CountNoControlPackages() const { return int(mNoControl.size()); }
    int GetNoControlPriority(const char* name) const; // -1 when not up
    // The engine's loaded package of that name (active by the package
    // manager's record, else on the stack, else idle), or null; always null
    // before Init.
    FEPackage* FindLoadedPackage(const char* name) const;
    // The engine's package with control (from the top), or the lowest below
    // priority 100; null when none or before Init.
    FEPackage* FindPackageWithControl() const;
    FEPackage* FindPackageAtBase() const;
    // Queues a message for one package's target (a package the engine does
    // not hold drops it), or with a null name once for every loaded package,
    // bottom to top, with control mask 0. Nothing before Init.
    void QueueMessage(unsigned message, const char* package, unsigned target, unsigned controlMask);
    // To the game's notification handler, which hands it to the package's screen.
    void QueueGameMessage(unsigned message, const char* package, unsigned controlMask);
    // To an object of the package (null: every object), from every pad.
    void QueuePackageMessage(unsigned message, const char* package, FEObject* target);

    // Every object of every loaded package is redrawn from scratch.
    void MakeLoadedPackagesDirty();
    void TickSinglePackage(const char* name, int ticks);

    // What the stack was asked: the top error package ("" when none), its port,
    // the last text set on it and the last tick it was given.
    const std::string& GetErrorPackage() const { return mErrors.empty() ? sNone : mErrors.back().mName; }
    int GetErrorPort() const { return mErrors.empty() ? -1 : mErrors.back().mPort; }
    const std::u16string& GetErrorText(unsigned* objectHash = nullptr) const;
    int GetLastTicks() const { return mTicks; }
    int GetServices() const { return mServices; }
    int GetDirtied() const { return mDirtied; }
    int GetPushes() const { return mPushes; }
    void ResetForTests();

private:
    friend void FE::String::SetString(const char*, unsigned, const char16_t*);
    struct Command {
        int mKind; // 1 pop, 2 push, 3 switch
        std::string mName;
    };
    void ProcessPackageCommands();
    struct ErrorPackage {
        std::string mName;
        int mPort;
    };
    std::vector<ErrorPackage> mErrors; // in push order
    std::vector<std::string> mScreens; // bottom first
    std::vector<Command> mCommands;
    struct DataArg {
        std::string mName;
        int mData;
    };
    std::vector<DataArg> mDataArgs;
    void SetPackageDataArg(const char* name, int data);
    bool mPaused = false;
    int mLastDelta = 0;
    static int sControllingPlayer; // above 3: no single player
    static const std::string sNone;
    std::u16string mText;
    unsigned mTextHash = 0;
    int mTicks = 0, mServices = 0, mDirtied = 0, mPushes = 0;
    const char* mInControl = nullptr; // not owned
    struct NoControl {
        std::string mName;
        int mPriority;
    };
    std::vector<NoControl> mNoControl;
    FEngine* mEngine = nullptr; // made by Init, never destroyed
};
