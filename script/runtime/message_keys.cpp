// The search of the key table of the script-visible message kinds. The table
// itself, the per-kind functions and their handler registration are expanded
// from the message catalogue (message_bindings.cpp).
#include "script/runtime/message_keys.h"

namespace {

const GMessageKey* sRows = nullptr; // null: the built-in table
u32 sCount = 0;

} // namespace

const GMessageKey* FindMessageKey(u32 key) {
    if (sRows == nullptr) return Script::SearchMessageKeys(Script::BuiltInMessageKeys(), Script::kScriptableMessageCount, key, nullptr);
    return Script::SearchMessageKeys(sRows, sCount, key, nullptr);
}

namespace Script {

void SetMessageKeyTable(const GMessageKey* rows, u32 count) {
    sRows = rows;
    sCount = rows != nullptr ? count : 0;
}

const GMessageKey* SearchMessageKeys(const GMessageKey* rows, u32 count, u32 key, u32* comparisons) {
    const GMessageKey* first = rows;
    u32 left = count;
    while (left > 0) {
        const u32 half = left / 2;
        if (comparisons != nullptr) ++*comparisons;
        if (first[half].mKey < key) {
            first += half + 1;
            left -= half + 1;
        } else {
            left = half;
        }
    }
    if (first == rows + count || first->mKey != key) return nullptr;
    return first;
}

} // namespace Script
