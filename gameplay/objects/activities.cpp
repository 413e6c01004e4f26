// Activities: the scripted state machines of gameplay. What scripts ask for
// travels through events (a state change takes effect after the delivery
// that asked for it), and every script call runs protected, so a failing
// handler is logged and the delivery goes on to the next one.
#include "gameplay/objects/activities.h"

#include "foundation/codec/compressed_block.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/objects/triggers.h"
#include "luavm/lua.h"
#include "platform/os_report.h"
#include "script/runtime/lua_bindery.h"
#include "script/runtime/lua_post_office.h"
#include "script/runtime/lua_runtime.h"
#include "script/runtime/script_gameplay_calls.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Only instances reached through a connection are tested for this flag; children are walked
// without it.
constexpr u32 kWalkReferencesKey = 0x9A1DD118u; // byte: walk this instance's own references too
// More instances than any activity's reference tree holds; a walk that needs
// more stops rather than growing.
constexpr int kMaxWalked = 256;
// The filter blocks' query data is copied out to be filled: no query's
// parameters come near this.
constexpr u32 kMaxFilterBlock = 256;
constexpr u32 kMessageHeaderBytes = 16; // fields start after kind, port, size and id

// Null when there is no script runtime. Callers test for that, so activities and handlers can be
// built, reset and destroyed without one.
lua_State* ScriptState() { return LuaRuntimeBase::mObj ? LuaRuntimeBase::mObj->GetState() : nullptr; }

struct Walked {
    const GRuntimeInstance* mSeen[kMaxWalked];
    int mCount = 0;
    // True the first time an instance is met (and there is room to remember it).
    bool Enter(const GRuntimeInstance* i) {
        for (int k = 0; k < mCount; ++k)
            if (mSeen[k] == i) return false;
        if (mCount == kMaxWalked) return false;
        mSeen[mCount++] = i;
        return true;
    }
};

// Triggers are not entered in walked, so one connected to two walked instances gains two
// references. The releasing walk must follow the same connections and children to take back as
// many as were added.
void Walk(bool activate, GRuntimeInstance* instance, Walked& walked) {
    // Data may link instances in a cycle; each is walked once.
    if (!instance || !walked.Enter(instance)) return;
    const GRuntimeInstance::ConnectedInstance* c = instance->GetConnections();
    for (unsigned i = 0; i < instance->GetConnectionCount(); ++i) {
        GRuntimeInstance* other = c[i].mInstance.Get();
        if (!other) continue;
        if (GTrigger* t = GRuntimeInstance::FindObject<GTrigger>(other->GetCollection())) {
            if (activate) t->AddActivationReference();
            else t->RemoveActivationReference();
        } else if (other->Value<u8>(kWalkReferencesKey)) {
            Walk(activate, other, walked);
        }
    }
    GManagerBase* m = GManagerBase::mObj;
    if (!m) return;
    // A child key that finds no instance ends at the null test at the top of Walk.
    for (unsigned i = 0; i < instance->Num_Children(); ++i) Walk(activate, m->FindInstance(instance->Children(i)), walked);
}

// The registry name of an activity's variables: its collection name, else its key.
struct VarsName {
    // mName may point into mText of the same object, so a VarsName is used where it is built and
    // not copied. Eight hex digits and the terminator take 9 of the 16 bytes.
    char mText[16];
    const char* mName;
    explicit VarsName(const GRuntimeInstance* a) {
        mName = a->CollectionName();
        if (!mName || !*mName) {
            std::snprintf(mText, sizeof mText, "%08X", a->GetCollection());
            mName = mText;
        }
    }
};

// Each byte is widened before the shift: 0x80 shifted by 24 would otherwise land in the sign bit
// of an int. Bytes 12 34 56 78 (hex) read as 0x12345678.
u32 ReadBE32(const u8* p) { return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | u32(p[3]); }
u16 ReadBE16(const u8* p) { return u16(p[0] << 8 | p[1]); }

bool NameIs(const GRuntimeInstance* i, const char* name) {
    const char* s = i->ShortName();
    return s && name && std::strcmp(s, name) == 0;
}

} // namespace

