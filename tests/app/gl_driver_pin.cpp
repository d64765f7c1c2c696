// Preloaded into the app an end-to-end walk starts in a sanitizer build (see
// tests/app/atspi/app_environment.py); never part of the app itself.
//
// Mesa unloads its software GL driver when the app closes its X display, before LeakSanitizer
// checks the process: what the driver's own globals still held then looks lost, under frames
// of no module a suppression could name. Opened once more here, before the app starts, with
// RTLD_NODELETE, the driver stays mapped until the process ends and its globals stay what they
// are, roots of the blocks they hold. The app still loads and renders through the same driver.
#include <dlfcn.h>

#include <cstdio>

namespace gl_driver_pin {

__attribute__((constructor)) void keepSoftwareGlDriverLoaded() {
    if (!dlopen(KPOS_SOFTWARE_GL_DRIVER, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE))
        std::fprintf(stderr, "[GlDriverPin] %s could not be kept loaded: %s\n", KPOS_SOFTWARE_GL_DRIVER, dlerror());
}

} // namespace gl_driver_pin
