// The engine on the real clocks, for the power-loss test: records into the folder given until it
// is killed, resuming the last operation at start, and prints "tick N" after each whole second
// (a second here lasts the period given).
//   records_power_loss_recorder <folder> <period ms> <ring files> <ring records>
// The folder holds model.ini (the data model) and JomMonitor.ini (TOTAL_RECORDS).
#include "monitor/core/records/Storage.h"
#include "platform/tick/Tick.h"
#include "qel/model/Qelmanager.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

// The operator says "Да" to every question.
class YesOperator final : public monitor::records::StorageOperator {
public:
    int show(const monitor::records::StorageMessage&) override { return monitor::records::kAnswerOk; }
};

} // namespace

int main(int argc, char** argv)
{
    using namespace monitor::records;
    if (argc != 5)
        return 2;
    const std::string folder = argv[1];
    const auto period = std::uint32_t(std::stoul(argv[2]));
    const BlackBoxShape ring{unsigned(std::stoul(argv[3])), unsigned(std::stoul(argv[4]))};

    qel::TQelManager model;
    model.SetIniFile(folder + "/model.ini");
    std::vector<qel::TQelParam*> recorded;
    for (const auto& [id, param] : model.Objects())
        recorded.push_back(param.get());

    YesOperator user;
    TFileStorage storage(recorded,
                         StoragePlace{folder + "/StorageData",
                                      folder + "/Operations",
                                      {folder + "/JomMonitor.cfg", folder + "/JomMonitor.ini"},
                                      ring},
                         StorageServices{model, systemLocalClock(), systemFreeSpace(), user});
    if (storage.GetState() == OpState::None)
        storage.NewOperation();
    storage.Record();

    const platform::Clock& clock = platform::systemClock();
    std::uint32_t due = clock.nowMs();
    for (unsigned second = 1;; ++second) {
        due += period;
        const std::uint32_t wait = due - clock.nowMs();
        if (std::int32_t(wait) > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        for (qel::TQelParam* p : recorded)
            p->Value = second;
        storage.Tick();
        storage.PushHistories();
        const std::string line = "tick " + std::to_string(second) + "\n";
        if (::write(STDOUT_FILENO, line.data(), line.size()) < 0)
            return 1;
    }
}
