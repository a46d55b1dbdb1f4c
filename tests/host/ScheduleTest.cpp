/*
 * Tests UpdateSchedule, which decides how long a loop pass waits and how many updates it runs
 * against a LoopClock. Each pass calls WaitForNextUpdate and then RunUpdates with the update as a
 * callback; without a rate neither waits nor catches up. ManualClock moves only when the test
 * advances it or a sleep jumps to its wake-up time, which lets the tests put the loop behind by
 * exact amounts. The cases cover running on time, a short lag that is fully caught up, a long
 * stall that runs four extra updates and then drops the schedule, a rate change inside an update,
 * and the library's FixedClock.
 */
#include <gtest/gtest.h>

#include <vector>

#include "host/Schedule.h"

using host::LoopClock;
using host::UpdateSchedule;

namespace {

// A clock the test moves by hand; updates can take time and sleeping jumps to the wake-up time.
class ManualClock final : public LoopClock {
public:
    double Now() override { return now; }
    // Records every requested wait, even zero or negative, but never moves the clock backwards.
    void SleepUntil(double when) override {
        sleeps.push_back(when - now);
        if (when > now) now = when;
    }
    double now = 100.0;
    std::vector<double> sleeps;
};

constexpr double kPeriod = 1.0 / 60;

}  // namespace

TEST(ScheduleTest, WithoutARateEveryPassRunsOneUpdateAndNeverWaits) {
    ManualClock clock;
    UpdateSchedule schedule;
    int updates = 0;
    for (int pass = 0; pass < 3; ++pass) {
        schedule.WaitForNextUpdate(clock);
        schedule.RunUpdates(clock, [&] { ++updates; });
    }
    EXPECT_EQ(updates, 3);
    // No sleeps at all: without a rate WaitForNextUpdate never calls SleepUntil.
    EXPECT_TRUE(clock.sleeps.empty());
}

TEST(ScheduleTest, AFastMachineRunsOneUpdatePerPassOnTheSchedule) {
    ManualClock clock;
    UpdateSchedule schedule;
    schedule.SetUpdateRate(60);
    int updates = 0;
    for (int pass = 0; pass < 120; ++pass) {
        schedule.WaitForNextUpdate(clock);
        int before = updates;
        schedule.RunUpdates(clock, [&] { ++updates; });
        ASSERT_EQ(updates, before + 1);
    }
    // The schedule advances by exact periods, so waiting does not drift.
    EXPECT_NEAR(clock.now, 100.0 + 119 * kPeriod, 1e-9);
}

TEST(ScheduleTest, AStallCatchesUpFourAndDropsTheBacklog) {
    ManualClock clock;
    UpdateSchedule schedule;
    schedule.SetUpdateRate(60);
    int updates = 0;
    // Runs one update at 100 and schedules the next one period later.
    schedule.RunUpdates(clock, [&] { ++updates; });
    clock.now += 1.0;  // a one-second stall
    schedule.WaitForNextUpdate(clock);
    schedule.RunUpdates(clock, [&] { ++updates; });
    // One update before the stall plus four in the catch-up pass, although sixty periods were due.
    EXPECT_EQ(updates, 5);
    EXPECT_FALSE(schedule.Scheduled());
    // The next pass starts a fresh schedule at the current time: one update.
    schedule.RunUpdates(clock, [&] { ++updates; });
    EXPECT_EQ(updates, 6);
    EXPECT_NEAR(schedule.NextUpdateTime(), clock.now + kPeriod, 1e-9);
}

TEST(ScheduleTest, ASlowStretchCatchesUpUntilOnTime) {
    ManualClock clock;
    UpdateSchedule schedule;
    schedule.SetUpdateRate(60);
    int updates = 0;
    schedule.RunUpdates(clock, [&] { ++updates; });
    // Due times 100+P and 100+2P have passed and 100+3P has not, so exactly two updates run and
    // the schedule stays.
    clock.now += 2.5 * kPeriod;  // behind by two and a half periods
    schedule.RunUpdates(clock, [&] { ++updates; });
    EXPECT_EQ(updates, 1 + 2);
    EXPECT_TRUE(schedule.Scheduled());
}

TEST(ScheduleTest, ChangingTheRateInsideAnUpdateStopsTheCatchUp) {
    ManualClock clock;
    UpdateSchedule schedule;
    schedule.SetUpdateRate(60);
    schedule.RunUpdates(clock, [] {});
    clock.now += 1.0;
    int updates = 0;
    // The catch-up stops after this first update because the rate changes inside it, and the
    // schedule is dropped.
    schedule.RunUpdates(clock, [&] {
        ++updates;
        schedule.SetUpdateRate(30);
    });
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(schedule.Scheduled());
}

TEST(ScheduleTest, FixedClockRunsExactlyOneUpdatePerPassWithoutSleeping) {
    host::FixedClock clock;
    UpdateSchedule schedule;
    schedule.SetUpdateRate(60);
    int updates = 0;
    for (int pass = 0; pass < 600; ++pass) {
        schedule.WaitForNextUpdate(clock);
        int before = updates;
        schedule.RunUpdates(clock, [&] { ++updates; });
        ASSERT_EQ(updates, before + 1) << "pass " << pass;
    }
    // The clock reads 599 periods after 600 passes: no wait before the first update and exactly
    // one period for each later one.
    EXPECT_NEAR(clock.Now(), 599 * kPeriod, 1e-9);
}
