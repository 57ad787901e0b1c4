// H86 files against the established Intel-HEX tools: what PlcLink writes they read, what they write
// PlcLink reads into the same bytes.
#include "plclink/image/files/H86Lines.h"
#include "plclink/image/files/H86Reader.h"
#include "plclink/image/files/H86Writer.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/WholeFileRead.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/MemoryImage.h"
#include "plclink/testing/FreshStateTest.h"
#include "testsupport/TempDir.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <random>

namespace plclink {
namespace {

constexpr int kToolTimeoutMs = 60000;

// The tool's exit code; -1 when it could not run.
int runTool(const QString& program, const QStringList& args)
{
    QProcess tool;
    // Lets the tool's own messages appear in the test's output.
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.start(program, args);
    // waitForFinished is also false when the program could not be started, so a missing tool gives
    // -1 and fails the test instead of skipping it.
    if (!tool.waitForFinished(kToolTimeoutMs) || tool.exitStatus() != QProcess::NormalExit)
        return -1;
    return tool.exitCode();
}

QString q(const std::string& text) { return QString::fromStdString(text); }

// Holds the pseudo-random bytes and the temporary directory that both directions share: bytesFile
// puts the bytes on disk for the tools, and readBack turns a tool's hex file into bytes that can
// be compared with m_bytes.
class PeerToolsTest : public test::FreshStateTest {
protected:
    PeerToolsTest()
    {
        // The fixed seed gives the same bytes in each run. 23457h is no multiple of 16 or 32, so
        // the last data line is a short one.
        std::mt19937 random(11);
        m_bytes.resize(0x23457);
        for (auto& b : m_bytes)
            b = static_cast<std::uint8_t>(random());
    }

    // The image as the any-file reader numbers it from the base.
    ByteArray readBack(const std::string& path, Address base) const
    {
        H86ReadSettings settings = CurrentH86ReadSettings(gProtocolVariant);
        settings.areas[faAny] = {0, "", base, true, maRuntimeSystem};
        // The result of ReadFileWhole is dereferenced at once, so the file must exist; the callers
        // assert the tool's exit code before they come here.
        const H86Image read = ReadH86Text(*ReadFileWhole(path), settings);
        // EXPECT and not ASSERT, which cannot be used in a function that returns a value.
        EXPECT_FALSE(read.error);
        ByteArray bytes;
        for (std::size_t i = 0; i < m_bytes.size(); ++i)
            bytes.push_back(read.image.byteAt(maRuntimeSystem, static_cast<std::int64_t>(i)));
        return bytes;
    }

    std::string bytesFile() const { return m_dir.write("image.bin", std::string(m_bytes.begin(), m_bytes.end())); }

    ByteArray m_bytes;
    testsupport::TempDir m_dir{"image_peers"};
};

TEST_F(PeerToolsTest, ToolsReadWhatPlcLinkWrites)
{
    // From here the bytes run to A3356h, across the 64 KB boundaries at 80000h, 90000h and A0000h.
    constexpr std::uint32_t kBase = 0x7FF00;
    const std::string reference = bytesFile();
    for (const int lineLength : {16, 32}) {
        SCOPED_TRACE(lineLength);
        // The tools do not know the maker's 0xCC records; the rest is plain Intel HEX.
        const std::string written = H86FileText(m_bytes, kBase, lineLength, "PLCLINK");
        std::string plain;
        for (const std::string_view line : SplitLines(written)) {
            const H86Record kind = ClassifyH86Line(line);
            if (kind != H86Record::Identity && kind != H86Record::CrcInfo)
                plain.append(line).append("\r\n");
        }
        const std::string hex = m_dir.write("plclink.h86", plain);

        // The reference file begins at 0, so it is moved up by the base before the comparison.
        EXPECT_EQ(runTool("srec_cmp", {q(hex), "-intel", q(reference), "-binary", "-offset", QString::number(kBase)}),
                  0);
        const std::string fromSrec = m_dir.file("srec.bin");
        // Moved down by the base, since the binary file would otherwise begin with filler up to
        // 7FF00h.
        ASSERT_EQ(runTool("srec_cat",
                          {q(hex), "-intel", "-offset", "-" + QString::number(kBase), "-o", q(fromSrec), "-binary"}),
                  0);
        EXPECT_EQ(ReadFileWhole(fromSrec), ReadFileWhole(reference));
        const std::string fromObjcopy = m_dir.file("objcopy.bin");
        // objcopy begins a binary file at the lowest address that has data, so no offset is needed
        // here.
        ASSERT_EQ(runTool("objcopy", {"-I", "ihex", "-O", "binary", q(hex), q(fromObjcopy)}), 0);
        EXPECT_EQ(ReadFileWhole(fromObjcopy), ReadFileWhole(reference));
    }
}

TEST_F(PeerToolsTest, PlcLinkReadsWhatToolsWrite)
{
    const std::string reference = bytesFile();
    // objcopy writes segment records below 1 MB and linear ones above; srec_cat writes linear ones.
    for (const std::uint32_t base : {0x7FF00u, 0x12FF00u}) {
        // From 7FF00h the image ends at A3356h, below 1 MB, and from 12FF00h it lies wholly above,
        // so the reader meets both kinds of address record.
        SCOPED_TRACE(base);
        const std::string byObjcopy = m_dir.file("objcopy.hex");
        ASSERT_EQ(runTool("objcopy", {"-I", "binary", "-O", "ihex", "--change-addresses=" + QString::number(base),
                                      q(reference), q(byObjcopy)}),
                  0);
        EXPECT_EQ(readBack(byObjcopy, base), m_bytes);

        const std::string bySrec = m_dir.file("srec.hex");
        ASSERT_EQ(
            runTool("srec_cat", {q(reference), "-binary", "-offset", QString::number(base), "-o", q(bySrec), "-intel"}),
            0);
        EXPECT_EQ(readBack(bySrec, base), m_bytes);
    }
}

} // namespace
} // namespace plclink
