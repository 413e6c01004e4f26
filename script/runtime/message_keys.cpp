// The key table of the script-visible message kinds and their handler
// registration. The per-kind posting functions, table builders and delivery
// functions are generated from the message catalogue; until they exist the
// built-in table is empty and no handler is registered.
#include "script/runtime/message_keys.h"

namespace {

const GMessageKey* sRows = nullptr;
u32 sCount = 0;

} // namespace

const GMessageKey* FindMessageKey(u32 key) {
    u32 low = 0;
    u32 high = sCount;
    while (low < high) {
        const u32 mid = low + (high - low) / 2;
        if (sRows[mid].mKey == key) return &sRows[mid];
        if (sRows[mid].mKey < key)
            low = mid + 1;
        else
            high = mid;
    }
    return nullptr;
}

void BindMessagesToLua(VerudeHandlerVector&) {}

namespace Script {
void SetMessageKeyTable(const GMessageKey* rows, u32 count) {
    sRows = rows;
    sCount = rows != nullptr ? count : 0;
}
} // namespace Script
