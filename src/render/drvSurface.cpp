/*
 * Gives each drvSurface an OpenGL texture that can be made again whenever the context generation
 * in contextSeq moves on. LoadFile streams a picture's rows in bands through premultiplication
 * into the texture and checks whether the pixels allow a narrower storage; when they do, it reads
 * the file a second time to upload it packed. Bind compares the surface's seq_ with contextSeq and
 * rebuilds either from the kept pixel copy or by reading the file again. SetSubData turns a file's
 * surface into one backed by a premultiplied RGBA copy, so later rebuilds show its writes.
 */
#include "render/drvSurface.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "io/Files.h"

namespace graphics {

namespace {

// Bumped by NewGraphicsContext; a texture belongs to the current context only while its seq_
// equals this, and while it is 0 LoadFile and Bind make no texture.
int contextSeq = 0;

// Indexed by component count; slot 0 is unused, and SetSize maps counts outside 1 to 4 to GL_RGBA.
constexpr int kGlFormats[] = {0, GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB, GL_RGBA};

// Rows go from the decoder to the texture in bands of about this size: small beside any picture,
// large enough that a big one takes few upload calls.
constexpr size_t kBandBytes = 128 * 1024;

// Smallest power of two not below n: 300 gives 512, and 1 or less gives 1.
int NextPowerOfTwo(int n) {
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

// The product is computed in int, so 255 * 255 cannot overflow; the division truncates, so 200 at
// alpha 128 gives 25600 / 255 = 100.
unsigned char Premultiply(unsigned char value, unsigned char alpha) { return static_cast<unsigned char>(value * alpha / 255); }

// Only the two layouts with alpha change: format 2 is luminance then alpha, and format 4 is RGB
// then alpha; formats 1 and 3 are left as they are.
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

// Which narrower storage every premultiplied pixel seen so far allows: grey pixels need only
// luminance and alpha, grey pixels as opaque as they are bright only their intensity.
drvSurface::Storage Narrowest(const unsigned char* pixels, size_t count, int format, drvSurface::Storage sofar) {
    using Storage = drvSurface::Storage;
    // The result only ever widens, from Intensity to LuminanceAlpha to AsDecoded, so the scan
    // stops once AsDecoded is reached. Premultiplied white at alpha 128 is (128,128,128,128) and
    // keeps Intensity; grey 128 at alpha 128 becomes (64,64,64,128) and needs LuminanceAlpha.
    for (size_t i = 0; i < count && sofar != Storage::AsDecoded; ++i) {
        const unsigned char* p = pixels + i * static_cast<size_t>(format);
        // A format-2 pixel is grey by its layout, an RGBA one only when its three colour bytes
        // match; LoadFile passes Intensity only for formats 2 and 4, so layouts without alpha
        // never reach this loop.
        bool grey = format == 2 || (p[0] == p[1] && p[1] == p[2]);
        unsigned char alpha = p[format - 1];
        if (!grey) sofar = Storage::AsDecoded;
        else if (p[0] != alpha) sofar = Storage::LuminanceAlpha;
    }
    return sofar;
}

// Moves premultiplied pixels, in place, into the storage's layout.
void Pack(unsigned char* pixels, size_t count, int format, drvSurface::Storage storage) {
    using Storage = drvSurface::Storage;
    if (storage == Storage::AsDecoded) return;
    // Each pixel's target bytes lie at or before its own source and before every later source, so
    // packing front to back never overwrites a pixel not yet read.
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* p = pixels + i * static_cast<size_t>(format);
        if (storage == Storage::Intensity) {
            pixels[i] = p[0];
        } else {
            unsigned char luminance = p[0], alpha = p[format - 1];
            pixels[i * 2] = luminance;
            pixels[i * 2 + 1] = alpha;
        }
    }
}

// glGetError returns one flag per call; at most 16 are drained, so the loop always ends.
void ClearGlErrors() {
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

}  // namespace

int GraphicsContextSeq() { return contextSeq; }
void NewGraphicsContext() { ++contextSeq; }

// The pixel copy is freed with std::free, so it must come from the C allocator, as KeepPixelCopy's
// calloc does.
drvSurface::drvSurface() : data_(nullptr, std::free) {}

drvSurface::~drvSurface() { Discard(); }

// Only a texture made in the current generation is deleted; one from an older generation went with
// its context.
bool drvSurface::OwnsCurrentTexture() const { return seq_ != -1 && seq_ == contextSeq; }

// Width, height and format are left as they were; with seq_ at -1 and neither path nor copy, the
// next Bind makes a texture that receives no pixels.
void drvSurface::Discard() {
    if (OwnsCurrentTexture()) glDeleteTextures(1, &texture_);
    seq_ = -1;
    data_.reset();
    path_ = rt::String();
    storage_ = Storage::AsDecoded;
}

void drvSurface::SetSize(int width, int height, int format) {
    width_ = width;
    height_ = height;
    format_ = format;
    glFormat_ = format >= 1 && format <= 4 ? kGlFormats[format] : GL_RGBA;
    // Right until a texture is made; only a driver refusing the size changes them.
    uscale_ = width > 0 ? 1.0f / static_cast<float>(width) : 1.0f;
    vscale_ = height > 0 ? 1.0f / static_cast<float>(height) : 1.0f;
}

bool drvSurface::LoadFile(const rt::String& path) {
    Discard();
    ImageReader reader(path);
    if (!reader.Opened()) return false;
    SetSize(reader.Width(), reader.Height(), reader.Components());
    // Only layouts with alpha can be narrowed; luminance-only and RGB pictures stay as decoded.
    Storage narrowest = format_ == 2 || format_ == 4 ? Storage::Intensity : Storage::AsDecoded;
    // Without a context there is no texture yet: the rows are only checked.
    bool whole = contextSeq == 0 ? CopyRows(reader, false, &narrowest)
                                 : MakeTexture() && CopyRows(reader, true, &narrowest);
    // The first pass uploaded in the full layout, because Discard left storage_ at AsDecoded, and
    // the band pixels were not kept, so a narrower texture needs the file again. Without a context
    // only storage_ is recorded, and the first Bind makes the narrow texture.
    if (whole && narrowest != Storage::AsDecoded) {
        storage_ = narrowest;
        if (contextSeq != 0) {
            // Made again in the narrower format from a second reading: only pictures that are
            // grey throughout come here.
            glDeleteTextures(1, &texture_);
            ImageReader again(path);
            // The storage is already decided, so no narrowest is passed.
            whole = again.Opened() && MakeTexture() && CopyRows(again, true, nullptr);
        }
    }
    // Discard also drops any texture made before the failure and leaves path_ empty, so Bind never
    // retries a broken file.
    if (!whole) {
        Discard();
        return false;
    }
    // Set only on success, because Bind reads the file again whenever path_ is not empty.
    path_ = path;
    return true;
}

// A null data leaves only the size; otherwise data must hold width * height pixels of format bytes
// each.
void drvSurface::SetData(PixelData data, int width, int height, int format) {
    Discard();
    SetSize(width, height, format);
    data_ = std::move(data);
    if (data_) PremultiplyPixels(data_.get(), static_cast<size_t>(width) * static_cast<size_t>(height), format);
}

void drvSurface::Bind() {
    // With no context there is nothing to bind; the texture is made on the first Bind after one
    // exists.
    if (contextSeq == 0) return;
    if (seq_ == contextSeq) {
        glBindTexture(GL_TEXTURE_2D, texture_);
        return;
    }
    if (!MakeTexture()) {
        if (path_.Length() > 0) io::ReportDataFile(path_, "no room for its texture in the new graphics context");
        return;
    }
    // A copy in memory is in the decoded layout and goes up whole. A file is read again and must
    // still match the recorded size and components, since the texture was allocated from them, and
    // its rows are packed for the storage LoadFile chose.
    if (data_) {
        UploadRect(0, 0, width_, height_);
    } else if (path_.Length() > 0) {
        ImageReader reader(path_);
        bool same = reader.Opened() && reader.Width() == width_ && reader.Height() == height_ &&
                    reader.Components() == format_;
        if (!same || !CopyRows(reader, true, nullptr)) {
            // The picture stays transparent rather than showing whatever the driver left there.
            io::ReportDataFile(path_, "changed or damaged since it was loaded; left blank");
            Clear();
        }
    }
}

bool drvSurface::MakeTexture() {
    // Set before allocating, so even a refused texture counts as this generation's, and Discard
    // deletes its name.
    seq_ = contextSeq;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Nearest filtering keeps pixels sharp; clamping stops coordinates at an edge from wrapping to
    // the opposite side.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Only the errors of this allocation may decide the fallback.
    ClearGlErrors();
    int texWidth = width_, texHeight = height_;
    glTexImage2D(GL_TEXTURE_2D, 0, TextureFormat(), texWidth, texHeight, 0, UploadFormat(), GL_UNSIGNED_BYTE, nullptr);
    if (glGetError() != GL_NO_ERROR) {
        // The driver refuses sizes that are not powers of two: the image takes the top-left part.
        texWidth = NextPowerOfTwo(width_);
        texHeight = NextPowerOfTwo(height_);
        glTexImage2D(GL_TEXTURE_2D, 0, TextureFormat(), texWidth, texHeight, 0, UploadFormat(), GL_UNSIGNED_BYTE,
                     nullptr);
        if (glGetError() != GL_NO_ERROR) return false;
    }
    // Scaled to the texture, not the picture: pixel 300 of that picture maps to u = 300 / 512,
    // about 0.59, inside the top-left part.
    uscale_ = 1.0f / static_cast<float>(texWidth);
    vscale_ = 1.0f / static_cast<float>(texHeight);
    return true;
}

bool drvSurface::CopyRows(ImageReader& reader, bool upload, Storage* narrowest) {
    size_t rowBytes = reader.RowBytes();
    // Whole rows per band within about 128 KiB, at least one and no more than the picture has. A
    // 640-wide RGBA row is 2560 bytes, giving 51 rows per band, so 480 rows take ten bands, the
    // last of 21.
    int rows = static_cast<int>(std::clamp<size_t>(kBandBytes / rowBytes, 1, static_cast<size_t>(height_)));
    std::vector<unsigned char> band(rowBytes * static_cast<size_t>(rows));
    // Rows are packed without padding, while OpenGL assumes 4-byte alignment by default; a 5-pixel
    // RGB row is 15 bytes.
    if (upload) glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int y = 0; y < height_; y += rows) {
        int count = std::min(rows, height_ - y);
        // A short or broken read stops at once; the callers then discard or blank what was
        // uploaded.
        if (!reader.ReadRows(band.data(), count)) return false;
        size_t pixels = static_cast<size_t>(width_) * static_cast<size_t>(count);
        // Narrowing is judged on premultiplied values, because those are what the texture stores.
        PremultiplyPixels(band.data(), pixels, format_);
        if (narrowest) *narrowest = Narrowest(band.data(), pixels, format_, *narrowest);
        if (!upload) continue;
        // Uses storage_, not narrowest: during LoadFile's first pass storage_ is still AsDecoded,
        // so nothing is packed.
        Pack(band.data(), pixels, format_, storage_);
        // Only the picture's own area is written; the rest of a larger power-of-two texture stays
        // as allocated.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, width_, count, UploadFormat(), GL_UNSIGNED_BYTE, band.data());
    }
    return true;
}

void drvSurface::Clear() {
    // Bytes per row in the stored layout, so each band matches UploadFormat; zero bytes are
    // transparent black in premultiplied alpha.
    size_t rowBytes = static_cast<size_t>(width_) * static_cast<size_t>(StoredBytes());
    int rows = static_cast<int>(std::clamp<size_t>(kBandBytes / rowBytes, 1, static_cast<size_t>(height_)));
    std::vector<unsigned char> zeros(rowBytes * static_cast<size_t>(rows));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int y = 0; y < height_; y += rows)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, width_, std::min(rows, height_ - y), UploadFormat(), GL_UNSIGNED_BYTE,
                        zeros.data());
}

