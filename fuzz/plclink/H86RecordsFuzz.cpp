// The H86 record helpers with any line and identity: a record given its checksum passes the check,
// any line is checked without a fault, and the identity fields are read for every variant.
#include "fuzz/plclink/ProtocolVariant.h"
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzInput.h"
#include "plclink/image/files/H86Records.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/services/IdentityFields.h"

#include <cstdint>
#include <string>

using namespace plclink;

namespace {

// ":", the length pair, offset and type, and as many data pairs as the length says, in upper-case
// hex digits: what AppendHexChecksum is given.
bool isRecordBody(const std::string& text)
{
    if (text.size() < 9 || text[0] != ':' || text.find_first_not_of("0123456789ABCDEF", 1) != std::string::npos)
        return false;
    return text.size() == 9 + 2 * std::stoul(text.substr(1, 2), nullptr, 16);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzInput input(data, size);
    fuzz::pickProtocolVariant(input.take<std::uint8_t>());
    const std::string line = input.takeText();
    const ByteArray bytes = input.restBytes();

    IsHexChecksumOk(line);
    if (isRecordBody(line))
        fuzz::expect(IsHexChecksumOk(AppendHexChecksum(line)), "a record with its checksum passes");
    fuzz::expect(IsHexChecksumOk(MakeIdentityRecord(line)), "an identity record passes its check");
    fuzz::expect(IsHexChecksumOk(MakeCrcInfoRecord(ByteView(bytes).first(std::min<std::size_t>(16, bytes.size())))),
                 "a signature record passes its check");
    GetIdentityName(gProtocolVariant, line);
    GetIdentityVersion(gProtocolVariant, line);
    GetIdentityVendor(gProtocolVariant, line);
    return 0;
}
