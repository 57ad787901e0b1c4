// The command line and command files: how their text becomes queued commands.
#pragma once
#include <string>
#include <system_error>
#include <vector>

namespace plclink {

// The words of a text: blanks and tabs separate them, quotation marks mean nothing.
std::vector<std::string> SplitWords(const std::string& text);

// The program's arguments, each one word with its blanks (the shell has split the line and taken
// the quotation marks), its bytes as given, blanks and tabs dropped only before the word; an
// argument of nothing else is no word. A control byte (below a blank, but the tab, or DEL) refuses
// the queue, shown as \xHH. The first 20
// words go into gCommandQueue, upper-cased but for file names, which keep their case; a 21st word
// refuses the queue, as do an argument that holds more than one command (IsOneCommand) and a value
// a word cannot take (ValueRefusal).
// /NOVISIBLE, /SHOWCMD and /CF act here and are never queued: /CF names its file in its rest (after
// an "=", and "/CF=" alone names none) or, bare, in the next word, and the file's commands take its
// place; a command file that is not there or cannot be read refuses the queue with the system's
// reason. A relative file name, also in such a file, is
// taken as that name in startFolder (the folder the program was started from), whether the run
// reads the file or writes it; without a start folder it is left for the current folder.
void ParseCommandLine(const std::vector<std::string>& arguments, const std::string& startFolder = {});

// The file's lines, trimmed of blanks and tabs, with "/" in front, into gCommandQueue as
// ParseCommandLine queues its words (relative file names in startFolder); empty lines skipped,
// /SHOWCMD acted on, a file without a command told without a display. The file is UTF-8 (with a
// byte-order mark or without), else Windows-1252. A line that holds more than one command
// (IsOneCommand) or a control byte refuses the queue. Returns false when the file cannot be read,
// with the reason in `error` when given (as ReadFileWhole gives it).
bool ReadCommandFile(const std::string& path, const std::string& startFolder = {}, std::error_code* error = nullptr);

} // namespace plclink
