#include "render/drvGraphics.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "render/ImageFile.h"

namespace graphics {

drvGraphics::drvGraphics(int width, int height) : width_(width), height_(height) {
    for (int quad = 0; quad < kMaxVertices / 4; ++quad) {
        static constexpr int kCorners[] = {0, 1, 2, 0, 2, 3};
        for (int i = 0; i < 6; ++i) quadIndices_[quad * 6 + i] = static_cast<std::uint16_t>(quad * 4 + kCorners[i]);
    }
}

int drvGraphics::BeginRender(int width, int height) {
    width_ = width;
    height_ = height;
    glViewport(0, 0, width_, height_);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width_, height_, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, sizeof(Vertex), &vertices_[0].x);
    glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &vertices_[0].u);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), vertices_[0].color.data());
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_TEXTURE_2D);
    primCount_ = 0;
    return 1;
}

void drvGraphics::EndRender() {
    if (primCount_ > 0) Flush();
}

std::shared_ptr<drvSurface> drvGraphics::LoadSurface(const rt::String& path) {
    std::erase_if(files_, [](const auto& entry) { return entry.second.expired(); });
    std::string key = path.ToUtf8();
    if (auto found = files_.find(key); found != files_.end()) {
        std::shared_ptr<drvSurface> shared = found->second.lock();
        if (shared->Path() == path) return shared;
    }
    auto surface = std::make_shared<drvSurface>();
    if (!surface->LoadFile(path)) return nullptr;
    files_[key] = surface;
    return surface;
}

std::shared_ptr<drvSurface> drvGraphics::CreateSurface(int width, int height) {
    auto surface = std::make_shared<drvSurface>();
    surface->SetData(PixelData(nullptr, std::free), width, height, 4);
    surface->Bind();
    return surface;
}

