#include "replay/StartState.h"

#include <cstdio>
#include <limits>
#include <type_traits>

#include "kit/Controls.h"
#include "kit/Draw.h"
#include "kit/Random.h"
#include "kit/Sound.h"
#include "kit/State.h"
#include "replay/Bytes.h"
#include "replay/ReplayFile.h"
#include "runtime/String.h"
#include "world/World.h"

namespace replay {

namespace {

// Tag and layout version of the start block; a block of another layout is refused.
constexpr std::uint32_t kStartTag = 0x32545353;  // "SST2"

// What the game itself can put in the block's values. The reader refuses a block holding any
// other, since the run's checks and hashes cover none of them and a watcher keeps some of them
// (the sound channel, the image table) after watching.
constexpr int kAnyInt = std::numeric_limits<int>::max();
constexpr float kMostPointerUnits = kMostPointer * 800.0f;  // pixels over the smallest scale, 1/800
constexpr float kMostCamera = 1e6f;                        // world units, far beyond a level
constexpr int kMostMenuPos = 1 << 20;
constexpr int kMostSetting = 1000000000;
constexpr int kEffectChannels = 32;  // the sound sink's rotating channels
constexpr int kMostFrames = 4096;    // frames of an image slot
constexpr float kMostFrameSide = 65536;
constexpr float kMostFrameCount = 1 << 24;  // a float count stops growing here
constexpr float kMostStyle = 1e9f;

// The block's two directions over the file's byte codec: numbers as 4 bytes, flags as 1, texts
// as a 4-byte length and their bytes. Every value comes with its name and its limits, which only
// the reader uses.
class BlockWriter {
public:
    explicit BlockWriter(std::vector<std::uint8_t>& out) : sink_{out}, w_(sink_) {}
    void Tag(std::uint32_t v) { w_.U32(v); }
    void Int(const char*, int v, int, int) { w_.I32(v); }
    void Float(const char*, float v, float, float) { w_.F32(v); }
    void Bool(const char*, bool v) { w_.U8(v ? 1 : 0); }
    void Text(const char*, const std::string& text) {
        w_.U32(static_cast<std::uint32_t>(text.size()));
        w_.Bytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    }
    template <std::size_t N>
    void Ints(const char*, const std::array<int, N>& values, int, int) {
        for (int v : values) w_.I32(v);
    }
    template <std::size_t N>
    void Floats(const char*, const std::array<float, N>& values, float, float) {
        for (float v : values) w_.F32(v);
    }
    template <std::size_t N>
    void Bools(const char*, const std::array<bool, N>& values) {
        for (bool v : values) Bool(nullptr, v);
    }
    template <std::size_t N>
    void Texts(const char*, const std::array<std::string, N>& texts) {
        for (const std::string& text : texts) Text(nullptr, text);
    }

private:
    bytes::VectorSink sink_;
    bytes::Writer<bytes::VectorSink> w_;
};

// Reads the values and checks each against its limits; the first one out of range names the
// value in Error().
class BlockReader {
public:
    static constexpr std::size_t kMostTextBytes = 64;

    explicit BlockReader(std::span<const std::uint8_t> in) : r_(in) {}
    bool Whole() const { return !r_.Failed() && error_.empty() && r_.Remaining() == 0; }
    // Why the block was refused; empty while it holds.
    std::string Error() const {
        if (!error_.empty()) return "start state holds " + error_;
        if (r_.Failed() || r_.Remaining() != 0) return "start state damaged";
        return {};
    }
    void Tag(std::uint32_t& v) { v = r_.U32(); }
    void Int(const char* name, int& v, int least, int most) { CheckInt(name, kNoIndex, v, least, most); }
    void Float(const char* name, float& v, float least, float most) { CheckFloat(name, kNoIndex, v, least, most); }
    void Bool(const char* name, bool& v) { CheckBool(name, kNoIndex, v); }
    void Text(const char* name, std::string& text) { CheckText(name, kNoIndex, text); }
    template <std::size_t N>
    void Ints(const char* name, std::array<int, N>& values, int least, int most) {
        for (std::size_t i = 0; i < N; ++i) CheckInt(name, i, values[i], least, most);
    }
    template <std::size_t N>
    void Floats(const char* name, std::array<float, N>& values, float least, float most) {
        for (std::size_t i = 0; i < N; ++i) CheckFloat(name, i, values[i], least, most);
    }
    template <std::size_t N>
    void Bools(const char* name, std::array<bool, N>& values) {
        for (std::size_t i = 0; i < N; ++i) CheckBool(name, i, values[i]);
    }
    template <std::size_t N>
    void Texts(const char* name, std::array<std::string, N>& texts) {
        for (std::size_t i = 0; i < N; ++i) CheckText(name, i, texts[i]);
    }

private:
    static constexpr std::size_t kNoIndex = std::numeric_limits<std::size_t>::max();

