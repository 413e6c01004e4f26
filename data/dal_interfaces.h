// The data interfaces of this folder's slots. DALTemplate, DALOnline, the
// asynchronous queue, the career (dal_career.h), the hub (dal_hub.h), the
// event (dal_event.h) and the vehicle (dal_vehicle.h) are whole; the others
// stand in their slots in a least form until their own work is built: valid,
// every id not handled. The options interface (slot 5) is the saved data's.
#pragma once
#include "data/dal_career.h"
#include "data/dal_event.h"
#include "data/dal_hub.h"
#include "data/dal_lang_hash.h"
#include "data/dal_opponent.h"
#include "data/dal_race_day.h"
#include "data/dal_rewards.h"
#include "data/dal_racer.h"
#include "data/dal_vehicle.h"
#include "sim/iface/dal_interface.h"

#include <deque>

// Slot 0: the model interface; GetFloat(0) answers 0.0.
class DALTemplate : public DALInterface {
public:
    explicit DALTemplate(int number) : DALInterface(number) {}
    int IsInterfaceValid(int, int, int, int) override { return 1; }
    int GetFloat(int id, float& out, int a1, int a2, int a3) override;
    int SetFloat(int, float, int, int, int) override { return 0; }
    int GetInt(int, int&, int, int, int) override { return 0; }
    int SetInt(int, int, int, int, int) override { return 0; }
    int IncrementInt(int, int, int, int, int) override { return 0; }
    int DecrementInt(int, int, int, int, int) override { return 0; }
    int GetString(int, char*, int, int, int, int) override { return 0; }
    int SetString(int, const char*, int, int, int, int) override { return 0; }
    int GetTemplateTypeValue(float& out, int a1);
};

// Slot 12: online data, which this game does not have.
class DALOnline : public DALInterface {
public:
    explicit DALOnline(int number) : DALInterface(number) {}
    virtual int Default(int, int, int) { return 0; }
};

// Slot 15: a queue of command pointers (not owned). Nothing takes commands
// out of it or runs them; queueing one twice keeps one entry.
class DALAsyncInterface : public DALInterface {
public:
    explicit DALAsyncInterface(int number) : DALInterface(number) {}
    void HandleCommand(DLCommandObject* command) override;
    // Calls the command's Cancel, queued or not, then forgets its first entry.
    void CancelCommand(DLCommandObject* command) override;
    const std::deque<DLCommandObject*>& GetQueue() const { return mQueue; }

private:
    std::deque<DLCommandObject*> mQueue;
};

// Least forms that serve no id yet: every answer is the base's.
