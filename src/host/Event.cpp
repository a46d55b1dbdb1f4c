#include "host/Event.h"

namespace host {

int KeyToChar(int code) {
    switch (code) {
    case 8:
    case 9:
    case 13:
    case 27:
        return code;
    case 46:
        return 127;
    default:
        // Page keys, End, Home, the arrows and Insert: characters above the Unicode range's
        // 16-bit part, so text entry can tell them from typed text.
        if ((code >= 33 && code <= 40) || code == 45) return code | 0x10000;
        return 0;
    }
}

}  // namespace host
