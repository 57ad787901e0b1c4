// Throughput of reading and writing an 8 MB H86 file (every image buffer full, 16-byte lines), against
// srec_cat doing the same conversion (read the file, write it again) on this machine.
#include "plclink/image/FileAreas.h"
#include "plclink/image/FileBytes.h"
#include "plclink/image/H86Reader.h"
#include "plclink/image/H86Writer.h"
#include "plclink/link/base/GlobalState.h"
#include "plclink/link/services/MemoryImage.h"
#include "testsupport/TempDir.h"

#include <QProcess>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

namespace {

using namespace plclink;

// One memory area: its code for the image functions and pointers to its global file record and
// range, so changes made through them change the globals themselves.
struct AreaPlace {
    std::int16_t code;
    FileArea* record;
    MemoryRange* range;
};

// One range after the other from 0, each as long as its image buffer, with a 64 KB gap after each so
// that the run-time system does not grow into the next.
std::vector<AreaPlace> placeEveryBuffer()
{
    for (MemoryRange* range : {&gBootArea, &gUserProgramArea, &gRamArea, &gDataArea, &gMemoryArea, &gApplcArea})
        *range = {0xF0000000, 0};
    std::vector<AreaPlace> places{{maRuntimeSystem, &gDlFile, &gLzsArea},
                                  {maUserFlash, &gUserFlashFile, &gUserFlashArea},
                                  {maEeprom, &gEepromFile, &gEepromArea},
                                  {maDataFlash, &gDataFlashFile, &gDataFlashArea},
                                  {maFileFlash, &gFileFlashFile, &gFileFlashArea},
                                  {maMemoryRetain, &gMemRetainFile, &gMemoryRetainArea},
                                  {maVarRetain, &gVarRetainFile, &gVarRetainArea},
                                  {maPlcParameter, &gPlcParameterFile, &gPlcParameterArea}};
    double base = 0;
    for (const AreaPlace& place : places) {
        // The buffer's extra element is left out: a buffer size of 0x20001 would give a range of
        // 0x20000.
        const double size = ImageBufferSize(place.code) - 1;  // whole 64 KB blocks
        *place.range = {base, size};
        place.record->Enabled = true;
        base += size + 0x10000;
    }
    return places;
}

// Mean wall time of one call, in seconds. There is no warm-up round, so first-call costs are part
// of the mean; rounds must be above 0 because it is the divisor.
double secondsOf(const auto& run, int rounds)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

} // namespace

int main()
{
    const testsupport::TempDir dir("image_bench");
    const std::vector<AreaPlace> places = placeEveryBuffer();
    gH86LineLen = 16;
    // The fixed seed gives the same source file on each run, so the results of different runs can
    // be compared.
    std::mt19937 random(3);
    std::string source;
    for (const AreaPlace& place : places) {
        ByteArray bytes(static_cast<std::size_t>(place.range->Size));
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random());
        std::string text = H86FileText(bytes, static_cast<std::uint32_t>(place.range->Base), 16, "");
        // The end record is 11 characters plus CR and LF, hence 13. Left in place, it would mark
        // the end of the file after the first area; one is put back after the loop.
        text.resize(text.size() - 13);  // each area's end record but the last
        source += text;
    }
    source += ":00000001FF\r\n";
    const std::string input = dir.write("input.h86", source);
    const double megabytes = static_cast<double>(source.size()) / (1024.0 * 1024.0);

    const int rounds = 5;
    // Clearing the image is part of the timed work. A failed read aborts, so no figure is printed
    // for it.
    const double read = secondsOf(
        [&] {
            ClearImage();
            if (!ReadH86File(input))
                std::abort();
        },
        rounds);
    std::size_t writtenBytes = 0;
    // Runs after the read rounds because it writes the image they left, with the lengths then in
    // the file records; main sets no length itself.
    const double write = secondsOf(
        [&] {
            // Reset in each round, so the total afterwards is that of one round.
            writtenBytes = 0;
            for (const AreaPlace& place : places) {
                const std::string out = dir.file("out" + std::to_string(place.code) + ".h86");
                WriteH86File(out, place.code, place.record->Length, false);
                writtenBytes += std::filesystem::file_size(out);
            }
        },
        rounds);
    // The time includes starting the process. A tool that cannot be started, needs over two
    // minutes or returns a non-zero code aborts the benchmark.
    const double srecCat = secondsOf(
        [&] {
            QProcess tool;
            tool.start("srec_cat", {QString::fromStdString(input), "-intel", "-o",
                                    QString::fromStdString(dir.file("srec.h86")), "-intel", "-Output_Block_Size",
                                    "16"});
            if (!tool.waitForFinished(120000) || tool.exitCode() != 0)
                std::abort();
        },
        rounds);

    const double writtenMegabytes = static_cast<double>(writtenBytes) / (1024.0 * 1024.0);
    std::printf("H86 file: %.2f MB, %zu areas\n", megabytes, places.size());
    std::printf("read (file into the image):  %.1f ms, %.0f MB/s\n", read * 1e3, megabytes / read);
    std::printf("write (image into files):    %.1f ms, %.0f MB/s\n", write * 1e3, writtenMegabytes / write);
    // Both programs are rated by the size of the input text, so this line compares directly with
    // the one for srec_cat.
    std::printf("PlcLink read + write:        %.1f ms, %.0f MB/s\n", (read + write) * 1e3, megabytes / (read + write));
    std::printf("srec_cat read + write:       %.1f ms, %.0f MB/s\n", srecCat * 1e3, megabytes / srecCat);
    // Above 1, PlcLink is the faster: 200 ms for srec_cat against 50 ms gives 4.00.
    std::printf("speed ratio PlcLink / srec_cat: %.2f\n", srecCat / (read + write));
    return 0;
}
