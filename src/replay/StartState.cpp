#include "replay/StartState.h"

#include <bit>
#include <cstring>
#include <type_traits>

#include "kit/Controls.h"
#include "kit/Draw.h"
#include "kit/Random.h"
#include "kit/Sound.h"
#include "kit/State.h"
#include "world/World.h"

namespace replay {

namespace {

// Tag and layout version of the start block; a block of another layout is refused.
constexpr std::uint32_t kStartTag = 0x32545353;  // "SST2"

class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}
    void U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void F32(float v) { U32(std::bit_cast<std::uint32_t>(v)); }
    void Bool(bool v) { out_.push_back(v ? 1 : 0); }
    void Text(const std::string& s) {
        U32(static_cast<std::uint32_t>(s.size()));
        out_.insert(out_.end(), s.begin(), s.end());
    }
    template <typename T, std::size_t N>
    void Array(const std::array<T, N>& values) {
        for (const T& v : values) Value(v);
    }
    void Value(int v) { I32(v); }
    void Value(float v) { F32(v); }
    void Value(bool v) { Bool(v); }

private:
    std::vector<std::uint8_t>& out_;
};

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}
    bool ok() const { return ok_; }
    bool AtEnd() const { return at_ == in_.size(); }
    std::uint32_t U32() {
        if (!Take(4)) return 0;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(in_[at_ - 4 + i]) << (8 * i);
        return v;
    }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    float F32() { return std::bit_cast<float>(U32()); }
    bool Bool() {
        if (!Take(1)) return false;
        std::uint8_t b = in_[at_ - 1];
        if (b > 1) ok_ = false;
        return b == 1;
    }
    std::string Text(std::size_t max) {
        std::uint32_t n = U32();
        if (n > max || !Take(n)) {
            ok_ = false;
            return {};
        }
        return std::string(reinterpret_cast<const char*>(in_.data() + at_ - n), n);
    }
    template <typename T, std::size_t N>
    void Array(std::array<T, N>& values) {
        for (T& v : values) Value(v);
    }
    void Value(int& v) { v = I32(); }
    void Value(float& v) { v = F32(); }
    void Value(bool& v) { v = Bool(); }

private:
    bool Take(std::size_t n) {
        if (!ok_ || in_.size() - at_ < n) {
            ok_ = false;
            return false;
        }
        at_ += n;
        return true;
    }
    std::span<const std::uint8_t> in_;
    std::size_t at_ = 0;
    bool ok_ = true;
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

template <typename Stream, typename TextOp>
void Block(Stream& s, HeldInput& held, Tables& tables, TextOp text) {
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
    for (std::string& name : tables.names) text(name);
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
    Writer w(bytes);
    w.U32(kStartTag);
    HeldInput held = heldNow;
    Tables tables = TablesOf(difficulty);
    Block(w, held, tables, [&w](std::string& s) { w.Text(s); });
    return bytes;
}

bool ApplyStart(std::span<const std::uint8_t> bytes, int difficulty, input::InputDevice& device, std::string& error) {
    using namespace yorv;
    if (difficulty < 1 || difficulty > 3) {
        error = "difficulty out of range";
        return false;
    }
    Reader r(bytes);
    if (r.U32() != kStartTag) {
        error = "start state of an unknown layout";
        return false;
    }
    HeldInput held;
    Tables tables;
    Block(r, held, tables, [&r](std::string& s) { s = r.Text(64); });
    if (!r.ok() || !r.AtEnd()) {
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
