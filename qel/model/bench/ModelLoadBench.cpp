// Time to load a data model of 1,000 parameters, against the 50 ms the monitor's start-up allows.
// qel_model_bench [--short]   (--short: 3 loads of 100 parameters in place of 20 of 1,000)
#include "qel/model/Qelmanager.h"

#include "testsupport/BenchOptions.h"
#include "testsupport/TempDir.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kParams = 1000;
constexpr double kTargetMs = 50.0;
constexpr int kOperatorLimitsEvery = 5; // every fifth parameter has operator limits
constexpr int kWithoutZonesEvery = 50;  // of which these still lack their zones at first start

// A model as the machine's files have it: units, parameters with two zones and the default
// zone, operator limits, and a few queued writes. withZones false leaves some operator-limit
// parameters without zones, so the first load writes their defaults.
std::string modelText(bool withZones, int params)
{
    std::string t = "[UNIT_SECT]\r\nITEM0=ДАВЛЕНИЕ\r\nITEM1=ВЕС\r\n"
                    "[ДАВЛЕНИЕ]\r\nNAME0=бар\r\nITEM0=1\r\nNAME1=МПа\r\nITEM1=0.1\r\nNAME2=psi\r\nITEM2=14.5038\r\n"
                    "[ВЕС]\r\nNAME0=т\r\nITEM0=1\r\nNAME1=кН\r\nITEM1=9.80665\r\n"
                    "[COMMON]\r\nRECEIVE_TIMEOUT=5000\r\nFUNC_NUM=0\r\n";
    for (int n = 1; n <= params; ++n) {
        const std::string s = std::to_string(n);
        t += "[PARAM_" + s + "]\r\n";
        t += "NAME=Параметр " + s + "\r\n";
        t += n % 2 ? "UNIT_SECTION=ДАВЛЕНИЕ\r\nUNIT_DEFAULT=бар\r\nUNIT_USER=МПа\r\n"
                   : "UNIT_SECTION=ВЕС\r\nUNIT_DEFAULT=т\r\nUNIT_USER=т\r\n";
        t += "PDO_SERVER=0\r\nPDO_SERVICE=" + std::to_string(n % 3) + "\r\nPDO_DEVICE=" + std::to_string(n % 16) +
             "\r\nPDO_PGN=" + std::to_string(n / 4) + "\r\n";
        t += n % 4 ? "VAL_TYPE=FLOAT\r\nVAL_DEC_POINT=2\r\n"
                   : "VAL_TYPE=UINT16\r\nVAL_DEC_POINT=0\r\nVAL_BIT_START=0\r\nVAL_BIT_COUNT=16\r\n";
        t += "VAL_MIN=0\r\nVAL_MAX=400\r\nVAL_STEP=0.1\r\nEXTRA=" + std::string(n % kOperatorLimitsEvery ? "7" : "31") +
             "\r\n";
        if (withZones || n % kOperatorLimitsEvery) {
            t += "ZONE_LIM_0=0\r\nZONE_COL_0=2\r\nZONE_TXT_0=Значение ниже допустимого\r\nZONE_MSG_0=1\r\n";
            t += "ZONE_LIM_1=400\r\nZONE_COL_1=0\r\nZONE_TXT_1=Значение в норме\r\nZONE_MSG_1=0\r\n";
            t += "ZONE_LIM_DEF=0\r\nZONE_COL_DEF=2\r\nZONE_TXT_DEF=Значение выше допустимого\r\nZONE_MSG_DEF=1\r\n";
        }
    }
    for (int n = 1; n <= 20; ++n)
        t += "[SDO_" + std::to_string(n) + "]\r\nSDO_SERVICE=1\r\nSDO_DEV=" + std::to_string(n) +
             "\r\nSDO_PGN=60\r\nDATA_VAL=0\r\n";
    t +=
        "[ADC_LIST]\r\nITEM0=AI1\r\nUNIT0=мА\r\n[FREQIN_LIST]\r\nITEM0=FI1\r\nUNIT0=Гц\r\n[DEVICE]\r\nBUILD=1\r\nRELEASE=2\r\nORDER=3\r\nMSGEN=1\r\n";
    return t;
}

std::string writeModel(const testsupport::TempDir& dir, bool withZones, int params)
{
    return dir.writeWindows1251("model.ini", modelText(withZones, params));
}

double loadMs(qel::TQelManager& manager, const std::string& path)
{
    const auto start = std::chrono::steady_clock::now();
    manager.SetIniFile(path);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    const testsupport::BenchOptions options(argc, argv, {});
    const testsupport::TempDir dir("qel_model_bench");
    qel::TQelManager manager;

    const int params = options.isShort() ? 100 : kParams;
    const std::string path = writeModel(dir, true, params);
    std::vector<double> runs;
    for (int i = 0; i < (options.isShort() ? 3 : 20); ++i)
        runs.push_back(loadMs(manager, path));
    if (manager.Objects().size() != static_cast<std::size_t>(params)) {
        std::fprintf(stderr, "loaded %zu parameters instead of %d\n", manager.Objects().size(), params);
        return 1;
    }
    std::sort(runs.begin(), runs.end());
    const double median = runs[runs.size() / 2];
    std::printf("load of %d parameters (%s): median %.2f ms, best %.2f ms, worst %.2f ms over %zu runs; "
                "%.2f of the %.0f ms target for %d\n",
                params, testsupport::kBenchBuild, median, runs.front(), runs.back(), runs.size(), median / kTargetMs,
                kTargetMs, kParams);

    // First start with operator-limit parameters that still lack their zones.
    writeModel(dir, false, params);
    const double first = loadMs(manager, path);
    const double second = loadMs(manager, path);
    std::printf("first load writing default zones of %d parameters: %.2f ms; the load after it: %.2f ms\n",
                params / kWithoutZonesEvery, first, second);
    return 0;
}
