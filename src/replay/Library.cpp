/*
 * Keeps finished runs as replay files in a folder beside the state file. Each run becomes a new
 * numbered last-run file, after which the oldest beyond kLastRunsKept are removed. The run also
 * replaces a difficulty's best file when its score beats the kept one's. Files are written by
 * atomic replacement, and kept files are judged only by whether their header decodes: damaged ones
 * are reported once and passed over.
 */
#include "replay/Library.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "io/Files.h"
#include "replay/ReplayFile.h"
#include "sys/Platform.h"

namespace replay {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kExtension = ".orvreplay";
constexpr std::string_view kRunPrefix = "run-";

// A view of the same bytes, valid only while they are.
std::string_view AsText(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// One line per damaged file, however often it is looked at.
void ReportDamaged(const fs::path& file, const std::string& problem) {
    // Lives for the whole process, so each path is reported at most once per process.
    static std::set<std::string> reported;
    if (reported.insert(file.string()).second)
        std::fprintf(stderr, "orvanel: ignoring the replay %s: %s\n", file.c_str(), problem.c_str());
}

// The header of a kept run; nothing when there is none or it is damaged (reported).
std::optional<Header> ReadHeader(const fs::path& file) {
    sys::FileRead read = sys::ReadRegularFile(file.string(), Limits{}.fileBytes);
    // A missing file is normal and stays silent; a refused one is reported.
    if (read.result == sys::FileRead::Result::Missing) return std::nullopt;
    if (read.result == sys::FileRead::Result::Refused) {
        ReportDamaged(file, read.problem);
        return std::nullopt;
    }
    DecodedHeader decoded =
        DecodeHeader({reinterpret_cast<const std::uint8_t*>(read.bytes.data()), read.bytes.size()});
    // Only the header is decoded, so a file with a good header counts as kept whatever its body
    // holds.
    if (!decoded.header) ReportDamaged(file, decoded.error);
    return decoded.header;
}

bool Write(const fs::path& file, std::string_view bytes) {
    // A link planted in the folder is replaced, never written through; runs are the player's own.
    sys::FileWrite write = sys::ReplaceFileAtomically(file.string(), bytes, sys::LinkAtPath::Replace);
    if (write.status != 0) std::fprintf(stderr, "orvanel: cannot keep the replay %s: %s\n", file.c_str(), write.problem.c_str());
    return write.status == 0;
}

// The number N of a last run's file "run-N.orvreplay"; nothing for any other name.
std::optional<unsigned long> RunNumber(const std::string& name) {
    // "run-000012.orvreplay" gives 12, while "run-.orvreplay" and "run-12a.orvreplay" give
    // nothing. The prefix ends in '-' and the extension starts with '.', so a name passing both
    // checks has at least 14 characters and the length below is never negative.
    if (!name.starts_with(kRunPrefix) || !name.ends_with(kExtension)) return std::nullopt;
    std::string digits = name.substr(kRunPrefix.size(), name.size() - kRunPrefix.size() - kExtension.size());
    // At most nine digits keeps the value below 10^9, so std::stoul fits it even in a 32-bit
    // unsigned long and cannot throw.
    bool number = !digits.empty() && digits.size() <= 9 &&
                  std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    return number ? std::optional(std::stoul(digits)) : std::nullopt;
}

// The last runs' files with their numbers, the newest first.
std::vector<std::pair<unsigned long, fs::path>> RunFiles(const fs::path& folder) {
    std::vector<std::pair<unsigned long, fs::path>> runs;
    std::error_code error;
    // Any directory error ends the scan quietly, so a missing folder yields no runs.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        std::optional<unsigned long> number = RunNumber(entry->path().filename().string());
        if (number && entry->is_regular_file(error)) runs.emplace_back(*number, entry->path());
    }
    // Ordered by number, not by file time.
    std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    return runs;
}

void KeepLastRun(const fs::path& folder, std::string_view bytes) {
    auto runs = RunFiles(folder);
    // With runs 3 and 7 present the next is 8, written as "run-000008.orvreplay".
    unsigned long next = runs.empty() ? 1 : runs.front().first + 1;
    char name[48];
    std::snprintf(name, sizeof name, "run-%06lu.orvreplay", next);
    // The old runs go only once the new one is safe.
    if (!Write(folder / name, bytes)) return;
    std::error_code error;
    // runs does not hold the new file, so keeping its first kLastRunsKept - 1 entries leaves
    // kLastRunsKept files in all; failed removals are ignored.
    for (size_t i = kLastRunsKept - 1; i < runs.size(); ++i) fs::remove(runs[i].second, error);
}

bool KeepBest(int difficulty, int score, std::string_view bytes) {
    // Only difficulties 1 to 3 and positive scores have a best file.
    if (difficulty < 1 || difficulty > 3 || score <= 0) return false;
    fs::path file = BestRunFile(difficulty);
    std::optional<Header> kept = ReadHeader(file);
    // A tie keeps the older run; a missing or damaged best file is simply replaced.
    if (kept && score <= kept->score) return false;
    return Write(file, bytes);
}

}  // namespace

fs::path ReplaysFolder() {
    fs::path record(io::StateFile());
    // A state file under the old name shares its folder with "replays"; any other gets its own
    // folder, so "save.dat" gives "save.dat.replays".
    if (record.filename() == fs::path(io::kOldStateFile).filename()) return record.parent_path() / "replays";
    return record.parent_path() / (record.filename().string() + ".replays");
}

fs::path BestRunFile(int difficulty) {
    return ReplaysFolder() / ("best-" + std::to_string(difficulty) + std::string(kExtension));
}

bool Keep(std::span<const std::uint8_t> bytes, int difficulty, int score) {
    if (bytes.empty()) return false;
    fs::path folder = ReplaysFolder();
    // The folder is created for the owner only; without it neither file can be written.
    std::string problem = sys::MakeFolders(folder.string(), 0700);
    if (!problem.empty()) {
        std::fprintf(stderr, "orvanel: cannot keep the run: %s\n", problem.c_str());
        return false;
    }
    // The result tells only whether a new best was kept; the last-run write reports its own
    // failure.
    KeepLastRun(folder, AsText(bytes));
    return KeepBest(difficulty, score, AsText(bytes));
}

std::optional<fs::path> BestRun(int difficulty) {
    if (difficulty < 1 || difficulty > 3) return std::nullopt;
    fs::path file = BestRunFile(difficulty);
    // Offered only when its header decodes.
    return ReadHeader(file) ? std::optional(file) : std::nullopt;
}

std::vector<fs::path> LastRuns() {
    std::vector<fs::path> last;
    for (const auto& [number, file] : RunFiles(ReplaysFolder())) {
        // Damaged files are skipped without taking a place, so up to kLastRunsKept readable runs
        // come back, newest first.
        if (last.size() == kLastRunsKept) break;
        if (ReadHeader(file)) last.push_back(file);
    }
    return last;
}

}  // namespace replay
