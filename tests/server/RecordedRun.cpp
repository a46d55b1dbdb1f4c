#include "RecordedRun.h"

#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "Clients.h"
#include "GameRun.h"
#include "RunScripts.h"
#include "ServerProcess.h"
#include "replay/ReplayFile.h"

namespace servertest {

namespace {

RecordedRun Record() {
    testing_support::TempDir dir;
    testing_support::WriteFile(dir / "coins.script", testing_support::CoinsScript());
    testing_support::GameRun game =
        testing_support::RunGame({"--fixed-clock", "--start", "1", "--script", "coins.script", "--record",
                                  "run.orvreplay", "--frames", "480", "--score-server", "127.0.0.1:9"},
                                 dir.Path(), 120);
    RecordedRun run;
    if (std::filesystem::exists(dir / "run.orvreplay")) run.bytes = testing_support::ReadFile(dir / "run.orvreplay");
    replay::DecodedHeader header =
        replay::DecodeHeader(std::span(reinterpret_cast<const std::uint8_t*>(run.bytes.data()), run.bytes.size()));
    if (!header.header) {
        run.error = "the game recorded no readable run (" + header.error + "): " + game.output;
        return run;
    }
    char identity[24];
    std::snprintf(identity, sizeof identity, "%08d%09d", static_cast<int>(header.header->idA),
                  static_cast<int>(header.header->idB));
    run.identity = identity;
    run.score = header.header->score;
    return run;
}

}  // namespace

const RecordedRun& TheRecordedRun() {
    static const RecordedRun run = Record();
    return run;
}

std::string WithoutIdentity(const std::string& bytes) {
    std::vector<std::uint8_t> shared =
        replay::WithoutIdentity(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    return {shared.begin(), shared.end()};
}

std::string UploadRequest(const std::string& bytes) {
    return "POST /api/replays HTTP/1.0\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
           std::to_string(bytes.size()) + "\r\n\r\n" + bytes;
}

std::string UploadRun(int port, const std::string& bytes, const std::string& from) {
    return ExchangeFrom(from, port, UploadRequest(bytes));
}

}  // namespace servertest
