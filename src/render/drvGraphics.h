// The rendering device: draws the game's primitives in the window through OpenGL.
#pragma once

namespace graphics {

class drvGraphics {
public:
    drvGraphics(int width, int height);
    virtual ~drvGraphics() = default;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Starts a frame; returns 1 (draw the frame).
    virtual int BeginRender();
    virtual void EndRender();
    virtual void DiscardGraphics() {}

private:
    int width_, height_;
};

}  // namespace graphics
