// Throughput of reading and writing an 8 MB H86 file (every image buffer full, 16-byte lines), against
// objcopy and srec_cat doing the same conversion (read the file, write it again) on this machine; and
// Bin to H86 of a 2 MB binary against objcopy -I binary -O ihex.
//
// h86_bench [--runs N] [--short] [--help]   (3 runs a figure, 7 for Bin to H86; --short: 1)
#include "plclink/image/ImageState.h"
#include "plclink/image/files/BinFile.h"
#include "plclink/image/files/FileAreas.h"
#include "plclink/image/files/FileBytes.h"
#include "plclink/image/files/H86Reader.h"
#include "plclink/image/files/H86Writer.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/MemoryImage.h"
#include "testsupport/BenchOptions.h"
#include "testsupport/TempDir.h"

#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

namespace {

using namespace plclink;

struct AreaPlace {
    MemoryArea code;
    FileArea* record;
    MemoryRange* range;
};

// One range after the other from 0, each as long as its image buffer, with a 64 KB gap after each so
// that the run-time system does not grow into the next.
std::vector<AreaPlace> placeEveryBuffer()
{
    for (MemoryRange* range : {&gBootArea, &gUserProgramArea, &gRamArea, &gDataArea, &gMemoryArea, &gApplcArea})
        *range = {0xF0000000, 0};
    std::vector<AreaPlace> places{
        {maRuntimeSystem, &gDlFile, &gLzsArea},          {maUserFlash, &gUserFlashFile, &gUserFlashArea},
        {maEeprom, &gEepromFile, &gEepromArea},          {maDataFlash, &gDataFlashFile, &gDataFlashArea},
        {maFileFlash, &gFileFlashFile, &gFileFlashArea}, {maMemoryRetain, &gMemRetainFile, &gMemoryRetainArea},
        {maVarRetain, &gVarRetainFile, &gVarRetainArea}, {maPlcParameter, &gPlcParameterFile, &gPlcParameterArea}};
    Address base = 0;
    for (const AreaPlace& place : places) {
        const std::uint32_t size = ImageBufferSize(place.code) - 1; // whole 64 KB blocks
        *place.range = {base, size};
        place.record->Enabled = true;
        base += size + 0x10000;
    }
    return places;
}

// Each figure is taken over several runs, which on a shared machine differ by more than the code does.
struct Timing {
    double min = 0;
    double median = 0;
};

Timing timingOf(const auto& run, int runs)
{
    std::vector<double> seconds;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    return {seconds.front(), seconds[seconds.size() / 2]};
}

// The peer tool's conversion of the file, as a process of its own.
Timing toolTiming(const QString& program, const QStringList& arguments, int runs)
{
    return timingOf(
        [&] {
            QProcess tool;
            tool.start(program, arguments);
            if (!tool.waitForFinished(120000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
                std::fprintf(stderr, "%s failed\n", qPrintable(program));
                std::exit(1);
            }
        },
        runs);
}

// Bin to H86 as its menu entry runs it: the file into image area 0, the area out as the H86 file of the
// same name, 16-byte lines from address 0 as objcopy numbers them.
void binToH86(const testsupport::TempDir& dir, int runs)
{
    constexpr std::uint32_t kSize = 2u << 20;
    std::mt19937 random(5);
    std::string binary(kSize, '\0');
    for (char& b : binary)
        b = static_cast<char>(random());
    const std::string path = dir.write("app.bin", binary);
    gAnyFile.Enabled = true;
    gBinStartAddress = 0;
    gBinEndAddress = kSize - 1;
    gH86LineLen = 16;
    gLzsIdentity.clear();
    const Timing ours = timingOf(
        [&] {
            if (!ReadBinFile(path, CrcWordSizeOf(gProtocolVariant)) ||
                !WriteBinAsH86(InstalledFeedback(), path, CrcWordSizeOf(gProtocolVariant)))
                std::abort();
        },
        runs);
    gAnyFile.Enabled = false;
    const Timing objcopy = toolTiming(
        "objcopy",
        {"-I", "binary", "-O", "ihex", QString::fromStdString(path), QString::fromStdString(dir.file("objcopy.hex"))},
        runs);
    std::printf("Bin to H86 2 MB: ours %.1f ms, objcopy %.1f ms, ratio objcopy/ours %.2f (%s)\n", ours.median * 1e3,
                objcopy.median * 1e3, objcopy.median / ours.median, testsupport::kBenchBuild);
}

void printTiming(const char* what, Timing t, double megabytes)
{
    std::printf("%-30s min %7.1f ms, median %7.1f ms (%4.0f MB/s)\n", what, t.min * 1e3, t.median * 1e3,
                megabytes / t.median);
}

} // namespace

int main(int argc, char** argv)
{
    const testsupport::BenchOptions options(argc, argv, {"--runs"}, {},
                                            "Reads and writes an 8 MB H86 file, and converts a 2 MB binary to H86, "
                                            "against objcopy and srec_cat (3 runs a figure, 7 for Bin to H86; "
                                            "--short: 1).");
    const int runs = std::max(1, static_cast<int>(options.number("--runs", options.isShort() ? 1 : 3)));
    const testsupport::TempDir dir("image_bench");
    const std::vector<AreaPlace> places = placeEveryBuffer();
    gH86LineLen = 16;
    std::mt19937 random(3);
    std::string source;
    for (const AreaPlace& place : places) {
        ByteArray bytes(static_cast<std::size_t>(place.range->Size));
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random());
        std::string text = H86FileText(bytes, static_cast<std::uint32_t>(place.range->Base), 16, "");
        text.resize(text.size() - 13); // each area's end record but the last
        source += text;
    }
    source += ":00000001FF\r\n";
    const std::string input = dir.write("input.h86", source);
    const double megabytes = static_cast<double>(source.size()) / (1024.0 * 1024.0);

