// Defaults for the sanitizer runtime in every test program (ASAN_OPTIONS adds to them). The
// leak checker follows __tls_get_addr to find the dynamic TLS of dlopened libraries, and with
// the OpenGL driver loaded it reads a stale block and crashes at exit; the static TLS and every
// stack and heap are still scanned without it.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
