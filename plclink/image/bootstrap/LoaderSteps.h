// Loader steps 1 to 3: they bring the flash programmer into the controller's memory through the
// processor's bootstrap loader, from the loader files gBootstrapFile1 to gBootstrapFile3.
#pragma once
#include "plclink/link/context/LinkContext.h"
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plclink {

enum LoaderStepResult : std::uint8_t {
    lsNothingDone = 0, // the step's file name is empty
    lsDone = 1,
    lsCancelled = 2,
    lsFailed = 3,
};

LoaderStepResult RunLoaderStep1(LinkContext& link);
LoaderStepResult RunLoaderStep2(LinkContext& link);
LoaderStepResult RunLoaderStep3(LinkContext& link);

// The lines of a file; none when it cannot be read.
std::vector<std::string> LoaderFileLines(const std::string& path);
// The address span of an H86 file's data; nullopt when it cannot be read or its data lie 2 GB or more
// apart, which no controller's memory holds (the step then fails before it sends anything).
std::optional<std::int32_t> H86AddressSpan(const std::string& path);
// "Bootstrap Loader Step n:  length Bytes".
std::string LoaderStepStatus(int step, std::int32_t length);

} // namespace plclink
