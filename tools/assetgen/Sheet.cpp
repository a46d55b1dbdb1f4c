// Sprite sheet geometry.
#include "Sheet.h"

namespace assetgen {

// The picture is as many frames wide as there are columns and tall enough for every frame,
// rounding the row count up: 49 frames in 7 columns give 7 rows.
Sheet::Sheet(std::string relPath, int frameW, int frameH, int frames, int columns)
    : path_(std::move(relPath)), fw_(frameW), fh_(frameH), frames_(frames), cols_(columns),
      canvas_(columns * frameW, ((frames + columns - 1) / columns) * frameH) {}

void Sheet::Put(int i, const Canvas& frame) { canvas_.Draw(frame, X(i), Y(i)); }

Canvas Sheet::Frame(int i) const { return canvas_.Crop(X(i), Y(i), fw_, fh_); }

}  // namespace assetgen
