// UTL::Countable: the number of live objects of a kind, for the owners that
// cap how many may exist at once (scheduled tasks, simulation objects).
#pragma once

namespace UTL {

template <class T>
class Countable {
public:
    static inline constinit int _mCount = 0; // live objects of T

    static int Count() { return _mCount; }

protected:
    Countable() { ++_mCount; }
    Countable(const Countable&) { ++_mCount; }
    Countable& operator=(const Countable&) { return *this; }
    ~Countable() { --_mCount; }
};

} // namespace UTL
