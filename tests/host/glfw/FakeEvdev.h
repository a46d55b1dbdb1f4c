// One game pad on Linux's event interface without a device: while enabled, "/dev/input" lists
// event0, whose descriptor is a pipe fed by FakeEvdevPush and whose ioctls describe a pad with
// eleven buttons, six axes and a hat. GLFW's own Linux joystick code reads it as it would a real
// pad, so its mapping parser and its gamepad state run unchanged.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// The pad's USB ids; GLFW names it by a GUID made of them.
#define FAKE_EVDEV_VENDOR 0x1234
#define FAKE_EVDEV_PRODUCT 0x5678
#define FAKE_EVDEV_VERSION 0x0110

// Enabling plugs the pad in.
void FakeEvdevEnable(int enabled);
// Pulls the pad out or plugs it in again, as the kernel shows it: event0 leaves or joins the
// folder GLFW watches.
void FakeEvdevPlug(int plugged);
// Queues one input event and the report that ends it; GLFW reads them at its next poll.
void FakeEvdevPush(int type, int code, int value);

#ifdef __cplusplus
}
#endif
