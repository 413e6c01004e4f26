// Interfaces found through each other, the sorted interface list, and
// factories that create by name key.
#include "foundation/ucom/factory.h"
#include "foundation/ucom/ucom.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class IVehicle : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IVehicle"; }
    // The id handed on is the address of _IIDName, not the text it returns.
    // QueryInterface<IVehicle> looks up the same address, so each interface needs a static
    // _IIDName of its own; an inherited one would carry the base's id.
    explicit IVehicle(UCOM::Object* owner) : UCOM::IUnknown(owner, _IIDName) {}
    virtual int Gear() const = 0;
};

class IRigidBody : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IRigidBody"; }
    explicit IRigidBody(UCOM::Object* owner) : UCOM::IUnknown(owner, _IIDName) {}
    virtual float Mass() const = 0;
};

class IEngine : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IEngine"; }
    explicit IEngine(UCOM::Object* owner) : UCOM::IUnknown(owner, _IIDName) {}
    virtual float Rpm() const = 0;
};

class Engine : public IEngine {
public:
    explicit Engine(UCOM::Object* owner) : IEngine(owner) {}
    float Rpm() const override { return 3000.0f; }
};

// The owner comes first among the bases so that it outlives its interfaces.
class Car : public UCOM::Object, public IVehicle, public IRigidBody {
public:
    // Bases are built in the order they are declared, so the list exists before the two interfaces
    // add themselves. It starts with room for two; the engine, built last, is the third entry and
    // makes it grow.
    Car() : UCOM::Object(2), IVehicle(this), IRigidBody(this), mEngine(std::make_unique<Engine>(this)) {}
    int Gear() const override { return 3; }
    float Mass() const override { return 1400.0f; }
    // Destroyed before the bases, so the engine withdraws from a list that is still there.
    std::unique_ptr<Engine> mEngine;
};

} // namespace

TEST(UCOM, QueryThroughEitherInterface) {
    Car car;
    IVehicle* vehicle = &car;
    IRigidBody* body = &car;

    IRigidBody* foundBody = nullptr;
    ASSERT_TRUE(vehicle->QueryInterface(&foundBody));
    // The list holds IUnknown pointers; casting one back to IRigidBody must give the very
    // subobject that registered.
    EXPECT_EQ(foundBody, body);
    EXPECT_EQ(foundBody->Mass(), 1400.0f);
    IVehicle* foundVehicle = nullptr;
    ASSERT_TRUE(body->QueryInterface(&foundVehicle));
    EXPECT_EQ(foundVehicle, vehicle);
    // Engine is no base of Car but a separate heap object, so no cast from body leads to it. Only
    // the shared owner's list does.
    EXPECT_EQ(UCOM::QueryInterface<IEngine>(body)->Rpm(), 3000.0f);
    // The two pointers hold different addresses; ComparePtr compares owners instead.
    EXPECT_TRUE(UCOM::ComparePtr(vehicle, body));
}

TEST(UCOM, MissingInterfacesYieldNull) {
    Car car;
    car.mEngine.reset(); // its interface withdraws; the others stay
    // A non-null start value, never dereferenced: the null seen below can then only have been
    // written by the failed query.
    IEngine* engine = reinterpret_cast<IEngine*>(&car);
    EXPECT_FALSE(static_cast<IVehicle&>(car).QueryInterface(&engine));
    EXPECT_EQ(engine, nullptr);
    EXPECT_EQ(UCOM::QueryInterface<IEngine>(static_cast<IRigidBody*>(&car)), nullptr);
    EXPECT_NE(UCOM::QueryInterface<IVehicle>(static_cast<IRigidBody*>(&car)), nullptr);
    // The free function tests its argument first, since a member call needs an object to start
    // from.
    EXPECT_EQ(UCOM::QueryInterface<IVehicle>(nullptr), nullptr);
}

TEST(UCOM, ComparePtr) {
    Car a, b;
    const UCOM::IUnknown* av = static_cast<IVehicle*>(&a);
    const UCOM::IUnknown* ab = static_cast<IRigidBody*>(&a);
    const UCOM::IUnknown* bv = static_cast<IVehicle*>(&b);
    // The engine matches because its owner is a, though it lives elsewhere in memory. The last
    // pair has the same interface type but two owners, so it differs.
    struct Case { const UCOM::IUnknown* x; const UCOM::IUnknown* y; bool same; } cases[] = {
        {nullptr, nullptr, true}, {av, nullptr, false}, {nullptr, av, false},
        {av, ab, true}, {ab, a.mEngine.get(), true}, {av, bv, false},
    };
    for (const Case& c : cases) EXPECT_EQ(UCOM::ComparePtr(c.x, c.y), c.same);
}

namespace {
const char* IdA() { return "A"; }
const char* IdB() { return "B"; }
const char* IdC() { return "C"; }
// Fake interface pointers: the list only stores and compares them.
UCOM::IUnknown* Fake(int n) { return reinterpret_cast<UCOM::IUnknown*>(uintptr_t(0x1000 + 16 * n)); }
} // namespace

