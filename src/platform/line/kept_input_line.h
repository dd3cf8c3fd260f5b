#pragma once
// The caller's line with bytes the caller sent before the door took it (typed while the caller's
// terminal was being asked a question), read before anything that comes after.
#include <memory>
#include <string>

#include "platform/line/line_layer.h"

namespace platform {

class KeptInputLine final : public LineLayer {
public:
    KeptInputLine(std::unique_ptr<CallerLine> line, std::string kept)
        : LineLayer(std::move(line)), kept_(std::move(kept)) {}

    int waiting() override;
    std::uint8_t readOne() override;

private:
    std::string kept_;
    std::size_t keptHead_ = 0;
};

}  // namespace platform
