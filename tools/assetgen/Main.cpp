// The asset generator: writes the game's whole data folder (pictures, font sheets, sound effects
// and the tune), the same bytes on every run.
//
//   orvanel_assetgen DATA_DIR [--contact-sheet DIR]
//
// With --contact-sheet it also writes, for every sheet, a picture of all its frames boxed and
// numbered, for looking the art over.
#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Assets.h"
#include "Fonts.h"
#include "Png.h"

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

int Usage() {
    std::fprintf(stderr, "usage: orvanel_assetgen DATA_DIR [--contact-sheet DIR]\n");
    return 2;
}

// Runs the jobs on a few threads; the output of each job depends only on the job itself.
void RunAll(const std::vector<std::function<void()>>& jobs) {
    std::atomic<size_t> next{0};
    std::mutex errorLock;
    std::string error;
    auto worker = [&] {
        for (size_t i; (i = next++) < jobs.size();) {
            try {
                jobs[i]();
            } catch (const std::exception& e) {
                std::lock_guard<std::mutex> g(errorLock);
                error = e.what();
            }
        }
    };
    unsigned n = std::max(2u, std::min(4u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < n; ++i) threads.emplace_back(worker);
    for (auto& t : threads) t.join();
    if (!error.empty()) throw std::runtime_error(error);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) return Usage();
    fs::path data = argv[1];
    fs::path contact;
    if (argc == 4) {
        if (std::string(argv[2]) != "--contact-sheet") return Usage();
        contact = argv[3];
    }
    try {
        fs::create_directories(data);  // fail at once on an unusable folder, before the work
        // The build found these fonts when it was configured (fontconfig or ORV_FONT_DIR).
        TrueType sans(ORV_FONT_SANS);
        TrueType serif(ORV_FONT_SERIF);
        TrueType mono(ORV_FONT_MONO);

        auto sheet = [&](std::function<Sheet()> make) {
            return [&, make] {
                Sheet s = make();
                WritePng(data / s.Path(), s.Pixels());
                if (contact.empty()) return;
                // Named after the picture; the icon sizes (icon/16.png ...) keep their folder's name.
                fs::path rel = s.Path();
                std::string name = rel.stem().string();
                if (rel.parent_path() == "icon") name = "icon-" + name;
                WritePng(contact / (name + ".png"), ContactSheet(s));
                if (name == "YORVLogo") {  // the loading screen also cuts it into 32 x 32 tiles
                    Sheet tiles(s.Path(), 32, 32, 1024, 32);
                    tiles.Pixels().Draw(s.Pixels(), 0, 0);
                    WritePng(contact / (name + "-tiles.png"), ContactSheet(tiles));
                }
            };
        };
        std::vector<std::function<void()>> jobs = {
            [&] { WriteMusic(data); },
            sheet([&] { return MakeMenuBackdrop(); }),
            sheet([&] { return MakeLogo(sans); }),
            sheet([&] { return MakeTitle(serif); }),
            sheet([&] { return MakeTextFont(sans); }),
            sheet([&] { return MakeDefaultFont(mono); }),
            sheet([&] { return MakeGameSprites(); }),
            sheet([&] { return MakeIcons(sans); }),
            sheet([&] { return MakeRings(); }),
            sheet([&] { return MakeScoreboard(); }),
            sheet([&] { return MakeOptionIcons(sans); }),
            sheet([&] { return MakeButtons(); }),
            [&] { WriteSoundEffects(data); },
        };
        for (int kind = 0; kind < 5; ++kind) jobs.push_back(sheet([kind] { return MakeParticleSheet(kind); }));
        for (int size : kAppIconSizes) jobs.push_back(sheet([size] { return MakeAppIcon(size); }));
        RunAll(jobs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvanel_assetgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
