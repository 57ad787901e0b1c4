// What the runs of the real program against the controller simulator share: the controller they meet
// and the application it takes, signed as its flash holds it.
#pragma once
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/base/TextHelpers.h"
#include "plclink/testing/ServicesOnSim.h"
#include "sim/controller/ControllerSim.h"
#include "sim/controller/services/Signature.h"

#include <cstdint>
#include <string>

namespace plclink::test {

inline constexpr std::size_t kApplicationSize = 600;
inline constexpr int kApplicationWordSize = 2; // the signature word of variant 2
inline constexpr std::uint8_t kServiceDownload = 100;

inline sim::controller::ControllerConfig plainController()
{
    sim::controller::ControllerConfig config;
    config.name = "Z512SIM C167";
    config.version = "V2.3.9.1";
    return config;
}

// The identity the controller gives at login, as a download file carries it.
inline std::string identityKey(const sim::controller::ControllerConfig& config)
{
    return PadRightSpaces(MidChars(config.name, 1, 6), 7) + PadRightSpaces(MidChars(config.version, 1, 9), 9);
}

// The application of `size` bytes with the signature word of the controller's variant behind (4 bytes
// in variant 3); its first byte is the download service's code, which the transfer puts there anyway.
inline ByteArray signedApplication(int variant = 2, std::size_t size = kApplicationSize)
{
    const int wordSize = variant == 3 ? 4 : kApplicationWordSize;
    ByteArray program = randomBytes(size - static_cast<std::size_t>(wordSize), 29);
    program[0] = kServiceDownload;
    const std::uint32_t signature = sim::controller::signatureOf(program, wordSize, true);
    for (int i = 0; i < wordSize; ++i)
        program.push_back(static_cast<std::uint8_t>(signature >> (8 * i)));
    return program;
}

} // namespace plclink::test
