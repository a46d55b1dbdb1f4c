/*
 * Real-clock timing and the schedule's rate setter. Any rate change drops the running schedule, so
 * the next RunUpdates starts one from the current time.
 */
#include "host/Schedule.h"

#include "sys/Platform.h"

namespace host {

double RealClock::Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void RealClock::SleepUntil(double when) {
    double delay = when - Now();
    if (delay > 0) sys::SleepMillis(static_cast<int>(delay * 1000));
}

void UpdateSchedule::SetUpdateRate(int rate) {
    updateRate_ = rate;
    // Rate 0 keeps the old period, which RunUpdates then never reads.
    if (rate != 0) updatePeriod_ = 1.0 / rate;
    scheduled_ = false;
}

void UpdateSchedule::WaitForNextUpdate(LoopClock& clock) {
    if (scheduled_) clock.SleepUntil(nextUpdateTime_);
}

}  // namespace host
