#include "failure/run_time_error.h"
#include "platform/factories.h"

namespace platform {
namespace {

class NoLines final : public LineOpener {
public:
    std::unique_ptr<CallerLine> open(const std::string& portText) override {
        throw failure::RunTimeError(failure::kDeviceUnavailable, "no serial driver: " + portText);
    }
};

}  // namespace

std::unique_ptr<LineOpener> MakeLineOpener() { return std::make_unique<NoLines>(); }

}  // namespace platform
