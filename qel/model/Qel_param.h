// The parameter the manager creates: bit field, decoding, zone selection and receive time-out.
#pragma once

#include "qel/model/IniReading.h"
#include "qel/model/Qel_obj.h"

namespace qel {

class TQelParam : public TQelObj {
public:
    explicit TQelParam(const platform::Clock& clock = platform::systemClock());

    void LoadZones(platform::IniFile& ini, std::string_view section) override;
    void SetRaw(std::uint32_t raw) override;
    std::uint32_t GetRaw() const override;
    void Invalidate() override;
    void CheckTimeout() override;
    void LoadFromIni(platform::IniFile& ini, std::string_view section) override;
    // The same, naming in notices (when given) every value the model cannot mean; such a value
    // refuses the parameter (Refuse), one outside its range that a default stands for takes it.
    void LoadFromIni(platform::IniFile& ini, std::string_view section, IniNotices* notices);
    void SelectZone() override;

    // Writes the operator's default zones when the parameter has operator limits and not exactly
    // two numbered zones; false when it wrote them.
    bool InitDefaultZones(platform::IniFile& ini, std::string_view section);
    // The four keys of zone index (-1: the _DEF keys) in section PARAM_<Id>, when it exists.
    void WriteZoneKeys(platform::IniFile& ini, std::int32_t index, double limit, std::int32_t colorCode,
                       std::string_view text, std::int32_t msgFlag);

    std::int32_t BitStart = 0;
    std::int32_t BitCount = 0; // 0: all 32 bits
    std::int32_t RxTimeout = 5000;

private:
    void loadZones(IniReading& reading, std::string_view section);
};

// [COMMON] RECEIVE_TIMEOUT, the same for every parameter. Bounded both ways: below a second every
// value would show "--" between two answers of the data server, and a value that fell silent
// must not show as live for long.
inline constexpr IntegerRange kReceiveTimeoutRange{1000, 10000};
inline constexpr std::int32_t kDefaultReceiveTimeoutMs = 5000;
std::int32_t ReceiveTimeoutMs(IniReading& reading);

// What a refused parameter's notice says it leaves in force.
std::string RefusedParamText(const TQelObj& param);

} // namespace qel
