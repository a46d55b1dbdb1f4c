/*
 * Decodes a replay and plays it again in this process, turning the first failure into an Invalid
 * verdict with its reason. Verify fills the verdict from the header and refuses another game
 * version or a wrong clock seed. It then steps a Playback with the ports replaced and printing
 * silenced, checking the game mode after each update and the score and awards at the end.
 * KeepPorts puts the earlier ports back on every return. ExitStatusOf and VerdictJson turn the
 * verdict into a command-line status and a single JSON line.
 */
#include "replay/Verify.h"

#include <cstdio>

#include "kit/State.h"
#include "replay/Playback.h"
#include "replay/ReplayFile.h"
#include "replay/ReplayScreens.h"
#include "runtime/Error.h"
#include "world/World.h"

namespace replay {

namespace {

// The ports as they were before a verification put its own in.
class KeepPorts {
public:
    KeepPorts() : ports_(yorv::InstalledPorts()) {}
    ~KeepPorts() { yorv::InstallPorts(ports_); }
    KeepPorts(const KeepPorts&) = delete;
    KeepPorts& operator=(const KeepPorts&) = delete;

private:
    yorv::Ports ports_;
};

// The figures already read from the header stay in the refused verdict.
Verdict Refuse(Verdict verdict, std::string reason) {
    verdict.kind = VerdictKind::Invalid;
    verdict.reason = std::move(reason);
    return verdict;
}

std::string JsonText(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escaped[8];
            // The six characters and the terminator fit the eight-byte buffer.
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace

Verdict Verify(std::span<const std::uint8_t> bytes) {
    using namespace yorv;
    Verdict verdict;
    Decoded decoded = Decode(bytes);
    if (!decoded.recording) {
        verdict.reason = decoded.error;
        // The kind stays Unreadable, its default.
        return verdict;
    }
    const Header& header = decoded.recording->header;
    verdict.difficulty = header.difficulty;
    verdict.score = header.score;
    verdict.awards = header.awards;
    verdict.updates = static_cast<int>(decoded.recording->Updates());
    verdict.idA = header.idA;
    verdict.idB = header.idB;
    verdict.name = header.name;
    verdict.gameVersion = header.gameVersion;
    if (header.gameVersion != ORV_VERSION) {
        verdict.otherVersion = true;
        return Refuse(verdict, "recorded by orvanel " + header.gameVersion + ", which this orvanel " + ORV_VERSION +
                                   " cannot play again");
    }

    // Silences voPrint, which dbg_error also prints through, until Verify returns.
    rt::QuietPrinting quiet;
    // The first recorded clock value must equal the seed in the header.
    if (decoded.recording->clocks.empty() || decoded.recording->clocks[0] != header.clockSeed)
        return Refuse(verdict, "the clock seed is not the clock the run started at");
    // Declared before playback and screens, so it is destroyed after them and the earlier ports
    // come back once the replay objects are gone.
    KeepPorts keep;
    InstallPorts({});
    Playback playback(std::move(*decoded.recording));
    if (!playback.Begin()) return Refuse(verdict, playback.Error());
    ReplayScreens screens;
    while (!playback.Done()) {
        if (!playback.Step(screens)) return Refuse(verdict, playback.Error());
        std::size_t played = playback.UpdatesPlayed();
        // After the first update the game must be playing; reaching the menu after any update
        // before the recording is done means the run ended early.
        if (played == 1 && flow.mode != GameMode::Playing) return Refuse(verdict, "the run does not start as recorded");
        if (flow.mode == GameMode::Menu && !playback.Done())
            return Refuse(verdict, "the run ended at update " + std::to_string(played) + ", before its recording did");
    }
    if (flow.mode != GameMode::Menu) return Refuse(verdict, "the run had not ended when its recording did");
    // The verdict now carries the re-simulated figures, even when it is refused for a mismatch.
    verdict.score = static_cast<int>(Hero(kPlrScore));
    verdict.awards = static_cast<int>(Hero(kPlrAwards));
    if (verdict.score != header.score || verdict.awards != header.awards)
        return Refuse(verdict, "the run scores " + std::to_string(verdict.score) + ", not the " +
                                   std::to_string(header.score) + " it claims");
    verdict.kind = VerdictKind::Valid;
    return verdict;
}

int ExitStatusOf(const Verdict& verdict) {
    switch (verdict.kind) {
    case VerdictKind::Valid: return 0;
    case VerdictKind::Invalid: return 1;
    case VerdictKind::Unreadable: break;
    }
    // Unreadable, and any value outside the enum, give status 2.
    return 2;
}

std::string VerdictJson(const Verdict& verdict) {
    // Awards, identity, name and game version are left out of the JSON line.
    return std::string("{\"valid\": ") + (verdict.kind == VerdictKind::Valid ? "true" : "false") +
           ", \"difficulty\": " + std::to_string(verdict.difficulty) + ", \"score\": " + std::to_string(verdict.score) +
           ", \"updates\": " + std::to_string(verdict.updates) + ", \"reason\": " + JsonText(verdict.reason) + "}";
}

}  // namespace replay
