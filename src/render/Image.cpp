#include "render/Image.h"

#include "runtime/Error.h"

namespace graphics {

int Image::DefaultFlags = 0;

void Image::RequireUninitialized() const {
    if (surface_) rt::voError("Image already initialized");
}

void Image::Init(std::shared_ptr<drvSurface> surface, int frameCount, int flags) {
    RequireUninitialized();
    surface_ = std::move(surface);
    frameWidth_ = surface_->Width() / frameCount;
    frameHeight_ = surface_->Height();
    frames_.clear();
    for (int i = 0; i < frameCount; ++i) frames_.push_back({i * frameWidth_, 0});
    ApplyFlags(flags);
}

bool Image::FramesFit(int x, int y, int frameWidth, int frameHeight, int frameCount, int srcW, int srcH) {
    if (frameCount > 0 && frameWidth > srcW) return false;
    // The frames run left to right, then on in the next row of frames.
    for (int i = 0, ix = x, iy = y; i < frameCount; ++i, ix += frameWidth) {
        if (ix + frameWidth > srcW) {
            ix = 0;
            iy += frameHeight;
        }
        if (iy + frameHeight > srcH) return false;
    }
    return true;
}

void Image::Init2(std::shared_ptr<drvSurface> surface, int x, int y, int frameWidth, int frameHeight,
                  int frameCount, int flags, std::shared_ptr<Image> source, int srcX, int srcY, int srcW, int srcH) {
    RequireUninitialized();
    if (!FramesFit(x, y, frameWidth, frameHeight, frameCount, srcW, srcH)) rt::voError("Image frame outside surface");
    surface_ = std::move(surface);
    sourceImage_ = std::move(source);
    frameWidth_ = frameWidth;
    frameHeight_ = frameHeight;
    frames_.clear();
    int ix = x, iy = y;
    for (int i = 0; i < frameCount; ++i) {
        if (ix + frameWidth_ > srcW) {
            ix = 0;
            iy += frameHeight_;
        }
        frames_.push_back({srcX + ix, srcY + iy});
        ix += frameWidth_;
    }
    ApplyFlags(flags);
}

void Image::SetHandle(float x, float y) {
    handleX_ = x;
    handleY_ = y;
    flags_ &= ~CenterHandle;
}

void Image::ApplyFlags(int flags) {
    flags_ = flags;
    if (flags_ & PadX) {
        for (Frame& frame : frames_) frame.x += 1;
        frameWidth_ -= 2;
    }
    if (flags_ & PadY) {
        for (Frame& frame : frames_) frame.y += 1;
        frameHeight_ -= 2;
    }
    if (flags_ & CenterHandle) {
        flags_ &= ~CenterHandle;
        handleX_ = static_cast<float>(frameWidth_) * 0.5f;
        handleY_ = static_cast<float>(frameHeight_) * 0.5f;
    }
    if (frames_.size() == 1 && frames_[0].x == 0 && frames_[0].y == 0 && frameWidth_ == surface_->Width() &&
        frameHeight_ == surface_->Height())
        flags_ |= WholeSurface;
}

}  // namespace graphics
