// The manager's routing by id / 1000, its empty and out-of-range slots, the
// valid flag, and where a command runs, queues or is dropped.
#include "data/dal_commands.h"
#include "data/dal_interfaces.h"
#include "data/dal_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Drives a manager of its own through every forwarder and through commands, and checks both the
// answers and that refused calls leave their outputs alone. Counting records how often a command
// ran or was cancelled, and SweepAll tries all the data operations on one id. The first test looks
// at the manager before Init and then runs a table of small calls against one initialised manager;
// the second checks which slots Init fills and that a repeated Init keeps them.
struct Counting : DLCommandObject {
    int mRuns = 0, mCancels = 0;
    void Execute() override { ++mRuns; }
    void Cancel() override { ++mCancels; }
};

// Every forwarder on one id: how many answered, and whether any output changed.
struct Sweep {
    int mAnswered = 0;
    bool mTouched = false;
};
Sweep SweepAll(DALManager& m, int id) {
    Sweep s;
    // The starting values are ones no refused call should change; a difference afterwards shows
    // that something wrote to an output.
    int i = 77;
    float f = 77.0f;
    char text[8] = "keep";
    // The order in which C++ evaluates these calls is unspecified, so the sum is only a count of
    // answers and no call may depend on an earlier one.
    s.mAnswered += m.GetFloat(id, f, 0, 0, 0) + m.SetFloat(id, 1.0f, 0, 0, 0) + m.IncrementFloat(id, 1.0f, 0, 0, 0) +
                   m.DecrementFloat(id, 1.0f, 0, 0, 0) + m.GetInt(id, i, 0, 0, 0) + m.SetInt(id, 1, 0, 0, 0) +
                   m.IncrementInt(id, 1, 0, 0, 0) + m.DecrementInt(id, 1, 0, 0, 0) +
                   m.GetString(id, text, 8, 0, 0, 0) + m.SetString(id, "x", 0, 0, 0, 0) +
                   m.GetDefaultInt(id, i, 0, 0, 0) + m.GetDefaultFloat(id, f, 0, 0, 0);
    // Converting to std::string compares the characters; comparing the array with the literal
    // would compare addresses.
    s.mTouched = i != 77 || f != 77.0f || std::string(text) != "keep";
    return s;
}

class DataAccess : public ::testing::Test {
protected:
    // The manager's destructor frees nothing, so without this each test would leak its interfaces.
    void TearDown() override { mManager.ReleaseInterfaces(); }
    DALManager mManager;
};

