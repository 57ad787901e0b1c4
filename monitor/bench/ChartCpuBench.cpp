// JomMonitor's share of one core with the chart page showing three charts of 60 minutes, each
// redrawn every second from a full hour of history. The main form runs with its own pages and
// timers, the file page's recording engine ticking and taking every recorded parameter's value
// once a second; the values follow a slow wave, set as the link would.
//
//   monitor_chart_cpu_bench [--seconds N] [--short]   (20 s a case; --short: 1 s)
#include "monitor/Formmain.h"
#include "monitor/pages/charts/ChartSeries.h"
#include "monitor/pages/charts/Formgraph.h"
#include "monitor/pages/charts/Framegraph.h"
#include "monitor/pages/file/Formfile.h"
#include "monitor/testing/FakeSystem.h"
#include "platform/ini/IniFile.h"
#include "qel/model/Qelmanager.h"
#include "qel/model/ValueType.h"
#include "testsupport/BenchOptions.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestPorts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

namespace {

using namespace monitor;

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The program's own event loop, sleeping between its timers.
void run(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Each recorded parameter on its own wave, second by second.
void setValues(std::span<qel::TQelParam* const> recorded, long second)
{
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        qel::TQelParam& p = *recorded[i];
        const double v = 10.0 + 8.0 * std::sin(double(second) * 0.01 * double(i + 1)) + 0.5 * std::sin(double(second));
        // Received, as the link hands a value over: else its receive time-out would blank it.
        p.SetRaw(p.ValType == qel::vtFloat ? qel::bitsFromFloat(float(v)) : std::uint32_t(std::lround(v)));
    }
}

struct Case {
    const char* what;
    const char* page;
    unsigned span;
};

bool runCase(const Case& c, int seconds)
{
    const testsupport::TempDir dir("monitor_chart_bench");
    const MonitorFiles files{dir.file("JomMonitor.ini"), dir.file("JomMonitor.cfg")};
    std::filesystem::copy_file(QEL_CONFIG_DIR "/JomMonitor.ini", files.programIni);
    // No data server: the values come from the wave, and the link's cost is the other bench's.
    platform::IniFile(files.programIni).writeInteger("SERVER_1", "PORT", testsupport::freePort());
    platform::IniFile(files.programIni).writeString("PATHS", "BASE_DIR", dir.file("base"));
    {
        platform::IniFile settings(files.settingsFile);
        settings.writeString("GRAPH", "INTERVAL", std::to_string(c.span));
        settings.writeString("GRAPH", "ITEM0", "3");
        settings.writeString("GRAPH", "ITEM1", "1");
        settings.writeString("GRAPH", "ITEM2", "6");
    }
    test::FakeSystemServices os;
    TfrmMain main(files, os.services(), [](const QString&, const QString&) {});
    auto* filePage = dynamic_cast<TfrmFile*>(main.page(QStringLiteral("Файл")));
    if (!filePage) {
        std::fprintf(stderr, "no file page\n");
        return false;
    }
    filePage->tmrSaveTimer(); // its first second makes the engine
    main.show();
    main.ShowPage(QString::fromUtf8(c.page));
    const auto* charts = dynamic_cast<const TfrmGraph*>(main.page(QStringLiteral("График")));
    if (!charts || charts->frames().size() != 3 || !filePage->storage()) {
        std::fprintf(stderr, "the chart page did not load its three charts over the file page's engine\n");
        return false;
    }

    long second = 0;
    for (; second < 3600; ++second) {
        setValues(main.recordedObjects(), second);
        filePage->storage()->PushHistories();
    }
    QTimer link;
    QObject::connect(&link, &QTimer::timeout, [&] { setValues(main.recordedObjects(), ++second); });
    link.start(1000);

    run(seconds > 1 ? 3000 : 1000); // settled, or barely for the short form
    const int rebuildsBefore = charts->frames()[0]->rebuilds();
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    run(seconds * 1000);
    const double cpu = cpuSeconds() - cpuBefore;
    const double elapsed = double(wall.elapsed()) / 1000.0;
    const int rebuilds = charts->frames()[0]->rebuilds() - rebuildsBefore;
    const double share = 100.0 * cpu / elapsed;
    std::printf("%-44s span %2u min  %5.1f redraws/s a chart  CPU %5.2f%% of one core  (%.2f of the 5%% goal)\n",
                c.what, c.span, double(rebuilds) / elapsed, share, share / 5.0);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const testsupport::BenchOptions options(argc, argv, {"--seconds"});
    const int seconds = std::max(1, static_cast<int>(options.number("--seconds", options.isShort() ? 1 : 20)));
    std::printf("JomMonitor with the recording engine ticking, %d s per case\n", seconds);
    const Case cases[] = {
        {"summary page (the charts hidden)", "Сводка", 60},
        {"chart page, three charts", "График", 1},
        {"chart page, three charts", "График", 60},
    };
    for (const Case& c : cases)
        if (!runCase(c, seconds))
            return 1;
    return 0;
}
