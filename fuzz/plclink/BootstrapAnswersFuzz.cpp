// The bootstrap loader's answers, with any bytes cut into reads anyhow: the echoed, monitor and
// checked-line commands end without a fault or a hang, a monitor answer taken ends with "#" and is
// what came, the hardware test shows at most 7 bytes (9 in variant 3) of the answer; the controller
// selection file gives four blocks of 132-byte sequences or nothing; the sector marks take any line.
#include "fuzz/plclink/FakeSerialLine.h"
#include "fuzz/plclink/ProtocolVariant.h"
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzInput.h"
#include "plclink/image/bootstrap/BootstrapRun.h"
#include "plclink/image/bootstrap/ControllerSelect.h"
#include "plclink/image/bootstrap/FlashSectors.h"
#include "plclink/image/bootstrap/LoaderLink.h"
#include "plclink/image/files/H86Lines.h"
#include "plclink/lifecycle/GlobalState.h"
#include "plclink/testing/TestLink.h"

#include <algorithm>
#include <cstdint>

using namespace plclink;

namespace {
constexpr std::size_t kMaxInput = 2048;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzInput input(data, std::min(size, kMaxInput));
    const auto chunks = input.take<std::uint8_t>();
    const auto variant = input.take<std::uint8_t>();
    const auto command = input.take<std::uint8_t>() % 3u;
    const std::string word = input.takeText();
    const ByteArray answer = input.restBytes();
    const std::string text = input.restText();
    {
        fuzz::FakeSerialLine line(answer, chunks);
        fuzz::pickProtocolVariant(variant);
        const ByteArray request(word.begin(), word.end());
        if (command == 0) {
            ByteArray taken;
            if (SendMonitorCommand(TestLink(), request, 500, taken))
                fuzz::expect(!taken.empty() && taken.back() == '#' && taken.size() <= answer.size(),
                             "a monitor answer taken ends with # and is what came");
        } else if (command == 1) {
            SendEchoedCommand(TestLink(), request, 500);
        } else {
            SendCheckedLine(TestLink(), ":" + word, 500);
        }
        const ByteArray shown = HardwareTestResultBytes(TestLink(), answer, word);
        fuzz::expect(shown.size() <= (gProtocolVariant == pvTricore ? 9u : 7u),
                     "the hardware test shows at most 7 or 9 bytes");
        fuzz::expect(shown.empty() || std::equal(shown.begin(), shown.end(), answer.begin() + std::ssize(word) + 1),
                     "the hardware test shows the bytes behind the echo");

        if (const std::optional<SelectionBlocks> blocks = ParseSelectionBlocks(text))
            for (int kind = 1; kind <= 4; ++kind)
                fuzz::expect(SelectionSequence(*blocks, kind).size() == 132, "a selection sequence is 132 bytes");

        ClearSectorMarks(TestLink());
        for (const std::string_view record : SplitLines(text))
            NoteSectorOfRecord(std::string(record));
    }
    ResetGlobalState();
    return 0;
}
