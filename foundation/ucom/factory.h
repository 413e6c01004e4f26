// Families of objects created by the key of their name: each concrete class
// registers a static Prototype in its family's factory, and creators ask for
// the key they read from data or code.
#pragma once
#include "foundation/base/name_hash.h"

#include <type_traits>

namespace UCOM {

// Keys compare as unsigned 32-bit values.
inline unsigned FactoryKeyValue(const UCrc32& key) { return key.GetValue(); }
template <class K, class = std::enable_if_t<std::is_integral_v<K>>>
unsigned FactoryKeyValue(K key) {
    return static_cast<unsigned>(key);
}

template <class Param, class Product, class Key>
class Factory {
public:
    class Prototype {
    public:
        typedef Product* (*CreatePtr)(Param);

        // Pushed at the head: the last one built for a key is the one used.
        Prototype(const Key& key, CreatePtr create) : mKey(key), mCreate(create), mNext(mHead) { mHead = this; }
        // Prototypes are static and outlive main; one that dies earlier leaves the family.
        ~Prototype() {
            for (Prototype** link = &mHead; *link != nullptr; link = &(*link)->mNext) {
                if (*link == this) {
                    *link = mNext;
                    return;
                }
            }
        }
        Prototype(const Prototype&) = delete;
        Prototype& operator=(const Prototype&) = delete;

        const Key& GetKey() const { return mKey; }
        Prototype* GetNext() const { return mNext; }
        Product* Create(Param p) const { return mCreate(p); }

        static inline constinit Prototype* mHead = nullptr;

    private:
        Key mKey;
        CreatePtr mCreate;
        Prototype* mNext;
    };

    // The product of the first prototype in list order with the key; null when none has it.
    static Product* CreateInstance(Key key, Param p) {
        const unsigned want = FactoryKeyValue(key);
        for (Prototype* proto = Prototype::mHead; proto != nullptr; proto = proto->GetNext())
            if (FactoryKeyValue(proto->GetKey()) == want) return proto->Create(p);
        return nullptr;
    }
};

} // namespace UCOM
