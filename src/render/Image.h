// A loaded picture divided into frames, with the handle that is placed at the drawing position.
#pragma once

#include <memory>
#include <vector>

#include "render/drvSurface.h"

namespace graphics {

class Image {
public:
    enum Flag { CenterHandle = 1, PadX = 2, PadY = 4, WholeSurface = 0x10000 };
    struct Frame {
        int x, y;  // top-left corner in the surface
    };
    static int DefaultFlags;

    // A horizontal strip of frameCount frames of equal width.
    void Init(std::shared_ptr<drvSurface> surface, int frameCount, int flags);
    // frameCount frames of the given size, cut left to right, then top to bottom, from the source
    // rectangle (srcX, srcY, srcW, srcH) starting at (x, y).
    void Init2(std::shared_ptr<drvSurface> surface, int x, int y, int frameWidth, int frameHeight, int frameCount,
               int flags, std::shared_ptr<Image> source, int srcX, int srcY, int srcW, int srcH);
    // Whether Init2 finds room for every frame in a source of srcW x srcH.
    static bool FramesFit(int x, int y, int frameWidth, int frameHeight, int frameCount, int srcW, int srcH);
    void SetHandle(float x, float y);
    void ApplyFlags(int flags);

    const std::shared_ptr<drvSurface>& Surface() const { return surface_; }
    int Width() const { return frameWidth_; }
    int Height() const { return frameHeight_; }
    int FrameCount() const { return static_cast<int>(frames_.size()); }
    const Frame& GetFrame(int index) const { return frames_[static_cast<size_t>(index)]; }
    int Flags() const { return flags_; }
    float HandleX() const { return handleX_; }
    float HandleY() const { return handleY_; }

private:
    void RequireUninitialized() const;

    std::shared_ptr<drvSurface> surface_;
    int frameWidth_ = 0, frameHeight_ = 0;
    std::vector<Frame> frames_;
    int flags_ = 0;
    float handleX_ = 0, handleY_ = 0;
    std::shared_ptr<Image> sourceImage_;  // the image whose surface this one shares
};

}  // namespace graphics