void drvGraphics::Cls(float r, float g, float b) {
    primCount_ = 0;
    glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

namespace {
// Truncated to an integer and kept to its low byte, as a packed 32-bit colour would be.
std::uint8_t ColorByte(float value) { return static_cast<std::uint8_t>(static_cast<int>(value) & 255); }
}  // namespace

void drvGraphics::PackColor() {
    color_ = {ColorByte(colorR_ * alpha_), ColorByte(colorG_ * alpha_), ColorByte(colorB_ * alpha_),
              ColorByte(255 * alpha_)};
}

void drvGraphics::SetAlpha(float alpha) {
    alpha_ = alpha;
    PackColor();
}

void drvGraphics::SetColor(float r, float g, float b) {
    colorR_ = r;
    colorG_ = g;
    colorB_ = b;
    PackColor();
}

void drvGraphics::SetBlend(int mode) {
    if (primCount_ > 0) Flush();
    glBlendFunc(GL_ONE, mode == 1 ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
}

void drvGraphics::SetScissor(int x, int y, int w, int h) {
    if (primCount_ > 0) Flush();
    if (x == 0 && y == 0 && w == Width() && h == Height()) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, Height() - y - h, w, h);
}

void drvGraphics::SetMatrix(float a, float b, float c, float d, float tx, float ty) {
    a_ = a;
    b_ = b;
    c_ = c;
    d_ = d;
    tx_ = tx;
    ty_ = ty;
    transformed_ = a != 1 || b != 0 || c != 0 || d != 1 || tx != 0 || ty != 0;
}

Vertex* drvGraphics::Begin(int type, int count, drvSurface* surface) {
    if (type == primType_ && surface == primSurface_ && primCount_ + count <= kMaxVertices) {
        Vertex* first = &vertices_[static_cast<size_t>(primCount_)];
        primCount_ += count;
        return first;
    }
    if (primCount_ > 0) Flush();
    primType_ = type;
    primSurface_ = surface;
    primCount_ = count;
    return vertices_.data();
}

void drvGraphics::Flush() {
    if (primSurface_) {
        glEnable(GL_TEXTURE_2D);
        primSurface_->Bind();
    }
    switch (primType_) {
        case kPrimPoints:
            glDrawArrays(GL_POINTS, 0, primCount_);
            ++drawCalls_;
            break;
        case kPrimLines:
            glDrawArrays(GL_LINES, 0, primCount_);
            ++drawCalls_;
            break;
        case kPrimTriangles:
            glDrawArrays(GL_TRIANGLES, 0, primCount_);
            ++drawCalls_;
            break;
        case kPrimQuads:
            glDrawElements(GL_TRIANGLES, primCount_ / 4 * 6, GL_UNSIGNED_SHORT, quadIndices_.data());
            ++drawCalls_;
            break;
        default:
            for (int first = 0; first < primCount_; first += primType_) {
                glDrawArrays(GL_TRIANGLE_FAN, first, primType_);
                ++drawCalls_;
            }
    }
    if (primSurface_) glDisable(GL_TEXTURE_2D);
    primCount_ = 0;
}

void drvGraphics::Put(Vertex& vertex, float x, float y) const {
    if (transformed_) {
        vertex.x = a_ * x + c_ * y + tx_;
        vertex.y = b_ * x + d_ * y + ty_;
    } else {
        vertex.x = x;
        vertex.y = y;
    }
    vertex.color = color_;
}

void drvGraphics::PutQuad(Vertex* quad, float x, float y, float w, float h) const {
    Put(quad[0], x, y);
    Put(quad[1], x + w, y);
    Put(quad[2], x + w, y + h);
    Put(quad[3], x, y + h);
}

void drvGraphics::DrawPoint(float x, float y) {
    Vertex* v = Begin(kPrimPoints, 1, nullptr);
    Put(v[0], x, y);
    v[0].x += 0.5f;
    v[0].y += 0.5f;
}

void drvGraphics::DrawLine(float x1, float y1, float x2, float y2) {
    Vertex* v = Begin(kPrimLines, 2, nullptr);
    Put(v[0], x1, y1);
    Put(v[1], x2, y2);
    for (int i = 0; i < 2; ++i) {
        v[i].x += 0.5f;
        v[i].y += 0.5f;
    }
}

void drvGraphics::DrawRect(float x, float y, float w, float h) { PutQuad(Begin(kPrimQuads, 4, nullptr), x, y, w, h); }

void drvGraphics::DrawOval(float x, float y, float w, float h) {
    float xr = w / 2, yr = h / 2;
    float estimate = transformed_ ? std::sqrt((xr * a_) * (xr * a_) + (xr * b_) * (xr * b_)) +
                                        std::sqrt((yr * c_) * (yr * c_) + (yr * d_) * (yr * d_))
                                  : std::fabs(xr) + std::fabs(yr);
    int n = static_cast<int>(estimate);
    n = n <= 11 ? 12 : std::min(n / 4 * 4, kMaxVertices);
    Vertex* v = Begin(n, n, nullptr);
    for (int i = 0; i < n; ++i) {
        float angle = static_cast<float>(i) * 6.2831855f / static_cast<float>(n);
        Put(v[i], x + xr + xr * std::cos(angle), y + yr - yr * std::sin(angle));
    }
}

void drvGraphics::DrawPoly(std::span<const float> points) {
    int n = static_cast<int>(points.size() / 2);
    if (n < 1 || n > kMaxVertices) return;
    Vertex* v = Begin(n, n, nullptr);
    for (int i = 0; i < n; ++i) Put(v[i], points[i * 2], points[i * 2 + 1]);
}

void drvGraphics::DrawPoly2(std::span<const float> points, drvSurface& surface, float srcX, float srcY) {
    int n = static_cast<int>(points.size() / 4);
    if (n < 1 || n > kMaxVertices) return;
    Vertex* v = Begin(n, n, &surface);
    for (int i = 0; i < n; ++i) {
        const float* p = &points[static_cast<size_t>(i) * 4];
        Put(v[i], p[0], p[1]);
        v[i].u = (srcX + p[2]) * surface.UScale();
        v[i].v = (srcY + p[3]) * surface.VScale();
    }
}

void drvGraphics::DrawSurface(drvSurface& surface, float x, float y) {
    auto w = static_cast<float>(surface.Width()), h = static_cast<float>(surface.Height());
    DrawSurface2(surface, x, y, 0, 0, w, h);
}

void drvGraphics::DrawSurface2(drvSurface& surface, float x, float y, float srcX, float srcY, float srcW,
                               float srcH) {
    Vertex* v = Begin(kPrimQuads, 4, &surface);
    PutQuad(v, x, y, srcW, srcH);
    float u0 = srcX * surface.UScale(), u1 = (srcX + srcW) * surface.UScale();
    float v0 = srcY * surface.VScale(), v1 = (srcY + srcH) * surface.VScale();
    v[0].u = u0;
    v[0].v = v0;
    v[1].u = u1;
    v[1].v = v0;
    v[2].u = u1;
    v[2].v = v1;
    v[3].u = u0;
    v[3].v = v1;
}

namespace {
// Whether rows of w pixels at offset + i * pitch, i < h, stay inside a buffer of the given size.
bool FitsRows(size_t size, int w, int h, int offset, int pitch) {
    if (w <= 0 || h <= 0) return false;
    if (offset < 0 || pitch < 0) return false;
    return static_cast<size_t>(offset) + static_cast<size_t>(h - 1) * static_cast<size_t>(pitch) +
               static_cast<size_t>(w) <=
           size;
}
}  // namespace

void drvGraphics::ReadPixels(std::span<std::uint32_t> pixels, int x, int y, int w, int h, int offset, int pitch) {
    if (primCount_ > 0) Flush();
    if (!FitsRows(pixels.size(), w, h, offset, pitch)) return;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // OpenGL counts rows from the bottom.
    for (int i = 0; i < h; ++i)
        glReadPixels(x, Height() - y - 1 - i, w, 1, GL_BGRA, GL_UNSIGNED_BYTE,
                     pixels.data() + offset + static_cast<size_t>(i) * static_cast<size_t>(pitch));
}

void drvGraphics::WritePixels2(drvSurface& surface, std::span<const std::uint32_t> pixels, int x, int y, int w, int h,
                               int offset, int pitch) {
    if (surface.Format() != 4 || !FitsRows(pixels.size(), w, h, offset, pitch)) return;
    surface.SetSubData(x, y, w, h, pixels.data() + offset, pitch);
}

}  // namespace graphics
