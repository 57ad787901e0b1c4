// The machine bus simulator's scenario file: any file gives either its channels or one error line,
// never both, and every channel it gives plays a value at any time.
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/ScratchFiles.h"
#include "sim/machinebus/ScenarioFile.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::scratchFile("scenario.ini", std::string(reinterpret_cast<const char*>(data), size));
    const sim::Scenario scenario = sim::readScenario(path);
    fuzz::expect(scenario.channels.empty() != scenario.error.empty(), "a scenario has channels or an error");
    fuzz::expect(scenario.error.find('\n') == std::string::npos, "an error is one line");
    for (const sim::Channel& channel : scenario.channels)
        for (const double t : {0.0, 0.25, 1.0, 3599.5, 1e9})
            channel.valueAt(t);
    return 0;
}
