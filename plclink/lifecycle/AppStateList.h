// The application's shared state (the file options' switch, the main window's own state, the Options
// menu's settings, the command queue), one line a variable: type, name, start-up value. AppState.h
// turns the list into the layer's struct and the names that refer to its fields, defining
// PLCLINK_STATE before each include; so this file has no include guard.

// The file options.
PLCLINK_STATE(bool, gShowPlcParameterOption, false) // the file options offer the PLC parameter area (variant 3)

// The main window's own state.
PLCLINK_STATE(bool, gWindowVisible, true) // cleared by /NOVISIBLE: no window before a command run, no good-bye
PLCLINK_STATE(bool, gClosePending, false) // the window was closed while an operation ran
PLCLINK_STATE(bool, gWriteConfig, true)   // DOWNLOAD.CFG is written when the window closes
PLCLINK_STATE(std::int32_t, gExitCode, 0)
PLCLINK_STATE(bool, gUnansweredQuestion, false) // without a display a question took no answer: the run fails
PLCLINK_STATE(bool, gStorePassword, false)
// A /PROTECTEDPASSWORD= value that this user's key cannot open, empty ones too: written back as it
// stands while no password of this key is to be stored.
PLCLINK_STATE(std::optional<std::string>, gPasswordSealedElsewhere, std::nullopt)
PLCLINK_STATE(std::string, gLanguage, std::string("GERMAN")) // kept from the configuration file; nothing reads it

// The settings that the Options menu shows.
// The check mark of "Show Command Processing (.TXT)": a command run shows its steps. Whether the
// entry shows at all is gShowCommandProcessing, a switch of the Protocol layer.
PLCLINK_STATE(bool, gShowCommandProcessingChecked, false)
PLCLINK_STATE(bool, gAskBeforeDownload, false)
PLCLINK_STATE(bool, gWelcomeGoodBye, true)

// The commands that a run works through: what the command line and command files queued.
PLCLINK_STATE(CommandQueue, gCommandQueue, CommandQueue())
