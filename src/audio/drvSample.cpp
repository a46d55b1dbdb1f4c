/*
 * Queues a sample's buffer for deletion by the device owning the list.
 */
#include "audio/drvSample.h"

namespace audio {

void drvSample::Discard() {
    if (buffer == 0) return;
    if (std::shared_ptr<DiscardList> list = discarded_.lock()) list->push_back(buffer);
    buffer = 0;
}

}  // namespace audio
