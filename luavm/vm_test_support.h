// Test helpers of the script VM: hand-built chunks (for code no compiler
// would emit), compiled programs run in a fresh state with a capturing
// `print`, and allocation hooks that record every request.
#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "luavm/chunk_format.h"
#include "luavm/lua.h"

namespace luavm::test {

struct Constant {
    std::variant<std::monostate, float, std::string> mValue;  // nil, number or string
};

struct FunctionRecord {
    std::string mSource;  // empty: absent (inherits the parent's)
    int mLineDefined = 0;
    uint8_t mNumUps = 0;
    uint8_t mNumParams = 0;
    uint8_t mIsVararg = 0;
    uint8_t mMaxStack = 2;
    std::vector<int> mLines;
    struct Local {
        std::string mName;
        int mStartPc;
        int mEndPc;
    };
    std::vector<Local> mLocals;
    std::vector<std::string> mUpvalueNames;
    std::vector<Constant> mConstants;
    std::vector<FunctionRecord> mProtos;
    std::vector<uint32_t> mCode;
};

// A chunk in the VM's format; bigEndian writes the byte order of the console.
std::vector<uint8_t> WriteChunk(const FunctionRecord& main, bool bigEndian = false);

inline constexpr uint32_t K(uint32_t index) { return kRkConstant + index; }  // RK operand naming a constant

// Compiles Lua 5.0 source with the chunk compiler; fails the test on a syntax error.
std::vector<uint8_t> Compile(const std::string& source, const std::string& name = "=test");

// Binds print (tab-separated, one line per call, numbers as %.14g) into L,
// appending to *out.
void BindPrint(lua_State* L, std::string* out);
// Binds a `next` over lua_next and `pairs`, `tostring`, `error`, `pcall`,
// `setmetatable`, `getmetatable`, `rawget`, `rawset`, `type`, `unpack` and
// `assert` as small test bindings (the VM opens no library of its own).
void BindTestLibrary(lua_State* L);

struct RunResult {
    int mStatus = 0;
    std::string mOutput;  // what print wrote
    std::string mError;   // the error message when mStatus != 0
};

// Loads and runs a chunk in L (protected); output goes to the state's print binding.
RunResult RunChunk(lua_State* L, const std::vector<uint8_t>& chunk, std::string* output, const char* name = "test");
// Fresh state with print and the test library, compiled source run in it.
RunResult RunSource(const std::string& source);

// Allocation hooks that count live bytes and remember every tag, and can be
// told to fail from the n-th request on.
struct HookLog {
    int64_t mLiveBytes = 0;
    int64_t mRequests = 0;
    int64_t mFailFrom = -1;  // request number (0-based) from which resizes fail; -1 never
    uint32_t mTagsSeen = 0;  // bit t set when tag t was used
    bool mBadTag = false;
    std::vector<int> mTags;  // tag of every resize request, in order
    std::vector<bool> mWithState;  // whether each request came with a state
    uint32_t mLargestRequest = 0;
    bool mAlwaysMove = false;  // every resize returns a new block (stale pointers show under ASan)
};
HookLog& Hooks();
void InstallRecordingHooks();  // resets the log
void RestoreDefaultHooks();

}  // namespace luavm::test
