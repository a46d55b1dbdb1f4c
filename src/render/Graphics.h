// The drawing module: the game's drawing state on top of the rendering device.
#pragma once

namespace graphics {

class drvGraphics;

void SetGraphicsDevice(drvGraphics* device);
drvGraphics* GraphicsDevice();
void BeginRender();
void EndRender();

}  // namespace graphics
