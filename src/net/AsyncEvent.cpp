#include "net/AsyncEvent.h"

#include <algorithm>
#include <new>
#include <vector>

#include "runtime/Error.h"

namespace asyncevent {

namespace {

using SourceList = std::vector<std::shared_ptr<IAsyncEventSource>>;

// The sources outlive static destruction: a worker may still be blocked in a name lookup or a
// connect when the process ends, and neither may the exit wait for it nor may the objects it
// works on be freed under it.
SourceList& Sources() {
    alignas(SourceList) static unsigned char storage[sizeof(SourceList)];
    static SourceList& sources = *new (storage) SourceList();
    return sources;
}

// The source being serviced; null between services.
IAsyncEventSource* _current = nullptr;

}  // namespace

void AddAsyncEventSource(std::shared_ptr<IAsyncEventSource> source) {
    SourceList& sources = Sources();
    if (std::find(sources.begin(), sources.end(), source) != sources.end())
        rt::voError("Async event source is already active");
    sources.push_back(std::move(source));
}

void RemoveAsyncEventSource(const IAsyncEventSource* source) {
    if (source == _current) _current = nullptr;
    std::erase_if(Sources(), [source](const auto& entry) { return entry.get() == source; });
}

void UpdateAsyncEvents() {
    if (_current) return;
    SourceList& sources = Sources();
    size_t i = 0;
    while (i < sources.size()) {
        // The local reference keeps a source alive while it removes itself.
        std::shared_ptr<IAsyncEventSource> source = sources[i];
        _current = source.get();
        source->UpdateAsyncEvents();
        if (_current) ++i;
    }
    _current = nullptr;
}

int CountAsyncEventSources() { return static_cast<int>(Sources().size()); }

}  // namespace asyncevent
