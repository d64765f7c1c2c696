"""The environment of the app process an end-to-end walk starts.

The walks' own processes are checked by LeakSanitizer; the app they start is not, yet. Two of its
reports are still open: the software GL driver unloads with the X display as the app ends, so
what it holds from its own globals looks lost under no library name a suppression could match,
and each visit to the checkout loses two QML object records allocated inside Qt Qml (a stack
without our code, not yet traced to its object). The walks still require the app to end with 0
after its window's close.
"""


def app_environment(env):
    """`env` for the app: AddressSanitizer's other checks stay on, its leak check is off."""
    env = dict(env)
    options = env.get("ASAN_OPTIONS", "")
    env["ASAN_OPTIONS"] = (options + ":" if options else "") + "detect_leaks=0"
    return env
