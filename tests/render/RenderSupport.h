// Helpers of the rendering tests: PNG files written by the test itself, and a real window with the
// renderer and the drawing interface attached.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <memory>

#include "render/drvGraphics.h"

struct GLFWwindow;

namespace render_test {

struct Rgba {
    std::uint8_t r, g, b, a;
};

// Writes a w x h RGBA PNG whose pixel (x, y) is pixel(x, y).
void WritePng(const std::filesystem::path& file, int w, int h, const std::function<Rgba(int x, int y)>& pixel);

// A real 640 x 480 window (a new OpenGL context) with the renderer made the drawing interface's
// device, as the game's start-up does; each frame is as large as the window.
class TestWindow {
public:
    explicit TestWindow(int width = 640, int height = 480);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    // Destroys the window and opens a new one: every texture of the old context is gone.
    void Recreate(int width, int height);
    graphics::drvGraphics& Device() { return *device_; }
    // Starts a frame on the renderer and the drawing interface.
    void Begin();
    // Ends the frame: the batch is flushed, the picture waits in the back buffer.
    void End();
    // 0xAARRGGBB of a window pixel (origin top left), read back from the frame buffer.
    std::uint32_t Pixel(int x, int y);

private:
    GLFWwindow* window_ = nullptr;
    std::unique_ptr<graphics::drvGraphics> device_;
};

// Red, green and blue of a 0xAARRGGBB pixel, for readable comparisons.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
Rgb ToRgb(std::uint32_t argb);
// Whether every channel is within tolerance.
bool Near(Rgb actual, Rgb expected, int tolerance = 2);
std::ostream& operator<<(std::ostream& out, const Rgb& rgb);

}  // namespace render_test
