/*
 * Helpers for the render tests: WritePng turns a per-pixel callback into an RGBA PNG on disk, and
 * TestWindow opens a GLFW window with a current OpenGL context, installs its own drvGraphics as
 * the global graphics device, and brackets a frame between Begin and End so Pixel can read back
 * what was drawn. Begin starts the device before the graphics layer and End closes them in the
 * reverse order. ToRgb, Near and the stream operator unpack, compare and print the ARGB values
 * that Pixel returns.
 */
#include "RenderSupport.h"

#include <GLFW/glfw3.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "render/Graphics.h"

namespace render_test {

// Pixels are asked for row by row from the top, with a stride of w x 4 bytes; missing folders are
// created, and a failed write throws.
void WritePng(const std::filesystem::path& file, int w, int h, const std::function<Rgba(int x, int y)>& pixel) {
    std::vector<Rgba> pixels;
    pixels.reserve(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels.push_back(pixel(x, y));
    std::filesystem::create_directories(file.parent_path());
    if (!stbi_write_png(file.c_str(), w, h, 4, pixels.data(), w * 4))
        throw std::runtime_error("cannot write " + file.string());
}

TestWindow::TestWindow(int width, int height) {
    // GLFW must be set up before Recreate makes the window; the device is built only after that,
    // once the context is current.
    if (!glfwInit()) throw std::runtime_error("glfwInit failed: no display?");
    Recreate(width, height);
    device_ = std::make_unique<graphics::drvGraphics>(width, height);
    graphics::SetGraphicsDevice(device_.get());
}

TestWindow::~TestWindow() {
    // The device is uninstalled before it is destroyed so the global pointer never dangles, and
    // the window, with its context, goes last.
    graphics::SetGraphicsDevice(nullptr);
    device_.reset();
    if (window_) glfwDestroyWindow(window_);
}

void TestWindow::Recreate(int width, int height) {
    if (window_) glfwDestroyWindow(window_);
    // The game's frame buffer: 8-bit colour without alpha, depth or stencil.
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_ALPHA_BITS, 0);
    glfwWindowHint(GLFW_DEPTH_BITS, 0);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    window_ = glfwCreateWindow(width, height, "Orvanel render test", nullptr, nullptr);
    if (!window_) throw std::runtime_error("glfwCreateWindow failed");
    glfwMakeContextCurrent(window_);
    // A new graphics context is started only once the new OpenGL context is current.
    graphics::NewGraphicsContext();
}

void TestWindow::Begin() {
    int width = 0, height = 0;
    // The window's current size drives both render layers, so they agree on the frame.
    glfwGetWindowSize(window_, &width, &height);
    device_->BeginRender(width, height);
    graphics::BeginRender(width, height);
}

void TestWindow::End() {
    graphics::EndRender();
    device_->EndRender();
}

std::uint32_t TestWindow::Pixel(int x, int y) {
    std::uint32_t pixel = 0;
    // Reads one pixel into a single 32-bit value, in the ARGB order ToRgb unpacks.
    device_->ReadPixels({&pixel, 1}, x, y, 1, 1, 0, 1);
    return pixel;
}

Rgb ToRgb(std::uint32_t argb) {
    // Alpha is dropped: 0xFF102030 gives (16, 32, 48).
    return {static_cast<int>((argb >> 16) & 255), static_cast<int>((argb >> 8) & 255), static_cast<int>(argb & 255)};
}

bool Near(Rgb actual, Rgb expected, int tolerance) {
    // The tolerance applies to each channel separately and is inclusive.
    return std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
           std::abs(actual.b - expected.b) <= tolerance;
}

std::ostream& operator<<(std::ostream& out, const Rgb& rgb) {
    return out << "(" << rgb.r << ", " << rgb.g << ", " << rgb.b << ")";
}

}  // namespace render_test
