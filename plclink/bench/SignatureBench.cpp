// Throughput of the image signatures over an 8 MB image, word by word and through the byte accumulator.
// signature_bench [--short]   (--short: one round of each)
#include "plclink/link/base/Signatures.h"
#include "testsupport/BenchOptions.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// A multiple of both 4 and 2, so neither word size leaves a tail of odd bytes at the end of the
// image.
constexpr std::size_t kImageBytes = 8u << 20;

// Each call of run must cover the whole image once, because the rate counts kImageBytes per round.
// 20 rounds are 160 MB of 1024 * 1024 bytes; spent in 0.5 s they give 320 MB/s.
template <typename Run>
double megabytesPerSecond(Run run, int rounds)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        run();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return static_cast<double>(kImageBytes) * rounds / (1024.0 * 1024.0) / spent.count();
}

} // namespace

int main(int argc, char** argv)
{
    const testsupport::BenchOptions options(argc, argv, {});
    const int wordRounds = options.isShort() ? 1 : 20;
    const int byteRounds = options.isShort() ? 1 : 5;
    std::vector<std::uint8_t> image(kImageBytes);
    // The fixed seed gives the same image in every run, so the signature printed at the end can be
    // compared between runs.
    std::mt19937 random(1);
    for (auto& b : image)
        b = static_cast<std::uint8_t>(random());

    // Writes to a volatile must be carried out, which keeps the optimiser from dropping the
    // signature work whose result nothing else needs.
    volatile std::int32_t sink = 0;
    const double words = megabytesPerSecond([&] { sink = plclink::SignatureOfBytes(image, 4); }, wordRounds);
    const double bytes = megabytesPerSecond(
        [&] {
            std::int32_t signature = 0;
            // True for byte 0 alone and reset for each round, so every round starts a new
            // signature.
            bool first = true;
            for (const std::uint8_t b : image) {
                signature = plclink::CrcAddByte(signature, b, first, 4);
                first = false;
            }
            sink = signature;
        },
        byteRounds);
    const double words16 = megabytesPerSecond([&] { sink = plclink::SignatureOfBytes(image, 2); }, wordRounds);

    std::printf("32-bit signature, SignatureOfBytes over 8 MB: %.0f MB/s\n", words);
    std::printf("32-bit signature, CrcAddByte per byte over 8 MB: %.0f MB/s\n", bytes);
    std::printf("16-bit signature, SignatureOfBytes over 8 MB: %.0f MB/s\n", words16);
    // The 16-bit run stored last, so this is its signature.
    std::printf("(last signature %08X)\n", static_cast<unsigned>(sink));
    return 0;
}
