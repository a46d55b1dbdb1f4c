// A texture and what rebuilds it in a new OpenGL context after the window has been re-created:
// the picture file it was read from, or for a surface made in memory a premultiplied copy of its
// pixels. A file's pixels are not kept: they go from the decoder to the texture a band of rows at
// a time and are read again only when a context is lost.
#pragma once

#include <cstdint>
#include <memory>

#include "render/ImageFile.h"
#include "runtime/String.h"

namespace graphics {

// The OpenGL context generation: the window host calls NewGraphicsContext after making each new
// context current. 0 while none exists; textures made in an older generation are gone.
int GraphicsContextSeq();
void NewGraphicsContext();

class drvSurface {
public:
    // How the texture of a file's picture holds its premultiplied pixels: as decoded, or narrower
    // when nothing is lost: grey pictures as luminance and alpha, grey pictures whose pixels are
    // as opaque as they are bright as intensity alone.
    enum class Storage { AsDecoded, LuminanceAlpha, Intensity };

    drvSurface();
    virtual ~drvSurface();
    drvSurface(const drvSurface&) = delete;
    drvSurface& operator=(const drvSurface&) = delete;

    // Releases the texture (when it belongs to the current context) and what rebuilds it.
    virtual void Discard();
    virtual int Width() const { return width_; }
    virtual int Height() const { return height_; }
    virtual bool Loaded() const { return true; }

    // Takes its size and format from the picture file and makes the texture from its rows, or
    // without a context only checks that every row decodes; false for a missing or broken file.
    bool LoadFile(const rt::String& path);
    // Binds the texture, first rebuilding it when the context is new.
    void Bind();
    // Takes the pixels (1 to 4 bytes each) and premultiplies them by their alpha.
    void SetData(PixelData data, int width, int height, int format);
    // Writes 0xAARRGGBB pixels into an RGBA surface; row j of the source starts at j * pitch. A
    // surface read from a file keeps a pixel copy from then on, so that a rebuild shows the writes.
    void SetSubData(int x, int y, int w, int h, const std::uint32_t* pixels, int pitch);

    // The file's components (1 to 4), 4 for a surface made in memory.
    int Format() const { return format_; }
    Storage Stored() const { return storage_; }
    // The picture file the texture is rebuilt from; empty for a surface made in memory.
    const rt::String& Path() const { return path_; }
    // The pixel copy of a surface made in memory; null for one read from a file.
    const unsigned char* Data() const { return data_.get(); }
    float UScale() const { return uscale_; }
    float VScale() const { return vscale_; }
    // The graphics generation the texture was made in; -1 without texture.
    int Seq() const { return seq_; }

private:
    bool OwnsCurrentTexture() const;
    void SetSize(int width, int height, int format);
    // A new, bound texture of the surface's size in the current context; false when the driver
    // has no room for it.
    bool MakeTexture();
    // Every row of the reader premultiplied and, with upload, packed for the storage and uploaded
    // band by band; narrowest, when given, is narrowed to what the pixels allow. False when the
    // file ends or breaks first.
    bool CopyRows(ImageReader& reader, bool upload, Storage* narrowest);
    // Fills the bound texture with transparent pixels.
    void Clear();
    void UploadRect(int x, int y, int w, int h);
    int StoredBytes() const;
    int UploadFormat() const;
    int TextureFormat() const;
    // The pixel copy SetSubData writes into; a file's surface reads its picture into it first.
    bool KeepPixelCopy();

    rt::String path_;
    PixelData data_;
    int width_ = 0, height_ = 0;
    int format_ = 0;
    int glFormat_ = 0;
    Storage storage_ = Storage::AsDecoded;
    int seq_ = -1;
    unsigned int texture_ = 0;
    float uscale_ = 1, vscale_ = 1;
};

}  // namespace graphics
