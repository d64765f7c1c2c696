#pragma once

// Haptic feedback of the device. The desktop has none: the default does nothing, and tests
// record the calls.
class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void lightImpact() {}
    virtual void heavyImpact() {}
};