EventSys::Query::QueryFunction (*GHandler::sLookupQuery)(unsigned key) = &EventSys::Query::LookupQueryFunc;
int GHandler::sLastChunkBuffer = 0;

// ---- GActivity ---------------------------------------------------------------------

GActivity::GActivity(Attrib::Key collectionKey) : GRuntimeInstance(collectionKey, kType) { DeserializeVars(); }

// Variables are saved first, while mRunning and mCurrentState still describe the live activity:
// the block of one destroyed while running has the running flag set. Handlers are unregistered
// before the table goes because the table says which kinds to unregister.
GActivity::~GActivity() {
    if (IsPersistent()) SerializeVars(true);
    UnregisterMessageHandlers();
    mStateTable.clear();
}

void GActivity::ActivateReferencedTriggers(bool activate, GRuntimeInstance* instance) {
    Walked walked;
    Walk(activate, instance, walked);
}

// The run count rises even when the activity is already running; the rest is done once per start.
// A current state, kept by Suspend or restored from a saved block, is registered again without
// MStateEnter, while a fresh activity waits for the queued change to "initial".
void GActivity::Run() {
    ++mRunCount;
    if (mRunning) return;
    // Suspend empties the table, so a resumed activity gathers its states and handlers again from
    // the instances live now.
    if (mStateTable.empty()) GatherStatesAndHandlers();
    mRunning = true;
    ActivateReferencedTriggers(true, this);
    if (!mCurrentState) RequestState(GetStateByName("initial"));
    else RegisterMessageHandlers(mCurrentState);
}

void GActivity::Suspend() {
    if (!mRunning) return;
    mRunning = false;
    ActivateReferencedTriggers(false, this);
    // UnregisterMessageHandlers looks the handlers up in mStateTable, so clearing the table first
    // would leave this activity registered with the post office.
    UnregisterMessageHandlers();
    mStateTable.clear();
}

void GActivity::Reset() {
    Suspend();
    if (lua_State* L = ScriptState()) ClearActivityVars(L);
    // The saved block has to go along with the live variables. Otherwise the next DeserializeVars,
    // which EnterState and PushActivityVars call while nothing is loaded, would bring the old
    // variables and state back.
    if (GManagerBase::mObj) GManagerBase::mObj->ClearObjectStateBlock(GetCollection());
    mCurrentState = nullptr;
}

bool GActivity::RestartIn(const char* stateName) {
    Reset();
    // GetStateByName searches mStateTable, which Suspend may just have emptied, so the table is
    // filled before either lookup.
    GatherStatesAndHandlers();
    GState* state = stateName ? GetStateByName(stateName) : nullptr;
    if (state == nullptr) state = GetStateByName("initial");
    // Running again even without a state to enter, as Run leaves it.
    ++mRunCount;
    mRunning = true;
    // Reset has already released the triggers of a running activity, so this raises each reference
    // once again and the counts stay balanced.
    ActivateReferencedTriggers(true, this);
    RequestState(state);
    return state != nullptr;
}

// Finds states only while the table is filled: on a suspended activity each name gives null, and
// RequestState then queues nothing.
GState* GActivity::GetStateByName(const char* name) const {
    for (const auto& [state, handlers] : mStateTable)
        if (NameIs(state, name)) return state;
    return nullptr;
}

// The event carries the two collection keys rather than pointers. When no event can be allocated
// the request is dropped and the current state stays.
void GActivity::RequestState(GState* state) {
    if (!state) return;
    if (void* at = EventSys::Event::Allocate(sizeof(EChangeState), EventSys::kQueueGeneral))
        new (at) EChangeState(GetCollection(), state->GetCollection());
}

const EventSys::EventDefinition EChangeState::EventDefinition{stringhash32("EChangeState"), "EChangeState", 0,
                                                              nullptr, 0, nullptr, 4};
namespace {
// Defined below EventDefinition on purpose: statics in one source file are initialized in order,
// so the definition is complete when the registration uses it.
const EventSys::EventRegistration sRegisterChangeState(EChangeState::EventDefinition);
} // namespace

const char* EChangeState::GetEventName() const { return EventDefinition.mName; }

