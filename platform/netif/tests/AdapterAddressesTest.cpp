/*
 * Checks the classification against made-up adapter folders in a temporary directory, then the
 * address list against the loopback adapter of the machine that runs the test.
 */
#include "platform/netif/AdapterAddresses.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace platform {
namespace {

namespace fs = std::filesystem;

// An adapter's folder as /sys/class/net holds it: its link type and the entries that tell more.
void addAdapter(const fs::path& root, const std::string& name, const std::string& type,
                std::initializer_list<const char*> entries = {})
{
    // The entries are made as empty folders, which is enough because adapterKind asks whether they
    // exist and reads nothing but type.
    fs::create_directories(root / name);
    std::ofstream(root / name / "type") << type;
    for (const char* entry : entries)
        fs::create_directories(root / name / entry);
}

TEST(AdapterAddressesTest, KindsFromTheAdapterFolders)
{
    testsupport::TempDir dir("platform_netif_test");
    const fs::path& root = dir.path();
    addAdapter(root, "eth0", "1\n", {"device"});
    addAdapter(root, "br0", "1\n"); // a bridge: no device behind it
    addAdapter(root, "ppp0", "512\n");
    addAdapter(root, "wlan0", "1\n", {"device", "wireless"});
    addAdapter(root, "wlp2s0", "1\n", {"device", "phy80211"});
    addAdapter(root, "lo", "772\n");
    addAdapter(root, "tun0", "65534\n");
    // The type is not a number, so linkType gives -1 and the adapter is Other in spite of its
    // device entry.
    addAdapter(root, "odd0", "ether\n", {"device"});
    fs::create_directories(root / "sub" / "x");
    // Type 512 alone would make this folder Ppp, so the expected Other for "sub/x" shows that the
    // slash is what rules it out.
    std::ofstream(root / "sub" / "x" / "type") << "512\n";

    struct Case {
        const char* name;
        AdapterKind kind;
    };
    const Case cases[] = {
        {"eth0", AdapterKind::Ethernet},  {"br0", AdapterKind::Other},       {"ppp0", AdapterKind::Ppp},
        {"wlan0", AdapterKind::Wireless}, {"wlp2s0", AdapterKind::Wireless}, {"lo", AdapterKind::Other},
        {"tun0", AdapterKind::Other},     {"odd0", AdapterKind::Other},      {"missing", AdapterKind::Other},
        {"", AdapterKind::Other},         {"sub/x", AdapterKind::Other},     {"..", AdapterKind::Other}};
    // The names "" and ".." both lead to existing folders; the first is stopped by the name check,
    // while the second passes it and falls through to the link type.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(adapterKind(root.string(), c.name), c.kind);
    }
}

TEST(AdapterAddressesTest, TheLoopbackAddressOfThisComputerIsListedAsOther)
{
    const std::vector<AdapterAddress> found = adapterAddresses();
    const auto loopback =
        std::find_if(found.begin(), found.end(), [](const AdapterAddress& a) { return a.address == "127.0.0.1"; });
    // Must stop the test on failure, since the next lines dereference the iterator.
    ASSERT_NE(loopback, found.end());
    EXPECT_EQ(loopback->kind, AdapterKind::Other);
    EXPECT_EQ(loopback->description, "lo");
    for (const AdapterAddress& a : found)
        EXPECT_EQ(std::count(a.address.begin(), a.address.end(), '.'), 3) << a.address;
}

} // namespace
} // namespace platform
