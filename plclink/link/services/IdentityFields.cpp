#include "plclink/link/services/IdentityFields.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/TextHelpers.h"

namespace plclink {

namespace {

constexpr std::size_t kFieldChars = 32;

std::string identityField(const std::string& identity, std::size_t start)
{
    if (gProtocolVariant != pvC167 && gProtocolVariant != pvTricore)
        return {};
    return TrimAndStripNuls(MidChars(identity, start, kFieldChars));
}

} // namespace

std::string GetIdentityName(const std::string& identity)
{
    if (gProtocolVariant == pvVorplex)
        return TrimAndStripNuls(identity);
    return identityField(identity, 59);
}

std::string GetIdentityVersion(const std::string& identity) { return identityField(identity, 91); }
std::string GetIdentityVendor(const std::string& identity) { return identityField(identity, 123); }

} // namespace plclink
