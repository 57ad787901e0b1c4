/*
 * Turns an INI file into channels, all or nothing: sections are taken in number order,
 * channelFromText checks each, and the result carries either at least one channel or an error.
 */
#include "sim/machinebus/ScenarioFile.h"

#include "platform/ini/IniFile.h"

namespace sim {

Scenario readScenario(const std::string& path)
{
    Scenario scenario;
    const platform::IniFile ini(path);
    if (!ini.loaded()) {
        scenario.error = path + ": cannot read the scenario file";
        return scenario;
    }
    for (int n = 1;; ++n) {
        const std::string section = "CHANNEL_" + std::to_string(n);
        if (!ini.sectionExists(section))
            break;
        // An absent key reads as an empty text, which is how ChannelText marks a missing one.
        const auto key = [&](const char* name) { return ini.readString(section, name, ""); };
        const ChannelText text{key("DEVICE"), key("PARAMETER"), key("NAME"),      key("KIND"),
                               key("WAVE"),   key("BASE"),      key("AMPLITUDE"), key("PERIOD")};
        std::string error;
        auto channel = channelFromText(text, error);
        if (!channel) {
            // A fault in [CHANNEL_3] also drops the two channels before it.
            scenario.channels.clear();
            scenario.error = path + ": [" + section + "] " + error;
            return scenario;
        }
        scenario.channels.push_back(std::move(*channel));
    }
    if (scenario.channels.empty())
        scenario.error = path + ": no channels ([CHANNEL_1] is missing)";
    return scenario;
}

} // namespace sim
