// The data-access manager's slots, forwarders and command routing.
#include "data/dal_manager.h"

#include "data/dal_interfaces.h"

#include <new>

// Routes each data operation to whoever can answer it. GetInt, SetInt and IncrementInt try the
// served values first, then the interface in the id's slot, then the source registered for the
// block; GetFloat and SetFloat stop after the slot, and the string and default calls use the slot
// alone. Served values and sources sit in their own arrays, so they work before Init and survive
// ReleaseInterfaces. Commands skip both and go straight to a slot.
DALManager gTheDALManager;

namespace {

template <class T>
DALInterface* Make(int slot) {
    // The nothrow form gives null when memory runs out, which leaves the slot empty and its ids
    // unanswered.
    return new (std::nothrow) T(slot);
}

// Init's order. The saved data's interfaces (5, 19, 20) come through the makers
// their folder installs.
struct SlotMaker {
    int mSlot;
    DALInterfaceMaker mMake; // null: the installed maker of the slot
};
// Slots 7, 9, 10, 11 and 13 have no entry and stay null after Init.
constexpr SlotMaker kInitOrder[] = {
    {0, &Make<DALTemplate>},   {1, &Make<DALRacer>},       {2, &Make<DALVehicle>},   {3, &Make<DALEvent>},
    {4, &Make<DALLangHash>},   {6, &Make<DALCareer>},      {5, nullptr},   {17, &Make<DALRaceDay>},
    {8, &Make<DALPauseStates>}, {14, &Make<DALHub>},       {16, &Make<DALRewards>},  {12, &Make<DALOnline>},
    {15, &Make<DALAsyncInterface>}, {20, nullptr},         {19, nullptr},            {18, &Make<DALOpponent>},
};

} // namespace

void DALManager::Init() {
    // Set before the first maker runs, so IsReady is already true while later slots are still
    // empty. An interface that asks for one further down the table while it is being made gets 0.
    mValid = true;
    for (const SlotMaker& m : kInitOrder) {
        if (mSlots[m.mSlot] != nullptr) continue;
        // The installed maker is read at this moment, so it has to be in place before Init; a
        // maker installed later is picked up only by another Init.
        const DALInterfaceMaker make = m.mMake ? m.mMake : gDALInterfaceMakers[m.mSlot];
        // A failed allocation (or no installed maker) leaves the slot empty.
        if (make) mSlots[m.mSlot] = make(m.mSlot);
    }
}

void DALManager::ReleaseInterfaces() {
    // The loop takes a reference to the pointer so that the null below lands in the array and a
    // second call deletes nothing twice.
    for (DALInterface*& slot : mSlots) {
        delete slot;
        slot = nullptr;
    }
    mValid = false;
}

int DALManager::IsInterfaceValid(int, int, int, int) { return mValid ? 1 : 0; }

int DALManager::GetFloat(int id, float& out, int a1, int a2, int a3) {
    // The served list is searched before any range check, so even an id beyond kMaxId can be
    // served.
    if (const ServedFloat* s = FindServedFloat(id)) {
        out = s->mValue;
        return 1;
    }
    DALInterface* i = SlotFor(id);
    return i ? i->GetFloat(id, out, a1, a2, a3) : 0;
}
int DALManager::SetFloat(int id, float value, int a1, int a2, int a3) {
    if (ServedFloat* s = FindServedFloat(id)) {
        s->mValue = value;
        return 1;
    }
    DALInterface* i = SlotFor(id);
    return i ? i->SetFloat(id, value, a1, a2, a3) : 0;
}
int DALManager::IncrementFloat(int id, float amount, int a1, int a2, int a3) {
    DALInterface* i = SlotFor(id);
    return i ? i->IncrementFloat(id, amount, a1, a2, a3) : 0;
}
int DALManager::DecrementFloat(int id, float amount, int a1, int a2, int a3) {
    DALInterface* i = SlotFor(id);
    return i ? i->DecrementFloat(id, amount, a1, a2, a3) : 0;
}

int DALManager::GetInt(int id, int& out, int a1, int a2, int a3) {
    if (const Served* s = FindServed(id)) {
        out = s->mValue;
        return 1;
    }
    // An interface that answers 0 passes the question on to the block's source, even if it has
    // already written to the output.
    if (DALInterface* i = SlotFor(id))
        if (i->GetInt(id, out, a1, a2, a3)) return 1;
    const Interface* source = SourceFor(id);
    return source && source->mGetInt && source->mGetInt(id, out, a1, a2, a3) ? 1 : 0;
}

int DALManager::SetInt(int id, int value, int a1, int a2, int a3) {
    if (Served* s = FindServed(id)) {
        s->mValue = value;
        return 1;
    }
    if (DALInterface* i = SlotFor(id))
        if (i->SetInt(id, value, a1, a2, a3)) return 1;
    const Interface* source = SourceFor(id);
    return source && source->mSetInt && source->mSetInt(id, value, a1, a2, a3) ? 1 : 0;
}

