/*
 * Reads the optional gamepad mapping file under type and size checks, then hands its text and then
 * SDL_GAMECONTROLLERCONFIG to GLFW, in that order. ReadMappingFile names why a present file was
 * rejected through problem, while a missing file yields empty text and no problem.
 */
#include "host/glfw/GamepadMappings.h"

#include <GLFW/glfw3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "io/Files.h"

namespace host {

std::string ReadMappingFile(const std::string& path, std::string& problem) {
    problem.clear();
    std::error_code error;
    std::filesystem::file_status status = std::filesystem::status(path, error);
    // status reports through error instead of throwing; not_found means there is no file, which is
    // not a fault.
    if (status.type() == std::filesystem::file_type::not_found) return {};
    if (status.type() != std::filesystem::file_type::regular) {
        problem = "not a regular file";
        return {};
    }
    std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kMaxMappingFileBytes) {
        // A size query error takes precedence over the size message.
        problem = error ? error.message() : "larger than " + std::to_string(kMaxMappingFileBytes) + " bytes";
        return {};
    }
    std::ifstream file(path, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // Reading to the end sets only eofbit, so a stream that is neither good nor at eof failed
    // partway.
    if (!file.good() && !file.eof()) {
        problem = "cannot be read";
        return {};
    }
    // Bounded again: the file may have grown since it was measured.
    if (text.size() > kMaxMappingFileBytes) {
        problem = "larger than " + std::to_string(kMaxMappingFileBytes) + " bytes";
        return {};
    }
    return text;
}

void LoadGamepadMappings() {
    rt::String dataPath = io::FixDataPath(rt::String::FromUtf8("gamecontrollerdb.txt"));
    std::string problem;
    std::string text = ReadMappingFile(io::PathToFilePath(dataPath).ToUtf8(), problem);
    // Only a present but unusable file is reported; a missing one leaves problem empty.
    if (!problem.empty()) io::ReportDataFile(dataPath, problem);
    // GLFW skips lines it cannot parse (naming them through its error callback) and keeps the rest.
    if (!text.empty()) glfwUpdateGamepadMappings(text.c_str());
    // An unset or empty variable is skipped.
    if (const char* variable = std::getenv("SDL_GAMECONTROLLERCONFIG"); variable && *variable)
        glfwUpdateGamepadMappings(variable);
}

}  // namespace host
