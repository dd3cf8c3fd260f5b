#pragma once
// The descriptors a door inherits from its host beyond its standard input, output and error: the
// caller's socket a host hands over, and whatever else the host left open (its listening socket,
// other callers' lines), which the door must not hold.
#include <vector>

namespace platform {

class InheritedDescriptors {
public:
    // Notes every descriptor above standard error that is open now (the low numbers one by one, the
    // rest as a range where the low ones leave the door room), and marks each close-on-exec so that
    // nothing the door starts (the sysop's shell) gets one. Taken before the door opens anything of
    // its own, it holds only what the host left open.
    static InheritedDescriptors Take();

    InheritedDescriptors() = default;
    explicit InheritedDescriptors(std::vector<int> descriptors) : descriptors_(std::move(descriptors)) {}

    // Whether the door inherited this descriptor above standard error and still holds it.
    bool holds(int descriptor) const;
    // Closes every one of them but `keep` (-1: all).
    void closeAllBut(int keep);

private:
    InheritedDescriptors(std::vector<int> descriptors, int allOpenFrom)
        : descriptors_(std::move(descriptors)), allOpenFrom_(allOpenFrom) {}

    std::vector<int> descriptors_;
    // Every descriptor from this one up that is open was inherited, listed or not (-1: none such):
    // the door's own take the lowest free numbers, and there was room for them below it.
    int allOpenFrom_ = -1;
};

}  // namespace platform
