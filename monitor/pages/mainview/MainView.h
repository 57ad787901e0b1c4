// The main page apart from its widgets: the objects it shows, the direction arrow of the speed,
// the zero button with its permission and looks, the zero command, and the operator's choice
// of the eight boxes kept in the operator settings file's [MAIN_VIEW].
#pragma once

#include "qel/model/IniReading.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qel {
class TQelObj;
class TQelManager;
} // namespace qel

namespace monitor {

inline constexpr std::uint32_t kLoadObject = 3;
inline constexpr std::uint32_t kDepthObject = 4;
inline constexpr std::uint32_t kSpeedObject = 5;
inline constexpr std::uint32_t kBoxDefaultObject = 6; // every box's name strip before a choice
inline constexpr float kZeroDepthLimit = 50.0f;       // deepest depth that may be zeroed

enum class SpeedArrow { None, Up, Down };

// Pulling out (a negative speed) shows the up arrow, running in the down arrow; a missing,
// absent or zero speed neither. The value is the stored bits as a single-precision number.
SpeedArrow speedArrow(const qel::TQelObj* speed);

// Zeroing is allowed while the depth has a value at most the limit.
bool zeroAllowed(const qel::TQelObj* depth);

// Queues the command that zeroes load and depth, as every command goes to the controller.
void queueZeroCommand(qel::TQelManager& manager);

class ZeroButton {
public:
    enum class Look { Normal, Pressed, Unavailable };

    // Every refresh: the picture changes only when the permission does.
    void refresh(bool allowed);
    void press();
    // True when the zero question is to be asked.
    bool release();

    bool allowed() const { return m_allowed; }
    Look look() const { return m_look; }

private:
    bool m_allowed = false; // nothing until a refresh has seen a depth that may be zeroed
    bool m_showsNormal = true;
    Look m_look = Look::Normal;
};

inline constexpr const char* kMainViewSection = "MAIN_VIEW";

// The object id of every panel of the page, by the panel's name.
using PanelBindings = std::vector<std::pair<std::string, std::uint32_t>>;

// Rewrites the section with the bindings; a file that cannot be written is left as it is.
void saveMainView(const std::string& settingsFile, const PanelBindings& bindings);

// The bindings with the ids the section holds for their names, each 0 (no parameter) or one of
// the model's, 1 to lastId; names without a key, or no file or section, keep theirs. A value
// outside that range is named in notices (when given) and its name listed in refused, with 0.
PanelBindings loadMainView(const std::string& settingsFile, PanelBindings bindings, std::uint32_t lastId,
                           qel::IniNotices* notices = nullptr, std::vector<std::string>* refused = nullptr);

} // namespace monitor
