// What the programs ask of the operating system itself: switching the computer off, restarting
// it, and starting a program or script that then runs on its own. One interface, so that the
// logic's tests fake it and nothing is ever switched off by a test.
#pragma once

#include <string>
#include <vector>

namespace platform {

// What became of one request: an empty error when the operating system took it.
struct [[nodiscard]] SystemResult {
    std::string error;
    bool ok() const { return error.empty(); }
};

class SystemControl {
public:
    virtual ~SystemControl() = default;

    // Both only start the operating system's own shutdown; the call returns before it happens.
    virtual SystemResult powerOff() = 0;
    virtual SystemResult restart() = 0;
    // Starts the program at path with exactly these arguments: no shell, so nothing in them is
    // expanded or split. It gets no input, its output goes nowhere, and it is not waited for.
    virtual SystemResult startProgram(const std::string& path, const std::vector<std::string>& args) = 0;
};

} // namespace platform