int drvSurface::StoredBytes() const {
    switch (storage_) {
    case Storage::Intensity: return 1;
    case Storage::LuminanceAlpha: return 2;
    default: return format_;
    }
}

int drvSurface::UploadFormat() const {
    switch (storage_) {
    case Storage::Intensity: return GL_LUMINANCE;
    case Storage::LuminanceAlpha: return GL_LUMINANCE_ALPHA;
    default: return glFormat_;
    }
}

// An intensity texture repeats its one value in all four channels, alpha included, which is why
// only pixels whose grey equals their alpha may be stored this way.
int drvSurface::TextureFormat() const { return storage_ == Storage::Intensity ? GL_INTENSITY : UploadFormat(); }

void drvSurface::UploadRect(int x, int y, int w, int h) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The copy is read in its decoded layout through glFormat_, into whatever texture is bound.
    // Full-width rows lie one after another and go up in one call; the rows of a narrower
    // rectangle do not, so each is sent on its own.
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

bool drvSurface::KeepPixelCopy() {
    if (data_) return true;
    // A surface with neither a file nor a copy starts from a zeroed RGBA copy, so every pixel is
    // transparent; a failed calloc gives false.
    if (path_.Length() == 0) {
        size_t bytes = static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4;
        data_ = PixelData(static_cast<unsigned char*>(std::calloc(bytes, 1)), std::free);
        return data_ != nullptr;
    }
    // The whole picture is decoded and must match the surface; otherwise SetSubData writes
    // nothing.
    std::optional<ImageData> image = LoadImageData(path_);
    if (!image || image->width != width_ || image->height != height_ || image->components != format_) return false;
    data_ = std::move(image->pixels);
    PremultiplyPixels(data_.get(), static_cast<size_t>(width_) * static_cast<size_t>(height_), format_);
    // From now on the copy, not the file, rebuilds the texture.
    path_ = rt::String();
    // An AsDecoded texture is already RGBA here, since SetSubData accepts only format 4, so it
    // stays and takes the written rectangle below.
    if (storage_ != Storage::AsDecoded) {
        // A narrow texture cannot take coloured pixels: the next bind makes it again from the copy.
        if (OwnsCurrentTexture()) glDeleteTextures(1, &texture_);
        seq_ = -1;
        storage_ = Storage::AsDecoded;
    }
    return true;
}