    const Timing read = timingOf(
        [&] {
            ClearImage();
            if (!ReadH86File(gProtocolVariant, input))
                std::abort();
        },
        runs);
    std::size_t writtenBytes = 0;
    const Timing write = timingOf(
        [&] {
            writtenBytes = 0;
            for (const AreaPlace& place : places) {
                const std::string out = dir.file("out" + std::to_string(place.code) + ".h86");
                WriteH86File(InstalledFeedback(), out, place.code, place.record->Length, 0);
                writtenBytes += std::filesystem::file_size(out);
            }
        },
        runs);
    // Read and write in one go, as a conversion runs.
    const Timing both = timingOf(
        [&] {
            ClearImage();
            if (!ReadH86File(gProtocolVariant, input))
                std::abort();
            for (const AreaPlace& place : places)
                WriteH86File(InstalledFeedback(), dir.file("both" + std::to_string(place.code) + ".h86"), place.code,
                             place.record->Length, 0);
        },
        runs);
    const QString in = QString::fromStdString(input);
    const Timing objcopy =
        toolTiming("objcopy", {"-I", "ihex", "-O", "ihex", in, QString::fromStdString(dir.file("objcopy.h86"))}, runs);
    const Timing srecCat = toolTiming(
        "srec_cat",
        {in, "-intel", "-o", QString::fromStdString(dir.file("srec.h86")), "-intel", "-Output_Block_Size", "16"}, runs);

    const double writtenMegabytes = static_cast<double>(writtenBytes) / (1024.0 * 1024.0);
    std::printf("H86 file: %.2f MB, %zu areas; %d runs each; %s\n", megabytes, places.size(), runs,
                testsupport::kBenchBuild);
    printTiming("read (file into the image):", read, megabytes);
    printTiming("write (image into files):", write, writtenMegabytes);
    printTiming("PlcLink read + write:", both, megabytes);
    printTiming("objcopy read + write:", objcopy, megabytes);
    printTiming("srec_cat read + write:", srecCat, megabytes);
    std::printf("speed ratio PlcLink / objcopy:  min %.2f, median %.2f (%s)\n", objcopy.min / both.min,
                objcopy.median / both.median, testsupport::kBenchBuild);
    std::printf("speed ratio PlcLink / srec_cat: min %.2f, median %.2f (%s)\n", srecCat.min / both.min,
                srecCat.median / both.median, testsupport::kBenchBuild);
    binToH86(dir, options.isShort() ? runs : std::max(runs, 7));
    return 0;
}
