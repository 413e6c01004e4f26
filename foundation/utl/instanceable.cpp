// The bisection of keyed registry nodes.
#include "foundation/utl/instanceable.h"

namespace UTL {

// Halves the range until first is the lowest node not below key.
_KeyedNode* _KeyedNode::Search(_KeyedNode* first, _KeyedNode* last, uint32_t key) {
    _KeyedNode* const end = last;
    while (first < last) {
        _KeyedNode* mid = first + (last - first) / 2;
        if (mid->mKey < key) first = mid + 1;
        else last = mid;
    }
    // For a key above all others first equals end, which must not be read; last has moved by then.
    return first != end && first->mKey == key ? first : nullptr;
}

} // namespace UTL
