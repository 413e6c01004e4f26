// Intrusive lists: walks and positions, the sort's single checking pass and its
// stability, owning destructors, and the singly linked list's end marker.
#include "foundation/base/list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Checks the lists on small hand-built cases and the sort against std::stable_sort. Elements carry
// an id, so an order is read back as a sequence of ids, while owning lists are observed through a
// death counter that outlives them. The untyped lists hold elements owned by the test's locals or
// vectors, since bList deletes nothing. KeyInOrder counts its calls in the shared sCompares, which
// has to be reset before a count is read.
struct Item : bTNode<Item> {
    explicit Item(int key = 0, int id = 0) : mKey(key), mId(id) {}
    int mKey;
    int mId;
};

int sCompares = 0;
// Equal keys return 1, meaning a may stay ahead; with a strict comparison the merge would take the
// later of two equals first and lose stability.
int KeyInOrder(bNode* a, bNode* b) {
    ++sCompares;
    return static_cast<Item*>(a)->mKey <= static_cast<Item*>(b)->mKey ? 1 : 0;
}

std::vector<int> Ids(bList& list) {
    std::vector<int> ids;
    for (bNode* n = list.GetHead(); n != list.EndOfList(); n = n->GetNext()) ids.push_back(static_cast<Item*>(n)->mId);
    return ids;
}

// Ids follows only the next links and would miss a bad prev link; this checks both directions at
// each element, which matters because MergeSort rebuilds the prev links.
bool LinksConsistent(bList& list) {
    for (bNode* n = list.GetHead(); n != list.EndOfList(); n = n->GetNext())
        if (n->GetNext()->GetPrev() != n || n->GetPrev()->GetNext() != n) return false;
    return list.GetTail()->GetNext() == &list;
}

TEST(bList, PositionsAndCircularWalks) {
    bList list;
    EXPECT_EQ(list.GetNode(0), &list) << "an empty list returns itself";
    EXPECT_EQ(list.TraversebList(nullptr), 0);
    Item a(0, 1), b(0, 2), c(0, 3), absent;
    a.AddBefore(&list); // before the sentinel: at the tail
    b.AddBefore(&list);
    c.AddBefore(&list);

    struct Case {
        int index;
        bNode* node;
    };
    // Index 3 walks past the last element onto the sentinel; -1 yields the sentinel without a
    // walk.
    const Case nodes[] = {{0, &a}, {1, &b}, {2, &c}, {3, &list}, {-1, &list}};
    for (const Case& k : nodes) EXPECT_EQ(list.GetNode(k.index), k.node) << k.index;

    EXPECT_EQ(list.TraversebList(nullptr), 3);
    EXPECT_EQ(list.TraversebList(&a), 1);
    EXPECT_EQ(list.TraversebList(&c), 3);
    EXPECT_EQ(list.TraversebList(&absent), 0);
    EXPECT_EQ(list.GetNextCircular(&c), &a);
    EXPECT_EQ(list.GetNextCircular(&a), &b);
    EXPECT_EQ(list.GetPrevCircular(&a), &c);

    b.Remove();
    EXPECT_EQ(b.GetNext(), &c) << "Remove leaves the node's own links";
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 3}));
    b.AddAfter(&list); // after the sentinel: at the head
    EXPECT_EQ(Ids(list), (std::vector<int>{2, 1, 3}));
    EXPECT_TRUE(LinksConsistent(list));
    EXPECT_EQ(list.RemoveTail(), &c);
    EXPECT_EQ(list.RemoveHead(), &b);
    EXPECT_EQ(list.RemoveHead(), &a);
    EXPECT_EQ(list.RemoveHead(), nullptr);
    EXPECT_TRUE(list.IsEmpty());
}

TEST(bList, SortOfAnOrderedListComparesEachPairOnceAndMovesNothing) {
    for (int n : {0, 1, 2, 7}) {
        std::vector<Item> items;
        // For n = 7 the keys are 0, 0, 1, 1, 2, 2, 3. The vector must stop growing before an
        // element is linked: a reallocation would move the nodes and leave their neighbours'
        // pointers stale.
        for (int i = 0; i < n; ++i) items.emplace_back(i / 2, i); // equal pairs too
        bList list;
        for (Item& it : items) list.AddTail(&it);
        sCompares = 0;
        list.Sort(KeyInOrder);
        EXPECT_EQ(sCompares, n > 1 ? n - 1 : 0) << n;
        std::vector<int> expect(n);
        for (int i = 0; i < n; ++i) expect[i] = i;
        EXPECT_EQ(Ids(list), expect);
    }
}

