#include "render/Graphics.h"

namespace graphics {

namespace {
drvGraphics* device = nullptr;
drvGraphics* renderDevice = nullptr;
}  // namespace

void SetGraphicsDevice(drvGraphics* d) { device = d; }
drvGraphics* GraphicsDevice() { return device; }
void BeginRender() { renderDevice = device; }
void EndRender() { renderDevice = nullptr; }

}  // namespace graphics
