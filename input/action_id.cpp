// The action names and their converter.
#include "input/action_id.h"

#include "foundation/base/number_name.h"

#include <new>

// Ties action numbers to their names in one table, read through a converter once ActionInit has
// made it and by a plain scan before that.
StringToNumberEntry GameActionToStringTable[113] = {
#define KL_ACTION_ENTRY(name, number) {number, #name},
    KL_ACTION_IDS(KL_ACTION_ENTRY)
#undef KL_ACTION_ENTRY
    {0, nullptr},
};

namespace {
StringToNumber* sActionNames = nullptr; // made once, kept for the run
}

void ActionInit() {
    if (sActionNames) return;
    sActionNames = new StringToNumber(GameActionToStringTable);
}

const char* getActionIDString(int id) {
    if (sActionNames) return sActionNames->ConvertNumberToString(id);
    // The closing entry's null name ends the scan.
    for (const StringToNumberEntry* e = GameActionToStringTable; e->mName; ++e)
        if (e->mNumber == id) return e->mName;
    return nullptr;
}
