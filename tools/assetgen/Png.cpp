// PNG output through stb_image_write, and contact sheets.
#include "Png.h"

#include <stb_image_write.h>

#include <stdexcept>

namespace assetgen {

void WritePng(const std::filesystem::path& path, const Canvas& canvas) {
    // The folder is created first, so nested paths such as icon/16.png can be written.
    std::filesystem::create_directories(path.parent_path());
    std::vector<uint8_t> rgba = canvas.Rgba8();
    // The stride is width * 4 bytes, unpadded, and a zero return from stb becomes an exception.
    if (!stbi_write_png(path.string().c_str(), canvas.Width(), canvas.Height(), 4, rgba.data(),
                        canvas.Width() * 4))
        throw std::runtime_error("cannot write " + path.string());
}

namespace {

// 3 x 5 digits, one row of 3 bits per line, top line first.
constexpr uint16_t kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};

void DrawNumber(Canvas& c, int x, int y, int n, int scale) {
    std::string s = std::to_string(n);
    for (char ch : s) {
        // n must not be negative, because each character indexes kDigits by its digit value.
        const uint16_t* d = kDigits[ch - '0'];
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                if (d[row] & (4 >> col)) c.PxRect(x + col * scale, y + row * scale, scale, scale, Hex(0x000000));
        x += 4 * scale;
    }
}

Canvas Scaled(const Canvas& src, float s) {
    // Scales below 1 resample through Resized. Larger ones repeat pixels by the integer part, so
    // 2.5 acts as 2.
    if (s < 1) return src.Resized(std::max(1, int(src.Width() * s)), std::max(1, int(src.Height() * s)));
    int k = int(s);
    Canvas out(src.Width() * k, src.Height() * k);
    for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x) out.Set(x, y, src.Get(x / k, y / k));
    return out;
}

}  // namespace

Canvas ContactSheet(const Sheet& sheet) {
    int fw = sheet.FrameW(), fh = sheet.FrameH();
    // For example, a 32-px particle sheet gets scale 3: cells of 102 x 111 in a 4 x 4 grid make a
    // 408 x 444 picture. The 1024-frame logo tiles stay at scale 1.
    float s = sheet.Frames() > 256 ? 1.0f : fw <= 40 ? 3.0f : fw <= 70 ? 2.0f : fw <= 300 ? 1.0f : 0.25f;
    int dw = std::max(1, int(fw * s)), dh = std::max(1, int(fh * s));
    int label = 9, pad = 3;
    // Long strips wrap after 16 frames so the picture stays viewable.
    int cols = sheet.Columns() <= 32 ? sheet.Columns() : 16, rows = (sheet.Frames() + cols - 1) / cols;
    int cw = dw + 2 * pad, ch = dh + 2 * pad + label;
    Canvas out(cols * cw, rows * ch);
    out.Fill(Hex(0xffffff));
    for (int i = 0; i < sheet.Frames(); ++i) {
        int x = (i % cols) * cw + pad, y = (i / cols) * ch + pad + label;
        for (int j = 0; j < dh; ++j)
            for (int k = 0; k < dw; ++k)
                out.Set(x + k, y + j, ((j / 8 + k / 8) % 2) ? Hex(0xb8b8c8) : Hex(0x9898a8));
        out.Draw(Scaled(sheet.Frame(i), s), x, y);
        Col box = Hex(0xff2060);
        out.PxRect(x - 1, y - 1, dw + 2, 1, box);
        out.PxRect(x - 1, y + dh, dw + 2, 1, box);
        out.PxRect(x - 1, y - 1, 1, dh + 2, box);
        out.PxRect(x + dw, y - 1, 1, dh + 2, box);
        // The 5-px-high number sits in the 9-px band above the frame's box, which is drawn one
        // pixel outside the frame.
        DrawNumber(out, x, y - label + 1, i, 1);
    }
    return out;
}

}  // namespace assetgen
