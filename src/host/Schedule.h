// The fixed-rate update schedule of the main loop, separate from the window so that its timing
// can be driven by any clock: the real one, or the fixed clock of automated runs.
#pragma once

#include <chrono>

namespace host {

class LoopClock {
public:
    virtual ~LoopClock() = default;
    // Seconds since the host started.
    virtual double Now() = 0;
    // Waits until about when (seconds on the same clock).
    virtual void SleepUntil(double when) = 0;
};

// Monotonic time since the clock was made; sleeps whole milliseconds, truncated, so it may wake
// up to 1 ms early.
class RealClock final : public LoopClock {
public:
    double Now() override;
    void SleepUntil(double when) override;

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Virtual time that moves only when the loop waits: every update is exactly one period apart
// and nothing ever sleeps.
class FixedClock final : public LoopClock {
public:
    double Now() override { return now_; }
    void SleepUntil(double when) override {
        if (when > now_) now_ = when;
    }

private:
    double now_ = 0;
};

class UpdateSchedule {
public:
    static constexpr int kMaxCatchUp = 4;

    void SetUpdateRate(int rate);
    int UpdateRate() const { return updateRate_; }
    // Before pumping events: wait for the next scheduled update, if a schedule runs.
    void WaitForNextUpdate(LoopClock& clock);
    // Forgets the schedule; the next pass starts a fresh one (focus changes do this).
    void Restart() { scheduled_ = false; }

    // One pass of updates: one per pass without a rate, else one to four on the schedule.
    template <typename Update>
    void RunUpdates(LoopClock& clock, Update&& update) {
        if (updateRate_ == 0) {
            update();
            return;
        }
        if (!scheduled_) {
            nextUpdateTime_ = clock.Now();
            scheduled_ = true;
        }
        for (int i = 0; i < kMaxCatchUp; ++i) {
            update();
            if (!scheduled_) return;  // the rate changed during the update
            nextUpdateTime_ += updatePeriod_;
            if (clock.Now() < nextUpdateTime_) return;
        }
        scheduled_ = false;  // still behind after four: drop the backlog
    }

    bool Scheduled() const { return scheduled_; }
    double NextUpdateTime() const { return nextUpdateTime_; }

private:
    int updateRate_ = 0;
    double updatePeriod_ = 0;
    double nextUpdateTime_ = 0;
    bool scheduled_ = false;
};

}  // namespace host
