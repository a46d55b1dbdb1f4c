// Stands in for open, opendir and ioctl of the test program; everything but the fake pad's paths
// and descriptor goes on to the C library's own functions.
#define _GNU_SOURCE
#include "FakeEvdev.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/input.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

// While zero, each wrapper below passes its call straight to the C library.
static int enabled;
// Both are -1 until event0 is opened; ioctl tests padRead before treating a descriptor as the pad.
static int padRead = -1, padWrite = -1;
static int absValues[ABS_CNT];  // GLFW reads every axis back through EVIOCGABS after each report
static char listing[64];  // a real folder holding an empty "event0", listed as /dev/input

// Eleven buttons, reported through the key bitmap of EVIOCGBIT.
static const int kButtons[] = {BTN_SOUTH, BTN_EAST, BTN_WEST, BTN_NORTH, BTN_TL, BTN_TR,
                               BTN_SELECT, BTN_START, BTN_MODE, BTN_THUMBL, BTN_THUMBR};
// Eight axes: two sticks, the Z and RZ triggers and one hat pair.
static const int kAxes[] = {ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ, ABS_HAT0X, ABS_HAT0Y};

// Clears the axis values on either call. The folder name holds the process id so that test
// programs running at once keep apart. Disabling removes event0 before the folder, because rmdir
// fails on a folder that is not empty.
void FakeEvdevEnable(int on) {
    enabled = on;
    memset(absValues, 0, sizeof absValues);
    char path[96];
    snprintf(listing, sizeof listing, "/tmp/orv-evdev-%d", (int)getpid());
    snprintf(path, sizeof path, "%s/event0", listing);
    if (on) {
        mkdir(listing, 0700);
        FakeEvdevPlug(1);
    } else {
        unlink(path);
        rmdir(listing);
    }
}

void FakeEvdevPlug(int plugged) {
    char path[96];
    snprintf(path, sizeof path, "%s/event0", listing);
    // Only the empty file's presence counts: opening it by its /dev/input path is turned into a
    // pipe.
    if (plugged)
        close(creat(path, 0600));
    else
        unlink(path);
}

// Watching /dev/input watches the listing folder instead, so plugging and unplugging event0 show
// up as that folder's notifications.
int inotify_add_watch(int fd, const char* name, uint32_t mask) {
    int (*real)(int, const char*, uint32_t) = (int (*)(int, const char*, uint32_t))dlsym(RTLD_NEXT, "inotify_add_watch");
    return real(fd, enabled && strcmp(name, "/dev/input") == 0 ? listing : name, mask);
}

// Saving absolute values lets EVIOCGABS report the last pushed value. The pipe is non-blocking, so
// a write that does not fit whole aborts the program.
void FakeEvdevPush(int type, int code, int value) {
    struct input_event events[2];
    memset(events, 0, sizeof events);
    events[0].type = (unsigned short)type;
    events[0].code = (unsigned short)code;
    events[0].value = value;
    events[1].type = EV_SYN;
    events[1].code = SYN_REPORT;
    if (type == EV_ABS && code >= 0 && code < ABS_CNT) absValues[code] = value;
    if (write(padWrite, events, sizeof events) != (ssize_t)sizeof events) abort();
}

DIR* opendir(const char* name) {
    DIR* (*real)(const char*) = (DIR * (*)(const char*)) dlsym(RTLD_NEXT, "opendir");
    return real(enabled && strcmp(name, "/dev/input") == 0 ? listing : name);
}

int open(const char* path, int flags, ...) {
    int (*real)(const char*, int, ...) = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open");
    // Each open of the pad makes a fresh pipe, whose read end goes to GLFW and whose write end
    // feeds FakeEvdevPush.
    if (enabled && strcmp(path, "/dev/input/event0") == 0) {
        int ends[2];
        if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return -1;
        padRead = ends[0];
        padWrite = ends[1];
        return padRead;
    }
    va_list args;
    va_start(args, flags);
    // A mode argument exists only when O_CREAT or O_TMPFILE is set, so only then is it read from
    // the variadic list.
    mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, mode_t) : 0;
    va_end(args);
    return real(path, flags, mode);
}

// Skips bits beyond the buffer size the caller gave.
static void SetBit(unsigned char* bits, size_t size, int bit) {
    if ((size_t)bit / 8 < size) bits[bit / 8] |= (unsigned char)(1u << (bit % 8));
}

int ioctl(int fd, unsigned long request, ...) {
    va_list args;
    va_start(args, request);
    void* arg = va_arg(args, void*);
    va_end(args);
    // Only evdev requests on the pad's descriptor are answered here; matching by request number
    // rather than whole code accepts any buffer size.
    if (fd != padRead || padRead < 0 || _IOC_TYPE(request) != 'E') {
        int (*real)(int, unsigned long, ...) = (int (*)(int, unsigned long, ...))dlsym(RTLD_NEXT, "ioctl");
        return real(fd, request, arg);
    }
    unsigned nr = _IOC_NR(request);
    size_t size = _IOC_SIZE(request);
    if (nr == _IOC_NR(EVIOCGID)) {
        struct input_id id = {BUS_USB, FAKE_EVDEV_VENDOR, FAKE_EVDEV_PRODUCT, FAKE_EVDEV_VERSION};
        memcpy(arg, &id, sizeof id);
        return 0;
    }
    if (nr == _IOC_NR(EVIOCGNAME(0))) {
        snprintf(arg, size, "Orvanel test pad");
        return 0;
    }
    // Type 0 lists the event types; the key and absolute types list the pad's buttons and axes,
    // and any other type comes back empty.
    if (nr >= 0x20 && nr < 0x20 + EV_CNT) {  // EVIOCGBIT
        memset(arg, 0, size);
        if (nr == 0x20) {
            SetBit(arg, size, EV_SYN);
            SetBit(arg, size, EV_KEY);
            SetBit(arg, size, EV_ABS);
        } else if (nr == 0x20 + EV_KEY) {
            for (size_t i = 0; i < sizeof kButtons / sizeof *kButtons; ++i) SetBit(arg, size, kButtons[i]);
        } else if (nr == 0x20 + EV_ABS) {
            for (size_t i = 0; i < sizeof kAxes / sizeof *kAxes; ++i) SetBit(arg, size, kAxes[i]);
        }
        return 0;
    }
    if (nr >= 0x40 && nr < 0x40 + ABS_CNT) {  // EVIOCGABS: sticks and triggers at rest
        int axis = (int)nr - 0x40;
        int hat = axis == ABS_HAT0X || axis == ABS_HAT0Y;
        int trigger = axis == ABS_Z || axis == ABS_RZ;
        // The hat spans -1 to 1, the triggers 0 to 255 and the sticks -32768 to 32767.
        struct input_absinfo info = {absValues[axis], trigger ? 0 : hat ? -1 : -32768, trigger ? 255 : hat ? 1 : 32767, 0, 0, 0};
        memcpy(arg, &info, sizeof info);
        return 0;
    }
    // Any other evdev request on the pad fails.
    return -1;
}
