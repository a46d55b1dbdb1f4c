// Helpers for in-process tests of the game: putting a state object back to its starting values,
// and a clock the test sets.
#pragma once

#include <memory>

#include "kit/Ports.h"

namespace testing_support {

// In place: the world's tables are too large for a temporary on the stack.
template <typename State>
void ResetState(State& state) {
    std::destroy_at(&state);
    std::construct_at(&state);
}

class ManualClock final : public yorv::Clock {
public:
    int Millisecs() override { return now; }
    int now = 0;
};

}  // namespace testing_support