    static std::string Number(float v) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
        return text;
    }
    void CheckInt(const char* name, std::size_t index, int& v, int least, int most) {
        v = r_.I32();
        if (v < least || v > most)
            Refuse(name, index, std::to_string(v) + ", not " + std::to_string(least) + " to " + std::to_string(most));
    }
    void CheckFloat(const char* name, std::size_t index, float& v, float least, float most) {
        v = r_.F32();
        // Written so that NaN fails too.
        if (!(v >= least && v <= most))
            Refuse(name, index, Number(v) + ", not " + Number(least) + " to " + Number(most));
    }
    void CheckBool(const char* name, std::size_t index, bool& v) {
        std::uint8_t b = r_.U8();
        if (b > 1) Refuse(name, index, std::to_string(b) + ", not a flag");
        v = b == 1;
    }
    void CheckText(const char* name, std::size_t index, std::string& text) {
        std::uint32_t n = r_.U32();
        if (n > kMostTextBytes) {
            Refuse(name, index,
                   "a text of " + std::to_string(n) + " bytes, not " + std::to_string(kMostTextBytes) + " at most");
            n = 0;
        }
        auto bytes = r_.Bytes(n);
        text.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (!rt::IsValidUtf8(text)) Refuse(name, index, "a text that is not UTF-8");
    }
    void Refuse(const char* name, std::size_t index, const std::string& what) {
        // The first fault counts; past the end every value reads 0, which is no fault of its own.
        if (!error_.empty() || r_.Failed()) return;
        error_ = name;
        if (index != kNoIndex) {
            error_ += '[';
            error_ += std::to_string(index);
            error_ += ']';
        }
        error_ += " = " + what;
    }