// The change happens in the destructor, when the queue is done with the event. Both keys are
// looked up again and the types compared before the casts, so a key that now finds nothing, or an
// instance of another type, makes the event do nothing.
EChangeState::~EChangeState() {
    GManagerBase* m = GManagerBase::mObj;
    if (!m) return;
    GRuntimeInstance* a = m->FindInstance(mActivityKey);
    GRuntimeInstance* s = m->FindInstance(mStateKey);
    if (a && s && a->GetType() == kGameplayObjType_Activity && s->GetType() == kGameplayObjType_State)
        static_cast<GActivity*>(a)->EnterState(static_cast<GState*>(s));
}

// Leaves the old state and enters the new one at once; the queued path ends here. The exit
// handlers run while mCurrentState is still the old state and the enter handlers after it is the
// new one, because HandleMessage picks its handlers by mCurrentState.
void GActivity::EnterState(GState* state) {
    // After a script-heap reset this brings the variables back before the exit handlers use them.
    // It may also set mCurrentState from the block, so it comes before the comparison below.
    if (!mVarsLoaded) DeserializeVars();
    if (state == mCurrentState) return;
    if (mCurrentState) HandleLocalMessage(Gameplay::kMStateExit);
    UnregisterMessageHandlers();
    // Loading can write mCurrentState, so this second attempt has to stay above the assignment of
    // the new state.
    if (!mVarsLoaded) DeserializeVars();
    mCurrentState = state;
    if (state) {
        RegisterMessageHandlers(state);
        HandleLocalMessage(Gameplay::kMStateEnter);
    }
}

// The search starts at the parent: a state names a template, not the activity itself. With act
// derived from act_t, a state naming act_t belongs to act and one naming act does not.
bool GActivity::CollectionIsStateForActivity(const GState* state) const {
    const u32 owner = state->Value<u32>(Gameplay::kStateActivityKey);
    const Attrib::Collection* c = GetConstCollection();
    for (c = c ? c->GetParent() : nullptr; c != nullptr; c = c->GetParent())
        if (c->GetKey() == owner) return true;
    return false;
}

// A handler must name exactly this state. The activity it names may be this one, one with the same
// collection name, or an ancestor, so a handler written for a template serves the activities
// derived from it.
bool GActivity::CollectionIsHandlerForState(const GState* state, const GHandler* handler) const {
    if (handler->Value<u32>(Gameplay::kHandlerStateKey) != state->GetCollection()) return false;
    const u32 written = handler->Value<u32>(Gameplay::kHandlerActivityKey);
    if (written == GetCollection()) return true;
    // Run-time copies keep their source's collection name.
    const Attrib::Gen::gameplay other(written, 0);
    const char* otherName = other.CollectionName();
    const char* ownName = CollectionName();
    if (otherName && ownName && std::strcmp(otherName, ownName) == 0) return true;
    for (const Attrib::Collection* c = GetConstCollection(); c != nullptr; c = c->GetParent())
        if (c->GetKey() == written) return true;
    return false;
}

// With a null out it only counts. GatherStatesAndHandlers calls it once to reserve and once to
// fill, and both passes apply the same test.
unsigned GActivity::StoreHandlers(GState* state, std::vector<GHandler*>* out) const {
    unsigned n = 0;
    for (GObjectIterator<GHandler> it(0xFFFFFFFFu); it.IsValid(); it.Advance()) {
        if (!CollectionIsHandlerForState(state, it.GetInstance())) continue;
        if (out) out->push_back(it.GetInstance());
        ++n;
    }
    return n;
}

void GActivity::GatherStatesAndHandlers() {
    mStateTable.clear();
    // Indexing the map is enough to add the state with an empty handler list, so a state without
    // handlers can still be found by name and entered.
    for (GObjectIterator<GState> it(0xFFFFFFFFu); it.IsValid(); it.Advance())
        if (CollectionIsStateForActivity(it.GetInstance())) mStateTable[it.GetInstance()];
    for (auto& [state, handlers] : mStateTable) {
        handlers.reserve(StoreHandlers(state, nullptr));
        StoreHandlers(state, &handlers);
    }
}

