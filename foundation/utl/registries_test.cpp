// Registries of live objects: creation order, explicit lists, handles that are
// never reused, and deferred deletion that never deletes twice. Each test uses
// its own object types, because each instantiation has one static table.
#include "foundation/utl/garbage_node.h"
#include "foundation/utl/instanceable.h"
#include "foundation/utl/listable.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The registries are usually a later base of a polymorphic object.
struct Polymorphic {
    // With this base in front, a registry base that has data of its own, such as Instanceable's
    // mHandle, does not start at the object's address. The T* it records then differs from its own
    // this.
    virtual ~Polymorphic() {}
    int mPadding = 0;
};

struct Body : Polymorphic, UTL::Listable<Body, 4> {};

template <class T, unsigned N>
std::vector<const T*> Table() {
    // N is part of the table's type: asking with another N would read a different, empty table.
    // The copy lets whole tables be compared with ==.
    const auto& t = UTL::Listable<T, N>::GetList();
    return std::vector<const T*>(t.begin(), t.end());
}

} // namespace

TEST(Listable, KeepsCreationOrderWhenOneLeaves) {
    EXPECT_EQ((UTL::Listable<Body, 4>::GetList().capacity()), 4u); // reserved before any object exists
    auto a = std::make_unique<Body>();
    auto b = std::make_unique<Body>();
    auto c = std::make_unique<Body>();
    EXPECT_EQ((Table<Body, 4>()), (std::vector<const Body*>{a.get(), b.get(), c.get()}));
    // The middle one goes, which shows that the rest close up in order instead of the last filling
    // the gap.
    b.reset();
    EXPECT_EQ((Table<Body, 4>()), (std::vector<const Body*>{a.get(), c.get()}));
    a->Unlist();
    EXPECT_EQ((Table<Body, 4>()), (std::vector<const Body*>{c.get()}));
    a.reset(); // destruction after Unlist removes nothing else
    EXPECT_EQ((UTL::Listable<Body, 4>::Count()), 1u);
}

namespace {
struct Tiny : Polymorphic, UTL::Listable<Tiny, 2> {};
} // namespace

TEST(ListableDeathTest, ARegistrationBeyondTheCapacityStops) {
    Tiny a, b;
    // The statement runs in a child process, which must stop with this text in its error output.
    // The parent's table is untouched, so the count below is still two.
    EXPECT_DEATH({ Tiny c; }, "no room");
    EXPECT_EQ((UTL::Listable<Tiny, 2>::Count()), 2u);
}

namespace {
enum eCarList { eCarAll, eCarAI, eCarRacing, eCarListCount };
// Unlike Listable, ListableSet neither adds in its constructor nor removes in its destructor. A
// car must call UnList before it dies, or the static lists keep a dangling pointer.
struct Car : Polymorphic, UTL::ListableSet<Car, 6, eCarList, eCarListCount> {};
typedef UTL::ListableSet<Car, 6, eCarList, eCarListCount> CarLists;
} // namespace

TEST(ListableSet, ListsAreJoinedAndLeftExplicitly) {
    Car a, b, c;
    EXPECT_EQ(CarLists::First(eCarAI), nullptr);
    EXPECT_EQ(CarLists::Last(eCarAI), nullptr);
    a.AddToList(eCarAll);
    b.AddToList(eCarAll);
    c.AddToList(eCarAll);
    // Joined as a, c, b, unlike the order of creation, so First, Next and Last below can only be
    // following the order of joining.
    a.AddToList(eCarRacing);
    c.AddToList(eCarRacing);
    b.AddToList(eCarRacing);

    EXPECT_EQ(CarLists::Count(eCarRacing), 3u);
    EXPECT_EQ(CarLists::First(eCarRacing), &a);
    EXPECT_EQ(CarLists::Last(eCarRacing), &b);
    EXPECT_EQ(CarLists::Next(eCarRacing, &a), &c);
    EXPECT_EQ(CarLists::Next(eCarRacing, &b), nullptr); // the last
    EXPECT_EQ(CarLists::Next(eCarAI, &a), nullptr);     // absent
    // c satisfies the test too; b is returned because it joined earlier.
    EXPECT_EQ(CarLists::FindIf(eCarAll, [&](const Car* x) { return x != &a; }), &b);

    Car d;
    d.AddToList(eCarRacing);
    d.UnList(); // only in one list: the others stay as they were
    EXPECT_EQ(CarLists::Count(eCarAll), 3u);
    EXPECT_EQ(CarLists::Count(eCarRacing), 3u);
    b.UnList();
    EXPECT_EQ(CarLists::Count(eCarAll), 2u);
    EXPECT_EQ(CarLists::Last(eCarRacing), &c);
    // The lists outlive this test, so the cars still listed have to leave before they go out of
    // scope.
    a.UnList();
    c.UnList();
}

