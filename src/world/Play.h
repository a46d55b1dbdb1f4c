// The play step: one frame of the running level — camera, hero, level cells, shooters and
// projectiles, completion and the score display — updated and drawn in a fixed order.
#pragma once

namespace yorv {

// Runs and draws one frame of play. Returns 0.
int Game();

}  // namespace yorv