void drvSurface::SetSubData(int x, int y, int w, int h, const std::uint32_t* pixels, int pitch) {
    // Only RGBA surfaces are written, and only rectangles lying wholly inside them; any other call
    // is ignored.
    if (format_ != 4 || x < 0 || y < 0 || w < 0 || h < 0 || x + w > width_ || y + h > height_) return;
    if (!KeepPixelCopy()) return;
    for (int j = 0; j < h; ++j) {
        // pitch counts pixels, not bytes.
        const std::uint32_t* source = pixels + static_cast<size_t>(j) * static_cast<size_t>(pitch);
        unsigned char* target = data_.get() + ((static_cast<size_t>(y + j) * width_) + static_cast<size_t>(x)) * 4;
        for (int i = 0; i < w; ++i) {
            // 0x80FF0000 gives alpha 128 and red 255 * 128 / 255 = 128, stored as (128, 0, 0,
            // 128).
            std::uint32_t argb = source[i];
            auto alpha = static_cast<unsigned char>(argb >> 24);
            target[i * 4 + 0] = Premultiply(static_cast<unsigned char>(argb >> 16), alpha);
            target[i * 4 + 1] = Premultiply(static_cast<unsigned char>(argb >> 8), alpha);
            target[i * 4 + 2] = Premultiply(static_cast<unsigned char>(argb), alpha);
            target[i * 4 + 3] = alpha;
        }
    }
    // Without a live texture, the next Bind uploads the whole copy; otherwise only the rectangle
    // goes up, after binding, because UploadRect writes to the bound texture.
    if (!OwnsCurrentTexture()) return;
    glBindTexture(GL_TEXTURE_2D, texture_);
    UploadRect(x, y, w, h);
}

}  // namespace graphics
