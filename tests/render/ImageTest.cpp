// Images cut into frames, their flags and handles, the pixel copy kept by surfaces, and the
// transform of the drawing interface. No window: surfaces keep their pixels until a context exists.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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

class ImageTest : public testing::Test {
protected:
    void SetUp() override { SetGraphicsDevice(&device_); }
    void TearDown() override { SetGraphicsDevice(nullptr); }

    // A solid image file of the given size, addressed by its absolute path.
    rt::String Picture(const char* name, int w, int h) {
        std::filesystem::path file = dir_ / name;
        WritePng(file, w, h, [](int, int) { return Rgba{10, 20, 30, 255}; });
        return rt::String(file.string());
    }

    testing_support::TempDir dir_;
    drvGraphics device_{640, 480};
};

TEST_F(ImageTest, GridFramesRunLeftToRightThenDown) {
    std::shared_ptr<Image> image = LoadImage(Picture("grid.png", 128, 192), 64, 64, 6, Image::CenterHandle);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->FrameCount(), 6);
    const int expected[6][2] = {{0, 0}, {64, 0}, {0, 64}, {64, 64}, {0, 128}, {64, 128}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(image->GetFrame(i).x, expected[i][0]) << i;
        EXPECT_EQ(image->GetFrame(i).y, expected[i][1]) << i;
    }
    EXPECT_FLOAT_EQ(image->HandleX(), 32);
    EXPECT_FLOAT_EQ(image->HandleY(), 32);
    EXPECT_EQ(image->Flags(), 0);  // the centre bit is not kept
}

void LoadAndDie(const rt::String& path, int frames) {
    std::freopen("/dev/null", "r", stdin);  // no debugger answers: the error ends the process
    dup2(STDERR_FILENO, STDOUT_FILENO);     // runtime errors are reported on standard output
    LoadImage(path, 64, 64, frames, 0);
}

TEST_F(ImageTest, GridThatDoesNotFitIsARuntimeError) {
    rt::String path = Picture("grid.png", 128, 192);
    EXPECT_EXIT(LoadAndDie(path, 7), testing::ExitedWithCode(255),
                "Tavren Runtime Error : Image frame outside surface");
    rt::String narrow = Picture("narrow.png", 32, 192);
    EXPECT_EXIT(LoadAndDie(narrow, 1), testing::ExitedWithCode(255), "Image frame outside surface");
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
    std::shared_ptr<Image> strip = LoadImage(Picture("strip.png", 102, 20), 3, Image::PadX | Image::CenterHandle);
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->Width(), 32);
    EXPECT_EQ(strip->Height(), 20);
    EXPECT_EQ(strip->GetFrame(1).x, 35);
    EXPECT_EQ(strip->GetFrame(1).y, 0);
    EXPECT_FLOAT_EQ(strip->HandleX(), 16);  // from the padded size
    EXPECT_EQ(strip->Flags(), Image::PadX);

    std::shared_ptr<Image> both = LoadImage(Picture("both.png", 34, 34), 34, 34, 1, Image::PadX | Image::PadY);
    EXPECT_EQ(both->GetFrame(0).y, 1);
    EXPECT_EQ(both->Height(), 32);
}

TEST_F(ImageTest, OnlyAnUnpaddedSingleFrameCoversTheWholeSurface) {
    rt::String path = Picture("whole.png", 40, 30);
    EXPECT_TRUE(LoadImage(path, 1, 0)->Flags() & Image::WholeSurface);
    EXPECT_TRUE(LoadImage(path, 40, 30, 1, 0)->Flags() & Image::WholeSurface);
    EXPECT_FALSE(LoadImage(path, 1, Image::PadX)->Flags() & Image::WholeSurface);
    EXPECT_FALSE(LoadImage(path, 20, 30, 1, 0)->Flags() & Image::WholeSurface);
}

