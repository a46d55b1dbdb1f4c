// Picture files read row by row, images cut into frames with their flags and handles, surfaces
// shared per file and stored narrower when grey, the pixel copy of surfaces made in memory, and
// the transform of the drawing interface. No window: without a context a file is only checked.
#include <gtest/gtest.h>
#include <png.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "RenderSupport.h"
#include "GameRun.h"
#include "io/Files.h"
#include "render/ImageFile.h"
#include "render/Graphics.h"
#include "render/drvGraphics.h"

using namespace graphics;
using render_test::Rgba;
using render_test::WritePng;

namespace {

// Each test runs against a 640 x 480 drvGraphics installed as the global graphics device, so
// LoadImage and surfaces go through it without any window or OpenGL context.
class ImageTest : public testing::Test {
protected:
    void SetUp() override { SetGraphicsDevice(&device_); }
    // The device is uninstalled before the member device_ is destroyed, so the global pointer
    // never outlives it.
    void TearDown() override { SetGraphicsDevice(nullptr); }

    // A solid image file of the given size, addressed by its absolute path.
    rt::String Picture(const char* name, int w, int h) {
        // Rewriting the same name replaces the file, which OneSurfacePerPictureFile relies on to
        // see a changed picture.
        std::filesystem::path file = dir_ / name;
        WritePng(file, w, h, [](int, int) { return Rgba{10, 20, 30, 255}; });
        return rt::String(file.string());
    }

    testing_support::TempDir dir_;
    drvGraphics device_{640, 480};
};

TEST_F(ImageTest, GridFramesRunLeftToRightThenDown) {
    // A 128 x 192 picture in 64 x 64 frames is 2 columns by 3 rows, exactly 6 frames; frames run
    // across a row before going down, so frame 2 starts at (0, 64).
    std::shared_ptr<Image> image = LoadImage(Picture("grid.png", 128, 192), 64, 64, 6, Image::CenterHandle);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->FrameCount(), 6);
    const int expected[6][2] = {{0, 0}, {64, 0}, {0, 64}, {64, 64}, {0, 128}, {64, 128}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(image->GetFrame(i).x, expected[i][0]) << i;
        EXPECT_EQ(image->GetFrame(i).y, expected[i][1]) << i;
    }
    // CenterHandle puts the handle at half the frame size, 64 / 2 = 32 on each axis, yet Flags()
    // reports 0.
    EXPECT_FLOAT_EQ(image->HandleX(), 32);
    EXPECT_FLOAT_EQ(image->HandleY(), 32);
    EXPECT_EQ(image->Flags(), 0);  // the centre bit is not kept
}

// A data picture of the wrong size is named and left out; the game goes on without it.
TEST_F(ImageTest, APictureTooSmallForItsFramesIsNamedAndGivesNoImage) {
    struct Case {
        const char* name;
        int width, height, frames;
        const char* problem;
    };
    // Each case falls one frame or one pixel short: 128 x 192 holds 2 x 3 = 6 frames, not 7; 32
    // pixels is narrower than one frame; 63 pixels is lower than one frame.
    const Case cases[] = {
        {"short.png", 128, 192, 7, "128 x 192 pixels, too small for 7 frames of 64 x 64"},
        {"narrow.png", 32, 192, 1, "32 x 192 pixels, too small for 1 frame of 64 x 64"},
        {"flat.png", 64, 63, 1, "64 x 63 pixels, too small for 1 frame of 64 x 64"},
    };
    for (const Case& c : cases) {
        rt::String path = Picture(c.name, c.width, c.height);
        // Only the load is captured, so the expected text is exactly the one line LoadImage
        // prints.
        testing::internal::CaptureStderr();
        EXPECT_EQ(LoadImage(path, 64, 64, c.frames, 0), nullptr) << c.name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "orvanel: cannot load " + path.ToUtf8() + ": " + c.problem + "\n");
    }
    // The same grid asking for 6 frames fills the picture exactly and loads, so a picture just
    // large enough is accepted.
    EXPECT_TRUE(LoadImage(Picture("exact.png", 128, 192), 64, 64, 6, 0));
}

