// A texture together with a premultiplied copy of its pixels, so that it can rebuild itself in a
// new OpenGL context after the window has been re-created.
#pragma once

#include <cstdint>
#include <memory>

#include "render/ImageFile.h"

namespace graphics {

// The OpenGL context generation: the window host calls NewGraphicsContext after making each new
// context current. 0 while none exists; textures made in an older generation are gone.
int GraphicsContextSeq();
void NewGraphicsContext();

class drvSurface {
public:
    drvSurface();
    virtual ~drvSurface();
    drvSurface(const drvSurface&) = delete;
    drvSurface& operator=(const drvSurface&) = delete;

    // Releases the texture (when it belongs to the current context) and the pixel copy.
    virtual void Discard();
    virtual int Width() const { return width_; }
    virtual int Height() const { return height_; }
    virtual bool Loaded() const { return true; }
    virtual void OnUnsafeLoadComplete() { Bind(); }

    // Binds the texture, first rebuilding it from the pixel copy when the context is new.
    void Bind();
    // Takes the pixels (1 to 4 bytes each) and premultiplies them by their alpha.
    void SetData(PixelData data, int width, int height, int format);
    // Writes 0xAARRGGBB pixels into an RGBA surface; row j of the source starts at j * pitch.
    void SetSubData(int x, int y, int w, int h, const std::uint32_t* pixels, int pitch);

    int Format() const { return format_; }
    const unsigned char* Data() const { return data_.get(); }
    float UScale() const { return uscale_; }
    float VScale() const { return vscale_; }
    // The graphics generation the texture was made in; -1 without texture.
    int Seq() const { return seq_; }

private:
    bool OwnsCurrentTexture() const;
    void AllocateTexture();
    void UploadRect(int x, int y, int w, int h);

    PixelData data_;
    int width_ = 0, height_ = 0;
    int format_ = 0;
    int glFormat_ = 0;
    int seq_ = -1;
    unsigned int texture_ = 0;
    float uscale_ = 1, vscale_ = 1;
};

}  // namespace graphics