namespace {
// Declared but never defined: the pointer type only carries the handle's number and is never
// dereferenced.
struct HTHING__;
typedef HTHING__* HTHING;
struct Thing : Polymorphic, UTL::Instanceable<HTHING, Thing, 8> {};
} // namespace

TEST(Instanceable, HandlesAreNeverReused) {
    auto first = std::make_unique<Thing>();
    auto second = std::make_unique<Thing>();
    const HTHING h1 = first->GetInstanceHandle();
    const HTHING h2 = second->GetInstanceHandle();
    // The counter starts at 0 and is raised before use, so the first handle is 1 and 0 stays free
    // to mean none.
    EXPECT_EQ(UTL::HandleToKey(h1), 1u);
    EXPECT_EQ(UTL::HandleToKey(h2), 2u);
    EXPECT_EQ(Thing::FindInstance(h1), first.get());
    first.reset();
    auto third = std::make_unique<Thing>();
    // Only one Thing is alive here, yet the handle is 3: it comes from the running counter, not
    // from the number of live objects.
    EXPECT_EQ(UTL::HandleToKey(third->GetInstanceHandle()), 3u);
    EXPECT_EQ(Thing::FindInstance(h1), nullptr);
    EXPECT_EQ(Thing::FindInstance(h2), second.get());
    EXPECT_EQ(Thing::FindInstance(third->GetInstanceHandle()), third.get());
    // Null is key 0, which is turned away before the search.
    EXPECT_EQ(Thing::FindInstance(nullptr), nullptr);
    EXPECT_EQ(Thing::FindInstance(UTL::KeyToHandle<HTHING>(99)), nullptr);
}

namespace {
struct HSPARE__;
typedef HSPARE__* HSPARE;
struct Spare : Polymorphic, UTL::Instanceable<HSPARE, Spare, 2, UTL::WhenFull::kNoHandle> {};
} // namespace

// One more than the room gets no handle and is found by none; its death
// frees nothing, and a place freed by a listed one takes the next handle.
TEST(Instanceable, AFullRegistryThatMayGiveNoHandleLeavesTheExtraUnlisted) {
    auto a = std::make_unique<Spare>();
    auto b = std::make_unique<Spare>();
    auto extra = std::make_unique<Spare>();
    EXPECT_EQ(extra->GetInstanceHandle(), nullptr);
    EXPECT_EQ(Spare::Count(), 2u);
    EXPECT_EQ(Spare::FindInstance(extra->GetInstanceHandle()), nullptr);
    // With handle 0 the destructor returns before touching the list, so the two registered ones
    // stay.
    extra.reset();
    EXPECT_EQ(Spare::Count(), 2u);
    EXPECT_EQ(Spare::FindInstance(b->GetInstanceHandle()), b.get());
    const uint32_t last = UTL::HandleToKey(b->GetInstanceHandle());
    a.reset();
    // The new handle is higher than b's, so adding it at the end keeps the list sorted for the
    // search.
    auto c = std::make_unique<Spare>();
    EXPECT_EQ(UTL::HandleToKey(c->GetInstanceHandle()), last + 1) << "the unlisted one used up no handle";
    EXPECT_EQ(Spare::FindInstance(c->GetInstanceHandle()), c.get());
}