// Cutting frames outside a surface in code is a fault of the program, not of a file.
TEST_F(ImageTest, GridThatDoesNotFitIsARuntimeError) {
    // The surface is loaded directly so that Init2 itself, not LoadImage, is what meets the frame
    // check.
    std::shared_ptr<drvSurface> surface = device_.LoadSurface(Picture("grid.png", 128, 192));
    ASSERT_TRUE(surface);
    EXPECT_EXIT(
        {
            std::freopen("/dev/null", "r", stdin);  // no debugger answers: the error ends the process
            dup2(STDERR_FILENO, STDOUT_FILENO);     // runtime errors are reported on standard output
            Image image;
            image.Init2(surface, 0, 0, 64, 64, 7, 0, nullptr, 0, 0, 128, 192);
        },
        testing::ExitedWithCode(255), "Tavren Runtime Error : Image frame outside surface");
    EXPECT_FALSE(Image::FramesFit(0, 0, 64, 64, 1, 32, 192));
    // Starting 64 pixels in on a 128 x 192 surface, the first row holds one frame and the two rows
    // below two each, 1 + 2 + 2 = 5, so 5 fits and 6 does not.
    EXPECT_TRUE(Image::FramesFit(64, 0, 64, 64, 5, 128, 192));
    EXPECT_FALSE(Image::FramesFit(64, 0, 64, 64, 6, 128, 192));
}

TEST_F(ImageTest, ImagesAreInitialisedOnce) {
    std::shared_ptr<drvSurface> surface = device_.LoadSurface(Picture("one.png", 8, 8));
    ASSERT_TRUE(surface);
    EXPECT_EXIT(
        {
            std::freopen("/dev/null", "r", stdin);
            dup2(STDERR_FILENO, STDOUT_FILENO);
            Image image;
            image.Init(surface, 1, 0);
            image.Init(surface, 1, 0);
        },
        testing::ExitedWithCode(255), "Image already initialized");
}

TEST_F(ImageTest, StripPaddingSkipsTheFrameBorders) {
    // With PadX a 102-wide strip of 3 frames gives 34-pixel cells with a one-pixel border on each
    // side: width 34 - 2 = 32, frame 1 at x = 34 + 1 = 35, handle 32 / 2 = 16.
    std::shared_ptr<Image> strip = LoadImage(Picture("strip.png", 102, 20), 3, Image::PadX | Image::CenterHandle);
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->Width(), 32);
    EXPECT_EQ(strip->Height(), 20);
    EXPECT_EQ(strip->GetFrame(1).x, 35);
    EXPECT_EQ(strip->GetFrame(1).y, 0);
    EXPECT_FLOAT_EQ(strip->HandleX(), 16);  // from the padded size
    // PadX stays in the flags while CenterHandle is dropped.
    EXPECT_EQ(strip->Flags(), Image::PadX);

    // PadY works the same way down the picture: the 34-pixel cell starts its frame at y = 1 and
    // leaves a height of 32.
    std::shared_ptr<Image> both = LoadImage(Picture("both.png", 34, 34), 34, 34, 1, Image::PadX | Image::PadY);
    EXPECT_EQ(both->GetFrame(0).y, 1);
    EXPECT_EQ(both->Height(), 32);
}

// WholeSurface is set when one unpadded frame spans the whole 40 x 30 picture, whether its size
// comes from the file or is given; padding or a 20-wide frame clears it.
TEST_F(ImageTest, OnlyAnUnpaddedSingleFrameCoversTheWholeSurface) {
    rt::String path = Picture("whole.png", 40, 30);
    EXPECT_TRUE(LoadImage(path, 1, 0)->Flags() & Image::WholeSurface);
    EXPECT_TRUE(LoadImage(path, 40, 30, 1, 0)->Flags() & Image::WholeSurface);
    EXPECT_FALSE(LoadImage(path, 1, Image::PadX)->Flags() & Image::WholeSurface);
    EXPECT_FALSE(LoadImage(path, 20, 30, 1, 0)->Flags() & Image::WholeSurface);
}

