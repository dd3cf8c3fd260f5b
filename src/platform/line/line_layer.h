#pragma once
// A layer over the caller's line (telnet, a character set): everything goes to the line it wraps,
// but what the layer itself changes. A new call of the line reaches every layer through here.
#include <memory>
#include <utility>

#include "platform/line/caller_line.h"

namespace platform {

class LineLayer : public CallerLine {
public:
    explicit LineLayer(std::unique_ptr<CallerLine> line) : line_(std::move(line)) {}

    void write(std::string_view bytes) override { line_->write(bytes); }
    void flush() override { line_->flush(); }
    int waiting() override { return line_->waiting(); }
    std::uint8_t readOne() override { return line_->readOne(); }
    bool carrierDetected() override { return line_->carrierDetected(); }
    void drain() override { line_->drain(); }
    void close() override { line_->close(); }
    int waitDescriptor() const override { return line_->waitDescriptor(); }
    void noteWait(Readiness seen) override { line_->noteWait(seen); }
    int carrierPollMs() const override { return line_->carrierPollMs(); }
    void setOutputWait(OutputWait wait) override { line_->setOutputWait(std::move(wait)); }
    void markEnding() override { line_->markEnding(); }

protected:
    CallerLine& line() { return *line_; }

private:
    std::unique_ptr<CallerLine> line_;
};

}  // namespace platform
