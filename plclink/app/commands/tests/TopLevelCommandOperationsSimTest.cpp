// The service words' operations against the controller simulator, on each link: a service the
// controller refuses fails the word with a warning that names a refused password, else the link's
// failure; only status 0 is success.
#include "plclink/app/commands/TopLevelCommandOperations.h"
#include "plclink/link/services/ServiceMessages.h"
#include "plclink/testing/ServicesOnSim.h"

#include <functional>
#include <string>
#include <vector>

namespace plclink {
namespace {

using test::Link;

// The suite runs once for each link instantiated below. The string callback that operations takes
// does nothing here, as results are read from the return value, the message boxes and the
// simulator's requests.
class TopLevelCommandOperationsOnSim : public test::ServicesOnSim {
protected:
    TopLevelCommandOperations operations{[](const std::string&) {}};
};

TEST_P(TopLevelCommandOperationsOnSim, ARefusedServiceFailsWithItsWarning)
{
    // word runs one operation and service is the maker service it must send; the same code sets
    // the refusal and later counts the requests.
    struct Case {
        const char* name;
        MakerService service;
        std::function<bool(TopLevelCommandOperations&)> word;
    };
    const Case cases[] = {
        {"Clear Statistic", msClearStatistic, [](TopLevelCommandOperations& ops) { return ops.clearStatistics(1); }},
        {"Set CAN Baudrate", msSetCanBaudrate, [](TopLevelCommandOperations& ops) { return ops.setCanBaudrate(250); }},
        {"Set RS232 Baudrate", msSetRs232Baudrate,
         [](TopLevelCommandOperations& ops) { return ops.setRs232Baudrate(5); }},
        {"Function Block", msFunctionBlock,
         [](TopLevelCommandOperations& ops) { return ops.runFunctionBlock("FB(INT:5)"); }},
    };
    for (const Case& c : cases) {
        // 0 is success, 112 must be reported as a refused password, and 50 serves as a refusal for
        // another reason, which gets the link's own failure text.
        for (const int status : {0, 50, 112}) {
            SCOPED_TRACE(std::string(c.name) + ", status " + std::to_string(status));
            start(variantConfig(2));
            model().addFunctionBlock("FB", 2);
            // Emptied after the start, so that the boxes compared below come from the word alone.
            window.boxes.clear();
            const auto code = static_cast<std::uint8_t>(c.service);
            if (status != 0)
                model().setRefusal(code, static_cast<std::uint16_t>(status));
            EXPECT_EQ(c.word(operations), status == 0);
            if (status == 0)
                EXPECT_TRUE(window.boxes.empty());
            else
                EXPECT_EQ(window.boxes,
                          std::vector<std::string>{status == 112 ? "Wrong password" : "Communication Error"});
            // Exactly one request: the service did go out, and a refusal is not followed by a
            // second try.
            EXPECT_EQ(requestsWithCode(code).size(), 1u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Links, TopLevelCommandOperationsOnSim, testing::Values(Link::Rs232, Link::Can),
                         test::linkName);

} // namespace
} // namespace plclink