TEST_F(ImageTest, MissingOrDamagedFilesGiveNoImage) {
    EXPECT_FALSE(LoadImage(rt::String((dir_ / "missing.png").string()), 1, 0));
    // A correct PNG signature followed by text that is no picture.
    testing_support::WriteFile(dir_ / "damaged.png", "\x89PNG\r\n\x1a\nnot really a picture");
    EXPECT_FALSE(LoadImage(rt::String((dir_ / "damaged.png").string()), 16, 16, 1, 0));
    // A frame count of 0 gives no image even for a sound file.
    EXPECT_FALSE(LoadImage(Picture("zero.png", 8, 8), 0, 0));
    // A sound header with the pixel data cut short: the picture is refused, not half shown.
    WritePng(dir_ / "whole.png", 64, 64, [](int x, int y) {
        return Rgba{static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 4), 7, 255};
    });
    std::string bytes = testing_support::ReadFile(dir_ / "whole.png");
    // Half of the file's bytes: both the image loader and LoadImageData must refuse it.
    testing_support::WriteFile(dir_ / "cut.png", bytes.substr(0, bytes.size() / 2));
    rt::String cut((dir_ / "cut.png").string());
    EXPECT_FALSE(LoadImage(cut, 1, 0));
    EXPECT_FALSE(LoadImageData(cut));
}

TEST_F(ImageTest, PicturesBeyond4096PixelsASideAreRefusedFromTheirHeader) {
    // Valid pictures, small on disk: one side beyond the limit is enough, whatever the format.
    std::vector<unsigned char> row(4097 * 4, 200);
    std::string bmp = (dir_ / "4097x1.bmp").string();
    ASSERT_TRUE(stbi_write_bmp(bmp.c_str(), 4097, 1, 4, row.data()));
    for (rt::String path : {Picture("4097x1.png", 4097, 1), Picture("1x4097.png", 1, 4097), rt::String(bmp)}) {
        testing::internal::CaptureStderr();
        bool opened = ImageReader(path).Opened();
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(opened) << path.ToUtf8();
        // The size is told apart by the file name, since the BMP and the PNG of 4097 x 1 both
        // expect "4097 x 1".
        std::string size = path.ToUtf8().find("1x4097") != std::string::npos ? "1 x 4097" : "4097 x 1";
        EXPECT_EQ(said, "orvanel: cannot load " + path.ToUtf8() + ": " + size +
                            " pixels, more than the 4096 x 4096 the game loads\n");
    }
    // 4096 on a side is accepted, so the limit is inclusive.
    EXPECT_TRUE(ImageReader(Picture("4096x1.png", 4096, 1)).Opened());
}

TEST_F(ImageTest, OneSurfacePerPictureFile) {
    rt::String path = Picture("sheet.png", 64, 32);
    // Both loads of one path share one surface while either image is held.
    std::shared_ptr<Image> tiles = LoadImage(path, 16, 16, 8, 0);
    std::shared_ptr<Image> whole = LoadImage(path, 1, 0);
    ASSERT_TRUE(tiles && whole);
    EXPECT_EQ(tiles->Surface(), whole->Surface());
    EXPECT_EQ(tiles->FrameCount(), 8);
    EXPECT_TRUE(whole->Flags() & Image::WholeSurface);

    // Once nothing holds it, the file is read again: a changed picture is seen.
    tiles.reset();
    // Dropping both holders lets the next load read the file again, so the rewritten 32-wide
    // picture gives width 32 rather than the old 64.
    whole.reset();
    WritePng(dir_ / "sheet.png", 32, 32, [](int, int) { return Rgba{1, 2, 3, 255}; });
    std::shared_ptr<Image> again = LoadImage(path, 1, 0);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Surface()->Width(), 32);
}

// Every kind of PNG file gives the pixels and the number of components stb_image gives.
struct PngKind {
    // The fields are libpng header values; transparency adds a tRNS chunk and interlaced picks
    // Adam7.
    const char* name;
    int colorType, bitDepth;
    bool transparency, interlaced;
};

void PrintTo(const PngKind& kind, std::ostream* out) { *out << kind.name; }

