/*
 * Keeps the process's shared instances and reset steps in one Holder behind one mutex. instance()
 * fills a slot on first use and stamps it from a rising counter; resetAll() runs the First steps,
 * empties the slots by falling serial, then runs the Last steps. Steps, constructors, willDrop
 * calls and destructors run with that mutex released, because they may come back into these
 * functions and the mutex is not recursive.
 */
#include "platform/foundation/ProcessState.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace platform {

class ProcessState::Slot {
  public:
    explicit Slot(const char* name) : name(name) {}
    const char* name;
    std::mutex making;  // one maker at a time; the holder's lock is not held while making
    std::shared_ptr<void> object;
    std::uint64_t serial = 0;
    std::function<void(void*)> willDrop;
};

namespace {

struct Step {
    ProcessState::Stage stage;
    const char* name;
    std::function<void()> run;
};

struct Holder {
    std::mutex mutex;
    std::vector<std::unique_ptr<ProcessState::Slot>> slots;
    std::vector<Step> steps;
    std::uint64_t nextSerial = 1;
};

Holder& holder() {
    // Never destroyed: instances outlive background work still running while the process
    // ends, as objects of a real process do.
    static union Storage {
        Storage() : value() {}
        ~Storage() {}
        Holder value;
    } storage;
    return storage.value;
}

// Steps are copied out and run in registration order; one added for the stage now running waits
// for the next resetAll().
void runSteps(ProcessState::Stage stage) {
    std::vector<std::function<void()>> runs;
    {
        std::lock_guard lock(holder().mutex);
        for (const auto& step : holder().steps)
            if (step.stage == stage) runs.push_back(step.run);
    }
    for (auto& run : runs) run();
}

}  // namespace

// Slots are never erased and each sits behind its own unique_ptr, so the returned reference stays
// good while the vector grows.
ProcessState::Slot& ProcessState::slot(const char* name) {
    auto& h = holder();
    std::lock_guard lock(h.mutex);
    h.slots.push_back(std::make_unique<Slot>(name));
    return *h.slots.back();
}

std::shared_ptr<void> ProcessState::instance(Slot& slot,
                                             const std::function<std::shared_ptr<void>()>& make,
                                             std::function<void(void*)> willDrop) {
    auto& h = holder();
    {
        std::lock_guard lock(h.mutex);
        if (slot.object) return slot.object;
    }
    std::lock_guard making(slot.making);
    {
        // Looked at again because another thread may have finished making the object while this
        // one waited for slot.making.
        std::lock_guard lock(h.mutex);
        if (slot.object) return slot.object;
    }
    // Made outside the holder's lock: a constructor may ask for other shared instances.
    auto object = make();
    std::lock_guard lock(h.mutex);
    slot.object = object;
    // The serial is taken after make() returns: if A's constructor asks for B, B gets 1 and A gets
    // 2, so resetAll() drops A while B is still there.
    slot.serial = h.nextSerial++;
    slot.willDrop = std::move(willDrop);
    return object;
}

void ProcessState::resetAll() {
    runSteps(Stage::First);
    auto& h = holder();
    // A destructor may ask for an instance again; that one is dropped too, but a loop of
    // them must not spin for ever.
    for (int round = 0; round < 100000; ++round) {
        std::shared_ptr<void> object;
        std::function<void(void*)> willDrop;
        {
            std::lock_guard lock(h.mutex);
            Slot* newest = nullptr;
            for (auto& s : h.slots)
                if (s->object && (!newest || s->serial > newest->serial)) newest = s.get();
            if (!newest) break;
            // The slot is emptied before willDrop and the destructor run, so a request from either
            // makes a new object instead of finding the one going away.
            object = std::move(newest->object);
            newest->object.reset();
            newest->serial = 0;
            willDrop = std::move(newest->willDrop);
            newest->willDrop = nullptr;
        }
        if (willDrop) willDrop(object.get());
        object.reset();
    }
    runSteps(Stage::Last);
}

// No reset steps run here. Slots are searched in registration order and empty ones are passed
// over, so of two live slots sharing a name the earlier registered one goes.
bool ProcessState::resetInstance(const std::string& name) {
    auto& h = holder();
    std::shared_ptr<void> object;
    std::function<void(void*)> willDrop;
    {
        std::lock_guard lock(h.mutex);
        for (auto& s : h.slots) {
            if (!s->object || name != s->name) continue;
            object = std::move(s->object);
            s->object.reset();
            s->serial = 0;
            willDrop = std::move(s->willDrop);
            s->willDrop = nullptr;
            break;
        }
    }
    if (!object) return false;
    if (willDrop) willDrop(object.get());
    object.reset();
    return true;
}

std::vector<ProcessState::Held> ProcessState::held() {
    auto& h = holder();
    std::lock_guard lock(h.mutex);
    std::vector<Held> out;
    for (auto& s : h.slots)
        if (s->object) out.push_back({s->name, s->serial, s->object.get()});
    // Slots lie in registration order, which can differ from the order the objects were made in.
    std::sort(out.begin(), out.end(),
              [](const Held& a, const Held& b) { return a.serial < b.serial; });
    return out;
}

std::uint64_t ProcessState::nextSerial() {
    std::lock_guard lock(holder().mutex);
    return holder().nextSerial;
}

bool ProcessState::addResetStep(Stage stage, const char* name, std::function<void()> step) {
    std::lock_guard lock(holder().mutex);
    holder().steps.push_back({stage, name, std::move(step)});
    return true;
}

}  // namespace platform
