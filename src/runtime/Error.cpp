/*
 * Runtime error reporting and a debugger hook. voError quits on an empty message; otherwise
 * dbg_error prints the message to standard output and enters dbg_stop, which reads
 * single-character commands from standard input. QuietPrinting keeps a count that voPrint checks
 * before writing.
 */
#include "runtime/Error.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "sys/Platform.h"

namespace rt {

void voError(const String& message) {
    if (message.Length() == 0) sys::ExitProcess(0);
    dbg_error(message.ToAscii().c_str());
}

namespace {
// A count rather than a flag, so nested QuietPrinting objects keep printing silent until the last
// of them ends.
int quietPrinting = 0;
}  // namespace

QuietPrinting::QuietPrinting() { ++quietPrinting; }
QuietPrinting::~QuietPrinting() { --quietPrinting; }

void voPrint(const String& text) {
    if (quietPrinting > 0) return;
    std::string bytes = text.ToUtf8();
    bytes += '\n';
    std::fputs(bytes.c_str(), stdout);
    std::fflush(stdout);
}

void voDebugLog(const String& text) { voPrint(text); }

void dbg_print(const String& text) {
    std::string bytes = text.ToAscii();
    bytes += '\n';
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fflush(stderr);
}

String dbg_stacktrace() { return String(); }

void dbg_error(const char* message) {
    // When the debugger resumes, the message is printed again and the hook re-entered, so this
    // never returns.
    for (;;) {
        voPrint(String("Tavren Runtime Error : ") + String(message));
        voPrint(dbg_stacktrace());
        dbg_stop();
    }
}

void dbg_stop() {
    std::fputs("{{~~(null)~~}}\n", stderr);
    dbg_print(String());
    for (;;) {
        char line[256];
        // End of input, or a line too long for the buffer (no newline read), ends the process with
        // status 255.
        if (!std::fgets(line, sizeof line, stdin) || !std::strchr(line, '\n'))
            sys::ExitProcess(kErrorExitStatus);
        switch (line[0]) {
        case '?':
            continue;
        case '@':
            // No object of this program has a debug text of its own.
            dbg_print(std::strtoull(line + 1, nullptr, 16) == 0 ? String() : String("+Object\n"));
            continue;
        case 'e':
        case 'l':
        case 'r':
        case 's':
            return;
        case 'q':
            sys::ExitProcess(0);
        default:
            std::printf("????? %s ?????", line);
            sys::ExitProcess(kErrorExitStatus);
        }
    }
}

void sighandler(int signal) {
    switch (signal) {
    // Each case calls a noreturn function, so none of them falls through to the next.
    case SIGILL: dbg_error("Illegal instruction");
    case SIGFPE: dbg_error("Floating point exception");
    case SIGSEGV: dbg_error("Memory access violation");
    default: dbg_error("Unknown signal");
    }
}

}  // namespace rt
