#include "render/Screenshot.h"

#include <GL/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <vector>

namespace graphics {

bool SaveScreenshot(const std::string& file, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    size_t row = static_cast<size_t>(width) * 3;
    std::vector<unsigned char> pixels(row * static_cast<size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // OpenGL's rows run bottom to top; PNG's top to bottom.
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(pixels.begin() + static_cast<long>(row) * y, pixels.begin() + static_cast<long>(row) * (y + 1),
                         pixels.begin() + static_cast<long>(row) * (height - 1 - y));
    return stbi_write_png(file.c_str(), width, height, 3, pixels.data(), static_cast<int>(row)) != 0;
}

}  // namespace graphics