int DALManager::IncrementInt(int id, int amount, int a1, int a2, int a3) {
    if (Served* s = FindServed(id)) {
        s->mValue += amount;
        return 1;
    }
    if (DALInterface* i = SlotFor(id))
        if (i->IncrementInt(id, amount, a1, a2, a3)) return 1;
    // A block answered from above changes as its get and set see it.
    const Interface* source = SourceFor(id);
    int value = 0;
    // Both functions are needed here: with only a getter the change could not be stored, so the
    // call answers 0 without asking for the value.
    if (!source || !source->mGetInt || !source->mSetInt || !source->mGetInt(id, value, a1, a2, a3)) return 0;
    // A source holding 3 and an amount of 2 is asked to set 5.
    return source->mSetInt(id, value + amount, a1, a2, a3) ? 1 : 0;
}
int DALManager::DecrementInt(int id, int amount, int a1, int a2, int a3) {
    DALInterface* i = SlotFor(id);
    return i ? i->DecrementInt(id, amount, a1, a2, a3) : 0;
}
int DALManager::GetString(int id, char* buffer, int length, int a1, int a2, int a3) {
    DALInterface* i = SlotFor(id);
    return i ? i->GetString(id, buffer, length, a1, a2, a3) : 0;
}
int DALManager::SetString(int id, const char* text, int a1, int a2, int a3, int a4) {
    DALInterface* i = SlotFor(id);
    return i ? i->SetString(id, text, a1, a2, a3, a4) : 0;
}
int DALManager::GetDefaultInt(int id, int& out, int a1, int a2, int a3) {
    DALInterface* i = SlotFor(id);
    return i ? i->GetDefaultInt(id, out, a1, a2, a3) : 0;
}
int DALManager::GetDefaultFloat(int id, float& out, int a1, int a2, int a3) {
    DALInterface* i = SlotFor(id);
    return i ? i->GetDefaultFloat(id, out, a1, a2, a3) : 0;
}

void DALManager::HandleCommand(DLCommandObject* command, int id) {
    if (id == -1) {
        // Runs inside this call, on the caller's stack; the manager keeps no pointer to the
        // command and does not delete it.
        command->Execute();
        return;
    }
    if (DALInterface* i = SlotFor(id)) i->HandleCommand(command);
}

void DALManager::CancelCommand(DLCommandObject* command, int id) {
    // A command given with -1 has already run, so there is nothing left to withdraw.
    if (id == -1) return;
    if (DALInterface* i = SlotFor(id)) i->CancelCommand(command);
}

bool DALManager::RegisterInterface(int block, const Interface* source) {
    if (block < 0 || block >= kSlots) return false;
    // Only the pointer is kept, so the source must outlive its registration. A second registration
    // for the block replaces the first.
    mSources[block] = source;
    return true;
}

bool DALManager::ServeInt(int id, int value) {
    if (Served* s = FindServed(id)) {
        s->mValue = value;
        return true;
    }
    // Tested after the search, so an id already served can still change its value when the list is
    // full; only a 17th different id is refused.
    if (mServedCount >= kMaxServed) return false;
    mServed[mServedCount++] = Served{id, value};
    return true;
}

bool DALManager::ServeFloat(int id, float value) {
    if (ServedFloat* s = FindServedFloat(id)) {
        s->mValue = value;
        return true;
    }
    if (mServedFloatCount >= kMaxServed) return false;
    mServedFloats[mServedFloatCount++] = ServedFloat{id, value};
    return true;
}

void DALManager::Unserve(int id) {
    for (int i = 0; i < mServedFloatCount; ++i)
        if (mServedFloats[i].mID == id) {
            // The last entry fills the gap: removing the first of three moves the third to the
            // front and leaves two. Order is lost, which is harmless because lookups scan the
            // whole list.
            mServedFloats[i] = mServedFloats[--mServedFloatCount];
            // Leaves only this loop, because the same id may also be served as an int.
            break;
        }
    for (int i = 0; i < mServedCount; ++i)
        if (mServed[i].mID == id) {
            mServed[i] = mServed[--mServedCount];
            return;
        }
}

DALManager::ServedFloat* DALManager::FindServedFloat(int id) {
    for (int i = 0; i < mServedFloatCount; ++i)
        if (mServedFloats[i].mID == id) return &mServedFloats[i];
    return nullptr;
}

DALManager::Served* DALManager::FindServed(int id) {
    for (int i = 0; i < mServedCount; ++i)
        if (mServed[i].mID == id) return &mServed[i];
    return nullptr;
}
