// PlcLink's message boxes under the application title, with their suppression rules and preset answers.
#pragma once
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/base/CancelRequest.h"

#include <cstdint>
#include <string>

namespace plclink {

class Feedback;

inline constexpr char kAppTitle[] = "DOWNLOAD";

// Buttons-and-icon styles of the platform's message box.
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
};

// The cancel request that the boxes and the busy state follow: the program's, which it hands over
// before anything is shown; none (the default) is never set.
void FollowCancelRequest(CancelRequest* cancel);
CancelRequest* FollowedCancelRequest();

// Every byte as two hex digits and a blank, 16 to a line; a diagnostic aid.
void ShowBytes(Feedback& feedback, ByteView bytes);
// The answer word of "/AUTOANSWER": OK, CANCEL, RETRY, IGNORE, YES, NO; any other word 0.
int AutoAnswerFromWord(const std::string& word);
// The word of an answer that "/AUTOANSWER" can preset; empty for any other.
std::string AutoAnswerWord(int answer);

// A wait that may last longer than this is told before it starts (Feedback::tellLongWait).
inline constexpr std::uint32_t kToldWaitMs = 5000;

} // namespace plclink
