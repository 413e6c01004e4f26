// Controller configurations as attribute collections: for each action an
// array of ControllerDataRecord keyed by the action's name, the input names
// placed after the array and pointed at by fix-ups.
#include "input/controller_format.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/common/byte_writer.h"

#include <algorithm>
#include <cstring>

namespace kltools {

AttribClassSpec ControllerClassSpec() {
    AttribClassSpec c;
    c.mKey = Attrib::Gen::controller::ClassKey();
    c.mTableSlots = 1;
    return c;
}

AttribCollectionSpec ControllerCollectionSpec(const char* name, const std::vector<ControllerInputSpec>& inputs,
                                              uint32_t requiredDeviceMask) {
    AttribCollectionSpec desc;
    desc.mKey = stringhash32(name);
    desc.mClass = Attrib::Gen::controller::ClassKey();
    if (requiredDeviceMask)
        desc.mEntries.push_back(AttribEntrySpec::Inline(Attrib::Gen::controller::kRequiredDeviceMaskKey,
                                                        stringhash32("int"), requiredDeviceMask));
    // Inputs of one action form one array, in the order given.
    std::vector<std::string> actions;
    for (const ControllerInputSpec& in : inputs)
        if (std::find(actions.begin(), actions.end(), in.mAction) == actions.end()) actions.push_back(in.mAction);
    constexpr uint16_t kSize = sizeof(ControllerDataRecord);
    constexpr uint32_t kHeader = 16; // records of 16 bytes or more are aligned arrays
    for (const std::string& action : actions) {
        std::vector<const ControllerInputSpec*> mine;
        for (const ControllerInputSpec& in : inputs)
            if (in.mAction == action) mine.push_back(&in);
        ByteWriter records;
        for (const ControllerInputSpec* in : mine) {
            ByteWriter w;
            w.U32(stringhash32(in->mInput.c_str()));
            w.U32(0); // the text, fixed up
            w.U32(in->mType);
            w.F32(in->mP1);
            w.F32(in->mP2);
            static_assert(offsetof(ControllerDataRecord, mType) == 8 && sizeof(ControllerDataRecord) == 20);
            records.Raw(w.Take());
        }
        AttribEntrySpec e = AttribEntrySpec::ArrayOf(stringhash32(action.c_str()), stringhash32("ControllerDataRecord"),
                                                     kSize, uint16_t(mine.size()), records.Take());
        for (size_t i = 0; i < mine.size(); ++i) {
            const uint32_t text = uint32_t(e.mBytes.size());
            e.mBytes.insert(e.mBytes.end(), mine[i]->mInput.begin(), mine[i]->mInput.end());
            e.mBytes.push_back(0);
            while (e.mBytes.size() % 4) e.mBytes.push_back(0);
            e.mPointers.push_back({kHeader + uint32_t(i) * kSize + 4, text});
        }
        desc.mEntries.push_back(std::move(e));
    }
    return desc;
}

void AddSampleControllers(VaultWriter& v) {
    v.AddClass(ControllerClassSpec());
    // The front end: the cross moves, A accepts, B cancels, + starts; the stick moves too.
    // 1 also stands for the pages' fourth extra button (the race results' statistics):
    // the remote has no button left for it, and no page reads both. - also
    // stands for the fifth (keep a colour, delete a save, reset to defaults):
    // the third is only the soundtrack banner's, which no page reads, while +
    // cannot, since photo mode toggles its controls on start and on the fifth alike.
    // Every press has its release (value 0): the front end keeps each action's last value.
    std::vector<ControllerInputSpec> fe;
    const ControllerInputSpec presses[] = {
        {"FRONTENDACTION_UP", "RC_U", 1}, {"FRONTENDACTION_UP", "NC_U", 3, 0.5f},
        {"FRONTENDACTION_DOWN", "RC_D", 1}, {"FRONTENDACTION_DOWN", "NC_D", 3, 0.5f},
        {"FRONTENDACTION_LEFT", "RC_L", 1}, {"FRONTENDACTION_LEFT", "NC_L", 3, 0.5f},
        {"FRONTENDACTION_RIGHT", "RC_R", 1}, {"FRONTENDACTION_RIGHT", "NC_R", 3, 0.5f},
        {"FRONTENDACTION_ACCEPT", "RC_A", 1}, {"FRONTENDACTION_CANCEL", "RC_B", 1},
        {"FRONTENDACTION_START", "RC_PLUS", 1}, {"FRONTENDACTION_BUTTON0", "RC_1", 1},
        {"FRONTENDACTION_BUTTON1", "RC_2", 1}, {"FRONTENDACTION_BUTTON2", "RC_MINUS", 1},
        {"FRONTENDACTION_BUTTON4", "RC_1", 1}, {"FRONTENDACTION_BUTTON5", "RC_MINUS", 1},
        {"FRONTENDACTION_LTRIGGER", "NC_Z", 1}, {"FRONTENDACTION_RTRIGGER", "NC_C", 1},
    };
    for (const ControllerInputSpec& press : presses) {
        fe.push_back(press);
        ControllerInputSpec release = press;
        release.mType = press.mType + 1; // press 1 / 3, release 2 / 4
        fe.push_back(release);
    }
    v.AddCollection(ControllerCollectionSpec(kSampleFrontEndConfig, fe, 0));
    // The remote alone, held sideways: roll steers, 2 accelerates, 1 brakes; B with a tilt shifts.
    v.AddCollection(ControllerCollectionSpec(kSampleRemoteConfig, {
        {"GAMEACTION_STEERLEFT", "RC_ROLL_L", 0, 0.05f}, {"GAMEACTION_STEERRIGHT", "RC_ROLL_R", 0, 0.05f},
        {"GAMEACTION_GAS", "RC_2", 0}, {"GAMEACTION_BRAKE", "RC_1", 0},
        {"GAMEACTION_NOS", "RC_B", 1}, {"GAMEACTION_SHIFTDOWN", "RC_B+RC_TILT_L", 1},
        {"GAMEACTION_SHIFTUP", "RC_B+RC_TILT_R", 1}, {"GAMEACTION_RESET", "RC_HARDMOVEMENT", 1},
        {"HUDACTION_PAUSEREQUEST", "RC_PLUS", 1}, {"CAMERAACTION_CHANGE", "RC_MINUS", 1},
    }, 0));
    // With the nunchuk (required): the stick or the remote's roll steers, A accelerates, Z brakes.
    v.AddCollection(ControllerCollectionSpec(kSampleNunchukConfig, {
        {"GAMEACTION_STEERLEFT", "NC_L", 0, 0.1f}, {"GAMEACTION_STEERLEFT", "RC_ROLL_L", 0, 0.05f},
        {"GAMEACTION_STEERRIGHT", "NC_R", 0, 0.1f}, {"GAMEACTION_STEERRIGHT", "RC_ROLL_R", 0, 0.05f},
        {"GAMEACTION_GAS", "RC_A", 0}, {"GAMEACTION_BRAKE", "NC_Z", 0},
        {"GAMEACTION_NOS", "NC_C", 1}, {"GAMEACTION_HANDBRAKE", "RC_B", 0},
        {"GAMEACTION_SHIFTDOWN", "RC_B+RC_TILT_L", 1}, {"GAMEACTION_SHIFTUP", "RC_B+RC_TILT_R", 1},
        {"HUDACTION_PAUSEREQUEST", "RC_PLUS", 1}, {"CAMERAACTION_CHANGE", "RC_MINUS", 1},
    }, 3));
    // The player's in-race sets, the ones a player's settings name (the drag set
    // during drag races): the nunchuk's stick or the remote's roll steers, A or 2
    // accelerates, Z or 1 brakes; no device is required, so the remote alone drives.
    for (const char* name : {kSampleDrivingConfig, kSampleDragConfig})
        v.AddCollection(ControllerCollectionSpec(name, {
            {"GAMEACTION_STEERLEFT", "NC_L", 0, 0.1f}, {"GAMEACTION_STEERLEFT", "RC_ROLL_L", 0, 0.05f},
            {"GAMEACTION_STEERRIGHT", "NC_R", 0, 0.1f}, {"GAMEACTION_STEERRIGHT", "RC_ROLL_R", 0, 0.05f},
            {"GAMEACTION_GAS", "RC_A", 0}, {"GAMEACTION_GAS", "RC_2", 0},
            {"GAMEACTION_BRAKE", "NC_Z", 0}, {"GAMEACTION_BRAKE", "RC_1", 0},
            {"GAMEACTION_NOS", "NC_C", 1}, {"GAMEACTION_HANDBRAKE", "RC_B", 0},
            {"HUDACTION_PAUSEREQUEST", "RC_PLUS", 1}, {"CAMERAACTION_CHANGE", "RC_MINUS", 1},
        }, 0));
    // The HUD's own queue: + pauses, 1 toggles the leaderboard, 2 the minimap,
    // the cross left, down and right work the HUD's pads, A engages an event.
    v.AddCollection(ControllerCollectionSpec(kSampleHudConfig, {
        {"HUDACTION_PAUSEREQUEST", "RC_PLUS", 1}, {"HUDACTION_ENGAGE_EVENT", "RC_A", 1},
        {"HUDACTION_PAD_LEFT", "RC_L", 1}, {"HUDACTION_PAD_DOWN", "RC_D", 1}, {"HUDACTION_PAD_RIGHT", "RC_R", 1},
        {"HUDACTION_TOGGLE_LEADERBOARD", "RC_1", 1}, {"HUDACTION_TOGGLE_MINIMAP", "RC_2", 1},
        {"HUDACTION_NEXTSONG", "RC_MINUS", 1},
    }, 0));
    // In the steering wheel: the remote lies flat in the shell, so its dive steers.
    v.AddCollection(ControllerCollectionSpec(kSampleWheelConfig, {
        {"GAMEACTION_STEERLEFT", "RC_PITCH", 0, 0.05f}, {"GAMEACTION_STEERRIGHT", "RC_DIVE", 0, 0.05f},
        {"GAMEACTION_GAS", "RC_2", 0}, {"GAMEACTION_BRAKE", "RC_1", 0},
        {"GAMEACTION_NOS", "RC_B", 1}, {"HUDACTION_PAUSEREQUEST", "RC_PLUS", 1},
    }, 0));
}

} // namespace kltools
