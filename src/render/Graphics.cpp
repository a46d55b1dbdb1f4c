#include "render/Graphics.h"

#include <cmath>
#include <string>

#include "io/Files.h"
#include "render/drvGraphics.h"

namespace graphics {

namespace {

constexpr float D2R = 0.017453292f;

drvGraphics* device = nullptr;
drvGraphics* renderDevice = nullptr;
GraphicsContext context;

// Drawing outside a rendered frame has nowhere to go.
drvGraphics* Target() {
    if (renderDevice) context.Validate();
    return renderDevice;
}

}  // namespace

void GraphicsContext::Validate() {
    if (!matrixDirty) return;
    renderDevice->SetMatrix(a, b, c, d, tx, ty);
    matrixDirty = false;
}

void GraphicsContext::UpdateTransformed() {
    transformed = a != 1 || b != 0 || c != 0 || d != 1 || tx != 0 || ty != 0;
    matrixDirty = true;
}

GraphicsContext& Context() { return context; }

void SetGraphicsDevice(drvGraphics* d) { device = d; }

void BeginRender(int width, int height) {
    renderDevice = device;
    context.stackTop = 0;
    SetMatrix(1, 0, 0, 1, 0, 0);
    SetColor(255, 255, 255);
    SetAlpha(1);
    SetBlend(0);
    SetScissor(0, 0, static_cast<float>(width), static_cast<float>(height));
}

void EndRender() { renderDevice = nullptr; }

void SetMatrix(float a, float b, float c, float d, float tx, float ty) {
    context.a = a;
    context.b = b;
    context.c = c;
    context.d = d;
    context.tx = tx;
    context.ty = ty;
    context.UpdateTransformed();
}

void SetMatrix(const rt::Array<float>& m) { SetMatrix(m[0], m[1], m[2], m[3], m[4], m[5]); }

namespace {
// Writes the current transform a, b, c, d, tx, ty to out.
void StoreTransform(float* out) {
    out[0] = context.a;
    out[1] = context.b;
    out[2] = context.c;
    out[3] = context.d;
    out[4] = context.tx;
    out[5] = context.ty;
}
}  // namespace

rt::Array<float> GetMatrix() {
    rt::Array<float> matrix(6);
    GetMatrix(matrix);
    return matrix;
}

void GetMatrix(rt::Array<float>& m) { StoreTransform(m.begin()); }

void Transform(float a, float b, float c, float d, float tx, float ty) {
    GraphicsContext& k = context;
    float a0 = k.a, b0 = k.b, c0 = k.c, d0 = k.d;
    k.a = a * a0 + b * c0;
    k.b = a * b0 + b * d0;
    k.c = c * a0 + d * c0;
    k.d = c * b0 + d * d0;
    k.tx = tx * a0 + ty * c0 + k.tx;
    k.ty = tx * b0 + ty * d0 + k.ty;
    k.UpdateTransformed();
}

void Transform(const rt::Array<float>& m) { Transform(m[0], m[1], m[2], m[3], m[4], m[5]); }
void Translate(float x, float y) { Transform(1, 0, 0, 1, x, y); }
void Scale(float x, float y) { Transform(x, 0, 0, y, 0, 0); }

void Rotate(float degrees) {
    double radians = degrees * D2R;
    auto c = static_cast<float>(std::cos(radians));
    auto s = static_cast<float>(std::sin(radians));
    Transform(c, -s, s, c, 0, 0);
}

void PushMatrix() {
    std::vector<float>& stack = context.matrixStack;
    if (context.stackTop + 6 > static_cast<int>(stack.size())) stack.resize(stack.size() * 2);
    StoreTransform(&stack[static_cast<size_t>(context.stackTop)]);
    context.stackTop += 6;
}

void PopMatrix() {
    // An empty stack leaves the transform as it is.
    if (context.stackTop < 6) return;
    context.stackTop -= 6;
    const float* top = &context.matrixStack[static_cast<size_t>(context.stackTop)];
    SetMatrix(top[0], top[1], top[2], top[3], top[4], top[5]);
}

void SetColor(float r, float g, float b) {
    context.colorR = r;
    context.colorG = g;
    context.colorB = b;
    if (renderDevice) renderDevice->SetColor(r, g, b);
}

void SetAlpha(float alpha) {
    context.alpha = alpha;
    if (renderDevice) renderDevice->SetAlpha(alpha);
}

void SetBlend(int mode) {
    context.blendMode = mode;
    if (renderDevice) renderDevice->SetBlend(mode);
}

void SetScissor(float x, float y, float w, float h) {
    context.scissorX = x;
    context.scissorY = y;
    context.scissorW = w;
    context.scissorH = h;
    if (renderDevice)
        renderDevice->SetScissor(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
}

void SetFont(std::shared_ptr<Image> font, int firstChar) {
    if (!font) {
        if (!context.builtinFont) context.builtinFont = LoadImage("vexo_font.png", 96, Image::PadX);
        if (!context.builtinFont) {
            context.currentFont = nullptr;
            context.fontFirstChar = 32;
            return;
        }
        font = context.builtinFont;
        firstChar = 32;
    }
    context.currentFont = std::move(font);
    context.fontFirstChar = firstChar;
}

void DrawRect(float x, float y, float w, float h) {
    if (drvGraphics* target = Target()) target->DrawRect(x, y, w, h);
}

void DrawLine(float x1, float y1, float x2, float y2) {
    if (drvGraphics* target = Target()) target->DrawLine(x1, y1, x2, y2);
}

void DrawOval(float x, float y, float w, float h) {
    if (drvGraphics* target = Target()) target->DrawOval(x, y, w, h);
}

void DrawPoly(std::span<const float> points) {
    if (drvGraphics* target = Target()) target->DrawPoly(points);
}

void DrawPoly(std::span<const float> points, const Image& image, int frame) {
    drvGraphics* target = Target();
    if (!target || frame < 0 || frame >= image.FrameCount()) return;
    const Image::Frame& f = image.GetFrame(frame);
    target->DrawPoly2(points, *image.Surface(), static_cast<float>(f.x), static_cast<float>(f.y));
}

namespace {
// The frame with its top-left corner at (x, y); frames the image does not have are not drawn.
void DrawFrame(drvGraphics& target, const Image& image, float x, float y, int frame) {
    if (frame < 0 || frame >= image.FrameCount()) return;
    if (image.Flags() & Image::WholeSurface) {
        target.DrawSurface(*image.Surface(), x, y);
        return;
    }
    const Image::Frame& f = image.GetFrame(frame);
    target.DrawSurface2(*image.Surface(), x, y, static_cast<float>(f.x), static_cast<float>(f.y),
                        static_cast<float>(image.Width()), static_cast<float>(image.Height()));
}
}  // namespace

void DrawImage(const Image& image, float x, float y, int frame) {
    if (drvGraphics* target = Target()) DrawFrame(*target, image, x - image.HandleX(), y - image.HandleY(), frame);
}

void DrawImage(const Image& image, float x, float y, float rotation, float scaleX, float scaleY, int frame) {
    if (!renderDevice) return;
    PushMatrix();
    Translate(x, y);
    Rotate(rotation);
    Scale(scaleX, scaleY);
    Translate(-image.HandleX(), -image.HandleY());
    DrawFrame(*Target(), image, 0, 0, frame);
    PopMatrix();
}

namespace {
std::shared_ptr<drvSurface> LoadSurface(const rt::String& path) {
    if (!device) return nullptr;
    return device->LoadSurface(io::FixDataPath(path));
}
}  // namespace

std::shared_ptr<Image> LoadImage(const rt::String& path, int frameCount, int flags) {
    if (frameCount < 1) return nullptr;
    std::shared_ptr<drvSurface> surface = LoadSurface(path);
    if (!surface) return nullptr;
    auto image = std::make_shared<Image>();
    image->Init(std::move(surface), frameCount, flags);
    return image;
}

std::shared_ptr<Image> LoadImage(const rt::String& path, int frameWidth, int frameHeight, int frameCount, int flags) {
    if (frameCount < 1) return nullptr;
    std::shared_ptr<drvSurface> surface = LoadSurface(path);
    if (!surface) return nullptr;
    int width = surface->Width(), height = surface->Height();
    if (!Image::FramesFit(0, 0, frameWidth, frameHeight, frameCount, width, height)) {
        std::string frames = std::to_string(frameCount) + (frameCount == 1 ? " frame" : " frames");
        io::ReportDataFile(io::FixDataPath(path), std::to_string(width) + " x " + std::to_string(height) +
                                                      " pixels, too small for " + frames + " of " +
                                                      std::to_string(frameWidth) + " x " + std::to_string(frameHeight));
        return nullptr;
    }
    auto image = std::make_shared<Image>();
    image->Init2(std::move(surface), 0, 0, frameWidth, frameHeight, frameCount, flags, nullptr, 0, 0, width, height);
    return image;
}

}  // namespace graphics
