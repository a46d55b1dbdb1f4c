// The rendering device: batches points, lines, polygons and textured quads into client-side
// vertex arrays and hands each run of equal texture and primitive kind to fixed-function OpenGL
// in one draw call.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>

#include "render/drvSurface.h"
#include "runtime/String.h"

namespace graphics {

// The layout OpenGL reads: position, texture coordinates, premultiplied RGBA bytes.
struct Vertex {
    float x, y, u, v;
    std::array<std::uint8_t, 4> color;
};
static_assert(sizeof(Vertex) == 20);

// Primitive kinds of a batch; 5 or more: separate convex polygons of that many vertices.
enum PrimKind { kPrimPoints = 1, kPrimLines = 2, kPrimTriangles = 3, kPrimQuads = 4 };

class drvGraphics {
public:
    static constexpr int kMaxVertices = 1024;

    drvGraphics(int width, int height);
    virtual ~drvGraphics() = default;
    drvGraphics(const drvGraphics&) = delete;
    drvGraphics& operator=(const drvGraphics&) = delete;

    virtual int Width() const { return width_; }
    virtual int Height() const { return height_; }
    // Resets the OpenGL state for a frame of the window's current size; returns 1 (draw the frame).
    virtual int BeginRender(int width, int height);
    virtual void EndRender();
    virtual void DiscardGraphics() {}
    // Null when the image cannot be opened or decoded. Loading a file again while a surface of it
    // lives gives that surface: one texture per picture however many images are cut from it.
    virtual std::shared_ptr<drvSurface> LoadSurface(const rt::String& path);
    virtual std::shared_ptr<drvSurface> CreateSurface(int width, int height);

    // Drops what is batched and clears the window.
    virtual void Cls(float r, float g, float b);
    virtual void SetAlpha(float alpha);
    virtual void SetColor(float r, float g, float b);
    // 1 additive, anything else alpha blending.
    virtual void SetBlend(int mode);
    // Window pixels, origin top left; the whole window turns the scissor test off.
    virtual void SetScissor(int x, int y, int w, int h);
    virtual void SetMatrix(float a, float b, float c, float d, float tx, float ty);

    virtual void DrawPoint(float x, float y);
    virtual void DrawRect(float x, float y, float w, float h);
    virtual void DrawLine(float x1, float y1, float x2, float y2);
    virtual void DrawOval(float x, float y, float w, float h);
    // x, y pairs.
    virtual void DrawPoly(std::span<const float> points);
    // x, y, u, v quadruples; u, v in image pixels from (srcX, srcY).
    virtual void DrawPoly2(std::span<const float> points, drvSurface& surface, float srcX, float srcY);
    virtual void DrawSurface(drvSurface& surface, float x, float y);
    virtual void DrawSurface2(drvSurface& surface, float x, float y, float srcX, float srcY, float srcW, float srcH);

    // Reads 0xAARRGGBB pixels, origin top left; row i goes to pixels[offset + i * pitch].
    virtual void ReadPixels(std::span<std::uint32_t> pixels, int x, int y, int w, int h, int offset, int pitch);
    virtual void WritePixels2(drvSurface& surface, std::span<const std::uint32_t> pixels, int x, int y, int w, int h,
                              int offset, int pitch);

    // The batch as it waits for its draw call.
    std::span<const Vertex> Batch() const { return {vertices_.data(), static_cast<size_t>(primCount_)}; }
    int PrimType() const { return primType_; }
    // OpenGL draw calls made since creation.
    long DrawCalls() const { return drawCalls_; }

private:
    // Room for count vertices of the given kind and texture, flushing the batch when it differs.
    Vertex* Begin(int type, int count, drvSurface* surface);
    void Flush();
    void Put(Vertex& vertex, float x, float y) const;
    void PutQuad(Vertex* quad, float x, float y, float w, float h) const;
    void PackColor();

    int width_, height_;
    std::array<std::uint8_t, 4> color_{255, 255, 255, 255};
    float colorR_ = 255, colorG_ = 255, colorB_ = 255;
    float alpha_ = 1;
    float a_ = 1, b_ = 0, c_ = 0, d_ = 1, tx_ = 0, ty_ = 0;
    bool transformed_ = false;
    std::array<Vertex, kMaxVertices> vertices_{};
    std::array<std::uint16_t, kMaxVertices / 4 * 6> quadIndices_{};
    int primType_ = 0;
    int primCount_ = 0;
    drvSurface* primSurface_ = nullptr;  // the batch's texture; images keep it alive during the frame
    long drawCalls_ = 0;
    std::unordered_map<std::string, std::weak_ptr<drvSurface>> files_;  // the surfaces of picture files
};

}  // namespace graphics
