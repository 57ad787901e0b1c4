// The fields of the controller's identity answer.
#pragma once
#include "plclink/link/base/LinkState.h"
#include <string>

namespace plclink {

// By the variant: in variant 1 the whole text is the name; in variants 2 and 3 the name is at
// characters 59-90, the version at 91-122, the vendor at 123-154.
std::string GetIdentityName(ProtocolVariant variant, const std::string& identity);
std::string GetIdentityVersion(ProtocolVariant variant, const std::string& identity);
std::string GetIdentityVendor(ProtocolVariant variant, const std::string& identity);

} // namespace plclink
