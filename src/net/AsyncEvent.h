// The registry of asynchronous event sources. The game polls it once per update, on the main
// thread; each source then delivers the completions its worker threads have finished.
#pragma once

#include <memory>

namespace asyncevent {

class IAsyncEventSource {
public:
    virtual ~IAsyncEventSource() = default;
    virtual void UpdateAsyncEvents() = 0;
};

// Registers a source; registering one twice is a runtime error.
void AddAsyncEventSource(std::shared_ptr<IAsyncEventSource> source);
// Unregisters a source. A source may remove itself while it is being serviced.
void RemoveAsyncEventSource(const IAsyncEventSource* source);
// Services every source in order. Does nothing when called from inside a source's service.
void UpdateAsyncEvents();
int CountAsyncEventSources();

}  // namespace asyncevent
