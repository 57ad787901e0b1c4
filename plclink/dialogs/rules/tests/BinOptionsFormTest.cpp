/*
 * Tests the options dialog for binary transfers through a plain form: load it from the global
 * options, change it with the setters or by typing into its boxes, then close it. Each close is
 * judged by its return value and by the program's cancel request, which are expected to be
 * opposites. The setters act on the globals at once, while addresses are stored only by a valid
 * OK. Tests that loop reset the global state on each pass, so the addresses 0x50000 and 0x5FFFF
 * afterwards mean that nothing was stored.
 */
#include "plclink/dialogs/rules/BinOptionsForm.h"
#include "plclink/image/ImageState.h"
#include "plclink/lifecycle/GlobalState.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/testing/FreshStateTest.h"

#include <gtest/gtest.h>

namespace plclink {
namespace {

class BinOptionsFormTest : public test::FreshStateTest {};

TEST_F(BinOptionsFormTest, OpeningShowsTheOptionsAndSwitchesTheTwoOptionsOff)
{
    // Both flags start out true so that the checks below prove that loading clears them.
    gBinAddChecksum = true;
    gBinApplication = true;
    gBanking = true;
    gBankAddress = 0x1F;
    // With this identity set, the box is still expected to be empty and disabled.
    gLzsIdentity = "NoIdentity";
    const BinOptionsForm form = LoadBinOptionsForm();
    EXPECT_FALSE(gBinAddChecksum);
    EXPECT_FALSE(gBinApplication);
    EXPECT_EQ(form.start, (BinOptionsBox{"50000", true}));
    EXPECT_EQ(form.end, (BinOptionsBox{"5FFFF", true}));
    EXPECT_EQ(form.bank, (BinOptionsBox{"1F", true}));
    EXPECT_EQ(form.identity, (BinOptionsBox{"", false}));
    EXPECT_TRUE(form.banking);
    EXPECT_FALSE(form.application || form.addChecksum);
    EXPECT_TRUE(form.optionsEnabled);
    gProtocolVariant = pvTricore;
    EXPECT_FALSE(LoadBinOptionsForm().optionsEnabled);
}

TEST_F(BinOptionsFormTest, AddressTextsAreCheckedWhenTheDialogCloses)
{
    struct Case {
        const char* name;
        std::string start, end, bank;
        bool banking;
        // The expected result of OK; the cancel request must be its opposite.
        bool stored;
    };
    const Case cases[] = {
        {"upper case", "40000", "4FFFF", "0", false, true},
        {"lower case", "40000", "4ffff", "", false, true},
        {"start above end", "60000", "50000", "", false, false},
        {"start equal to end", "40000", "40000", "", false, true},
        {"a blank", "40000", "4FF FF", "", false, false},
        {"0x prefix", "0x40000", "4FFFF", "", false, false},
        {"not hex", "4000G", "4FFFF", "", false, false},
        {"empty start", "", "4FFFF", "", false, false},
        {"empty end", "0", "", "", false, false},
        {"empty bank while banking", "40000", "4FFFF", "", true, false},
        {"bank while banking", "40000", "4FFFF", "3", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetGlobalState();
        BinOptionsForm form = LoadBinOptionsForm();
        SetBanking(form, c.banking);
        // The texts go in after SetBanking, so they are what the close sees whatever the setter
        // did to the boxes.
        form.start.text = c.start;
        form.end.text = c.end;
        form.bank.text = c.bank;
        EXPECT_EQ(CloseBinOptions(form, true, false), c.stored);
        EXPECT_EQ(ProgramCancelRequest().requested(), !c.stored);
        // The stored rows all start at 40000, so one expected value serves them; a row stored with
        // another start would need its own.
        if (c.stored) {
            EXPECT_EQ(gBinStartAddress, 0x40000);
        } else {
            EXPECT_EQ(gBinStartAddress, 0x50000);
            EXPECT_EQ(gBinEndAddress, 0x5FFFF);
        }
    }
}

TEST_F(BinOptionsFormTest, ApplicationProgramTakesTheApplicationRangeAndBackAgain)
{
    // Banking starts switched on so that the test can see SetApplication switch it off without any
    // close.
    gBanking = true;
    BinOptionsForm form = LoadBinOptionsForm();
    SetApplication(form, true);
    EXPECT_EQ(form.start, (BinOptionsBox{"30000", true}));
    EXPECT_EQ(form.end, (BinOptionsBox{"7FFFF", true}));
    EXPECT_EQ(form.bank, (BinOptionsBox{"", false}));
    EXPECT_TRUE(form.identity.enabled);
    EXPECT_TRUE(gBinApplication);
    EXPECT_FALSE(gBanking);

    // Unticked, the boxes hold the options again instead of staying empty (which read as 0 before and
    // would place a transfer at the bootloader's base).
    SetApplication(form, false);
    EXPECT_EQ(form.start, (BinOptionsBox{"50000", true}));
    EXPECT_EQ(form.end, (BinOptionsBox{"5FFFF", true}));
    EXPECT_FALSE(form.bank.enabled);
    EXPECT_FALSE(form.identity.enabled);
    EXPECT_FALSE(gBinApplication);
    form.start.text = "";
    form.end.text = "";
    EXPECT_FALSE(CloseBinOptions(form, true, false));
    EXPECT_TRUE(ProgramCancelRequest().requested());
    EXPECT_EQ(gBinStartAddress, 0x50000);
}

TEST_F(BinOptionsFormTest, SafetyControllerIdentityAsksBeforeTheAddressesAreTaken)
{
    struct Case {
        int answer;
        bool stored;
    };
    for (const Case c : {Case{mbYes, true}, Case{mbNo, false}}) {
        SCOPED_TRACE(c.answer);
        ResetGlobalState();
        // Answers the question in advance, so the close runs through without a user.
        gAutoAnswer = c.answer;
        BinOptionsForm form = LoadBinOptionsForm();
        SetApplication(form, true);
        form.identity.text = "QM9-SAFE";
        EXPECT_EQ(CloseBinOptions(form, true, false), c.stored);
        EXPECT_EQ(ProgramCancelRequest().requested(), !c.stored);
        // The identity is taken on a valid OK, also when the question turns it down.
        EXPECT_EQ(gBinIdentity, "QM9-SAFE");
        // 0x30000 is the start that SetApplication put in the box; after "No" the default stays.
        EXPECT_EQ(gBinStartAddress, c.stored ? 0x30000 : 0x50000);
    }
}

TEST_F(BinOptionsFormTest, CancelAndOtherClosesKeepTheAddressesButNotTheCheckBoxes)
{
    // With OK not pressed, both values of cancelPressed must end the same way.
    for (const bool cancelPressed : {true, false}) {
        ResetGlobalState();
        BinOptionsForm form = LoadBinOptionsForm();
        SetAddChecksum(form, true);
        // A valid start below the default end, so it is the missing OK that keeps it from being
        // stored, not the text check.
        form.start.text = "1000";
        EXPECT_FALSE(CloseBinOptions(form, false, cancelPressed));
        EXPECT_TRUE(ProgramCancelRequest().requested());
        EXPECT_EQ(gBinStartAddress, 0x50000);
        EXPECT_TRUE(gBinAddChecksum);
        EXPECT_EQ(gBinIdentity, "");
    }
}

} // namespace
} // namespace plclink
