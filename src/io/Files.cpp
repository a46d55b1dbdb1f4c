#include "io/Files.h"

#include "sys/Platform.h"

namespace io {

namespace {
std::optional<rt::String> appDir;
}

const rt::String& AppDir() {
    if (!appDir) {
        rt::String path = rt::String::FromUtf8(sys::ExecutablePath());
        int slash = path.FindLast("/");
        appDir = slash >= 0 ? path.Slice(0, slash) : rt::String();
    }
    return *appDir;
}

void SetAppDir(const rt::String& dir) { appDir = dir; }

rt::String PathToFilePath(const rt::String& path) {
    if (!path.StartsWith("tavren:")) return path;
    if (path.StartsWith("tavren://data/")) return AppDir() + "/data/" + path.Slice(14);
    if (path.StartsWith("tavren://internal/")) return AppDir() + "/internal/" + path.Slice(18);
    if (path.StartsWith("tavren://external/")) return AppDir() + "/external/" + path.Slice(18);
    return rt::String();
}

rt::String FixDataPath(const rt::String& path) {
    int scheme = path.Find(":/");
    if (scheme >= 0 && path.Find("/") == scheme + 1) return path;
    if (path.StartsWith("./") || path.StartsWith("/")) return path;
    return rt::String("tavren://data/") + path;
}

FileHandle OpenFile(const rt::String& path, const char* mode) {
    rt::String file = PathToFilePath(path);
    if (file.Length() == 0) return nullptr;
    return FileHandle(std::fopen(file.ToUtf8().c_str(), mode));
}

std::optional<std::vector<unsigned char>> LoadData(const rt::String& path) {
    FileHandle file = OpenFile(path, "rb");
    if (!file) return std::nullopt;
    std::vector<unsigned char> bytes;
    unsigned char block[4096];
    for (;;) {
        size_t n = std::fread(block, 1, sizeof block, file.get());
        bytes.insert(bytes.end(), block, block + n);
        if (n < sizeof block) break;
    }
    return bytes;
}

rt::String LoadString(const rt::String& path) {
    FileHandle file = OpenFile(path, "rb");
    return file ? rt::String::Load(file.get()) : rt::String();
}

int SaveState(const rt::String& text) { return sys::ReplaceFileAtomically(kStateFile, text.ToUtf8()); }

rt::String LoadState() { return LoadString(kStateFile); }

}  // namespace io
