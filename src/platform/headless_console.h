#pragma once
// A console without a terminal: the screen is kept in the model only, and no key is ever pressed.
#include "platform/console.h"

namespace platform {

class HeadlessConsole final : public Console {
public:
    void present(const TextScreen&) override {}
    std::optional<std::string> takeKey() override { return std::nullopt; }
    std::optional<HotKey> takeHotKey() override { return std::nullopt; }
    bool headless() const override { return true; }
};

}  // namespace platform
