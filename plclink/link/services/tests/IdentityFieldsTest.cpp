/*
 * Checks that name, version and vendor are cut out of an identity answer at fixed offsets in two
 * protocol variants, that another variant takes the whole answer as the name, and that an unknown
 * one yields empty strings.
 */
#include "plclink/link/base/LinkState.h"
#include "plclink/link/services/IdentityFields.h"
#include "plclink/testing/FreshStateTest.h"

#include <gtest/gtest.h>

namespace plclink {
namespace {

class IdentityFields : public test::FreshStateTest {
protected:
    static std::string answer()
    {
        // The name fills bytes 58 to 89 and the version 90 to 121, 32 bytes each, padded with
        // zeros or blanks that the getters strip. The vendor starts at 122, so an answer cut to
        // 125 bytes leaves "Mak".
        std::string text(58, 'x');
        text += "CR0232 V2" + std::string(23, '\0');
        text += std::string("  03.01.05") + std::string(22, ' ');
        text += std::string("Maker GmbH", 10);
        return text;
    }
};

TEST_F(IdentityFields, VariantsTwoAndThreeReadFixedFields)
{
    for (const ProtocolVariant variant : {pvC167, pvTricore}) {
        SCOPED_TRACE(int(variant));
        gProtocolVariant = variant;
        EXPECT_EQ(GetIdentityName(gProtocolVariant, answer()), "CR0232 V2");
        EXPECT_EQ(GetIdentityVersion(gProtocolVariant, answer()), "03.01.05");
        EXPECT_EQ(GetIdentityVendor(gProtocolVariant, answer()), "Maker GmbH");
        EXPECT_EQ(GetIdentityVendor(gProtocolVariant, answer().substr(0, 125)), "Mak");
        EXPECT_EQ(GetIdentityName(gProtocolVariant, "short"), "");
    }
}

TEST_F(IdentityFields, VariantOneIsTheWholeNameAndOtherVariantsNothing)
{
    gProtocolVariant = pvVorplex;
    EXPECT_EQ(GetIdentityName(gProtocolVariant, std::string("  BOOTLD 1.0\0\0", 14)), "BOOTLD 1.0");
    EXPECT_EQ(GetIdentityVersion(gProtocolVariant, answer()), "");
    EXPECT_EQ(GetIdentityVendor(gProtocolVariant, answer()), "");
    gProtocolVariant = static_cast<ProtocolVariant>(7);
    EXPECT_EQ(GetIdentityName(gProtocolVariant, answer()), "");
    EXPECT_EQ(GetIdentityVersion(gProtocolVariant, answer()), "");
}

} // namespace
} // namespace plclink