TEST(UCOM, InterfaceListStaysSortedAndDoubles) {
    // Doubling zero would stay at zero, so a list without room must grow to one first.
    UCOM::Object::_IList list(0);
    std::vector<unsigned> capacities;
    // Entry i carries Fake(i): C has 0 and 4, A has 1 and 3, B has 2.
    const UCOM::IIDFunc ids[] = {IdC, IdA, IdB, IdA, IdC};
    for (int i = 0; i < 5; ++i) {
        list.Add(ids[i], Fake(i));
        capacities.push_back(list.capacity());
    }
    // The list grows when it is full at sizes 0, 1, 2 and 4; the fourth entry still fits in four.
    EXPECT_EQ(capacities, (std::vector<unsigned>{1, 2, 4, 4, 8}));
    // Function addresses have no order known beforehand, so neighbours are compared instead of
    // expecting A, B, C. Equal ids may stand side by side.
    for (const auto* p = list.begin(); p + 1 < list.end(); ++p)
        EXPECT_LE(reinterpret_cast<uintptr_t>(p->mID), reinterpret_cast<uintptr_t>((p + 1)->mID));
    // An id held twice: Find gives the first added, which the second follows.
    EXPECT_EQ(list.Find(IdA), Fake(1));
    EXPECT_EQ(list.Find(IdC), Fake(0));
    list.Add(IdB, Fake(1)); // one interface under two ids
    list.Remove(Fake(1));   // leaves under every id
    // Six entries less the two of Fake(1) leave 0 and 4 under C, 2 under B and 3 under A.
    EXPECT_EQ(list.size(), 4u);
    EXPECT_EQ(list.Find(IdA), Fake(3));
    EXPECT_EQ(list.Find(IdB), Fake(2));
    list.Remove(Fake(9)); // absent: nothing changes
    EXPECT_EQ(list.size(), 4u);
}

namespace {

struct Spawn {
    std::string mName;
    int mCopies = 0;
    Spawn() = default;
    // Each copy counts one more than its source. Declaring this constructor also leaves Spawn
    // without an implicit move, so a move would be counted as a copy.
    Spawn(const Spawn& o) : mName(o.mName), mCopies(o.mCopies + 1) {}
};
struct Product {
    std::string mMadeBy;
    int mCopiesSeen;
};
typedef UCOM::Factory<Spawn, Product, UCrc32> ProductFactory;

int sCreateCalls = 0;
// Taking Spawn by value makes the copy that mCopies counts. The caller owns the returned Product.
Product* MakeFirst(Spawn s) { ++sCreateCalls; return new Product{"first " + s.mName, s.mCopies}; }
Product* MakeSecond(Spawn s) { ++sCreateCalls; return new Product{"second " + s.mName, s.mCopies}; }
Product* MakeOther(Spawn s) { ++sCreateCalls; return new Product{"other " + s.mName, s.mCopies}; }

// Static, in construction order: the second "Racer" is built last and wins.
ProductFactory::Prototype sFirstRacer("Racer", MakeFirst);
// Statics in one source file are built in the order they are defined, so this order is part of
// what the tests check.
ProductFactory::Prototype sOther("Cop", MakeOther);
ProductFactory::Prototype sSecondRacer("Racer", MakeSecond);

} // namespace

TEST(UCOMFactory, CreatesByKeyAndPrefersTheLastPrototype) {
    Spawn s;
    s.mName = "car";
    std::unique_ptr<Product> racer(ProductFactory::CreateInstance(UCrc32("Racer"), s));
    ASSERT_NE(racer, nullptr);
    EXPECT_EQ(racer->mMadeBy, "second car");
    // At least one, not exactly one: further copies on the way to the create function are allowed.
    EXPECT_GE(racer->mCopiesSeen, 1); // the parameter reaches create as a copy
    std::unique_ptr<Product> cop(ProductFactory::CreateInstance(UCrc32(stringhash32("Cop")), s));
    ASSERT_NE(cop, nullptr);
    EXPECT_EQ(cop->mMadeBy, "other car");
}

TEST(UCOMFactory, AnUnknownKeyCallsNothing) {
    // Other tests in the same run may already have raised the counter.
    sCreateCalls = 0;
    EXPECT_EQ(ProductFactory::CreateInstance(UCrc32("Helicopter"), Spawn()), nullptr);
    EXPECT_EQ(ProductFactory::CreateInstance(UCrc32::kNull, Spawn()), nullptr);
    EXPECT_EQ(sCreateCalls, 0);
}

TEST(UCOMFactory, IntegerKeysCompareAsUnsigned32) {
    typedef UCOM::Factory<int, Product, unsigned long> SoundFactory;
    // The key has its top bit set, so it would be negative as a signed 32-bit number.
    SoundFactory::Prototype proto(0x80000001ul, [](int port) { return new Product{"port", port}; });
    std::unique_ptr<Product> p(SoundFactory::CreateInstance(0x80000001ul, 7));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mCopiesSeen, 7);
    // 1 is what remains of the key without its top bit; it must not match.
    EXPECT_EQ(SoundFactory::CreateInstance(1ul, 7), nullptr);
}