// Files are written with libpng directly because WritePng writes only 8-bit RGBA and cannot
// produce these kinds.
class ImageReaderTest : public testing::TestWithParam<PngKind> {
protected:
    // A 13 x 11 picture of the kind with varied samples: odd sizes exercise the packing of small
    // bit depths and the interlace passes.
    void Write(const std::filesystem::path& file, const PngKind& kind) {
        constexpr int w = 13, h = 11;
        std::FILE* out = std::fopen(file.c_str(), "wb");
        ASSERT_TRUE(out);
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, out);
        png_set_IHDR(png, info, w, h, kind.bitDepth, kind.colorType,
                     kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        // The largest sample of the bit depth: 1 for 1-bit, 15 for 4-bit, 65535 for 16-bit.
        const unsigned max = (1u << kind.bitDepth) - 1;
        // Samples spread over the whole range, so that 16-bit ones differ in their high bytes.
        auto sample = [&](int x, int y, int c) {
            // The step is max / 15 + 1: for 4-bit it is 2, so pixel (1, 0) channel 0 gives 7 x 2 =
            // 14; for 16-bit it is 4370, reaching high bytes; for 1-bit it is 1 and the value is
            // the sum modulo 2.
            return static_cast<unsigned>(x * 7 + y * 3 + c * 5) * (max / 15 + 1) % (max + 1);
        };
        std::vector<png_color> palette;
        std::vector<png_byte> paletteAlpha;
        if (kind.colorType == PNG_COLOR_TYPE_PALETTE) {
            // One palette entry per possible index 0 to max, so every sample, which is the index
            // for a palette picture, names an entry.
            for (unsigned i = 0; i <= max; ++i) {
                palette.push_back({png_byte(i * 17), png_byte(255 - i * 9), png_byte(i * 5)});
                paletteAlpha.push_back(png_byte(i * 31));
            }
            png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        }
        if (kind.transparency) {
            // The colour of pixel (2, 1) is the transparent one.
            png_color_16 key{0, png_uint_16(sample(2, 1, 0)), png_uint_16(sample(2, 1, 1)),
                             png_uint_16(sample(2, 1, 2)), png_uint_16(sample(2, 1, 0))};
            // For a palette picture the per-entry alphas are used; for grey and RGB the key colour
            // is, its grey field copied from the same sample so grey pixel (2, 1) is keyed too.
            png_set_tRNS(png, info, paletteAlpha.empty() ? nullptr : paletteAlpha.data(),
                         static_cast<int>(paletteAlpha.size()), &key);
        }
        png_write_info(png, info);
        // Taken after the header is written: 1 channel for grey or palette, 2 for grey with alpha,
        // 3 for RGB, 4 for RGBA.
        int channels = png_get_channels(png, info);
        size_t rowBytes = png_get_rowbytes(png, info);
        // Rows start at zero because small samples are ORed in.
        std::vector<std::vector<png_byte>> rows(h, std::vector<png_byte>(rowBytes, 0));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                for (int c = 0; c < channels; ++c) {
                    unsigned value = sample(x, y, c);
                    // Sixteen-bit samples are two bytes, high byte first; smaller ones are packed
                    // from the top bit, so a 2-bit sample at index 3 has bit offset 6, byte 0,
                    // shift 8 - 2 - 6 = 0.
                    int at = x * channels + c;
                    if (kind.bitDepth == 16) {
                        rows[y][at * 2] = png_byte(value >> 8);
                        rows[y][at * 2 + 1] = png_byte(value);
                    } else {
                        int bit = at * kind.bitDepth;
                        rows[y][bit / 8] |= png_byte(value << (8 - kind.bitDepth - bit % 8));
                    }
                }
            }
        }
        std::vector<png_bytep> pointers;
        for (auto& row : rows) pointers.push_back(row.data());
        // libpng writes the rows whole and spreads them over the Adam7 passes itself when
        // interlacing is set.
        png_write_image(png, pointers.data());
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
    }

    testing_support::TempDir dir_;
};

