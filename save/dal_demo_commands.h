// The small commands behind the front end's special camera flows, the photo
// mode and the demonstration build's hub titles and assist choice. Each is
// built on the caller's stack, run at once and read.
#pragma once
#include "sim/iface/dal_interface.h"

// The spectator and crash camera flows are always allowed; the front-end
// manager pushes the flow when the command says so.
class RequestSpectatorView : public DLCommandObject {
public:
    void Execute() override { mAllowed = true; }
    bool mAllowed = false;
};
class RequestCrashMode : public DLCommandObject {
public:
    void Execute() override { mAllowed = true; }
    bool mAllowed = false;
};

// The photo mode: the car a photo is taken of is the career's current car,
// and only during a career event; uploading, cancelling and overwriting have
// nothing to do on this platform.
class DALTakePhoto : public DLCommandObject {
public:
    void Execute() override;
    int mCarHandle = -1;
};
class DALUploadPhoto : public DLCommandObject {
public:
    void Execute() override {}
    unsigned mCarHandle = 0;
};
class DALCancelPhoto : public DLCommandObject {
public:
    void Execute() override {}
};
class DALOverwritePhoto : public DLCommandObject {
public:
    void Execute() override {}
};

namespace DALDemoCommands {

inline constexpr unsigned kDemoHubs[2] = {0x4C90B329u, 0x5262B260u};
// The title texts of the second demonstration hub, then of every other hub.
inline constexpr unsigned kSecondHubTitle = 0x420DC9D4u, kSecondHubSubtitle = 0x2719CADAu;
inline constexpr unsigned kHubTitle = 0x1A8215BEu, kHubSubtitle = 0xAC6C27EBu;
inline constexpr int kTitleSize = 32;

class GetDemoHubs : public DLCommandObject {
public:
    void Execute() override {
        mDemoHubKeys[0] = kDemoHubs[0];
        mDemoHubKeys[1] = kDemoHubs[1];
    }
    unsigned mDemoHubKeys[2] = {};
};

// The title and subtitle of a hub of the game-mode root, localised; both are
// left as they are when the root has no such hub.
class GetHubTitleData : public DLCommandObject {
public:
    explicit GetHubTitleData(unsigned hubKey) : mHubKey(hubKey) {}
    void Execute() override;
    unsigned mHubKey;
    char mTitle[kTitleSize] = {};
    char mSubtitle[kTitleSize] = {};
};
class GetCurrentHubTitleData : public DLCommandObject {
public:
    void Execute() override;
    char mTitle[kTitleSize] = {};
    char mSubtitle[kTitleSize] = {};
};

class GetDemoCars : public DLCommandObject {
public:
    void Execute() override {}
};

// The assist dialog's answer: its first button is assist level 0, its second
// level 1, anything else level 2, given to the first local player's car.
class SetDriverAidsFromDialogOption : public DLCommandObject {
public:
    explicit SetDriverAidsFromDialogOption(unsigned buttonHash) : mButtonHash(buttonHash) {}
    void Execute() override;
    unsigned mButtonHash;
    int mLevel = -1; // the level chosen, for the caller to read back
};

} // namespace DALDemoCommands
