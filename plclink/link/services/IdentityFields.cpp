/*
 * Cuts the name, version and vendor out of a controller's identity text, where the variant decides
 * whether the text is one whole name, a row of fixed columns or neither.
 */
#include "plclink/link/services/IdentityFields.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/TextHelpers.h"

namespace plclink {

namespace {

// The columns lie back to back, so each start is the previous one plus 32: 59, 91, 123.
constexpr std::size_t kFieldChars = 32;

std::string identityField(ProtocolVariant variant, const std::string& identity, std::size_t start)
{
    if (variant != pvC167 && variant != pvTricore)
        return {};
    return TrimAndStripNuls(MidChars(identity, start, kFieldChars));
}

} // namespace

std::string GetIdentityName(ProtocolVariant variant, const std::string& identity)
{
    if (variant == pvVorplex)
        return TrimAndStripNuls(identity);
    return identityField(variant, identity, 59);
}

std::string GetIdentityVersion(ProtocolVariant variant, const std::string& identity)
{
    return identityField(variant, identity, 91);
}
std::string GetIdentityVendor(ProtocolVariant variant, const std::string& identity)
{
    return identityField(variant, identity, 123);
}

} // namespace plclink
