// Costs of the drawing path per update and per frame: recording and publishing a full draw list,
// and replaying the largest list the render accepts through the drawing interface and the
// batching renderer (CPU side: vertices transformed and batched, OpenGL calls made; llvmpipe
// rasterises on its own threads, outside the measured thread's CPU time). Heap allocations of the
// path are counted through the global operator new. Run under Xvfb: the replay needs a window.
#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>
#include <stb_image_write.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "AllocationCounter.h"
#include "kit/Draw.h"
#include "kit/State.h"
#include "io/Files.h"
#include "host/glfw/GlfwPlatform.h"
#include "render/Graphics.h"
#include "render/drvGraphics.h"
#include "shell/HostPorts.h"

namespace {

using namespace yorv;

// 5,000 records as the screens make them: sprites, rectangles, lines and text.
void RecordFullList() {
    drawList.sprtup = 0;
    ResetDraw();
    static const rt::String kLine("Score 0012345");
    for (int row = 0; row < 100; ++row) {
        auto y = static_cast<float>(row * 6);
        SetRot(static_cast<float>(row));
        SetSize(1.5f);
        for (int i = 0; i < 30; ++i) DrawImg(1, static_cast<float>(i * 26), y, i);
        ResetDraw();
        SetCol(40, 80, 120, 0.5f);
        for (int i = 0; i < 6; ++i) Rect(static_cast<float>(i * 130), y, 120, 5, 0, 0);
        Line(0, y, 800, y + 3);
        Text(20, y, kLine, 0, 0);  // 12 glyphs
        Triangle(0, y, 10, y, 0, y + 10);
    }
}

void BM_RecordAndPublish(benchmark::State& state) {
    drawList.font = 99;
    drawList.imgD.fill(16);
    drawList.imgD[99] = 128;
    RecordFullList();  // first use sets up the text constant
    long allocated = 0;
    for (auto _ : state) {
        long before = bench_support::Allocations();
        RecordFullList();
        Buffer();
        allocated += bench_support::Allocations() - before;
        benchmark::DoNotOptimize(drawList.published.data());
    }
    state.counters["records"] = static_cast<double>(drawList.bufferup);
    state.counters["allocs_per_iter"] = static_cast<double>(allocated) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RecordAndPublish)->Unit(benchmark::kMicrosecond);

// Publishing alone: the bulk copy of 5,000 records.
void BM_Publish(benchmark::State& state) {
    for (auto _ : state) {
        drawList.sprtup = 5000;
        Buffer();
        benchmark::DoNotOptimize(drawList.published.data());
    }
}
BENCHMARK(BM_Publish)->Unit(benchmark::kMicrosecond);

// A real window and renderer, and two sprite sheets in image slots 1 and 2.
class Stage {
public:
    Stage() {
        if (!glfwInit()) return;
        dir_ = std::filesystem::temp_directory_path() / "orvanel_render_bench";
        std::vector<unsigned char> pixels(256 * 256 * 4, 200);
        std::filesystem::create_directories(dir_ / "data/514");
        stbi_write_png((dir_ / "data/514/a.png").c_str(), 256, 256, 4, pixels.data(), 256 * 4);
        stbi_write_png((dir_ / "data/514/b.png").c_str(), 256, 256, 4, pixels.data(), 256 * 4);
        platform_ = std::make_unique<host::GlfwPlatform>();
        platform_->OpenWindow(640, 480, host::window::Resizable | host::window::Decorated);
        graphics::NewGraphicsContext();
        device_ = std::make_unique<graphics::drvGraphics>(640, 480);
        graphics::SetGraphicsDevice(device_.get());
        io::SetAppDir(rt::String(dir_.string()));
        sink_ = std::make_unique<RendererSink>();
        InstallPorts({.draw = sink_.get()});
        flow.gameNum = 514;
        LoadImg(1, "a", 32, 32, 64);
        LoadImg(2, "b", 32, 32, 64);
    }
    ~Stage() {
        InstallPorts({});
        sink_.reset();
        graphics::SetGraphicsDevice(nullptr);
        std::filesystem::remove_all(dir_);
    }
    bool Ready() const { return device_ != nullptr; }
    graphics::drvGraphics& Device() { return *device_; }

private:
    std::filesystem::path dir_;
    std::unique_ptr<host::GlfwPlatform> platform_;
    std::unique_ptr<graphics::drvGraphics> device_;
    std::unique_ptr<RendererSink> sink_;
};

Stage& TheStage() {
    static Stage stage;
    return stage;
}

// 4,999 turned and scaled sprites from one sheet, or alternating between two sheets so that every
// record needs its own draw call.
void PublishSprites(int sheets) {
    drawList.sprtup = 0;
    ResetDraw();
    for (int i = 0; i < kMaxReplayed; ++i) {
        SetRot(static_cast<float>(i % 360));
        SetSize(1.25f, 0.75f);
        DrawImg(1 + i % sheets, static_cast<float>(i % 800), static_cast<float>(i / 800 * 90), i);
    }
    Buffer();
}

void RenderFrame(graphics::drvGraphics& device) {
    device.BeginRender(640, 480);
    graphics::BeginRender(640, 480);
    RenderWorld(640, 480, false);
    graphics::EndRender();
    device.EndRender();
}

// Arguments: sheets (1 or 2); 1 to have OpenGL discard the primitives before rasterisation, which
// leaves the cost of this program's side and of the calls made, 0 to include llvmpipe's vertex
// processing and binning, which run on the calling thread.
void BM_ReplayWorstCase(benchmark::State& state) {
    Stage& stage = TheStage();
    if (!stage.Ready()) {
        state.SkipWithError("no display");
        return;
    }
    PublishSprites(static_cast<int>(state.range(0)));
    if (state.range(1) != 0) glEnable(GL_RASTERIZER_DISCARD);
    RenderFrame(stage.Device());  // the driver builds its shaders on first use
    glFinish();
    long calls = stage.Device().DrawCalls();
    long allocated = 0;
    for (auto _ : state) {
        long before = bench_support::Allocations();
        RenderFrame(stage.Device());
        allocated += bench_support::Allocations() - before;
        state.PauseTiming();
        glFinish();  // the rasteriser threads finish outside the measured time
        state.ResumeTiming();
    }
    glDisable(GL_RASTERIZER_DISCARD);
    auto iterations = static_cast<double>(state.iterations());
    state.counters["records"] = static_cast<double>(drawList.bufferup);
    state.counters["draw_calls"] = static_cast<double>(stage.Device().DrawCalls() - calls) / iterations;
    state.counters["allocs_per_iter"] = static_cast<double>(allocated) / iterations;
}
BENCHMARK(BM_ReplayWorstCase)
    ->ArgNames({"sheets", "discard"})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