// A handler list with two entries of one kind registers that kind twice, and
// UnregisterMessageHandlers makes the same number of calls from the same list. The table must
// therefore not change while a state is registered.
void GActivity::RegisterMessageHandlers(GState* state) {
    if (state == mRegisteredState) return;
    UnregisterMessageHandlers();
    auto it = mStateTable.find(state);
    // A state outside the table leaves nothing registered, as the old state's handlers are already
    // off by now.
    if (it == mStateTable.end()) return;
    if (LuaPostOffice* po = LuaPostOffice::fObj)
        for (GHandler* h : it->second) po->RegisterHandler(h->GetMessageKind(), this);
    mRegisteredState = state;
}

void GActivity::UnregisterMessageHandlers() {
    if (!mRegisteredState) return;
    auto it = mStateTable.find(mRegisteredState);
    if (it != mStateTable.end())
        if (LuaPostOffice* po = LuaPostOffice::fObj)
            for (GHandler* h : it->second) po->UnregisterHandler(h->GetMessageKind(), this);
    mRegisteredState = nullptr;
}

// Runs the current state's handlers for this kind, in table order. ChangeState from a script only
// queues an event, so neither mCurrentState nor the list walked here changes under the loop
// through it.
void GActivity::HandleMessage(LuaMessageDeliveryInfo* delivery) {
    lua_State* L = delivery->mState;
    if (!L) return;
    auto it = mStateTable.find(mCurrentState);
    if (it == mStateTable.end()) return;
    // Stays -1 until a handler passes its filters, so a delivery no handler takes builds no
    // activity box and no variables table.
    int top = -1;
    const std::vector<GHandler*>& handlers = it->second;
    for (size_t i = 0; i < handlers.size(); ++i) {
        GHandler* h = handlers[i];
        if (h->GetMessageKind() != delivery->mKind) continue;
        delivery->mActivity = this;
        delivery->mHandler = h;
        if (!h->MessagePassesFilters(delivery)) continue;
        // The message table goes on the stack before the activity's two values, because
        // GHandler::HandleMessage counts down from the top: variables, box, message.
        delivery->BuildMessageTable();
        if (top < 0) top = BuildActivityTables(L);
        h->HandleMessage(delivery);
    }
    // Drops the box and the variables but keeps what lay below them, so the next activity in the
    // same delivery can put its own pair above the same message table.
    if (top >= 0) lua_settop(L, top);
}

// Runs handlers directly, without the post office, so state entry and exit do not depend on
// registration. There is no message behind the delivery, so a filter block that holds data fails
// for it.
void GActivity::HandleLocalMessage(u32 kind) {
    lua_State* L = ScriptState();
    if (!L) return;
    LuaMessageDeliveryInfo delivery(kind, nullptr, nullptr);
    delivery.mState = L;
    HandleMessage(&delivery);
}

// Leaves exactly one value, the variables table, on the stack. If neither the registry nor the
// saved block supplies one, an empty table is made and stored, so scripts can count on getting a
// table.
void GActivity::PushActivityVars(lua_State* L) {
    if (!mVarsLoaded) DeserializeVars();
    const VarsName name(this);
    lua_pushstring(L, name.mName);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushstring(L, name.mName);
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    mVarsLoaded = true;
}

