// The option commands: the option lists, ranges and percent texts the
// options screens show, and the transmission, camera and aids a player
// drives with in the current race. Each is built on the caller's stack and
// run at once through the data-access manager.
#pragma once
#include "save/fe_global_format.h"
#include "foundation/base/list.h"
#include "save/player_settings.h"
#include "sim/iface/dal_interface.h"

class IPlayer;
class IVehicle;

// One choice of an option list: its label (a localised text) and the value a
// screen writes back when the choice is made. The list that holds it owns it.
struct FETreeOptionItem : public bTNode<FETreeOptionItem> {
    static constexpr int kLabelSize = 64;
    FETreeOptionItem(const char* label, float value);
    char mLabel[kLabelSize] = {};
    u32 mLabelHash = 0; // the hash the label came from
    float mValue = 0.0f;
};

class DALOptionsCommands {
public:
    static constexpr float METRIC = 1.0f, IMPERIAL = 0.0f;
    static constexpr float CAMERA_BUMPER = 0.0f, CAMERA_HOOD = 1.0f, CAMERA_CLOSE = 2.0f, CAMERA_FAR = 3.0f;

    // The items of an option id appended to the caller's list; another id
    // leaves it unchanged.
    class GetOptionList : public DLCommandObject {
    public:
        GetOptionList(int id, float value, bTList<FETreeOptionItem>* list) : mID(id), mValue(value), mList(list) {}
        void Execute() override;

    private:
        void Add(u32 hash, float value);
        int mID;
        [[maybe_unused]] float mValue;
        bTList<FETreeOptionItem>* mList;
    };

    // The slider range, the same for every id.
    class GetOptionRange : public DLCommandObject {
    public:
        explicit GetOptionRange(int id) : mID(id) {}
        void Execute() override {
            mMin = 0.0f;
            mMax = 1.0f;
            mStep = 0.05f;
        }
        int mID;
        float mMin = 0.0f, mMax = 0.0f, mStep = 0.0f;
    };

    // value (a fraction) as a whole percent text, "0%" for 0.0; always
    // terminated inside size bytes.
    class GetPercentOptionString : public DLCommandObject {
    public:
        GetPercentOptionString(float value, char* buffer, int size) : mValue(value), mBuffer(buffer), mSize(size) {}
        void Execute() override;

    private:
        float mValue;
        char* mBuffer;
        int mSize;
    };

    // A player's option for the current race, by its race type; the
    // fallback without a player or settings.
    class PerRaceOption : public DLCommandObject {
    protected:
        PerRaceOption(const IPlayer* player, int* out) : mPlayer(player), mOut(out) {}
        const IPlayer* mPlayer;
        int* mOut;
    };
    class GetTransmission : public PerRaceOption {
    public:
        GetTransmission(const IPlayer* player, int* out) : PerRaceOption(player, out) {}
        void Execute() override;
    };
    class GetTractionControl : public PerRaceOption {
    public:
        GetTractionControl(const IPlayer* player, int* out) : PerRaceOption(player, out) {}
        void Execute() override;
    };
    class GetElectronicControl : public PerRaceOption {
    public:
        GetElectronicControl(const IPlayer* player, int* out) : PerRaceOption(player, out) {}
        void Execute() override;
    };
    class GetABSBreaks : public PerRaceOption {
    public:
        GetABSBreaks(const IPlayer* player, int* out) : PerRaceOption(player, out) {}
        void Execute() override;
    };
    class GetCameraType : public DLCommandObject {
    public:
        GetCameraType(const IPlayer* player, ePlayerSettingsCameras* out) : mPlayer(player), mOut(out) {}
        void Execute() override;

    private:
        const IPlayer* mPlayer;
        ePlayerSettingsCameras* mOut;
    };

    // Stores the level (or reads the stored one for -1) and gives the car
    // the six aid levels of that level's record for the race mode (1 grip,
    // 2 speed, 3 drag, 4 drift).
    class SetDriverAids : public DLCommandObject {
    public:
        SetDriverAids(int player, int raceMode, IVehicle* vehicle, int level)
            : mPlayer(player), mRaceMode(raceMode), mVehicle(vehicle), mLevel(level) {}
        void Execute() override;

        // fe_global collections by level, attributes by race mode.
        static constexpr const u32 (&kLevelCollections)[3] = FEGlobal::kLevelCollections;
        static constexpr const u32 (&kModeAttributes)[4] = FEGlobal::kModeAttributes;
        // The six calls in order: the car's aid type and the integer of the
        // record it takes.
        struct AidCall {
            int mAid, mInteger;
        };
        static constexpr AidCall kCalls[6] = {{0, 0}, {1, 1}, {2, 2}, {3, 5}, {7, 3}, {8, 4}};

    private:
        int mPlayer, mRaceMode;
        IVehicle* mVehicle;
        int mLevel;
    };

    // Nothing on this platform. apply: keep the new PC settings (false: discard them).
    class ConfirmPCOptions : public DLCommandObject {
    public:
        explicit ConfirmPCOptions(bool apply = true) : mApply(apply) {}
        void Execute() override {}
        bool mApply;
    };
    class SetupPCOptions : public DLCommandObject {
    public:
        void Execute() override {}
    };

    // The race type code the per-race commands read: the race parameters of
    // the race status; -1 without them.
    static int CurrentRaceType();
};
