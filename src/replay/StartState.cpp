#include "replay/StartState.h"

#include <type_traits>

#include "kit/Controls.h"
#include "kit/Draw.h"
#include "kit/Random.h"
#include "kit/Sound.h"
#include "kit/State.h"
#include "replay/Bytes.h"
#include "world/World.h"

namespace replay {

namespace {

// Tag and layout version of the start block; a block of another layout is refused.
constexpr std::uint32_t kStartTag = 0x32545353;  // "SST2"

// The block's two directions over the file's byte codec: numbers as 4 bytes, flags as 1, texts
// as a 4-byte length and their bytes.
class BlockWriter {
public:
    explicit BlockWriter(std::vector<std::uint8_t>& out) : sink_{out}, w_(sink_) {}
    void Value(std::uint32_t v) { w_.U32(v); }
    void Value(int v) { w_.I32(v); }
    void Value(float v) { w_.F32(v); }
    void Value(bool v) { w_.U8(v ? 1 : 0); }
    void Value(const std::string& text) {
        w_.U32(static_cast<std::uint32_t>(text.size()));
        w_.Bytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    }
    template <typename T, std::size_t N>
    void Array(const std::array<T, N>& values) {
        for (const T& v : values) Value(v);
    }

private:
    bytes::VectorSink sink_;
    bytes::Writer<bytes::VectorSink> w_;
};

class BlockReader {
public:
    static constexpr std::size_t kMostTextBytes = 64;

    explicit BlockReader(std::span<const std::uint8_t> in) : r_(in) {}
    bool Whole() const { return !r_.Failed() && !bad_ && r_.Remaining() == 0; }
    void Value(std::uint32_t& v) { v = r_.U32(); }
    void Value(int& v) { v = r_.I32(); }
    void Value(float& v) { v = r_.F32(); }
    void Value(bool& v) {
        std::uint8_t b = r_.U8();
        bad_ = bad_ || b > 1;
        v = b == 1;
    }
    void Value(std::string& text) {
        std::uint32_t n = r_.U32();
        bad_ = bad_ || n > kMostTextBytes;
        auto bytes = r_.Bytes(bad_ ? 0 : n);
        text.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    template <typename T, std::size_t N>
    void Array(std::array<T, N>& values) {
        for (T& v : values) Value(v);
    }

private:
    bytes::Reader r_;
    bool bad_ = false;
};

// One description of the block for both directions, so writing and reading cannot drift apart.
template <typename Stream>
void Joystick(Stream& s, input::JoyState& joy) {
    s.Array(joy.joyX);
    s.Array(joy.joyY);
    s.Array(joy.joyZ);
    s.Array(joy.buttons);
}

struct Tables {
    std::array<int, 20> local{};
    std::array<int, 5> online{};
    std::array<std::string, 5> names;
    int board = 0, levels = 0;
};

template <typename Stream>
void Block(Stream& s, HeldInput& held, Tables& tables) {
    using namespace yorv;
    s.Array(held.keyDown);
    s.Value(held.mouseX);
    s.Value(held.mouseY);
    s.Array(held.touchX);
    s.Array(held.touchY);
    for (input::JoyState& joy : held.joysticks) Joystick(s, joy);

    s.Array(controls.blocks);
    s.Array(controls.touch);
    for (int* v : {&controls.mx, &controls.my, &controls.mdAll, &controls.mwx, &controls.mwy, &controls.msx,
                   &controls.msy, &controls.mPadcx, &controls.mPadcy, &controls.keyPadMouse})
        s.Value(*v);
    s.Value(controls.mPadx);
    s.Value(controls.mPady);
    s.Array(controls.kdis);
    s.Array(controls.mdis);
    s.Array(controls.joyDisable);

    for (int* v : {&flow.allowMouseControl, &flow.mixControls, &flow.debugMode, &flow.screenshotMode,
                   &flow.fullscreen, &flow.lastRank, &flow.lastPlay})
        s.Value(*v);
    s.Array(flow.menuPos);
    s.Array(player.settings);

    for (int* v : {&view.targetSize, &view.jscrw, &view.jscrh, &view.realW, &view.realH, &view.wRealW, &view.wRealH,
                   &view.orientation})
        s.Value(*v);
    for (float* v : {&view.scale, &view.scrx, &view.scry, &view.aimx, &view.aimy, &view.scrollSpeedX,
                     &view.scrollSpeedY, &view.scrollX, &view.scrollY})
        s.Value(*v);

    s.Array(drawList.style);
    s.Array(drawList.imgW);
    s.Array(drawList.imgH);
    s.Array(drawList.imgD);
    s.Value(drawList.font);

    s.Array(sound.loaded);
    s.Value(sound.lChan);
    s.Value(sound.musicPlaying);

    for (float* v : {&stats.updatesPerSecond, &stats.rendersPerSecond, &stats.recordsReplayed, &stats.updateSampleTime,
                     &stats.renderSampleTime, &stats.updatesSinceSample, &stats.rendersSinceSample,
                     &stats.updatesSinceStart, &stats.rendersSinceStart})
        s.Value(*v);

    // The run's tables are cleared as it starts, but for where the next particle goes and what a
    // cell outside the grid holds.
    s.Value(run.partto);
    s.Value(run.offGrid);

    s.Array(tables.local);
    s.Array(tables.online);
    s.Array(tables.names);
    s.Value(tables.board);
    s.Value(tables.levels);
}

int Base(int difficulty) { return 20 * difficulty; }

Tables TablesOf(int difficulty) {
    using yorv::online, yorv::player;
    Tables t;
    for (int i = 0; i < 20; ++i) t.local[i] = player.scores[Base(difficulty) + i];
    for (int i = 0; i < 5; ++i) {
        t.online[i] = online.scores[Base(difficulty) + i];
        t.names[i] = online.names[Base(difficulty) + i].ToUtf8();
    }
    t.board = online.board;
    t.levels = online.levels;
    return t;
}

template <typename T>
void Hash(std::uint64_t& h, const T* data, std::size_t count) {
    static_assert(std::is_trivially_copyable_v<T>);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < count * sizeof(T); ++i) {
        h ^= bytes[i];
        h *= 0x100000001b3ull;
    }
}

}  // namespace

HeldInput HeldInput::Of(const input::InputDevice& device) {
    HeldInput held;
    held.keyDown = device.keyDown;
    held.mouseX = device.mouseX;
    held.mouseY = device.mouseY;
    held.touchX = device.touchX;
    held.touchY = device.touchY;
    held.joysticks = device.joyStates;
    return held;
}

void HeldInput::ApplyTo(input::InputDevice& device) const {
    device.keyDown = keyDown;
    device.mouseX = mouseX;
    device.mouseY = mouseY;
    device.touchX = touchX;
    device.touchY = touchY;
    device.joyStates = joysticks;
}

std::vector<std::uint8_t> CaptureStart(const HeldInput& heldNow, int difficulty) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(16384);
    BlockWriter w(bytes);
    w.Value(kStartTag);
    HeldInput held = heldNow;
    Tables tables = TablesOf(difficulty);
    Block(w, held, tables);
    return bytes;
}

