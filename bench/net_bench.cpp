// The network layer's share of a frame: the poll of asynchronous events with idle sockets
// registered, and the receive state machine over a typical score-server answer.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "net/AsyncEvent.h"
#include "net/HttpResponseReader.h"
#include "net/Socket.h"

namespace {

// One pass over N open sockets with nothing in flight: what every update pays.
void BM_PollIdleSockets(benchmark::State& state) {
    std::vector<std::shared_ptr<net::Socket>> sockets;
    for (int i = 0; i < state.range(0); ++i) sockets.push_back(net::Socket::New("stream"));
    for (auto _ : state) asyncevent::UpdateAsyncEvents();
    for (auto& socket : sockets) socket->Close();
    asyncevent::UpdateAsyncEvents();
}
BENCHMARK(BM_PollIdleSockets)->Arg(0)->Arg(1)->Arg(10);

// Status line, headers and a 64-entry score answer arriving in one receive.
void BM_ReadScoreAnswer(benchmark::State& state) {
    std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 900\r\n\r\nOnlineScores";
    for (int i = 1; i < 64; ++i) answer += "{Player" + std::to_string(i) + "{" + std::to_string(i * 1000);
    net::DataBuffer buffer(16384);
    for (auto _ : state) {
        net::HttpResponseReader reader(buffer);
        std::memcpy(buffer.Data(), answer.data(), answer.size());
        net::HttpResponseReader::Next next = reader.OnReceived(0, static_cast<int>(answer.size()));
        reader.OnReceived(next.offset, 0);
        benchmark::DoNotOptimize(reader.Text());
    }
}
BENCHMARK(BM_ReadScoreAnswer);

}  // namespace

BENCHMARK_MAIN();