    bytes::Reader r_;
    std::string error_;
};

// One description of the block for both directions, so writing and reading cannot drift apart.
// Each value carries its limits here: a new value gets the range the game can give it.
template <typename Stream>
void Joystick(Stream& s, input::JoyState& joy, int port) {
    static constexpr const char* kNames[input::kJoystickPorts][4] = {
        {"input.joysticks[0].joyX", "input.joysticks[0].joyY", "input.joysticks[0].joyZ", "input.joysticks[0].buttons"},
        {"input.joysticks[1].joyX", "input.joysticks[1].joyY", "input.joysticks[1].joyZ", "input.joysticks[1].buttons"},
        {"input.joysticks[2].joyX", "input.joysticks[2].joyY", "input.joysticks[2].joyZ", "input.joysticks[2].buttons"},
        {"input.joysticks[3].joyX", "input.joysticks[3].joyY", "input.joysticks[3].joyZ", "input.joysticks[3].buttons"},
    };
    const auto& names = kNames[port];
    // Axes as the host maps them, -1 to 1.
    s.Floats(names[0], joy.joyX, -1, 1);
    s.Floats(names[1], joy.joyY, -1, 1);
    s.Floats(names[2], joy.joyZ, -1, 1);
    s.Bools(names[3], joy.buttons);
}

struct Tables {
    std::array<int, 20> local{};
    std::array<int, 5> online{};
    std::array<std::string, 5> names;
    int board = 0, levels = 0;
};

// The block's values, gathered from the game's state and put back only once every one is read
// and in range, so a refused block leaves the game as it was.
struct StartValues {
    HeldInput held;
    yorv::Controls controls;
    yorv::Flow flow;
    decltype(yorv::Player::settings) settings{};
    yorv::View view;
    decltype(yorv::DrawList::style) style{};
    decltype(yorv::DrawList::imgW) imgW{}, imgH{};
    decltype(yorv::DrawList::imgD) imgD{};
    int font = 0;
    decltype(yorv::SoundState::loaded) soundLoaded{};
    int lChan = 0, musicPlaying = 0;
    yorv::Statistics stats;
    int partto = 0;
    float offGrid = 0;
    Tables tables;
};

template <typename Stream>
void Block(Stream& s, StartValues& v) {
    using yorv::kImageSlots, yorv::kMaxReplayed, yorv::kParticles;
    s.Bools("input.keyDown", v.held.keyDown);
    s.Float("input.mouseX", v.held.mouseX, -kMostPointer, kMostPointer);
    s.Float("input.mouseY", v.held.mouseY, -kMostPointer, kMostPointer);
    s.Floats("input.touchX", v.held.touchX, -kMostPointer, kMostPointer);
    s.Floats("input.touchY", v.held.touchY, -kMostPointer, kMostPointer);
    for (int port = 0; port < input::kJoystickPorts; ++port) Joystick(s, v.held.joysticks[port], port);

    // A merged block adds the keyboard's to the first joystick's.
    s.Floats("controls.blocks", v.controls.blocks, -2, 2);
    s.Floats("controls.touch", v.controls.touch, -kMostPointerUnits, kMostPointerUnits);
    const int units = static_cast<int>(kMostPointerUnits);
    s.Int("controls.mx", v.controls.mx, -units, units);
    s.Int("controls.my", v.controls.my, -units, units);
    s.Int("controls.mdAll", v.controls.mdAll, 0, 1);
    s.Int("controls.mwx", v.controls.mwx, -units, units);
    s.Int("controls.mwy", v.controls.mwy, -units, units);
    s.Int("controls.msx", v.controls.msx, -2 * units, 2 * units);
    s.Int("controls.msy", v.controls.msy, -2 * units, 2 * units);
    // The stick's centre is dragged after the pointer, never far past it.
    s.Int("controls.mPadcx", v.controls.mPadcx, -2 * units, 2 * units);
    s.Int("controls.mPadcy", v.controls.mPadcy, -2 * units, 2 * units);
    s.Int("controls.keyPadMouse", v.controls.keyPadMouse, 0, 2);
    s.Float("controls.mPadx", v.controls.mPadx, -1, 1);
    s.Float("controls.mPady", v.controls.mPady, -1, 1);
    // Locks are flags, but for the screens' drag states (-2, -1) and repeat countdowns.
    s.Ints("controls.kdis", v.controls.kdis, -2, 255);
    s.Ints("controls.mdis", v.controls.mdis, -2, 255);
    s.Ints("controls.joyDisable", v.controls.joyDisable, 0, 1);

    s.Int("flow.allowMouseControl", v.flow.allowMouseControl, 0, 1);
    s.Int("flow.mixControls", v.flow.mixControls, 0, 1);
    s.Int("flow.debugMode", v.flow.debugMode, 0, 1);
    s.Int("flow.screenshotMode", v.flow.screenshotMode, 0, 1);
    s.Int("flow.fullscreen", v.flow.fullscreen, 0, 1);
    s.Int("flow.lastRank", v.flow.lastRank, -1, 4);
    s.Int("flow.lastPlay", v.flow.lastPlay, 0, 3);
    s.Ints("flow.menuPos", v.flow.menuPos, -kMostMenuPos, kMostMenuPos);
    s.Ints("player.settings", v.settings, -kMostSetting, kMostSetting);

    s.Int("view.targetSize", v.view.targetSize, 800, 800);
    s.Int("view.jscrw", v.view.jscrw, 1, 800);
    s.Int("view.jscrh", v.view.jscrh, 1, 800);
    s.Int("view.realW", v.view.realW, 0, kMostWindowSide);
    s.Int("view.realH", v.view.realH, 0, kMostWindowSide);
    s.Int("view.wRealW", v.view.wRealW, 0, kMostWindowSide);
    s.Int("view.wRealH", v.view.wRealH, 0, kMostWindowSide);
    s.Int("view.orientation", v.view.orientation, 0, 1);
    // Device pixels per unit: the window's longer side over 800.
    s.Float("view.scale", v.view.scale, 0, kMostWindowSide / 800.0f);
    s.Float("view.scrx", v.view.scrx, -kMostCamera, kMostCamera);
    s.Float("view.scry", v.view.scry, -kMostCamera, kMostCamera);
    s.Float("view.aimx", v.view.aimx, -kMostCamera, kMostCamera);
    s.Float("view.aimy", v.view.aimy, -kMostCamera, kMostCamera);
    // Divisors: the menu's 8 and play's 32.
    s.Float("view.scrollSpeedX", v.view.scrollSpeedX, 1, 64);
    s.Float("view.scrollSpeedY", v.view.scrollSpeedY, 1, 64);
    s.Float("view.scrollX", v.view.scrollX, -2 * kMostCamera, 2 * kMostCamera);
    s.Float("view.scrollY", v.view.scrollY, -2 * kMostCamera, 2 * kMostCamera);

    s.Floats("drawList.style", v.style, -kMostStyle, kMostStyle);
    s.Floats("drawList.imgW", v.imgW, 0, kMostFrameSide);
    s.Floats("drawList.imgH", v.imgH, 0, kMostFrameSide);
    s.Ints("drawList.imgD", v.imgD, 0, kMostFrames);
    s.Int("drawList.font", v.font, 0, kImageSlots - 1);

    s.Bools("sound.loaded", v.soundLoaded);
    s.Int("sound.lChan", v.lChan, 0, kEffectChannels - 1);
    s.Int("sound.musicPlaying", v.musicPlaying, 0, 2);

    s.Float("stats.updatesPerSecond", v.stats.updatesPerSecond, 0, kMostFrameCount);
    s.Float("stats.rendersPerSecond", v.stats.rendersPerSecond, 0, kMostFrameCount);
    s.Float("stats.recordsReplayed", v.stats.recordsReplayed, 0, kMaxReplayed);
    // Clock values, which the file's clocks bound.
    s.Float("stats.updateSampleTime", v.stats.updateSampleTime, 0, static_cast<float>(kMostClock));
    s.Float("stats.renderSampleTime", v.stats.renderSampleTime, 0, static_cast<float>(kMostClock));
    s.Float("stats.updatesSinceSample", v.stats.updatesSinceSample, 0, kMostFrameCount);
    s.Float("stats.rendersSinceSample", v.stats.rendersSinceSample, 0, kMostFrameCount);
    s.Float("stats.updatesSinceStart", v.stats.updatesSinceStart, 0, kMostFrameCount);
    s.Float("stats.rendersSinceStart", v.stats.rendersSinceStart, 0, kMostFrameCount);

    // The run's tables are cleared as it starts, but for where the next particle goes and what a
    // cell outside the grid holds (whatever was written there last, read back as 0).
    s.Int("run.partto", v.partto, 0, kParticles - 1);
    s.Float("run.offGrid", v.offGrid, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max());

    // Scores are only compared and shown.
    s.Ints("player.scores", v.tables.local, -kAnyInt - 1, kAnyInt);
    s.Ints("online.scores", v.tables.online, -kAnyInt - 1, kAnyInt);
    s.Texts("online.names", v.tables.names);
    s.Int("online.board", v.tables.board, 0, 1);
    // The difficulty list's v.tables.
    s.Int("online.levels", v.tables.levels, 1, 3);
}

int Base(int difficulty) { return 20 * difficulty; }

// The game's values now, the score tables of this difficulty's.
StartValues Gather(const HeldInput& held, int difficulty) {
    using namespace yorv;
    StartValues v;
    v.held = held;
    v.controls = controls;
    v.flow = flow;
    v.settings = player.settings;
    v.view = view;
    v.style = drawList.style;
    v.imgW = drawList.imgW;
    v.imgH = drawList.imgH;
    v.imgD = drawList.imgD;
    v.font = drawList.font;
    v.soundLoaded = sound.loaded;
    v.lChan = sound.lChan;
    v.musicPlaying = sound.musicPlaying;
    v.stats = stats;
    v.partto = run.partto;
    v.offGrid = run.offGrid;
    for (int i = 0; i < 20; ++i) v.tables.local[i] = player.scores[Base(difficulty) + i];
    for (int i = 0; i < 5; ++i) {
        v.tables.online[i] = online.scores[Base(difficulty) + i];
        v.tables.names[i] = online.names[Base(difficulty) + i].ToUtf8();
    }
    v.tables.board = online.board;
    v.tables.levels = online.levels;
    return v;
}

void Put(const StartValues& v, int difficulty, input::InputDevice& device) {
    using namespace yorv;
    device = input::InputDevice();
    v.held.ApplyTo(device);
    controls = v.controls;
    flow = v.flow;
    player.settings = v.settings;
    view = v.view;
    drawList.style = v.style;
    drawList.imgW = v.imgW;
    drawList.imgH = v.imgH;
    drawList.imgD = v.imgD;
    drawList.font = v.font;
    sound.loaded = v.soundLoaded;
    sound.lChan = v.lChan;
    sound.musicPlaying = v.musicPlaying;
    stats = v.stats;
    run.partto = v.partto;
    run.offGrid = v.offGrid;
    for (int i = 0; i < 20; ++i) player.scores[Base(difficulty) + i] = v.tables.local[i];
    for (int i = 0; i < 5; ++i) {
        online.scores[Base(difficulty) + i] = v.tables.online[i];
        online.names[Base(difficulty) + i] = rt::String::FromUtf8(v.tables.names[i]);
    }
    online.board = v.tables.board;
    online.levels = v.tables.levels;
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

std::vector<std::uint8_t> CaptureStart(const HeldInput& held, int difficulty) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(16384);
    BlockWriter w(bytes);
    w.Tag(kStartTag);
    StartValues values = Gather(held, difficulty);
    Block(w, values);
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
    r.Tag(tag);
    if (tag != kStartTag) {
        error = "start state of an unknown layout";
        return false;
    }
    // The values the block does not hold stay as they are.
    StartValues values = Gather(HeldInput{}, difficulty);
    Block(r, values);
    if (!r.Whole()) {
        error = r.Error();
        return false;
    }
    Put(values, difficulty, device);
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
