// The parameter base: the fields the pages read and write, its zones and its operations.
#pragma once

#include "platform/tick/Tick.h"
#include "qel/model/Qel_common.h"
#include "qel/model/ValueType.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class IniFile;
}

namespace qel {

// Colours are 0x00BBGGRR.
inline constexpr std::uint32_t ZONE_COLOR_YELLOW = 0x00FFFFu;
inline constexpr std::uint32_t ZONE_COLOR_RED = 0x0000FFu;
inline constexpr std::uint32_t ZONE_COLOR_GREEN = 0x80FF00u;

// Zone colour of a ZONE_COL code: 1 yellow, 2 red, anything else green.
std::uint32_t ZoneColorFromCode(std::int32_t code);

struct stc_zone {
    std::uint32_t Color = ZONE_COLOR_GREEN;
    double Limit = 0.0; // inclusive upper bound, unscaled
    std::string EventText;
    std::uint8_t Msg = 0; // 1: pop-up message when the zone is entered
};

// EXTRA bits of a parameter.
enum TExtraParamType : std::uint32_t {
    epSelectable = 0x01,
    epSummary = 0x02,
    epRecorded = 0x04,
    epMessages = 0x08,
    epOperatorLimits = 0x10,
};

class TQelObj {
public:
    explicit TQelObj(const platform::Clock& clock = platform::systemClock());
    virtual ~TQelObj() = default;
    TQelObj(const TQelObj&) = delete;
    TQelObj& operator=(const TQelObj&) = delete;

    virtual void LoadZones(platform::IniFile& ini, std::string_view section);
    virtual void SetRaw(std::uint32_t raw);
    virtual std::uint32_t GetRaw() const;
    virtual void Invalidate();
    virtual void CheckTimeout();
    virtual void LoadFromIni(platform::IniFile& ini, std::string_view section);
    virtual std::string TextQuery(std::string_view text);
    virtual void SelectZone();

    // None for a negative index, the last zone for an index at or past the end.
    const stc_zone* GetZone(int index) const;

    // A value to show: one received since the last Invalidate and not yet past its receive
    // time-out. Every display of a value asks this one question, so that none shows a value
    // that another has given up.
    bool HasValue() const { return Valid && !m_timedOut && !m_refused; }

    // A value in the parameter's section that the model cannot mean (its key, type, bit field or
    // unit): every display of it shows "--", never a number.
    void Refuse();
    bool Refused() const { return m_refused; }

    // A value written to the controller stays pending until the controller reports it back or
    // kPendingWriteMs have passed, so a page can tell the operator that it is on its way.
    static constexpr std::uint32_t kPendingWriteMs = 15000;
    void SetPendingWrite(std::uint32_t value);
    // The pending value as Value would hold it; none once reported back or given up.
    std::optional<std::uint32_t> PendingWrite() const;

    std::int32_t Id = -1;
    std::string Name;
    std::string UnitSection; // upper-cased
    std::string UnitDefault;
    std::string UnitUser;
    std::uint32_t Value = 0; // extracted, normalised; FLOAT: bits of a single
    TValType ValType = vtBool;
    double Min = 0.0;
    double Max = 0.0;
    std::string ValueText;
    std::string Format;
    float Step = 0.0f;
    double Multiplier = 1.0;
    bool Valid = false;
    std::uint32_t RxTick = 0;
    std::uint32_t Extra = 0;   // TExtraParamType bits
    std::uint32_t DataKey = 0; // a qel::DataKey
    std::uint32_t LastRaw = 0;
    std::vector<stc_zone> Zones; // numbered zones in file order, then the default zone
    std::int32_t ZoneIndex = -1;

protected:
    const platform::Clock& clock() const { return *m_clock; }
    // A received value ends the wait when it is the one written.
    void ConfirmPendingWrite();
    // CheckTimeout's verdict, until the next value received or Invalidate.
    void SetTimedOut(bool timedOut) { m_timedOut = timedOut; }

private:
    const platform::Clock* m_clock;
    std::optional<std::uint32_t> m_pendingWrite;
    std::uint32_t m_pendingSince = 0;
    bool m_timedOut = false;
    bool m_refused = false;
};

// The value as the pages show it: read by its type and scaled by the multiplier, and that
// number in the object's format.
double ScaledValue(const TQelObj& obj);
std::string ScaledValueText(const TQelObj& obj);
// A stored value of the object's type as the pages would show it, scaled and in its format.
std::string ScaledValueText(const TQelObj& obj, std::uint32_t value);
// A value to show as the pages show it: the object's own text at multiplier 1, else the scaled
// value in its format.
std::string ShownValueText(const TQelObj& obj);

} // namespace qel
