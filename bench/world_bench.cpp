// The play update on the heaviest level the game reaches, and level generation.
// Counts heap allocations per update as well: the play update must make none.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "kit/Controls.h"
#include "kit/Draw.h"
#include "kit/State.h"
#include "world/Level.h"
#include "world/Particles.h"
#include "world/Play.h"
#include "kit/Random.h"
#include "world/RunFlow.h"
#include "world/World.h"

namespace {

using namespace yorv;

// Hard from level 22 on: 65 shooters and 97 traps are tried.
void HeaviestLevel() {
    view.jscrw = 800;
    view.jscrh = 600;
    run.gameType = 3;
    drawList.font = 99;  // text is laid out glyph by glyph as in the game
    GotoGame();
    Hero(kPlrLevel) = 21;
    GetLev();
}

// Every projectile and particle live, on rows the hero does not stand on, spread over the screen.
void FillPools() {
    for (int k = 0; k < kProjectiles; ++k) {
        Obj(k, kObjActive) = 1;
        Obj(k, kObjX) = Hero(kPlrX) - 400 + 8.0f * k;
        Obj(k, kObjY) = 64.0f * (k % 4);
        Obj(k, kObjSpeed) = k % 2 ? 4.0f : -4.0f;
        Obj(k, kObjAge) = 0;
    }
    static const int kTypes[] = {kSmoke, kFalling, kBouncing, kDrifting, kScorePopUp, kSlowSmoke};
    for (int i = 0; i < kParticles; ++i) {
        ThrowParticle(Hero(kPlrX) - 300 + 2.4f * i, 100, kTypes[i % 6], i % 10, 0, 0.1f);
        if (kTypes[i % 6] == kScorePopUp) Part(run.partto, kPartExtra) = 50;
    }
}

// Kept out of line so callgrind can count exactly its instructions (--toggle-collect).
[[gnu::noinline]] void PlayUpdate() {
    drawList.sprtup = 0;
    ResetDraw();
    Game();
    InGame();
    DoParticles();
    Buffer();
}

void BM_PlayUpdateHeaviest(benchmark::State& state) {
    HeaviestLevel();
    long allocated = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FillPools();
        state.ResumeTiming();
        long before = bench_support::Allocations();
        PlayUpdate();
        allocated += bench_support::Allocations() - before;
    }
    state.counters["allocs_per_update"] = benchmark::Counter(static_cast<double>(allocated) / state.iterations());
    state.counters["records"] = drawList.bufferup;
}
BENCHMARK(BM_PlayUpdateHeaviest)->Unit(benchmark::kMicrosecond);

void BM_GenerateLevel(benchmark::State& state) {
    int difficulty = static_cast<int>(state.range(0));
    int level = static_cast<int>(state.range(1));
    run.gameType = difficulty;
    view.jscrw = 800;
    for (auto _ : state) {
        Hero(kPlrLevel) = static_cast<float>(level - 1);
        BuildLevel();
    }
}
BENCHMARK(BM_GenerateLevel)->Args({2, 1})->Args({3, 22})->Args({3, 100})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