bool ApplyStart(std::span<const std::uint8_t> bytes, int difficulty, input::InputDevice& device, std::string& error) {
    using namespace yorv;
    if (difficulty < 1 || difficulty > 3) {
        error = "difficulty out of range";
        return false;
    }
    BlockReader r(bytes);
    std::uint32_t tag = 0;
    r.Value(tag);
    if (tag != kStartTag) {
        error = "start state of an unknown layout";
        return false;
    }
    HeldInput held;
    Tables tables;
    Block(r, held, tables);
    if (!r.Whole()) {
        error = "start state damaged";
        return false;
    }
    if (run.partto < 0 || run.partto >= kParticles) {
        error = "start state holds an impossible particle";
        return false;
    }
    if (view.targetSize != 800 || view.jscrw <= 0 || view.jscrh <= 0 || view.jscrw > 800 || view.jscrh > 800) {
        error = "start state holds an impossible screen";
        return false;
    }
    device = input::InputDevice();
    held.ApplyTo(device);
    for (int i = 0; i < 20; ++i) player.scores[Base(difficulty) + i] = tables.local[i];
    for (int i = 0; i < 5; ++i) {
        online.scores[Base(difficulty) + i] = tables.online[i];
        online.names[Base(difficulty) + i] = rt::String::FromUtf8(tables.names[i]);
    }
    online.board = tables.board;
    online.levels = tables.levels;
    flow.gameNum = 514;
    flow.loader = 0;
    flow.overlay = Overlay::None;
    flow.mode = GameMode::StartingRun;
    run.gameType = difficulty;
    run.paused = 0;
    return true;
}

std::uint64_t RunStateHash() {
    using namespace yorv;
    std::uint64_t h = 0xcbf29ce484222325ull;
    Hash(h, run.grid.data(), run.grid.size());
    Hash(h, run.plr.data(), run.plr.size());
    Hash(h, run.obj.data(), run.obj.size());
    Hash(h, run.part.data(), run.part.size());
    Hash(h, run.astar.data(), run.astar.size());
    int ints[] = {run.gameType, run.endofGame, run.endReason, run.paused, run.partto, rng.lastSeed};
    Hash(h, ints, std::size(ints));
    Hash(h, &rng.seed, 1);
    float camera[] = {view.scrx, view.scry, view.aimx, view.aimy};
    Hash(h, camera, std::size(camera));
    return h;
}

}  // namespace replay
