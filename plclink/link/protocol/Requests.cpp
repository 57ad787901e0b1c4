#include "plclink/link/protocol/Requests.h"

#include "platform/comm/CommControl.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/protocol/CodesysDriver.h"
#include "plclink/link/protocol/Interface.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/protocol/ProtocolSwitch.h"
#include "plclink/link/protocol/SdoClient.h"
#include "plclink/link/protocol/Variant1Driver.h"
#include "plclink/link/serial/SerialLink.h"

#include <algorithm>

namespace plclink {

bool SendServiceRequest(const LinkContext& link, ByteView request, const SendOptions& options)
{
    // Only a login tries an interface that failed again: the other requests of an operation would
    // each tell the same failure once more.
    if (!gInterfaceReady)
        return false;
    OpenInterface(link);
    if (!gInterfaceReady)
        return false;
    switch (link.variant) {
    case pvVorplex: return Drv1SendRequest(link, request, options);
    case pvC167:
    case pvTricore: return Drv2SendRequest(link, request, options);
    default: return false;
    }
}

bool ReceiveServiceResponse(const LinkContext& link, ByteArray& response, const SendOptions& options)
{
    switch (link.variant) {
    case pvVorplex: return Drv1ReceiveResponse(link, response, options);
    case pvC167:
    case pvTricore: return Drv2ReceiveResponse(link, response, options);
    default: return false;
    }
}

namespace {

constexpr std::uint8_t kLoginRequest = 1;
constexpr std::uint8_t kLogoutRequest = 2;
constexpr int kScanTries = 6;
constexpr std::uint32_t kDiscardMs = 50;
// A line quiet this long holds no more of an answer; a block of 1024 bytes at 9600 bps takes at most
// eleven such rounds.
constexpr std::uint32_t kQuietLineMs = 100;
constexpr int kDrainRounds = 15;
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

void setSerialRate(SerialPorts* ports, const std::string& rate)
{
    if (ports)
        ports->MSComm1().setSettings(rate + ",N,8,1");
}

void selectVariant(LinkContext& link, std::int16_t variant) { SetProtocolVariant(link, variant); }

// Judges an answer to the login request; an invalid one leaves the response empty.
bool acceptLoginAnswer(LinkContext& link, ByteArray& response)
{
    if (link.variant == pvVorplex) {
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
        if (tricore && link.variant == pvC167)
            selectVariant(link, pvTricore);
        else if (!tricore && link.variant == pvTricore)
            selectVariant(link, pvC167);
    }
    return true;
}

// A serial line goes from variant 1 to 2 and from any other to 1; a CAN bus only between 1 and 2.
void switchSerialVariant(LinkContext& link) { selectVariant(link, link.variant == pvVorplex ? pvC167 : pvVorplex); }

void switchCanVariant(LinkContext& link)
{
    if (link.variant == pvVorplex)
        selectVariant(link, pvC167);
    else if (link.variant == pvC167)
        selectVariant(link, pvVorplex);
}

// What is left of earlier answers goes before the login asks again.
void prepareLine(LinkContext& link, bool switchProtocol)
{
    if (link.onSerialLine()) {
        DiscardSerialInput(link, kDiscardMs);
        if (switchProtocol)
            switchSerialVariant(link);
    } else if (link.interface == ifCan) {
        FlushCanReceive(link);
        if (switchProtocol)
            switchCanVariant(link);
    }
}

enum class LoginAnswer { None, Invalid, Valid };

// Shows what the attempt tries; false when a scan's list has no rate for it.
bool announceAttempt(const LinkContext& link, int attempt, int tries, bool switchProtocol)
{
    if (tries == kScanTries) {
        const std::string rate = SelectLoginBaudRate(link.ports, static_cast<std::uint8_t>(attempt));
        // Before the first scan from a rate outside the table the list has no entries to try.
        if (rate.empty())
            return false;
        link.feedback.showStatus("Retry Login with " + rate + " bps");
    }
    if (switchProtocol)
        link.feedback.showStatus("Retry Login with other Protocol");
    return true;
}

// The first answer to the login; a scan asks at each rate of the list in turn. A try in the other
// protocol or at another rate asks what may not answer, with a scan's waits.
LoginAnswer loginAnswer(LinkContext& link, ByteArray& response, int tries, bool switchProtocol)
{
    const ByteArray request{kLoginRequest};
    const SendOptions options{.scan = switchProtocol || tries == kScanTries};
    for (int attempt = 0; attempt < tries; ++attempt) {
        if (!announceAttempt(link, attempt, tries, switchProtocol))
            continue;
        if (SendServiceRequest(link, request, options) && ReceiveServiceResponse(link, response, options))
            return acceptLoginAnswer(link, response) ? LoginAnswer::Valid : LoginAnswer::Invalid;
        if (link.cancel.requested())
            break;
    }
    return LoginAnswer::None;
}

} // namespace

std::string GetSerialBaudRate(SerialPorts* ports)
{
    if (!ports)
        return {};
    const std::string& settings = ports->MSComm1().Settings();
    return settings.substr(0, settings.find(','));
}

std::string SelectLoginBaudRate(SerialPorts* ports, std::uint8_t index)
{
    gLoginBaudList[0] = GetSerialBaudRate(ports);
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
        setSerialRate(ports, gLoginBaudList[index]);
    return gLoginBaudList[index];
}

bool LoginToController(LinkContext& link, ByteArray& response, bool switchProtocol, bool scanRates)
{
    prepareLine(link, switchProtocol);
    link.feedback.showStatus("Login");
    OpenInterface(link);
    const std::string rememberedRate = GetSerialBaudRate(link.ports);
    const int tries = !switchProtocol && scanRates && link.interface == ifRs232 ? kScanTries : 1;
    const LoginAnswer answer = loginAnswer(link, response, tries, switchProtocol);
    const bool received = answer != LoginAnswer::None;
    if (!received)
        response.clear();

    if ((!received || link.cancel.requested()) && !rememberedRate.empty())
        setSerialRate(link.ports, rememberedRate);
    if (scanRates)
        link.feedback.waitMs(kAfterScanMs);
    link.feedback.showStatus("");
    return answer == LoginAnswer::Valid;
}

bool ConnectToController(LinkContext& link, ByteArray& response)
{
    const std::int16_t startVariant = link.variant;
    link.canBlockActive = false;
    const auto mayGoOn = [&link, startVariant] {
        if (gInterfaceReady && !link.cancel.requested())
            return true;
        selectVariant(link, startVariant);
        return false;
    };

    bool loggedIn = LoginToController(link, response, false, false);
    if (!mayGoOn())
        return false;
    if (!loggedIn) {
        // The retries take their time-outs once more for every rate and protocol they try.
        link.feedback.tellWithoutDisplay(
            link.interface == ifRs232 ? "no answer to the login; trying the other serial rates and the other protocol"
                                      : "no answer to the login; trying again and with the other protocol");
        // A line of zeros ends whatever half frame the controller may still be waiting on.
        if (link.onSerialLine())
            SendSerialFrame(link, ByteArray(kWakeUpBytes, 0));
        loggedIn = LoginToController(link, response, false, true);
        if (!mayGoOn())
            return false;
    }
    for (int retry = 0; retry < 2 && !loggedIn; ++retry) {
        loggedIn = LoginToController(link, response, true, true);
        if (!mayGoOn())
            return false;
    }
    if (loggedIn && link.interface == ifCan && gCanBlockSupport && !link.canBlockActive) {
        link.canBlockActive = true;
        ByteArray scratch;
        if (!LoginToController(link, scratch, false, false))
            link.canBlockActive = false;
        if (!mayGoOn())
            return false;
    }
    return loggedIn;
}

bool LogoutFromController(const LinkContext& link, ByteArray& response)
{
    const bool cancelled = link.cancel.requested();
    // A cancelled transfer is given up where the protocol has a way to say so.
    if (cancelled && link.interface == ifCan && link.variant != pvVorplex)
        SdoAbortOpenTransfer(link);
    link.cancel.clear();
    // On a serial line the rest of an answer the cancel left unread would meet the logout's
    // acknowledge: it is let pass first, until the line is quiet.
    if (cancelled && link.onSerialLine())
        for (int round = 0; round < kDrainRounds && DiscardSerialInput(link, kQuietLineMs); ++round) {
        }
    const ByteArray request{kLogoutRequest};
    const bool done = SendServiceRequest(link, request) && ReceiveServiceResponse(link, response);
    link.cancel.set(cancelled);
    return done;
}

} // namespace plclink
