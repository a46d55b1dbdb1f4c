#include "render/drvSurface.h"

#include <GL/gl.h>

#include <cstdlib>

namespace graphics {

namespace {

int contextSeq = 0;

constexpr int kGlFormats[] = {0, GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB, GL_RGBA};

int NextPowerOfTwo(int n) {
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

unsigned char Premultiply(unsigned char value, unsigned char alpha) { return static_cast<unsigned char>(value * alpha / 255); }

void PremultiplyPixels(unsigned char* pixels, size_t count, int format) {
    if (format == 2) {
        for (size_t i = 0; i < count; ++i) pixels[i * 2] = Premultiply(pixels[i * 2], pixels[i * 2 + 1]);
    } else if (format == 4) {
        for (size_t i = 0; i < count; ++i) {
            unsigned char* p = pixels + i * 4;
            p[0] = Premultiply(p[0], p[3]);
            p[1] = Premultiply(p[1], p[3]);
            p[2] = Premultiply(p[2], p[3]);
        }
    }
}

}  // namespace

int GraphicsContextSeq() { return contextSeq; }
void NewGraphicsContext() { ++contextSeq; }

drvSurface::drvSurface() : data_(nullptr, std::free) {}

drvSurface::~drvSurface() { Discard(); }

bool drvSurface::OwnsCurrentTexture() const { return seq_ != -1 && seq_ == contextSeq; }

void drvSurface::Discard() {
    if (OwnsCurrentTexture()) {
        glDeleteTextures(1, &texture_);
        seq_ = -1;
    }
    data_.reset();
}

void drvSurface::SetData(PixelData data, int width, int height, int format) {
    data_ = std::move(data);
    width_ = width;
    height_ = height;
    format_ = format;
    glFormat_ = format >= 1 && format <= 4 ? kGlFormats[format] : GL_RGBA;
    // Right until a texture is made; only a driver refusing the size changes them.
    uscale_ = width > 0 ? 1.0f / static_cast<float>(width) : 1.0f;
    vscale_ = height > 0 ? 1.0f / static_cast<float>(height) : 1.0f;
    if (data_) PremultiplyPixels(data_.get(), static_cast<size_t>(width) * static_cast<size_t>(height), format);
}

void drvSurface::Bind() {
    if (contextSeq == 0) return;
    if (seq_ == contextSeq) {
        glBindTexture(GL_TEXTURE_2D, texture_);
        return;
    }
    seq_ = contextSeq;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    AllocateTexture();
    if (data_) UploadRect(0, 0, width_, height_);
}

void drvSurface::AllocateTexture() {
    // Only the error of this allocation may decide the fallback.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    int texWidth = width_, texHeight = height_;
    glTexImage2D(GL_TEXTURE_2D, 0, glFormat_, texWidth, texHeight, 0, glFormat_, GL_UNSIGNED_BYTE, nullptr);
    if (glGetError() != GL_NO_ERROR) {
        // The driver refuses sizes that are not powers of two: the image takes the top-left part.
        texWidth = NextPowerOfTwo(width_);
        texHeight = NextPowerOfTwo(height_);
        glTexImage2D(GL_TEXTURE_2D, 0, glFormat_, texWidth, texHeight, 0, glFormat_, GL_UNSIGNED_BYTE, nullptr);
    }
    uscale_ = 1.0f / static_cast<float>(texWidth);
    vscale_ = 1.0f / static_cast<float>(texHeight);
}

void drvSurface::UploadRect(int x, int y, int w, int h) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (w == width_) {
        const unsigned char* rows = data_.get() + static_cast<size_t>(y) * static_cast<size_t>(width_) * format_;
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, glFormat_, GL_UNSIGNED_BYTE, rows);
        return;
    }
    for (int row = y; row < y + h; ++row) {
        size_t offset = (static_cast<size_t>(row) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * format_;
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, row, w, 1, glFormat_, GL_UNSIGNED_BYTE, data_.get() + offset);
    }
}

void drvSurface::SetSubData(int x, int y, int w, int h, const std::uint32_t* pixels, int pitch) {
    if (format_ != 4 || x < 0 || y < 0 || w < 0 || h < 0 || x + w > width_ || y + h > height_) return;
    if (!data_) {
        size_t bytes = static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4;
        data_ = PixelData(static_cast<unsigned char*>(std::calloc(bytes, 1)), std::free);
        if (!data_) return;
    }
    for (int j = 0; j < h; ++j) {
        const std::uint32_t* source = pixels + static_cast<size_t>(j) * static_cast<size_t>(pitch);
        unsigned char* target = data_.get() + ((static_cast<size_t>(y + j) * width_) + static_cast<size_t>(x)) * 4;
        for (int i = 0; i < w; ++i) {
            std::uint32_t argb = source[i];
            auto alpha = static_cast<unsigned char>(argb >> 24);
            target[i * 4 + 0] = Premultiply(static_cast<unsigned char>(argb >> 16), alpha);
            target[i * 4 + 1] = Premultiply(static_cast<unsigned char>(argb >> 8), alpha);
            target[i * 4 + 2] = Premultiply(static_cast<unsigned char>(argb), alpha);
            target[i * 4 + 3] = alpha;
        }
    }
    if (!OwnsCurrentTexture()) return;
    glBindTexture(GL_TEXTURE_2D, texture_);
    UploadRect(x, y, w, h);
}

}  // namespace graphics
