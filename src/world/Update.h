// One update of the game: the housekeeping, then the loading screen or the screen of the current
// mode with the overlay above it, the particles, and the publication of the draw list. The run's
// screens are the world's own; the others come from the shell through Screens, so a run plays
// the same with or without them.
#pragma once

namespace yorv {

// The screens besides the run's.
class Screens {
public:
    virtual ~Screens() = default;
    // One step of the loading screen (flow.loader > 0).
    virtual void Loading() = 0;
    // The main menu, unless a requested run starts.
    virtual void Menu() = 0;
    // After a finished run entered the tables: saving and submitting.
    virtual void RunRecorded() = 0;
    // The overlay open over the menu or the paused run, if any.
    virtual void Overlays() = 0;
};

// For headless runs: nothing to load, and no menu, saving or overlays.
class NoScreens final : public Screens {
public:
    void Loading() override;
    void Menu() override {}
    void RunRecorded() override {}
    void Overlays() override {}
};

void UpdateGame(Screens& screens);

}  // namespace yorv
