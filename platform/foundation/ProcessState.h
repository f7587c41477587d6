#pragma once
// Process state: what the app keeps in memory for the life of its process. Every shared
// instance is made through sharedInstance<T>() and registers with this one holder, and the
// platform's process-wide objects register the step that makes them forget, so ending the
// process (the simulator's relaunch, a test's set-up and tear-down) is one call: resetAll().
//
// Guarantees:
//  - sharedInstance<T>(name, make) makes its object on first use and hands out that same
//    object until resetAll(); the next use after that makes a fresh one.
//  - Each made object gets a serial from one rising counter, so "made after this point"
//    can be told even when a new object lands at a freed address.
//  - resetAll() runs the First steps (screens and windows go while the managers they use
//    are still there), then drops the held instances newest first, one at a time (an
//    instance made while another was being made goes after it; one made again by a
//    destructor is dropped as well), then runs the Last steps (run loop, queues, defaults).
//  - Thread-safe: an instance may be asked for from a background queue. The holder itself
//    is never destroyed, so instances outlive work still running while the process ends.
//  - Phone state (device, bundle, screen, keychain, files) is not process state: it stays.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class ProcessState {
  public:
    enum class Stage { First, Last };

    struct Held {
        std::string name;
        std::uint64_t serial = 0;
        const void* object = nullptr;
    };

    // Ends the process's state: see the guarantees above.
    static void resetAll();
    // Drops the one instance registered under the name, as resetAll() would (tests: one
    // manager starts again while the rest of the process stays). False when none is held.
    static bool resetInstance(const std::string& name);
    // The instances held now, oldest first.
    static std::vector<Held> held();
    // The serial the next made instance gets.
    static std::uint64_t nextSerial();
    // Registers a step resetAll() runs at the given stage, in registration order. Returns
    // true, so that a file can register at start-up from a namespace-scope constant.
    static bool addResetStep(Stage stage, const char* name, std::function<void()> step);

    // ---- Used by sharedInstance<T>()
    class Slot;
    static Slot& slot(const char* name);
    static std::shared_ptr<void> instance(Slot& slot,
                                          const std::function<std::shared_ptr<void>()>& make,
                                          std::function<void(void*)> willDrop);
};

// The shared instance of T for this process, made by make() (a std::shared_ptr<T>) on first
// use. willDrop, when given, runs on the object just before resetAll() lets go of it (it may
// still be shared by work in flight).
template <class T, class Make>
std::shared_ptr<T> sharedInstance(const char* name, Make make, void (*willDrop)(T&) = nullptr) {
    static ProcessState::Slot& slot = ProcessState::slot(name);
    std::function<void(void*)> drop;
    if (willDrop) drop = [willDrop](void* object) { willDrop(*static_cast<T*>(object)); };
    return std::static_pointer_cast<T>(ProcessState::instance(
        slot, [&make]() -> std::shared_ptr<void> { return std::shared_ptr<T>(make()); },
        std::move(drop)));
}

template <class T>
std::shared_ptr<T> sharedInstance(const char* name) {
    return sharedInstance<T>(name, [] { return std::make_shared<T>(); });
}

}  // namespace platform