TEST_P(ImageReaderTest, RowsMatchAWholeDecode) {
    const PngKind& kind = GetParam();
    std::filesystem::path file = dir_ / (std::string(kind.name) + ".png");
    Write(file, kind);
    int w = 0, h = 0, components = 0;
    // Asking stb_image for 0 components keeps the file's own count, the reference the reader must
    // match.
    unsigned char* expected = stbi_load(file.c_str(), &w, &h, &components, 0);
    ASSERT_TRUE(expected);
    std::vector<unsigned char> whole(expected, expected + static_cast<size_t>(w) * h * components);
    stbi_image_free(expected);

    ImageReader reader(rt::String(file.string()));
    ASSERT_TRUE(reader.Opened());
    EXPECT_EQ(reader.Width(), w);
    EXPECT_EQ(reader.Height(), h);
    // Fatal here, because the row buffer below is sized from the reader's values.
    ASSERT_EQ(reader.Components(), components);
    // In uneven bands, as a texture is filled.
    std::vector<unsigned char> rows(reader.RowBytes() * static_cast<size_t>(h));
    // Reads 11 rows in bands of 4, 4 and 3, so reading goes on across calls and the last band is
    // short.
    for (int y = 0; y < h; y += 4)
        ASSERT_TRUE(reader.ReadRows(rows.data() + reader.RowBytes() * static_cast<size_t>(y), std::min(4, h - y)));
    EXPECT_EQ(rows, whole);
    EXPECT_FALSE(reader.ReadRows(rows.data(), 1));  // no row after the last
}

// The kinds cover every colour type, depths from 1 to 16 bits, keyed transparency and both
// interlace modes; each test is named after its kind.
INSTANTIATE_TEST_SUITE_P(Kinds, ImageReaderTest,
                         testing::Values(PngKind{"grey1", PNG_COLOR_TYPE_GRAY, 1, false, false},
                                         PngKind{"grey4_keyed", PNG_COLOR_TYPE_GRAY, 4, true, false},
                                         PngKind{"grey16", PNG_COLOR_TYPE_GRAY, 16, false, false},
                                         PngKind{"grey_alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
                                         PngKind{"rgb_keyed16", PNG_COLOR_TYPE_RGB, 16, true, false},
                                         PngKind{"rgba", PNG_COLOR_TYPE_RGBA, 8, false, false},
                                         PngKind{"rgba16_interlaced", PNG_COLOR_TYPE_RGBA, 16, false, true},
                                         PngKind{"palette2", PNG_COLOR_TYPE_PALETTE, 2, false, false},
                                         PngKind{"palette_alpha_interlaced", PNG_COLOR_TYPE_PALETTE, 4, true, true}),
                         [](const testing::TestParamInfo<PngKind>& info) { return std::string(info.param.name); });

TEST_F(ImageTest, DecodedPixelsKeepTheFilesComponents) {
    // Data paths resolve under the temporary directory, so FixDataPath finds the file written
    // below.
    io::SetAppDir(rt::String(dir_.Path().string()));
    std::filesystem::create_directories(dir_ / "data" / "common");
    std::string png = (dir_ / "data" / "common" / "ga.png").string();
    // A grey picture with half alpha forced into a 32-bit RGBA file: the decode must report 4
    // components, not a grey count.
    ASSERT_EQ(std::system(("convert -size 3x2 xc:'rgba(10,10,10,0.5)' -colorspace Gray PNG32:" + png).c_str()), 0);
    std::optional<ImageData> image = LoadImageData(io::FixDataPath("common/ga.png"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(image->components, 4);
}

TEST_F(ImageTest, GreyPicturesAreStoredNarrower) {
    struct Case {
        const char* name;
        Rgba first, second;
        drvSurface::Storage stored;
    };
    // Premultiplied pixels decide: a clear pixel is grey whatever colour it was given.
    const Case cases[] = {
        {"glow", {255, 255, 255, 200}, {90, 10, 200, 0}, drvSurface::Storage::Intensity},
        {"shade", {255, 255, 255, 255}, {40, 40, 40, 255}, drvSurface::Storage::LuminanceAlpha},
        {"tinted", {255, 255, 255, 255}, {40, 40, 41, 255}, drvSurface::Storage::AsDecoded},
    };
    for (const Case& c : cases) {
        std::filesystem::path file = dir_ / (std::string(c.name) + ".png");
        WritePng(file, 2, 1, [&](int x, int) { return x == 0 ? c.first : c.second; });
        std::shared_ptr<drvSurface> surface = device_.LoadSurface(rt::String(file.string()));
        ASSERT_TRUE(surface) << c.name;
        EXPECT_EQ(surface->Stored(), c.stored) << c.name;
        // Whatever the storage, the reported format stays 4.
        EXPECT_EQ(surface->Format(), 4) << c.name;
        EXPECT_EQ(surface->Seq(), -1);  // no context yet: the texture waits for the first bind
    }
}

TEST_F(ImageTest, PixelsWrittenIntoAMemorySurfaceArePremultiplied) {
    std::shared_ptr<drvSurface> surface = device_.CreateSurface(2, 1);
    // As ARGB the first pixel is alpha 128 over (255, 128, 10), premultiplied to 255 x 128 / 255 =
    // 128, 128 x 128 / 255 = 64 and 10 x 128 / 255 = 5, stored R, G, B, A; alpha 0 zeroes the
    // second.
    const std::vector<std::uint32_t> pixels{0x80FF800A, 0x00C86432};
    device_.WritePixels2(*surface, pixels, 0, 0, 2, 1, 0, 2);
    const unsigned char* p = surface->Data();
    ASSERT_TRUE(p);
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]}),
              (std::vector<int>{128, 64, 5, 128, 0, 0, 0, 0}));
}

