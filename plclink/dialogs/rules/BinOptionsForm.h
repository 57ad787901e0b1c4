// What the binary-options dialog shows and decides, without its widgets: the boxes' texts and states,
// the check boxes' effects on the options, and the checks when it closes.
#pragma once
#include "plclink/lifecycle/ProgramLink.h"
#include <string>

namespace plclink {

struct BinOptionsBox {
    std::string text;
    bool enabled = true;
    friend bool operator==(const BinOptionsBox&, const BinOptionsBox&) = default;
};

struct BinOptionsForm {
    BinOptionsBox start;        // Text1, hex
    BinOptionsBox end;          // Text2, hex
    BinOptionsBox bank;         // Text3, hex
    BinOptionsBox identity;     // Text4
    bool banking = false;       // Check1
    bool application = false;   // Check2
    bool addChecksum = false;   // Check3
    bool optionsEnabled = true; // Frame2 with "Application Program", "Add Checksum" and "Identity"
    friend bool operator==(const BinOptionsForm&, const BinOptionsForm&) = default;
};

// The form as the dialog opens; "Add Checksum" and "Application Program" start off, options included.
BinOptionsForm LoadBinOptionsForm();
// The check boxes change their options at once, whatever the dialog ends with.
void SetBanking(BinOptionsForm& form, bool checked);
// Checked: the application range of the memory map. Unchecked: the address boxes show the binary
// options again, editable, as when the dialog opened.
void SetApplication(BinOptionsForm& form, bool checked);
void SetAddChecksum(BinOptionsForm& form, bool checked);

// At every close: with OK, hex addresses (any case; an empty start or end box, or an empty bank box
// while bank switching is on, is invalid), start not above end, and a yes to the safety question for a
// "QM9" identity store the addresses; anything else requests the cancel. True when the addresses were stored.
bool CloseBinOptions(const BinOptionsForm& form, bool okPressed, bool cancelPressed);

} // namespace plclink
