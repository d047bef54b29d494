// Timed routines on C++20 coroutines.
//
// A routine is a member coroutine returning Routine, started with Component::StartRoutine().
// It runs at once up to its first co_await, inside the call that started it. `co_await
// Wait(seconds)` waits scaled game time; `co_await NextFrame()` waits one frame. Routines are
// owned by the object of the component that started them: deactivating or destroying that object,
// or unloading the scene, destroys them, and a destroyed routine never resumes.
//
// Never write a capturing lambda coroutine or give a routine reference parameters: the routine
// outlives the call that made it.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

namespace engine {

class GameObject;

class Routine {
public:
    struct promise_type {
        double wakeAt = 0;       // game time at which a Wait is over
        uint64_t wakeFrame = 0;  // frame after which a NextFrame is over
        bool waitsFrame = false;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    Handle release() { return std::exchange(handle_, {}); }
    explicit operator bool() const { return static_cast<bool>(handle_); }

private:
    void reset() {
        if (handle_)
            handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// The clock the awaiters read: set by the scheduler before it resumes anything.
struct RoutineClock {
    double time = 0;
    uint64_t frame = 0;
};

struct Wait {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Runs every routine of a scene. Resumes in the order they were started.
class RoutineScheduler {
public:
    explicit RoutineScheduler(RoutineClock& clock) : clock_(clock) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;

    // Takes ownership and runs the routine up to its first wait.
    void start(GameObject* owner, Routine routine);
    // Resumes every routine whose wait is over (started before this call).
    void resumeDue();
    // Ends every routine owned by the object.
    void killOwnedBy(const GameObject* owner);
    void killAll();
    size_t alive() const;

    // The scheduler of the routine being set up, read by the awaiters.
    static RoutineClock& currentClock();

private:
    struct Entry {
        GameObject* owner;
        Routine::Handle handle;
        bool dead = false;
    };
    void run(size_t index);
    void compact();

    RoutineClock& clock_;
    std::vector<Entry> entries_;
    int running_ = 0;  // nesting depth of resumes; compaction waits until it is 0
};

}  // namespace engine
