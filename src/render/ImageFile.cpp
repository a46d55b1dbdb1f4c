#include "render/ImageFile.h"

#include <png.h>
#include <stb_image.h>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdlib>
#include <string>

#include "io/Files.h"

namespace graphics {

namespace {

// Damage ends the libpng call in progress; what a bad file means is the caller's to say.
[[noreturn]] void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnPngWarning(png_structp, png_const_charp) {}

// The libpng calls that may end in OnPngError, each false when it did. Nothing with a destructor
// lives in these frames, so the jump back skips no clean-up.

// Reads the header and asks for 8 bits per channel in the file's own components, as stb_image
// gives them; the number of interlace passes goes to passes.
bool ReadPngHeader(png_structp png, png_infop info, int* passes) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    png_set_expand(png);  // palettes to RGB, small grey depths to 8 bits, transparency to alpha
    png_set_strip_16(png);
    *passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
}

bool ReadPngRows(png_structp png, unsigned char* out, size_t rowBytes, int count) {
    if (setjmp(png_jmpbuf(png))) return false;
    for (int i = 0; i < count; ++i) png_read_row(png, out + static_cast<size_t>(i) * rowBytes, nullptr);
    return true;
}

bool ReadPngEnd(png_structp png) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_end(png, nullptr);
    return true;
}

// Far above the game's largest sheet (1024 pixels a side): a larger picture is refused from its
// header, before a forged size can make anyone reserve gigabytes for it.
constexpr int kMaxSide = 4096;

// Pictures decoded whole stay below 2 GB, as stb_image's own limit has them.
bool FitsWhole(int width, int height, int components) {
    return static_cast<long long>(width) * height * components <= INT_MAX;
}

}  // namespace

struct ImageReader::Png {
    io::FileHandle file;
    png_structp png = nullptr;
    png_infop info = nullptr;

    explicit Png(io::FileHandle f) : file(std::move(f)) {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
        if (png) info = png_create_info_struct(png);
        if (info) png_init_io(png, file.get());
    }
    ~Png() { png_destroy_read_struct(&png, &info, nullptr); }
    Png(const Png&) = delete;
    Png& operator=(const Png&) = delete;
};

ImageReader::ImageReader(const rt::String& path) : path_(path) {
    std::string problem;
    io::FileHandle file = io::OpenFile(path, "rb", &problem);
    if (!file) {
        Report(problem);
        return;
    }
    png_byte signature[8] = {};
    bool png = std::fread(signature, 1, sizeof signature, file.get()) == sizeof signature &&
               png_sig_cmp(signature, 0, sizeof signature) == 0;
    if (!png) {
        std::rewind(file.get());
        OpenWhole(file.get());
        return;
    }
    png_ = std::make_unique<Png>(std::move(file));
    int passes = 1;
    if (!png_->info) {
        Report("out of memory");
        return;
    }
    png_set_sig_bytes(png_->png, sizeof signature);
    if (!ReadPngHeader(png_->png, png_->info, &passes)) {
        Report("damaged PNG header");
        return;
    }
    int width = static_cast<int>(png_get_image_width(png_->png, png_->info));
    int height = static_cast<int>(png_get_image_height(png_->png, png_->info));
    int components = png_get_channels(png_->png, png_->info);
    if (width <= 0 || height <= 0 || components < 1 || components > 4) {
        Report("unusable PNG header");
        return;
    }
    if (!WithinSizeLimit(width, height)) return;
    if (passes > 1) {
        // Every pass adds pixels to rows already read: the picture is needed whole.
        size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(components);
        PixelData pixels(static_cast<unsigned char*>(std::calloc(rowBytes, static_cast<size_t>(height))), std::free);
        if (!pixels) {
            Report("out of memory");
            return;
        }
        for (int pass = 0; pass < passes; ++pass)
            if (!ReadPngRows(png_->png, pixels.get(), rowBytes, height)) {
                Report("damaged picture");
                return;
            }
        if (!ReadPngEnd(png_->png)) {
            Report("damaged picture");
            return;
        }
        png_.reset();
        whole_ = std::move(pixels);
    }
    width_ = width;
    height_ = height;
    components_ = components;
}

ImageReader::~ImageReader() = default;

void ImageReader::Report(const std::string& problem) const { io::ReportDataFile(path_, problem); }

bool ImageReader::WithinSizeLimit(int width, int height) const {
    if (width <= kMaxSide && height <= kMaxSide) return true;
    Report(std::to_string(width) + " x " + std::to_string(height) + " pixels, more than the " +
           std::to_string(kMaxSide) + " x " + std::to_string(kMaxSide) + " the game loads");
    return false;
}

bool ImageReader::OpenWhole(std::FILE* file) {
    int width = 0, height = 0, components = 0;
    if (!stbi_info_from_file(file, &width, &height, &components)) {
        Report(std::string("not a picture (") + stbi_failure_reason() + ")");
        return false;
    }
    if (!WithinSizeLimit(width, height)) return false;
    unsigned char* pixels = stbi_load_from_file(file, &width, &height, &components, 0);
    if (!pixels) {
        Report(std::string("damaged picture (") + stbi_failure_reason() + ")");
        return false;
    }
    whole_ = PixelData(pixels, stbi_image_free);
    width_ = width;
    height_ = height;
    components_ = components;
    return true;
}

bool ImageReader::ReadRows(unsigned char* out, int count) {
    if (!Opened() || count < 0 || count > height_ - nextRow_) return false;
    size_t rowBytes = RowBytes();
    if (whole_) {
        std::copy_n(whole_.get() + static_cast<size_t>(nextRow_) * rowBytes, static_cast<size_t>(count) * rowBytes, out);
    } else if (!ReadPngRows(png_->png, out, rowBytes, count)) {
        nextRow_ = height_;  // a damaged stream gives no further rows
        Report("damaged picture");
        return false;
    }
    nextRow_ += count;
    if (nextRow_ == height_ && png_ && !ReadPngEnd(png_->png)) {
        Report("damaged picture");
        return false;
    }
    return true;
}

std::optional<ImageData> LoadImageData(const rt::String& path) {
    ImageReader reader(path);
    if (!reader.Opened() || !FitsWhole(reader.Width(), reader.Height(), reader.Components())) return std::nullopt;
    ImageData image;
    image.pixels = PixelData(static_cast<unsigned char*>(std::malloc(reader.RowBytes() * reader.Height())), std::free);
    if (!image.pixels || !reader.ReadRows(image.pixels.get(), reader.Height())) return std::nullopt;
    image.width = reader.Width();
    image.height = reader.Height();
    image.components = reader.Components();
    return image;
}

}  // namespace graphics