TEST(KeyedNode, SearchFindsExactKeysOnly) {
    // 0x80000000 is last only when keys compare as unsigned; as a signed number it would sort
    // first.
    UTL::_KeyedNode nodes[] = {{2, nullptr}, {5, nullptr}, {9, nullptr}, {0x80000000u, nullptr}};
    for (uint32_t key : {2u, 5u, 9u, 0x80000000u}) {
        UTL::_KeyedNode* n = UTL::_KeyedNode::Search(nodes, nodes + 4, key);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->mKey, key);
    }
    // One key below all nodes, two in gaps, and one above them all, where the search ends past the
    // last node.
    for (uint32_t key : {0u, 3u, 10u, 0xFFFFFFFFu}) EXPECT_EQ(UTL::_KeyedNode::Search(nodes, nodes + 4, key), nullptr);
    EXPECT_EQ(UTL::_KeyedNode::Search(nodes, nodes, 2), nullptr);
}

namespace {
struct Junk : Polymorphic, UTL::GarbageNode<Junk, 8> {
    static inline int sDeleted = 0;
    Junk* mReleaseOnDeath = nullptr;
    // Runs before the GarbageNode base is destroyed, so the collector still lists this object
    // while the other one is released. That other object must still be alive.
    ~Junk() override {
        ++sDeleted;
        if (mReleaseOnDeath != nullptr) mReleaseOnDeath->ReleaseGC();
    }
};
typedef UTL::GarbageNode<Junk, 8> JunkGC;
} // namespace

TEST(GarbageNode, ReleasedTwiceIsDeletedOnce) {
    Junk::sDeleted = 0;
    Junk* j = new Junk;
    EXPECT_EQ(JunkGC::_mCollector.Count(), 1u);
    j->ReleaseGC();
    // The first release cleared mActive on the live node, so this one finds no active node and
    // queues nothing.
    j->ReleaseGC();
    EXPECT_EQ(JunkGC::_mCollector.Garbage().size(), 1u);
    JunkGC::Collect();
    EXPECT_EQ(Junk::sDeleted, 1);
    EXPECT_EQ(JunkGC::_mCollector.Count(), 0u);
    EXPECT_TRUE(JunkGC::_mCollector.Live().empty());
}

TEST(GarbageNode, DeletedDirectlyAfterReleaseIsNotDeletedAgain) {
    Junk::sDeleted = 0;
    Junk* j = new Junk;
    Junk* keep = new Junk;
    j->ReleaseGC();
    // The base destructor takes the node out of both lists, so the later Collect has no pointer
    // left to delete.
    delete j;
    EXPECT_EQ(Junk::sDeleted, 1);
    EXPECT_TRUE(JunkGC::_mCollector.Garbage().empty());
    JunkGC::Collect();
    EXPECT_EQ(Junk::sDeleted, 1);
    EXPECT_EQ(JunkGC::_mCollector.Live().size(), 1u); // the unreleased one stays
    delete keep;
    EXPECT_EQ(JunkGC::_mCollector.Count(), 0u);
}

TEST(GarbageNode, ReleasesMadeByADeletionAreCollectedInTheSamePass) {
    Junk::sDeleted = 0;
    Junk* child = new Junk;
    Junk* parent = new Junk;
    parent->mReleaseOnDeath = child;
    parent->ReleaseGC();
    // The parent leaves the garbage list before it is deleted. Its destructor then queues the
    // child, and the loop, which runs until the list is empty, deletes that as well.
    JunkGC::Collect();
    EXPECT_EQ(Junk::sDeleted, 2);
    EXPECT_EQ(JunkGC::_mCollector.Count(), 0u);
}