// Against std::stable_sort over many shapes: equal keys keep their order.
TEST(bList, SortIsStable) {
    // The fixed seed makes a failing shape and size repeat on the next run.
    std::mt19937 rng(7);
    enum Shape { kRandom, kReversed, kAllEqual, kFewKeys, kOneOutOfPlace };
    for (int shape = kRandom; shape <= kOneOutOfPlace; ++shape) {
        for (int n = 2; n < 70; n += 3) {
            std::vector<Item> items;
            for (int i = 0; i < n; ++i) {
                int key = 0;
                switch (shape) {
                case kRandom: key = static_cast<int>(rng() % 1000); break;
                case kReversed: key = n - i; break;
                case kAllEqual: key = 5; break;
                case kFewKeys: key = static_cast<int>(rng() % 3); break;
                // For n = 5 the keys are 0, 1, -1, 3, 4, so one element has to travel to the
                // front.
                case kOneOutOfPlace: key = i == n / 2 ? -1 : i; break;
                }
                items.emplace_back(key, i);
            }
            bList list;
            for (Item& it : items) list.AddTail(&it);
            std::vector<Item*> expect;
            for (Item& it : items) expect.push_back(&it);
            std::stable_sort(expect.begin(), expect.end(), [](Item* a, Item* b) { return a->mKey < b->mKey; });
            list.Sort(KeyInOrder);
            std::vector<int> want;
            for (Item* it : expect) want.push_back(it->mId);
            ASSERT_EQ(Ids(list), want) << "shape " << shape << " n " << n;
            ASSERT_TRUE(LinksConsistent(list));
        }
    }
}

struct Counted : bTNode<Counted> {
    explicit Counted(int* deaths) : mDeaths(deaths) {}
    // Virtual because the list deletes a Keyed through a Counted pointer.
    virtual ~Counted() { ++*mDeaths; }
    virtual int Key() const { return 0; }
    int* mDeaths;
};

struct Keyed : Counted {
    Keyed(int* deaths, int key) : Counted(deaths), mKey(key) {}
    int Key() const override { return mKey; }
    int mKey;
};

TEST(bTList, OwnsItsElementsAndSortsThemTyped) {
    int deaths = 0;
    {
        bTList<Counted> list;
        for (int k : {3, 1, 2}) list.AddTail(new Keyed(&deaths, k));
        // The checking pass moves 1 and then 2 in front of 3, which already gives 1, 2, 3; the
        // merge sort still runs, since two moves were counted.
        list.Sort([](Counted* a, Counted* b) { return a->Key() <= b->Key() ? 1 : 0; });
        std::vector<int> keys;
        for (Counted* c = list.GetHead(); c != list.EndOfList(); c = c->GetNext()) keys.push_back(c->Key());
        EXPECT_EQ(keys, (std::vector<int>{1, 2, 3}));
        // Removal hands ownership back: the list's destructor no longer reaches this element, so
        // the test has to delete it.
        Counted* kept = list.Remove(list.GetHead());
        EXPECT_EQ(list.TraversebList(nullptr), 2);
        delete kept;
        EXPECT_EQ(deaths, 1);
    }
    EXPECT_EQ(deaths, 3) << "the list deleted what it still held";
}

struct Link : bSNode<Link> {
    explicit Link(int* deaths) : mDeaths(deaths) {}
    ~Link() { ++*mDeaths; }
    int* mDeaths;
};

TEST(bSList, TheListIsItsOwnEndMarker) {
    int deaths = 0;
    {
        bSList<Link> list;
        EXPECT_TRUE(list.IsEmpty());
        EXPECT_EQ(list.RemoveHead(), nullptr);
        Link* a = new Link(&deaths);
        Link* b = new Link(&deaths);
        list.AddTail(a);
        list.AddTail(b);
        EXPECT_EQ(list.GetNext(a), b);
        EXPECT_EQ(list.GetNext(b), nullptr);
        EXPECT_EQ(list.RemoveHead(), a);
        EXPECT_EQ(list.GetHead(), b);
        EXPECT_EQ(list.GetTail(), b);
        delete a;
        EXPECT_EQ(list.RemoveHead(), b);
        EXPECT_TRUE(list.IsEmpty()) << "the tail returned to the list itself";
        // Needs the tail reset by the last RemoveHead. Were mTail still b, AddTail would link b to
        // itself and leave the head on the sentinel, so the list would look empty.
        list.AddTail(b);
        list.AddTail(new Link(&deaths));
        EXPECT_EQ(deaths, 1);
    }
    EXPECT_EQ(deaths, 3);
}

} // namespace
