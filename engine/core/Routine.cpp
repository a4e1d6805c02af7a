/*
 * Drives coroutines through a list of records. Start registers a coroutine and runs it to its
 * first wait; each awaitable notes in the promise what it waits for, and the two resume passes
 * test that note with Ready and continue the routine with ResumeAt. Waits compare against the
 * clock, so it must be current before a pass. Records are addressed by index while routines run,
 * so dead ones keep their place until depth_ is back at 0 and Compact may remove them.
 */
#include "engine/core/Routine.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

namespace tiptoe {

namespace {
// Time comparisons use a small tolerance so that sixty frames of 1/60 s make one full second.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

// The child gets its own record under the parent's owner and has reached its first wait or its end
// when Start returns. Stopping only the parent later leaves the child running.
bool Routine::await_suspend(Handle parent) {
    auto& p = parent.promise();
    RoutineHandle child = p.scheduler->Start(p.owner, std::move(*this));
    if (!p.scheduler->IsRunning(child)) return false;  // finished at once: carry on without waiting
    p.wait = WaitKind::Routine;
    p.waitFor = child.id;
    return true;
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.wait = WaitKind::Seconds;
    p.until = p.scheduler->Clock().scaledTime + seconds;
}

void WaitRealSeconds::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.wait = WaitKind::RealSeconds;
    p.until = p.scheduler->Clock().realTime + seconds;
}

void NextFrame::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.wait = WaitKind::NextFrame;
    p.frame = p.scheduler->Clock().frame;
}

void EndOfFrame::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.wait = WaitKind::EndOfFrame;
    p.frame = p.scheduler->Clock().frame;
}

// Reached only after await_ready found the condition false; the promise then keeps the function
// for the checks of later passes.
void WaitUntil::await_suspend(Routine::Handle h) {
    auto& p = h.promise();
    p.wait = WaitKind::Until;
    p.condition = std::move(condition_);
}

bool WaitRoutine::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    if (!p.scheduler->IsRunning(routine)) return false;
    p.wait = WaitKind::Routine;
    p.waitFor = routine.id;
    return true;
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& r : records_) {
        if (!r.dead && r.handle) r.handle.destroy();
    }
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    // Release empties the Routine, so its destructor does not free the frame that the record now
    // owns. An empty Routine yields a handle with id 0.
    Routine::Handle h = routine.Release();
    if (!h) return {};
    RoutineHandle handle = Register(owner, h);
    ResumeAt(records_.size() - 1);
    return handle;
}

RoutineHandle RoutineScheduler::Register(Component* owner, Routine::Handle h) {
    auto& p = h.promise();
    p.scheduler = this;
    p.owner = owner;
    p.id = nextId_++;
    records_.push_back(Record{p.id, owner, h});
    return RoutineHandle{p.id};
}

RoutineScheduler::Record* RoutineScheduler::Find(uint64_t id) {
    for (auto& r : records_) {
        if (r.id == id && !r.dead) return &r;
    }
    return nullptr;
}

const RoutineScheduler::Record* RoutineScheduler::Find(uint64_t id) const {
    for (auto& r : records_) {
        if (r.id == id && !r.dead) return &r;
    }
    return nullptr;
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    const Record* r = Find(handle.id);
    // A routine stopped while it executes counts as ended from here on, although its record lives
    // until it next suspends.
    return r && !r->stopRequested;
}

size_t RoutineScheduler::Count() const {
    return std::count_if(records_.begin(), records_.end(), [](auto& r) { return !r.dead && !r.stopRequested; });
}

size_t RoutineScheduler::CountOwnedBy(const Component* owner) const {
    return std::count_if(records_.begin(), records_.end(),
                         [owner](auto& r) { return !r.dead && !r.stopRequested && r.owner == owner; });
}

// Destroying a suspended frame runs the destructors of its locals; the record itself only turns
// dead, so indexes held further up the call stack stay valid.
void RoutineScheduler::Kill(size_t index) {
    Record& r = records_[index];
    if (r.dead) return;
    if (r.executing) {
        // A routine cannot free its own frame while it runs: finish the job when it next suspends.
        r.stopRequested = true;
        return;
    }
    r.dead = true;
    r.handle.destroy();
    r.handle = nullptr;
    needsCompact_ = true;
    if (depth_ == 0) Compact();
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    for (size_t i = 0; i < records_.size(); ++i) {
        if (records_[i].id == handle.id) Kill(i);
    }
}

