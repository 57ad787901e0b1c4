#include "plclink/link/protocol/Requests.h"

#include "platform/comm/CommControl.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/feedback/MessageBoxes.h"
#include "plclink/link/feedback/StatusDisplay.h"
#include "plclink/link/feedback/Waits.h"
#include "plclink/link/protocol/CodesysDriver.h"
#include "plclink/link/protocol/Interface.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/protocol/ProtocolSwitch.h"
#include "plclink/link/protocol/Variant1Driver.h"
#include "plclink/link/serial/SerialLink.h"
#include "plclink/link/serial/SerialPorts.h"

#include <algorithm>

namespace plclink {

bool SendServiceRequest(ByteView request, ReplyWait wait)
{
    // Only a login tries an interface that failed again: the other requests of an operation would
    // each tell the same failure once more.
    if (!gInterfaceReady)
        return false;
    OpenInterface();
    if (!gInterfaceReady)
        return false;
    switch (gProtocolVariant) {
    case pvVorplex: return Drv1SendRequest(request);
    case pvC167:
    case pvTricore: return Drv2SendRequest(request, wait);
    default: return false;
    }
}

bool ReceiveServiceResponse(ByteArray& response, ReplyWait wait)
{
    switch (gProtocolVariant) {
    case pvVorplex: return Drv1ReceiveResponse(response);
    case pvC167:
    case pvTricore: return Drv2ReceiveResponse(response, wait);
    default: return false;
    }
}

namespace {

constexpr std::uint8_t kLoginRequest = 1;
constexpr std::uint8_t kLogoutRequest = 2;
constexpr int kScanTries = 6;
constexpr std::uint32_t kDiscardMs = 50;
constexpr std::uint32_t kAfterScanMs = 500;
constexpr std::size_t kVariant1LoginLength = 17;
constexpr std::size_t kMinLoginLength = 18;
constexpr std::size_t kVariantMarkAt = 56;
constexpr std::uint8_t kVariant3Mark = 5;
constexpr std::size_t kWakeUpBytes = 129;

struct RateOrder {
    const char* current;
    std::array<const char*, 5> others;
};

constexpr RateOrder kRateOrders[] = {
    {"9600", {"57600", "115200", "19200", "28800", "38400"}}, {"19200", {"57600", "9600", "115200", "28800", "38400"}},
    {"28800", {"57600", "9600", "115200", "19200", "38400"}}, {"38400", {"57600", "9600", "115200", "19200", "28800"}},
    {"57600", {"115200", "9600", "19200", "28800", "38400"}}, {"115200", {"57600", "9600", "19200", "28800", "38400"}},
};

void setSerialRate(const std::string& rate)
{
    if (SerialPorts* ports = LinkSerialPorts())
        ports->MSComm1().setSettings(rate + ",N,8,1");
}

void selectVariant(std::int16_t variant) { SetProtocolVariant(variant); }

// Judges an answer to the login request; an invalid one leaves the response empty.
bool acceptLoginAnswer(ByteArray& response)
{
    if (gProtocolVariant == pvVorplex) {
        if (response.size() != kVariant1LoginLength) {
            response.clear();
            return false;
        }
        response.erase(response.begin(), response.begin() + 2);
        return true;
    }
    if (response.size() < kMinLoginLength) {
        response.clear();
        return false;
    }
    // A shorter answer carries no mark, and the variant stays as it is.
    if (response.size() > kVariantMarkAt) {
        const bool tricore = response[kVariantMarkAt] == kVariant3Mark;
        if (tricore && gProtocolVariant == pvC167)
            selectVariant(pvTricore);
        else if (!tricore && gProtocolVariant == pvTricore)
            selectVariant(pvC167);
    }
    return true;
}

// A serial line goes from variant 1 to 2 and from any other to 1; a CAN bus only between 1 and 2.
void switchSerialVariant()
{
    selectVariant(gProtocolVariant == pvVorplex ? pvC167 : pvVorplex);
    gLoginScan = true;
}

void switchCanVariant()
{
    if (gProtocolVariant == pvVorplex)
        selectVariant(pvC167);
    else if (gProtocolVariant == pvC167)
        selectVariant(pvVorplex);
    gLoginScan = true;
}

// What is left of earlier answers goes before the login asks again.
void prepareLine(bool switchProtocol)
{
    if (OnSerialInterface()) {
        DiscardSerialInput(kDiscardMs);
        if (switchProtocol)
            switchSerialVariant();
    } else if (gInterface == ifCan) {
        FlushCanReceive();
        if (switchProtocol)
            switchCanVariant();
    }
}

enum class LoginAnswer { None, Invalid, Valid };

// Shows what the attempt tries; false when a scan's list has no rate for it.
bool announceAttempt(int attempt, int tries, bool switchProtocol)
{
    if (tries == kScanTries) {
        const std::string rate = SelectLoginBaudRate(static_cast<std::uint8_t>(attempt));
        // Before the first scan from a rate outside the table the list has no entries to try.
        if (rate.empty())
            return false;
        ShowStatus("Retry Login with " + rate + " bps");
    }
    if (switchProtocol)
        ShowStatus("Retry Login with other Protocol");
    return true;
}

// The first answer to the login; a scan asks at each rate of the list in turn.
LoginAnswer loginAnswer(ByteArray& response, int tries, bool switchProtocol)
{
    const ByteArray request{kLoginRequest};
    for (int attempt = 0; attempt < tries; ++attempt) {
        if (!announceAttempt(attempt, tries, switchProtocol))
            continue;
        if (SendServiceRequest(request) && ReceiveServiceResponse(response))
            return acceptLoginAnswer(response) ? LoginAnswer::Valid : LoginAnswer::Invalid;
        if (gCancel.requested())
            break;
    }
    return LoginAnswer::None;
}

} // namespace

std::string GetSerialBaudRate()
{
    SerialPorts* ports = LinkSerialPorts();
    if (!ports)
        return {};
    const std::string& settings = ports->MSComm1().Settings();
    return settings.substr(0, settings.find(','));
}

std::string SelectLoginBaudRate(std::uint8_t index)
{
    gLoginBaudList[0] = GetSerialBaudRate();
    if (index == 0) {
        const auto order = std::find_if(std::begin(kRateOrders), std::end(kRateOrders),
                                        [](const RateOrder& o) { return gLoginBaudList[0] == o.current; });
        if (order != std::end(kRateOrders))
            std::copy(order->others.begin(), order->others.end(), gLoginBaudList.begin() + 1);
        return gLoginBaudList[0];
    }
    if (index >= gLoginBaudList.size())
        return {};
    if (!gLoginBaudList[index].empty())
        setSerialRate(gLoginBaudList[index]);
    return gLoginBaudList[index];
}

bool LoginToController(ByteArray& response, bool switchProtocol, bool scanRates)
{
    prepareLine(switchProtocol);
    ShowStatus("Login");
    OpenInterface();
    const std::string rememberedRate = GetSerialBaudRate();
    const int tries = !switchProtocol && scanRates && gInterface == ifRs232 ? kScanTries : 1;
    if (tries == kScanTries)
        gLoginScan = true;
    const LoginAnswer answer = loginAnswer(response, tries, switchProtocol);
    const bool received = answer != LoginAnswer::None;
    if (!received)
        response.clear();

    gLoginScan = false;
    if ((!received || gCancel.requested()) && !rememberedRate.empty())
        setSerialRate(rememberedRate);
    if (scanRates)
        WaitMs(kAfterScanMs);
    ShowStatus("");
    return answer == LoginAnswer::Valid;
}

bool ConnectToController(ByteArray& response)
{
    const std::int16_t startVariant = gProtocolVariant;
    gCanBlockActive = false;
    const auto mayGoOn = [startVariant] {
        if (gInterfaceReady && !gCancel.requested())
            return true;
        selectVariant(startVariant);
        return false;
    };

    bool loggedIn = LoginToController(response, false, false);
    if (!mayGoOn())
        return false;
    if (!loggedIn) {
        // The retries take their time-outs once more for every rate and protocol they try.
        TellWithoutDisplay(gInterface == ifRs232
                               ? "no answer to the login; trying the other serial rates and the other protocol"
                               : "no answer to the login; trying again and with the other protocol");
        // A line of zeros ends whatever half frame the controller may still be waiting on.
        if (OnSerialInterface())
            SendSerialFrame(ByteArray(kWakeUpBytes, 0));
        loggedIn = LoginToController(response, false, true);
        if (!mayGoOn())
            return false;
    }
    for (int retry = 0; retry < 2 && !loggedIn; ++retry) {
        loggedIn = LoginToController(response, true, true);
        if (!mayGoOn())
            return false;
    }
    if (loggedIn && gInterface == ifCan && gCanBlockSupport && !gCanBlockActive) {
        gCanBlockActive = true;
        ByteArray scratch;
        if (!LoginToController(scratch, false, false))
            gCanBlockActive = false;
        if (!mayGoOn())
            return false;
    }
    return loggedIn;
}

bool LogoutFromController(ByteArray& response)
{
    const bool cancelled = gCancel.requested();
    gCancel.clear();
    const ByteArray request{kLogoutRequest};
    const bool done = SendServiceRequest(request) && ReceiveServiceResponse(response);
    gCancel.set(cancelled);
    return done;
}

} // namespace plclink