TEST_F(DataAccess, IdsCommandsAndTheValidFlag) {
    // Before Init: nothing answers, not even the template's id 0.
    EXPECT_EQ(mManager.IsInterfaceValid(0, -1, -1, -1), 0);
    // The ids fall in slots 0, 3, 5 and 19, all still null at this point.
    for (int id : {0, 3035, 5065, 19012}) {
        const Sweep s = SweepAll(mManager, id);
        EXPECT_EQ(s.mAnswered, 0) << id;
        EXPECT_FALSE(s.mTouched) << id;
    }
    Counting before;
    mManager.HandleCommand(&before, 6000);
    EXPECT_EQ(before.mRuns, 0) << "no interface takes it yet";

    mManager.Init();
    EXPECT_EQ(mManager.IsInterfaceValid(12345, -1, -1, -1), 1) << "whatever the id";

    // Each call folds its checks into one number: a wrong output adds 100, so an answer of 1 with
    // a bad value reads 101 and cannot pass for a plain 1.
    struct Case {
        const char* name;
        std::function<int(DALManager&)> call;
        int answer;
    } cases[] = {
        {"empty slot 7 leaves the output", [](DALManager& m) { int v = 9; return m.GetInt(7001, v, 0, 0, 0) + (v != 9) * 100; }, 0},
        {"template float 0 is 0.0", [](DALManager& m) { float f = 5.0f; return m.GetFloat(0, f, 0, 0, 0) + (f != 0.0f) * 100; }, 1},
        {"template int 0", [](DALManager& m) { int v = 0; return m.GetInt(0, v, 0, 0, 0); }, 0},
        {"template float 1", [](DALManager& m) { float f = 5.0f; return m.GetFloat(1, f, 0, 0, 0) + (f != 5.0f) * 100; }, 0},
        {"online 12000", [](DALManager& m) { return SweepAll(m, 12000).mAnswered; }, 0},
        {"online 12999", [](DALManager& m) { return SweepAll(m, 12999).mAnswered; }, 0},
        {"21000 untouched", [](DALManager& m) { const Sweep s = SweepAll(m, 21000); return s.mAnswered + s.mTouched * 100; }, 0},
        {"-5000 untouched", [](DALManager& m) { const Sweep s = SweepAll(m, -5000); return s.mAnswered + s.mTouched * 100; }, 0},
        // -1 / 1000 is 0 in integer division: it must not reach the template.
        {"-1 is no template id", [](DALManager& m) { float f = 5.0f; return m.GetFloat(-1, f, 0, 0, 0) + (f != 5.0f) * 100; }, 0},
        {"pause states answer nothing", [](DALManager& m) { return SweepAll(m, 8000).mAnswered; }, 0},
        {"no event id without a race database", [](DALManager& m) { int v = 9; return m.GetInt(3035, v, 0, 0, 0) + (v != 9) * 100; }, 0},
        {"command -1 runs once", [](DALManager& m) { Counting c; m.HandleCommand(&c, -1); return c.mRuns; }, 1},
        {"command 6000 runs once", [](DALManager& m) { Counting c; m.HandleCommand(&c, 6000); return c.mRuns; }, 1},
        {"command 7000 is dropped", [](DALManager& m) { Counting c; m.HandleCommand(&c, 7000); return c.mRuns; }, 0},
        {"command 21000 is dropped", [](DALManager& m) { Counting c; m.HandleCommand(&c, 21000); return c.mRuns; }, 0},
        {"cancel -1 does nothing", [](DALManager& m) { Counting c; m.CancelCommand(&c, -1); return c.mRuns + c.mCancels; }, 0},
        {"cancel at 6000 does nothing", [](DALManager& m) { Counting c; m.CancelCommand(&c, 6000); return c.mRuns + c.mCancels; }, 0},
        {"queued twice at 15000: one entry, not run",
         [](DALManager& m) {
             // The command lives on the stack, so it must be out of the queue before the lambda
             // returns; the cancel below sees to that.
             Counting c;
             m.HandleCommand(&c, 15000);
             m.HandleCommand(&c, 15000);
             // The cast relies on Init putting a DALAsyncInterface in slot 15. The reference lets
             // the size be read again after the cancel.
             const auto& q = static_cast<DALAsyncInterface*>(m.GetInterface(15))->GetQueue();
             // Taken before the cancel, which empties the queue.
             const int entries = int(q.size());
             m.CancelCommand(&c, 15000);
             // entries, runs, cancels, what is left: 1, 0, 1, 0
             return entries * 1000 + c.mRuns * 100 + c.mCancels * 10 + int(q.size());
         },
         1010},
        {"cancel of a command not queued still cancels",
         [](DALManager& m) { Counting c; m.CancelCommand(&c, 15500); return c.mCancels; }, 1},
        {"example list after two runs",
         [](DALManager& m) {
             DL_Example_GetList c;
             m.HandleCommand(&c, -1);
             m.HandleCommand(&c, -1);
             // The second run must rebuild the list: appending would leave eight numbers instead
             // of four.
             return int(c.mList == std::vector<int>{5, 10, 7, 20});
         },
         1},
    };
    // All cases share one manager, so a case must not leave behind anything that a later one would
    // notice.
    for (const Case& c : cases) EXPECT_EQ(c.call(mManager), c.answer) << c.name;
}

TEST_F(DataAccess, InitFillsTheSlotsGivingEachItsNumber) {
    // Static, so that the lambda can count without a capture; a capturing lambda would not convert
    // to the plain function pointer the maker table holds.
    static int sMade = 0;
    // Slot 19 has no built-in maker in Init's table, so Init takes this one. Any interface type
    // will do, as only its slot number is checked.
    gDALInterfaceMakers[19] = [](int slot) -> DALInterface* {
        ++sMade;
        return new DALOnline(slot);
    };
    mManager.Init();
    for (int slot = 0; slot < DALManager::kSlots; ++slot) {
        // 5 and 20 are the saved data's, whose makers this binary does not link.
        const bool empty = slot == 5 || slot == 7 || (slot >= 9 && slot <= 11) || slot == 13 || slot == 20;
        // An ASSERT and not an EXPECT, because the check below dereferences the pointer.
        ASSERT_EQ(mManager.GetInterface(slot) == nullptr, empty) << slot;
        if (!empty) {
            EXPECT_EQ(mManager.GetInterface(slot)->GetInterfaceNumber(), slot);
        }
    }
    mManager.Init();
    EXPECT_EQ(sMade, 1) << "a second Init keeps the slots";
    // The maker table is global, so the entry is cleared to keep it from reaching other tests.
    gDALInterfaceMakers[19] = nullptr;
    mManager.ReleaseInterfaces();
}

} // namespace