void RoutineScheduler::StopAll(const Component* owner) {
    // Holding depth_ above 0 keeps Kill from compacting inside the loop, which would shift the
    // next record into slot i and skip it.
    ++depth_;
    for (size_t i = 0; i < records_.size(); ++i) {
        if (records_[i].owner == owner) Kill(i);
    }
    --depth_;
    if (depth_ == 0) Compact();
}

void RoutineScheduler::ResumeAt(size_t index) {
    ++depth_;
    records_[index].executing = true;
    Routine::Handle h = records_[index].handle;
    // Clears the old wait so that it cannot be tested again; the next co_await sets a new one.
    h.promise().wait = WaitKind::None;
    h.resume();
    // The vector may have grown while the routine ran: index again.
    Record& r = records_[index];
    // Must be cleared before Kill below, which would otherwise only set stopRequested and leave
    // the frame alive.
    r.executing = false;
    --depth_;
    // The frame is still readable here: final_suspend keeps it, and Kill spares executing
    // routines. An exception ends only the routine that threw; a parent awaiting it sees a normal
    // end.
    if (h.promise().error) {
        std::string what = "unknown exception";
        try {
            std::rethrow_exception(h.promise().error);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        std::string where = r.owner ? r.owner->Type().name + " on '" + r.owner->Object().Name() + "'" : "world";
        Log::Error("routine of " + where + " stopped by an exception: " + what);
        h.promise().error = nullptr;
        Kill(index);
    } else if (h.done() || r.stopRequested) {
        Kill(index);
    }
    if (depth_ == 0) Compact();
}

bool RoutineScheduler::Ready(const Routine::promise_type& p, bool endOfFrame) const {
    switch (p.wait) {
        case WaitKind::EndOfFrame:
            return endOfFrame;
        case WaitKind::Seconds:
            // With until at 2.0, a clock of 1.9999995 already passes, since adding the tolerance
            // gives 2.0000005.
            return !endOfFrame && clock_.scaledTime + kTimeEpsilon >= p.until;
        case WaitKind::RealSeconds:
            return !endOfFrame && clock_.realTime + kTimeEpsilon >= p.until;
        case WaitKind::NextFrame:
            return !endOfFrame && clock_.frame > p.frame;
        case WaitKind::Until:
            return !endOfFrame && p.condition && p.condition();
        case WaitKind::Routine:
            // The wait ends once the record is dead. A parent stands before its child in the list,
            // so when the child ends during a pass, the parent's turn is already over and it
            // resumes in the next frame pass.
            return !endOfFrame && Find(p.waitFor) == nullptr;
        case WaitKind::None:
            return false;
    }
    return false;
}

void RoutineScheduler::ResumeFrame() {
    // Routines started during this pass have run their first part already; they wait for later frames.
    size_t count = records_.size();
    // Keeps records in place for the whole pass, so i and count stay valid whatever the resumed
    // routines start or stop.
    ++depth_;
    for (size_t i = 0; i < count; ++i) {
        Record& r = records_[i];
        if (r.dead || r.stopRequested || r.executing) continue;
        if (Ready(r.handle.promise(), false)) ResumeAt(i);
    }
    --depth_;
    Compact();
}

void RoutineScheduler::ResumeEndOfFrame() {
    // Each record gets one turn per pass, so a loop that awaits EndOfFrame again runs once a
    // frame.
    size_t count = records_.size();
    ++depth_;
    for (size_t i = 0; i < count; ++i) {
        Record& r = records_[i];
        if (r.dead || r.stopRequested || r.executing) continue;
        if (Ready(r.handle.promise(), true)) ResumeAt(i);
    }
    --depth_;
    Compact();
}

void RoutineScheduler::Compact() {
    if (!needsCompact_ || depth_ > 0) return;
    // Keeps the order of the remaining records, and with it the order in which routines resume.
    std::erase_if(records_, [](const Record& r) { return r.dead; });
    needsCompact_ = false;
}

}  // namespace tiptoe