// Clearing mVarsLoaded makes the next use read the saved block again. SerializeVars relies on this
// to hand variables across a heap reset, while Reset has to drop the block as well.
void GActivity::ClearActivityVars(lua_State* L) {
    const VarsName name(this);
    lua_pushstring(L, name.mName);
    lua_pushnil(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
    mVarsLoaded = false;
}

int GActivity::ChangeStateFromScript(lua_State* L) {
    // The upvalue carries the activity's key, not its address: a script may
    // keep the function past the activity's life.
    const u32 key = u32(reinterpret_cast<uintptr_t>(lua_touserdata(L, lua_upvalueindex(1))));
    GActivity* a = FindObject<GActivity>(key);
    // A call without a string or number argument gives null here and is ignored, as is a name that
    // matches no state.
    const char* name = lua_tostring(L, 1);
    if (a && name) a->RequestState(a->GetStateByName(name));
    return 0;
}

// Pushes the box and then the variables, and returns the height from before them so the caller can
// drop both. The global ChangeState is set anew for each activity that handles a message, so a
// handler calling it by name changes its own activity's state.
int GActivity::BuildActivityTables(lua_State* L) {
    const int top = lua_gettop(L);
    const u32 key = GetCollection();
    std::memcpy(lua_newuserdata(L, 4), &key, 4);
    LuaBindery::AttachMetatable(L, "GRuntimeInstance");
    PushActivityVars(L);
    lua_pushstring(L, "ChangeState");
    lua_pushlightuserdata(L, reinterpret_cast<void*>(uintptr_t(key)));
    lua_pushcclosure(L, &ChangeStateFromScript, 1);
    lua_rawset(L, LUA_GLOBALSINDEX);
    return top;
}

// Writes the state, flags and variables to the object state block, measuring the table first and
// then writing it. With nothing loaded it returns at once, which keeps an earlier block from being
// overwritten by an empty one.
void GActivity::SerializeVars(bool clear) {
    if (!mVarsLoaded) return;
    GManagerBase* m = GManagerBase::mObj;
    lua_State* L = ScriptState();
    if (!m || !L) return;
    const int top = lua_gettop(L);
    const bool done = mCurrentState && NameIs(mCurrentState, "done");
    const u32 hash = mCurrentState ? stringhash32(mCurrentState->ShortName()) : 0;
    const u16 flags = u16((mRunning ? kVarFlagRunning : 0) | (done ? kVarFlagDone : 0));
    // The sizing pass, the writing pass and DeserializeVars must agree on this value, or the size
    // and the stream would not match.
    const bool pointers = !IsPersistent();
    u32 size = 0;
    // A finished activity keeps just the 8-byte header: its state's hash, the done flag and a size
    // of 0.
    if (!done) {
        const VarsName name(this);
        lua_pushstring(L, name.mName);
        lua_rawget(L, LUA_REGISTRYINDEX);
        if (lua_istable(L, -1)) size = LuaRuntimeBase::SerializeTable(L, nullptr, pointers);
        // The block's size field has 16 bits: a larger table cannot be kept.
        if (size > 0xFFFF) {
            OSReport("gameplay: variables of %08X too large to keep (%u bytes)\n", GetCollection(), size);
            size = 0;
        }
    }
    if (u8* block = static_cast<u8*>(m->AllocObjectStateBlock(GetCollection(), kVarHeaderSize + size, !pointers))) {
        // State hash in bytes 0 to 3, flags in 4 and 5, size in 6 and 7. A running activity with
        // 300 bytes of variables ends its header with 00 01 01 2C.
        const u8 header[kVarHeaderSize] = {u8(hash >> 24), u8(hash >> 16), u8(hash >> 8), u8(hash),
                                           u8(flags >> 8), u8(flags),       u8(size >> 8), u8(size)};
        std::memcpy(block, header, kVarHeaderSize);
        if (size) LuaRuntimeBase::SerializeTable(L, block + kVarHeaderSize, pointers);
    }
    lua_settop(L, top);
    if (clear) ClearActivityVars(L);
}

// Restores the state and the variables without sending messages. The saved flags are not read, so
// a restored activity stays stopped until Run.
void GActivity::DeserializeVars() {
    GManagerBase* m = GManagerBase::mObj;
    if (!m) return;
    const u8* block = static_cast<const u8*>(m->GetObjectStateBlock(GetCollection()));
    const u32 blockSize = m->GetObjectStateBlockSize(GetCollection());
    if (!block || blockSize < kVarHeaderSize) return;
    // The constructor gets here with no table, and the saved state is known just by its hash. The
    // table is gathered for that lookup and emptied again, so Run still gathers a fresh one.
    const bool temporary = mStateTable.empty();
    if (temporary) GatherStatesAndHandlers();
    const u32 hash = ReadBE32(block);
    const u32 size = ReadBE16(block + 6);
    if (hash != 0)
        for (const auto& [state, handlers] : mStateTable)
            if (stringhash32(state->ShortName()) == hash) {
                mCurrentState = state;
                break;
            }
    lua_State* L = ScriptState();
    // The stored size is saved data too: the read keeps inside the block.
    if (size != 0 && L && size <= blockSize - kVarHeaderSize) {
        if (LuaRuntimeBase::DeserializeTable(L, block + kVarHeaderSize, size, !IsPersistent())) {
            const VarsName name(this);
            lua_pushstring(L, name.mName);
            // The table is on top after a successful read; moving the name below it gives the key
            // and value order lua_rawset expects.
            lua_insert(L, -2);
            lua_rawset(L, LUA_REGISTRYINDEX);
            mVarsLoaded = true;
        }
    }
    if (temporary) mStateTable.clear();
}

// Fills only empty slots, so calls installed earlier stay. Saving through mSaveActivityVars also
// clears, which leaves the activities to reload from their blocks when next used.
void GActivity::InstallScriptCalls() {
    Script::GameplayCalls& c = Script::gGameplayCalls;
    if (!c.mHandleMessage) c.mHandleMessage = [](GActivity* a, LuaMessageDeliveryInfo* d) { a->HandleMessage(d); };
    if (!c.mSaveActivityVars)
        c.mSaveActivityVars = [] {
            for (GObjectIterator<GActivity> it(0xFFFFFFFFu); it.IsValid(); it.Advance()) it.GetInstance()->SerializeVars(true);
        };
    if (!c.mFlushHandlerChunks)
        c.mFlushHandlerChunks = [] {
            for (GObjectIterator<GHandler> it(0xFFFFFFFFu); it.IsValid(); it.Advance())
                it.GetInstance()->NotifyBytecodeFlushed();
        };
}

// ---- GHandler ----------------------------------------------------------------------

GHandler::~GHandler() { Detach(ScriptState()); }

void GHandler::FunctionName(char (&name)[16]) const { std::snprintf(name, sizeof name, "h_%08X", GetCollection()); }

// A chunk that fails leaves mAttached false, so it is tried and reported again at the next
// delivery. A handler without bytecode returns false without a report.
bool GHandler::Attach(lua_State* L) {
    if (mAttached) return true;
    if (!L) return false;
    const GBlob blob = Value<GBlob>(Gameplay::kBytecodeKey);
    const u8* data = blob.mData.Get();
    if (!data || blob.mSize == 0) return false;
    mAttached = RunChunk(L, data, blob.mSize);
    if (!mAttached) OSReport("gameplay: handler %08X: chunk failed to run\n", GetCollection());
    return mAttached;
}

// A chunk is taken as compressed only if it is long enough for a header and the byte-swapped
// header is valid; anything else goes to Lua as it is. The stack height is restored after either
// kind has run.
bool GHandler::RunChunk(lua_State* L, const u8* data, u32 size) {
    const int top = lua_gettop(L);
    int status = 0;
    LZHeader header;
    bool compressed = false;
    if (size >= sizeof header) {
        // Read from a copy: the stored blob is never changed.
        std::memcpy(&header, data, sizeof header);
        LZByteSwapHeader(&header);
        compressed = LZValidHeader(&header);
    }
    if (compressed) {
        const u32 n = header.mUncompressedSize;
        // The header is data: a claimed size no handler comes near is refused
        // rather than allocated.
        if (n > kMaxChunkBytes) return false;
        u8 stack[kStackChunkBytes];
        std::unique_ptr<u8[]> heap;
        u8* out = stack;
        sLastChunkBuffer = 1;
        // A claimed size of 4096 still fits the stack buffer; 4097 goes to the heap, where a
        // failed allocation leaves out null and the chunk is refused below.
        if (n > kStackChunkBytes) {
            heap.reset(new (std::nothrow) u8[n]);
            out = heap.get();
            sLastChunkBuffer = 2;
        }
        if (!out) return false;
        // Decoding is bounded by the blob and by the size it claims.
        const LZStatus s = LZDecompressChecked(data, size, out, n);
        if (!s.Ok()) return false;
        status = lua_dobuffer(L, reinterpret_cast<const char*>(out), s.mSize, "Handler");
    } else {
        sLastChunkBuffer = 0;
        status = lua_dobuffer(L, reinterpret_cast<const char*>(data), size, "Handler");
    }
    lua_settop(L, top);
    return status == 0;
}

// The flag is dropped even without a Lua state, so a later Attach runs the chunk again. With a
// state, the global is set to nil and the function can be collected.
void GHandler::Detach(lua_State* L) {
    if (!mAttached) return;
    mAttached = false;
    if (!L) return;
    // The chunk defined its function under this name: it goes with the chunk.
    char name[16];
    FunctionName(name);
    lua_pushstring(L, name);
    lua_pushnil(L);
    lua_rawset(L, LUA_GLOBALSINDEX);
}

void GHandler::HandleMessage(LuaMessageDeliveryInfo* delivery) {
    lua_State* L = delivery->mState;
    if (!L) return;
    // The result is not needed: whether the handler can run is decided by looking its function up,
    // so one without a chunk is passed over quietly.
    Attach(L);
    char name[16];
    FunctionName(name);
    const int top = lua_gettop(L); // ... message, activity box, variables
    lua_pushstring(L, name);
    lua_gettable(L, LUA_GLOBALSINDEX);
    if (!lua_isfunction(L, -1)) {
        lua_settop(L, top);
        return;
    }
    // The function was written as (activity, message, variables), but the stack holds message,
    // box, variables. With top at 3 the copies come from slots 2, 1 and 3.
    lua_pushvalue(L, top - 1);
    lua_pushvalue(L, top - 2);
    lua_pushvalue(L, top);
    if (lua_pcall(L, 3, 0, 0) != 0) {
        // An error value need not be a string, and lua_tostring gives null for a table or nil.
        const char* text = lua_tostring(L, -1);
        OSReport("gameplay: handler %08X failed: %s\n", GetCollection(), text ? text : "(no message)");
    }
    lua_settop(L, top);
}

// Each block names a query, default parameters, and a run of message bytes to copy over them. With
// the every-filter flag the first failure decides, without it the first pass does. Blocks without
// data count for neither, and a handler with no blocks takes each message.
bool GHandler::MessagePassesFilters(LuaMessageDeliveryInfo* delivery) {
    const unsigned count = Count(Gameplay::kFilterBlocksKey);
    if (count == 0) return true;
    const bool every = Value<u8>(Gameplay::kHandlerEveryFilterKey) != 0;
    for (unsigned i = 0; i < count; ++i) {
        const GBlob blob = Value<GBlob>(Gameplay::kFilterBlocksKey, i);
        const u8* b = blob.mData.Get();
        if (!b) continue;
        bool result = false;
        const Verude::Message* message = delivery->mMessage;
        // A block must hold its header and query id, and both copies must
        // stay inside the message's fields and the query's parameters.
        if (message && blob.mSize >= 12 && blob.mSize - 8 <= kMaxFilterBlock) {
            // Layout: source, destination and count in bytes 0 to 2, the query id at 8, parameters
            // from 12. A 16-byte block thus has 4 parameter bytes: destination 2 with 2 bytes
            // fits, with 3 it fails.
            const u32 source = b[0], destination = b[1], bytes = b[2];
            // Testing the size first keeps the unsigned subtraction from wrapping for a message no
            // longer than its header.
            const u32 fields = message->GetSize() > kMessageHeaderBytes ? message->GetSize() - kMessageHeaderBytes : 0;
            if (source + bytes <= fields && destination + bytes <= blob.mSize - 12) {
                alignas(4) u8 query[kMaxFilterBlock];
                // The copy begins at the query id, so its parameters start at offset 4, which is
                // where the destination is counted from.
                std::memcpy(query, b + 8, blob.mSize - 8);
                std::memcpy(query + 4 + destination,
                            reinterpret_cast<const u8*>(message) + kMessageHeaderBytes + source, bytes);
                EventSys::Query::ByteSwapStaticData(query);
                u32 id;
                std::memcpy(&id, query, 4);
                // Starts as a pass: when the lookup finds no query function the block passes. The
                // function's own return value is ignored and only out decides.
                u32 out = 1;
                if (EventSys::Query::QueryFunction f = sLookupQuery(id)) f(nullptr, nullptr, query, 1, &out);
                result = out != 0;
            }
        }
        if (every && !result) return false;
        if (!every && result) return true;
    }
    // Without the every-filter flag, only a passing filter lets a message through.
    return every;
}
