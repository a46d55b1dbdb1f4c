// Particles: short-lived effects in a ring of 250 records of `part` — smoke, falling and bouncing
// debris, drifting shapes and the floating score pop-ups. Throwing always takes the next record.
#pragma once

namespace yorv {

enum ParticleType {
    kSmoke = 1,          // rises
    kFalling = 2,
    kBouncing = 3,
    kDrifting = 4,
    kScorePopUp = 10,    // shows its extra value as a number
    kSlowSmoke = 11,
};

inline constexpr int kWhite = 9;  // Ink palette number of the debris

int ThrowParticle(float x, float y, int type, int colour, float angle, float speed);
// A drifting shape (type 4).
int ThrowShape(int colour, float x, float y, float angle, float speed);
// White falling debris (type 2, colour 9).
int ThrowDebris(float x, float y, float angle, float speed);
// Moves, fades and draws every live particle; once per update, after everything else is drawn.
int DoParticles();

}  // namespace yorv
