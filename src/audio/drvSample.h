// A loaded sound: one OpenAL buffer holding the whole decoded sound.
#pragma once

#include <AL/al.h>

#include <memory>
#include <vector>

namespace audio {

// Buffer names whose deletion is pending until no source holds them any more.
using DiscardList = std::vector<ALuint>;

class drvSample {
public:
    drvSample(ALuint buffer, std::weak_ptr<DiscardList> discarded)
        : buffer(buffer), discarded_(std::move(discarded)) {}
    ~drvSample() { Discard(); }
    drvSample(const drvSample&) = delete;
    drvSample& operator=(const drvSample&) = delete;

    // Hands the buffer to the device for deletion; a source may still be playing it.
    void Discard();

    ALuint buffer;  // 0 = none

private:
    // Owned by the device; a sample that outlives its device simply forgets its buffer.
    std::weak_ptr<DiscardList> discarded_;
};

}  // namespace audio
