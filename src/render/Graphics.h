// The drawing interface: the current drawing state (transform and matrix stack, colour, alpha,
// blend mode, scissor, font) and the drawing functions, handed on to the rendering device.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "render/Image.h"
#include "runtime/Array.h"
#include "runtime/String.h"

namespace graphics {

class drvGraphics;

class GraphicsContext {
public:
    // Hands a changed transform to the renderer before the next drawing call.
    void Validate();
    void UpdateTransformed();

    std::shared_ptr<Image> builtinFont;
    std::shared_ptr<Image> currentFont;
    int fontFirstChar = 0;
    int stackTop = 0;  // floats in use on matrixStack, 6 per saved matrix
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool transformed = false;
    bool matrixDirty = false;
    float colorR = 0, colorG = 0, colorB = 0;
    float alpha = 0;
    int blendMode = 0;
    float scissorX = 0, scissorY = 0, scissorW = 0, scissorH = 0;
    std::vector<float> matrixStack = std::vector<float>(192);
};

GraphicsContext& Context();

void SetGraphicsDevice(drvGraphics* device);
// Starts a frame of the given size: empty matrix stack, identity transform, white, opaque, normal
// blending, no scissor.
void BeginRender(int width, int height);
void EndRender();

void SetMatrix(float a, float b, float c, float d, float tx, float ty);
void SetMatrix(const rt::Array<float>& matrix);
rt::Array<float> GetMatrix();
void GetMatrix(rt::Array<float>& matrix);
// Applies the given transform first, in the current local space.
void Transform(float a, float b, float c, float d, float tx, float ty);
void Transform(const rt::Array<float>& matrix);
void Translate(float x, float y);
void Scale(float x, float y);
// Positive angles turn counter-clockwise on the screen.
void Rotate(float degrees);
void PushMatrix();
void PopMatrix();

void SetColor(float r, float g, float b);
void SetAlpha(float alpha);
void SetBlend(int mode);
void SetScissor(float x, float y, float w, float h);
// A null font loads the built-in "vexo_font.png" strip.
void SetFont(std::shared_ptr<Image> font, int firstChar);

void DrawRect(float x, float y, float w, float h);
void DrawLine(float x1, float y1, float x2, float y2);
void DrawOval(float x, float y, float w, float h);
void DrawPoly(std::span<const float> points);
// x, y, u, v quadruples; u, v in pixels of the frame.
void DrawPoly(std::span<const float> points, const Image& image, int frame);
void DrawImage(const Image& image, float x, float y, int frame);
// Turns and scales the frame about the image's handle, which lands at (x, y).
void DrawImage(const Image& image, float x, float y, float rotation, float scaleX, float scaleY, int frame);

// A horizontal strip of frameCount frames; null when the file cannot be loaded.
std::shared_ptr<Image> LoadImage(const rt::String& path, int frameCount, int flags);
// A grid of frames, read left to right, then top to bottom; null when the file cannot be loaded.
std::shared_ptr<Image> LoadImage(const rt::String& path, int frameWidth, int frameHeight, int frameCount, int flags);

}  // namespace graphics