TEST_F(ImageTest, MissingOrDamagedFilesGiveNoImage) {
    EXPECT_FALSE(LoadImage(rt::String((dir_ / "missing.png").string()), 1, 0));
    testing_support::WriteFile(dir_ / "damaged.png", "\x89PNG\r\n\x1a\nnot really a picture");
    EXPECT_FALSE(LoadImage(rt::String((dir_ / "damaged.png").string()), 16, 16, 1, 0));
    EXPECT_FALSE(LoadImage(Picture("zero.png", 8, 8), 0, 0));
}

TEST_F(ImageTest, DecodedPixelsKeepTheFilesComponents) {
    io::SetAppDir(rt::String(dir_.Path().string()));
    std::filesystem::create_directories(dir_ / "data" / "common");
    std::string png = (dir_ / "data" / "common" / "ga.png").string();
    ASSERT_EQ(std::system(("convert -size 3x2 xc:'rgba(10,10,10,0.5)' -colorspace Gray PNG32:" + png).c_str()), 0);
    std::optional<ImageData> image = LoadImageData(io::FixDataPath("common/ga.png"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(image->components, 4);
}

TEST_F(ImageTest, PixelCopiesArePremultiplied) {
    std::filesystem::path rgba = dir_ / "rgba.png";
    WritePng(rgba, 2, 1, [](int x, int) { return x == 0 ? Rgba{255, 128, 10, 128} : Rgba{200, 100, 50, 0}; });
    std::shared_ptr<drvSurface> surface = device_.LoadSurface(rt::String(rgba.string()));
    ASSERT_TRUE(surface);
    ASSERT_EQ(surface->Format(), 4);
    const unsigned char* p = surface->Data();
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]}),
              (std::vector<int>{128, 64, 5, 128, 0, 0, 0, 0}));
    EXPECT_EQ(surface->Seq(), -1);  // no context yet: the texture waits for the first bind

    std::filesystem::path grey = dir_ / "grey.png";
    const unsigned char greyAlpha[] = {200, 51, 90, 255};
    ASSERT_TRUE(stbi_write_png(grey.c_str(), 2, 1, 2, greyAlpha, 4));
    surface = device_.LoadSurface(rt::String(grey.string()));
    ASSERT_EQ(surface->Format(), 2);
    p = surface->Data();
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{40, 51, 90, 255}));
}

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
        return {k.a * x + k.c * y + k.tx, k.b * x + k.d * y + k.ty};
    }
};

TEST_F(MatrixTest, RotationTurnsCounterClockwiseOnScreen) {
    Rotate(90);
    auto [x, y] = Apply(1, 0);
    EXPECT_NEAR(x, 0, 1e-6);
    EXPECT_NEAR(y, -1, 1e-6);
    EXPECT_TRUE(Context().transformed);
}

TEST_F(MatrixTest, LaterTransformsApplyFirst) {
    Translate(100, 50);
    Scale(2, 3);
    auto [x, y] = Apply(1, 1);
    EXPECT_FLOAT_EQ(x, 102);
    EXPECT_FLOAT_EQ(y, 53);
    rt::Array<float> m = GetMatrix();
    EXPECT_EQ((std::vector<float>(m.begin(), m.begin() + 6)), (std::vector<float>{2, 0, 0, 3, 100, 50}));
}

TEST_F(MatrixTest, StackGrowsBeyondItsFirstCapacityAndBeginRenderEmptiesIt) {
    for (int i = 0; i < 40; ++i) {
        PushMatrix();
        Translate(1, 0);
    }
    EXPECT_EQ(Context().stackTop, 240);
    for (int i = 0; i < 39; ++i) PopMatrix();
    EXPECT_FLOAT_EQ(Context().tx, 1);
    PopMatrix();
    EXPECT_FLOAT_EQ(Context().tx, 0);
    EXPECT_FALSE(Context().transformed);
    PopMatrix();  // an empty stack leaves the transform alone
    EXPECT_FLOAT_EQ(Context().a, 1);

    PushMatrix();
    Scale(3, 3);
    BeginRender(640, 480);
    EXPECT_EQ(Context().stackTop, 0);
    EXPECT_FLOAT_EQ(Context().a, 1);
}

}  // namespace
