// Runtime errors and diagnostics. A runtime error prints one message and ends the process; the
// empty message is the normal quit. Standard output carries the messages, standard error the
// line protocol of an attached debugger.
#pragma once

#include "runtime/String.h"

namespace rt {

// Exit status of a runtime error (-1 as the C runtime reports it).
constexpr int kErrorExitStatus = 255;

// Empty message: exit at once with status 0. Otherwise report the message and stop.
[[noreturn]] void voError(const String& message);
// Writes text as UTF-8 and a line feed to standard output, then flushes.
void voPrint(const String& text);
// While one exists, voPrint writes nothing: a verification plays a run again and prints only its
// verdict.
class QuietPrinting {
public:
    QuietPrinting();
    ~QuietPrinting();
    QuietPrinting(const QuietPrinting&) = delete;
    QuietPrinting& operator=(const QuietPrinting&) = delete;
};
void voDebugLog(const String& text);

[[noreturn]] void dbg_error(const char* message);
// Writes the low byte of each unit and a line feed to standard error, then flushes.
void dbg_print(const String& text);
String dbg_stacktrace();
// The debugger hook: returns when the debugger asks to resume, otherwise ends the process.
void dbg_stop();
[[noreturn]] void sighandler(int signal);

}  // namespace rt
