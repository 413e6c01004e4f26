// The data-access manager: 21 interface slots, one per thousand of data ids,
// filled by Init; a data operation goes to the interface of slot id / 1000
// and a command runs at once (-1) or is handed to the interface of its id.
// Interfaces whose own work is not built yet stand in their slots in a least
// form: they answer the few ids the rest of the game reads today and report
// every other id not handled, so the caller keeps its own value.
#pragma once
#include "data/dal_pause_states.h"
#include "sim/iface/dal_interface.h"

class DALManager : public DALInterface {
public:
    static constexpr int kSlots = kDALInterfaceSlots;
    static constexpr int kMaxId = kSlots * 1000 - 1; // 20,999: higher and negative ids are not handled

    explicit DALManager(int number = -1) : DALInterface(number) {}
    // The interfaces live until the process ends (the manager's destructor
    // releases nothing), as anything may still ask during exit.
    ~DALManager() override = default;

    // Sets the valid flag, then makes every interface in the slots' order;
    // a slot already filled (Init run again) keeps its interface.
    void Init();
    bool IsReady() const { return mValid; }
    DALInterface* GetInterface(int slot) const { return slot >= 0 && slot < kSlots ? mSlots[slot] : nullptr; }
    // Deletes every interface and clears the valid flag: a manager made by a test.
    void ReleaseInterfaces();

    // The valid flag, whatever the id.
    int IsInterfaceValid(int id = 0, int a1 = -1, int a2 = -1, int a3 = -1) override;
    // Forwarders: the interface of slot id / 1000 answers; 0 (output left
    // alone) for an empty slot or an id outside 0..kMaxId.
    int GetFloat(int id, float& out, int a1 = -1, int a2 = -1, int a3 = -1) override;
    int SetFloat(int id, float value, int a1 = -1, int a2 = -1, int a3 = -1) override;
    int IncrementFloat(int id, float amount, int a1 = -1, int a2 = -1, int a3 = -1) override;
    int DecrementFloat(int id, float amount, int a1 = -1, int a2 = -1, int a3 = -1) override;
    int GetInt(int id, int& out, int a1 = -1, int a2 = -1, int a3 = -1) override;
    int SetInt(int id, int value, int a1 = -1, int a2 = -1, int a3 = -1) override;
    int IncrementInt(int id, int amount, int a1 = -1, int a2 = -1, int a3 = -1) override;
    int DecrementInt(int id, int amount, int a1 = -1, int a2 = -1, int a3 = -1) override;
    int GetString(int id, char* buffer, int length, int a1 = -1, int a2 = -1, int a3 = -1) override;
    int SetString(int id, const char* text, int a1 = -1, int a2 = -1, int a3 = -1, int a4 = -1) override;
    int GetDefaultInt(int id, int& out, int a1 = -1, int a2 = -1, int a3 = -1) override;
    int GetDefaultFloat(int id, float& out, int a1 = -1, int a2 = -1, int a3 = -1) override;

    using DALInterface::CancelCommand;
    using DALInterface::HandleCommand;
    // id -1 runs the command at once; any other id hands it to its slot's
    // interface, and an empty slot or an id outside 0..kMaxId drops it.
    virtual void HandleCommand(DLCommandObject* command, int id);
    // id -1 does nothing (not even Cancel); else the slot's interface cancels.
    virtual void CancelCommand(DLCommandObject* command, int id);

    // Stand-ins until the interfaces of the ids exist. Until Unserve,
    // GetInt(id) answers value whatever the selectors (and before Init), and
    // SetInt(id) and IncrementInt(id) change it. At most kMaxServed ids; false beyond.
    static constexpr int kMaxServed = 16;
    bool ServeInt(int id, int value);
    // As ServeInt for GetFloat (and SetFloat) of the id.
    bool ServeFloat(int id, float value);
    void Unserve(int id);
    void StopServing(int id) { Unserve(id); }
    void UnserveAll() { mServedCount = 0; mServedFloatCount = 0; }

    // The int answers a layer above this one gives for a block of ids (id /
    // 1000) until that block's interface is built: asked when the slot's
    // interface does not serve the id (IncrementInt gets, then sets the sum).
    // A null entry answers nothing.
    struct Interface {
        bool (*mGetInt)(int id, int& value, int a, int b, int c) = nullptr;
        bool (*mSetInt)(int id, int value, int a, int b, int c) = nullptr;
    };
    // False for a block outside 0..kSlots-1; null unregisters.
    bool RegisterInterface(int block, const Interface* source);

private:
    struct Served {
        int mID;
        int mValue;
    };
    Served* FindServed(int id);
    struct ServedFloat {
        int mID;
        float mValue;
    };
    ServedFloat* FindServedFloat(int id);
    static bool InRange(int id) { return id >= 0 && id <= kMaxId; }
    DALInterface* SlotFor(int id) const { return InRange(id) ? mSlots[id / 1000] : nullptr; }
    const Interface* SourceFor(int id) const { return InRange(id) ? mSources[id / 1000] : nullptr; }

    DALInterface* mSlots[kSlots] = {}; // owned; null: an empty slot
    bool mValid = false;
    Served mServed[kMaxServed] = {};
    int mServedCount = 0;
    ServedFloat mServedFloats[kMaxServed] = {};
    int mServedFloatCount = 0;
    const Interface* mSources[kSlots] = {};
};

extern DALManager gTheDALManager;

// An int id another interface serves: its value, or fallback when not served.
inline int DALReadInt(int id, int fallback = 0, int a1 = -1) {
    int v = fallback;
    return gTheDALManager.GetInt(id, v, a1, -1, -1) ? v : fallback;
}

// Data-access ids the AI drivers read with a player's settings index. The
// vehicle and event interfaces answer 2030, 2031 and 3036; the career car and
// the assist level wait for their records, so until then only ServeInt
// answers those and the readers keep their own defaults.
namespace DALIds {
inline constexpr int kCareerCar = 6002;   // a player's career car (a = player, -1 default)
inline constexpr int kCurrentHub = 14001; // the current hub's collection key; set: make that hub current
inline constexpr int kNitrousEnabled = 2030;
inline constexpr int kRiredBreakerEnabled = 2031;
inline constexpr int kEventIsOnline = 3036;
inline constexpr int kAssistLevel = 5042; // also the AI's rubber-band mode (1 and 2 are used)
inline constexpr int kFEMusicVolume = 5011; // the profile's, 0..1; 5012 is it times the master volume
inline constexpr int kIGMusicVolume = 5013; // the profile's, 0..1; 5014 is it times the master volume
} // namespace DALIds
