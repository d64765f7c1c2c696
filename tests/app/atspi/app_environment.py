"""The environment of the app process an end-to-end walk starts.

The app is checked by the sanitizers like every test process, LeakSanitizer included: it inherits
their options from CTest, and a leak it reports as it ends makes it end with an error, which fails
the walk. In a sanitizer build CTest also sets KPOS_APP_PRELOAD, the libraries the app is started
with: the AddressSanitizer runtime first (it refuses to start behind another preloaded library),
then the pin that keeps Mesa's software GL driver loaded until the process ends
(tests/app/gl_driver_pin.cpp); unloaded with the X display, the driver would leave what its
globals hold looking lost.
"""


def app_environment(env):
    """`env` for the app: with the libraries in KPOS_APP_PRELOAD preloaded ahead of any others."""
    env = dict(env)
    preload = [path for path in env.get("KPOS_APP_PRELOAD", "").split(":") if path]
    if preload:
        others = env.get("LD_PRELOAD", "")
        env["LD_PRELOAD"] = ":".join(preload + ([others] if others else []))
    return env
