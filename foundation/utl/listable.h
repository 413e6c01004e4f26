// Registries of every live object of a kind: UTL::Listable keeps one list in
// creation order, UTL::ListableSet keeps M lists that objects join and leave
// explicitly. The tables are fixed vectors inside static objects, so
// registering never allocates; an (N+1)-th entry stops the program.
#pragma once
#include "foundation/utl/registry_cast.h"
#include "foundation/utl/vector.h"

namespace UTL {

namespace Detail {
// Removes the first entry equal to p, keeping the order of the others.
template <class V, class P>
void EraseFirst(V& v, P p) {
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (*it == p) {
            v.erase(it, it + 1);
            return;
        }
    }
}
} // namespace Detail

template <class T, unsigned N>
class Listable {
public:
    class List : public FixedVector<T*, N, 16> {
    public:
        constexpr List() : FixedVector<T*, N, 16>(kReserveAll) {}
    };

    static List _mTable;

    void Unlist() { Detail::EraseFirst(_mTable, Self()); }
    static const List& GetList() { return _mTable; }
    static unsigned Count() { return _mTable.size(); }

protected:
    Listable() { _mTable.push_back(Self()); }
    Listable(const Listable&) : Listable() {}
    Listable& operator=(const Listable&) { return *this; }
    ~Listable() { Unlist(); }

private:
    T* Self() { return Detail::RegisteredObject<T>(this); }
};

template <class T, unsigned N>
constinit typename Listable<T, N>::List Listable<T, N>::_mTable;

template <class T, unsigned N, class Enum, unsigned M>
class ListableSet {
public:
    class List : public FixedVector<T*, N, 16> {
    public:
        constexpr List() : FixedVector<T*, N, 16>(kReserveAll) {}
    };
    struct _ListSet {
        List mLists[M];
    };

    static _ListSet _mLists;

    // An object may be in several lists; joining one twice lists it twice.
    void AddToList(Enum e) { _mLists.mLists[unsigned(e)].push_back(Self()); }
    void UnList() {
        for (List& l : _mLists.mLists) Detail::EraseFirst(l, Self());
    }

    static const List& GetList(Enum e) { return _mLists.mLists[unsigned(e)]; }
    static unsigned Count(Enum e) { return _mLists.mLists[unsigned(e)].size(); }
    static T* First(Enum e) {
        const List& l = GetList(e);
        return l.empty() ? nullptr : l.front();
    }
    static T* Last(Enum e) {
        const List& l = GetList(e);
        return l.empty() ? nullptr : l.back();
    }
    // The element after t in list e; null when t is the last or absent.
    static T* Next(Enum e, const T* t) {
        const List& l = GetList(e);
        for (auto it = l.begin(); it != l.end(); ++it)
            if (*it == t) return it + 1 == l.end() ? nullptr : *(it + 1);
        return nullptr;
    }
    template <class Pred>
    static T* FindIf(Enum e, Pred pred) {
        for (T* t : GetList(e))
            if (pred(t)) return t;
        return nullptr;
    }

protected:
    ListableSet() {}
    ~ListableSet() {}

private:
    T* Self() { return Detail::RegisteredObject<T>(this); }
};

template <class T, unsigned N, class Enum, unsigned M>
constinit typename ListableSet<T, N, Enum, M>::_ListSet ListableSet<T, N, Enum, M>::_mLists;

} // namespace UTL
