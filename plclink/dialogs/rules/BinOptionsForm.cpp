/*
 * Keeps the state of an options dialog in a plain struct and applies its decisions to global
 * options. LoadBinOptionsForm fills the struct from the globals, and the Set functions update
 * struct and globals together as boxes are ticked. Addresses differ: they stay as text until
 * CloseBinOptions has parsed and checked them, so a refused close leaves the stored addresses
 * untouched.
 */
#include "plclink/dialogs/rules/BinOptionsForm.h"

#include "plclink/image/ImageState.h"
#include "plclink/image/files/CsvValues.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/HexText.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/TextHelpers.h"
#include "plclink/link/feedback/MessageBoxes.h"
#include "plclink/link/protocol/ProtocolState.h"

#include <optional>

namespace plclink {

namespace {

constexpr char kSafetyQuestion[] = "Note!\rThis is a Safety PLC!\rNo monitoring of the data transfer!\r\rContinue?";

void showOptionAddresses(BinOptionsForm& form)
{
    form.start = {DWordToHex(gBinStartAddress), true};
    form.end = {DWordToHex(gBinEndAddress), true};
    // The bank address is shown even with banking off, but its box is then disabled.
    form.bank = {DWordToHex(gBankAddress), gBanking};
}

// The box's address; nullopt for a text that is not hex, or empty where a value is needed.
std::optional<Address> addressOf(const BinOptionsBox& box, bool required)
{
    std::string text = UpperCase(box.text);
    if (!IsHexString(text) || (required && text.empty()))
        return std::nullopt;
    // Empty text gets this far only when no value is required.
    return HexToDWord(text);
}

} // namespace

BinOptionsForm LoadBinOptionsForm()
{
    gBinAddChecksum = false;
    gBinApplication = false;
    BinOptionsForm form;
    showOptionAddresses(form);
    form.banking = gBanking;
    form.optionsEnabled = StartLink().variant != pvTricore;
    // The "no identity" marker is shown as an empty box, which stays disabled until SetApplication
    // enables it.
    form.identity = {gLzsIdentity == kNoIdentity ? std::string() : gLzsIdentity, false};
    return form;
}

void SetBanking(BinOptionsForm& form, bool checked)
{
    form.banking = checked;
    form.bank.enabled = checked;
    gBanking = checked;
}

void SetApplication(BinOptionsForm& form, bool checked)
{
    form.application = checked;
    gBanking = false;
    if (checked) {
        form.start = {DWordToHex(gUserProgramArea.Base), true};
        // The range ends just below RAM: a RAM base of hex 10000 gives FFFF as the end.
        form.end = {DWordToHex(gRamArea.Base - 1), true};
        form.bank = {"", false};
    } else {
        // Comes from the globals, so addresses typed before the box was ticked do not return.
        showOptionAddresses(form);
    }
    form.identity.enabled = checked;
    gBinApplication = checked;
}

void SetAddChecksum(BinOptionsForm& form, bool checked)
{
    form.addChecksum = checked;
    gBinAddChecksum = checked;
}

bool CloseBinOptions(const BinOptionsForm& form, bool okPressed, bool cancelPressed)
{
    const std::optional<Address> start = addressOf(form.start, true);
    const std::optional<Address> end = addressOf(form.end, true);
    // A disabled bank box may be empty, but other text in it must still be hex.
    const std::optional<Address> bank = addressOf(form.bank, form.bank.enabled);
    // The null tests come first so that the comparison never dereferences an empty optional. Equal
    // addresses pass; start 2000 with end 1FFF does not.
    bool valid = okPressed && start && end && bank && *start <= *end;
    if (valid) {
        gBinIdentity = form.identity.text;
        // Asked only once the addresses have passed. The identity is stored by then and stays set
        // after a No.
        if (gBinIdentity.starts_with(kSafetyNamePrefix) &&
            InstalledFeedback().askUser(kSafetyQuestion, vbExclamation + vbYesNo) != mbYes)
            valid = false;
    }
    // Cancel wins even when all checks passed.
    if (!valid || cancelPressed) {
        ProgramCancelRequest().request();
        return false;
    }
    gBinStartAddress = *start;
    gBinEndAddress = *end;
    gBankAddress = *bank;
    return true;
}

} // namespace plclink
