// The README's worked example, run as written from a folder that is not the program's: raw bytes made
// into an H86 file with srec_cat (and with the objcopy line it offers instead), its CRC word added by
// the program, then downloaded and verified on the controller simulator of variant 2 on a
// pseudo-terminal.
#include "sim/controller/ControllerSim.h"
#include "sim/controller/services/Signature.h"
#include "testsupport/ChildProgram.h"
#include "testsupport/TempDir.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

namespace {

std::string fileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The README's shell block that makes the file and downloads it.
std::string exampleScript()
{
    const std::string readme = fileText(PLCLINK_README);
    const std::regex block("```sh\n([^`]*)```");
    for (auto match = std::sregex_iterator(readme.begin(), readme.end(), block); match != std::sregex_iterator();
         ++match) {
        std::string script = (*match)[1];
        if (script.find("/ADDCHECKSUMANYFILE") != std::string::npos)
            return script;
    }
    return {};
}

// The script with its srec_cat line replaced by the objcopy line it offers in a comment.
std::string withObjcopy(const std::string& script)
{
    std::smatch alternative;
    if (!std::regex_search(script, alternative, std::regex("# \\(or: (objcopy [^)]*)\\)")))
        return {};
    return std::regex_replace(script, std::regex("srec_cat [^\n]*"), alternative[1].str());
}

TEST(ReadmeExampleTest, TheWorkedExampleDownloadsAndVerifies)
{
    const std::string script = exampleScript();
    ASSERT_FALSE(script.empty()) << "no example block in " << PLCLINK_README;
    struct Case {
        const char* name;
        std::string script;
    };
    const std::vector<Case> cases{{"srec_cat", script}, {"objcopy", withObjcopy(script)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.script.empty());
        const testsupport::TempDir folder("plclink_readme_example");
        // The example's COM1, as the README starts the simulator.
        const std::string link = (folder.path() / "plc-com1").string();
        sim::controller::ControllerSim controller;
        ASSERT_TRUE(controller.startSerial(link));
        // The program on the path in a folder of its own, so the example runs where the user is.
        const std::filesystem::path programFolder = folder.path() / "bin";
        std::filesystem::create_directory(programFolder);
        testsupport::placeProgram(PLCLINK_BIN, programFolder.string());
        std::ofstream(programFolder / "DOWNLOAD.CFG") << "/WELCOMEGOODBYE=0\r\n";

        QProcessEnvironment environment = testsupport::childEnvironment(folder.path().string());
        environment.insert("PATH", QString::fromStdString(programFolder.string()) + ":" + environment.value("PATH"));
        environment.insert("QEL_COM1", QString::fromStdString(link));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString((folder.path() / "config").string()));
        QProcess shell;
        shell.setProcessEnvironment(environment);
        shell.setWorkingDirectory(QString::fromStdString(folder.path().string()));
        shell.setProcessChannelMode(QProcess::ForwardedChannels);
        shell.start("bash", {"-e", "-o", "pipefail", "-c", QString::fromStdString(c.script)});
        ASSERT_TRUE(shell.waitForFinished(120000)) << "a box waits for an answer, or the run hangs";
        EXPECT_EQ(shell.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(shell.exitCode(), 0);

        // The controller holds the raw bytes with their signature behind them, as its CRC word.
        const std::string raw = fileText(folder.path() / "app.bin");
        ASSERT_EQ(raw.size(), 600u);
        sim::controller::Bytes expected(raw.begin(), raw.end());
        const std::uint32_t signature = sim::controller::signatureOf(expected, 2, true);
        expected.push_back(static_cast<std::uint8_t>(signature));
        expected.push_back(static_cast<std::uint8_t>(signature >> 8));
        sim::controller::ControllerModel& model = controller.model();
        EXPECT_EQ(model.readMemory(sim::controller::AreaCode::ApplicationProgram, model.memoryLayout().userProgram.base,
                                   expected.size()),
                  expected);
        controller.stop();
    }
}

} // namespace
