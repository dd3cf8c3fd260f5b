#include "platform/factories.h"

namespace platform {
namespace {

class NoShell final : public Shell {
public:
    void run() override {}
};

}  // namespace

std::unique_ptr<Shell> MakeShell(Console&) { return std::make_unique<NoShell>(); }

}  // namespace platform
