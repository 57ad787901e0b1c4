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

// Exclamation icon and OK; shows nothing and gives "" once the cancel is requested. Else the result
// code as text.
std::string ShowWarning(const std::string& text);
// OK without icon; shows nothing and gives "" while gActionCommand is set.
std::string ShowInfo(const std::string& text);
// Cancel requested: mbNone without asking; a preset gAutoAnswer: that answer without asking; else the box.
int AskUser(const std::string& text, int buttons);
// A Yes/No question under its own title, always asked: it decides about a file or a start, which a
// preset automatic answer must not. mbNone without a main window.
int AskQuestion(const std::string& text, const std::string& title);
// Every byte as two hex digits and a blank, 16 to a line; a diagnostic aid.
void ShowBytes(Feedback& feedback, ByteView bytes);
// The answer word of "/AUTOANSWER": OK, CANCEL, RETRY, IGNORE, YES, NO; any other word 0.
int AutoAnswerFromWord(const std::string& word);
// The word of an answer that "/AUTOANSWER" can preset; empty for any other.
std::string AutoAnswerWord(int answer);

// Without a display, a line "PlcLink: " + text on standard error; nothing with one. For a wait that
// a scripted run would otherwise sit through unknowing.
void TellWithoutDisplay(const std::string& text);
// A wait that may last longer than this is told before it starts.
inline constexpr std::uint32_t kToldWaitMs = 5000;
// Told without a display when the wait may last longer than kToldWaitMs: "WHAT may take up to N s",
// a part of a second counted whole.
void TellLongWait(const std::string& what, std::uint32_t upToMs);

} // namespace plclink