// Runs with no graphics device; BeginRender starts each test from the identity transform and an
// empty stack.
class MatrixTest : public testing::Test {
protected:
    void SetUp() override {
        SetGraphicsDevice(nullptr);
        BeginRender(640, 480);
    }
    void TearDown() override { EndRender(); }
    // Where the current transform takes (x, y).
    static std::pair<float, float> Apply(float x, float y) {
        const GraphicsContext& k = Context();
        // The affine transform applied as x' = a x + c y + tx, y' = b x + d y + ty.
        return {k.a * x + k.c * y + k.tx, k.b * x + k.d * y + k.ty};
    }
};

TEST_F(MatrixTest, RotationTurnsCounterClockwiseOnScreen) {
    // On a screen whose y grows downward, (1, 0) going to (0, -1) is a counter-clockwise quarter
    // turn.
    Rotate(90);
    auto [x, y] = Apply(1, 0);
    EXPECT_NEAR(x, 0, 1e-6);
    EXPECT_NEAR(y, -1, 1e-6);
    EXPECT_TRUE(Context().transformed);
}

TEST_F(MatrixTest, LaterTransformsApplyFirst) {
    Translate(100, 50);
    Scale(2, 3);
    // The scale acts on the point before the translation: (1, 1) becomes (2, 3), then (102, 53).
    auto [x, y] = Apply(1, 1);
    EXPECT_FLOAT_EQ(x, 102);
    EXPECT_FLOAT_EQ(y, 53);
    rt::Array<float> m = GetMatrix();
    // GetMatrix starts with a, b, c, d, tx, ty: 2, 0, 0, 3, 100, 50.
    EXPECT_EQ((std::vector<float>(m.begin(), m.begin() + 6)), (std::vector<float>{2, 0, 0, 3, 100, 50}));
}

TEST_F(MatrixTest, StackGrowsBeyondItsFirstCapacityAndBeginRenderEmptiesIt) {
    for (int i = 0; i < 40; ++i) {
        PushMatrix();
        Translate(1, 0);
    }
    // Each push saves six floats, so 40 pushes take the stack to 40 x 6 = 240.
    EXPECT_EQ(Context().stackTop, 240);
    // Push k saved tx = k - 1, so after 39 pops the one saved by the second push, tx = 1, is
    // current.
    for (int i = 0; i < 39; ++i) PopMatrix();
    EXPECT_FLOAT_EQ(Context().tx, 1);
    PopMatrix();
    EXPECT_FLOAT_EQ(Context().tx, 0);
    EXPECT_FALSE(Context().transformed);
    PopMatrix();  // an empty stack leaves the transform alone
    EXPECT_FLOAT_EQ(Context().a, 1);

    PushMatrix();
    Scale(3, 3);
    // BeginRender drops the pending push and scale, emptying the stack and resetting to the
    // identity.
    BeginRender(640, 480);
    EXPECT_EQ(Context().stackTop, 0);
    EXPECT_FLOAT_EQ(Context().a, 1);
}

}  // namespace
