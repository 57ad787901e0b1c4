// The data model: parameters, PDO and SDO records loaded from the data-model INI file, the
// exchange with the data server, queries, and writers of single keys back into the file.
#pragma once

#include "platform/tick/Tick.h"
#include "qel/model/IniReading.h"
#include "qel/model/Qel_common.h"
#include "qel/model/Qel_param.h"
#include "qel/model/Qel_pdo.h"
#include "qel/model/Qel_sdo.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class IniFile;
}

namespace qel {

// Unit name -> multiplier. std::string compares bytes as unsigned, so UTF-8 names sort as their
// UTF-16 code units do for every character of the file's code page.
using qel_unit_map = std::map<std::string, double>;

struct stc_device_version {
    std::uint8_t Build = 0;
    std::uint8_t Release = 0;
    std::uint16_t Order = 0;
    // The layout of the controller-version parameter's value: Build, Release, Order little-endian.
    std::uint32_t toValue() const
    {
        return std::uint32_t(Build) | (std::uint32_t(Release) << 8) | (std::uint32_t(Order) << 16);
    }
    friend bool operator==(const stc_device_version&, const stc_device_version&) = default;
};

struct stc_in_channel_desc {
    std::string Name;
    std::string Unit;
};

class TQelManager {
public:
    explicit TQelManager(const platform::Clock& clock = platform::systemClock());
    ~TQelManager();
    TQelManager(const TQelManager&) = delete;
    TQelManager& operator=(const TQelManager&) = delete;

    // Stores the path and reloads the whole model; a missing or unreadable file leaves it empty.
    void SetIniFile(const std::string& path);
    // What the last load refused or could not read: each value the model cannot mean, where the
    // numbered sections stopped, a file in the wrong code page.
    const IniNotices& Notices() const { return m_notices; }
    // The [PARAM_n] sections stopped before the last one the file holds.
    bool ParamsCutShort() const { return m_paramsCutShort; }
    const std::string& GetIniFile() const { return m_iniFile; }
    void Clear();

    // Queries.
    TQelParam* GetObj(std::uint32_t id) const;
    TQelParam* GetObj(std::string_view name) const;
    void GetExtraParamList(std::vector<std::string>* list, std::uint32_t mask) const;
    // The parameters themselves, in the order of GetExtraParamList: names need not be unique.
    std::vector<TQelParam*> GetExtraParams(std::uint32_t mask) const;
    void GetUnitSectionList(std::vector<std::string>* list, std::string_view section) const;
    double GetUnitMultiplier(std::string_view section, std::string_view unit) const;

    // Writers into the data-model file; each does nothing without the file or its PARAM_<id>.
    // False when the key could not be written, SaveFailure() then telling why.
    bool SaveToIni(std::uint32_t id, std::string_view key, double value);
    bool SaveToIni(std::uint32_t id, std::string_view key, std::int32_t value);
    bool SaveToIni(std::uint32_t id, std::string_view key, std::string_view value);
    bool SaveToIni(std::uint32_t id, std::string_view key, const char* value)
    {
        return SaveToIni(id, key, std::string_view(value));
    }
    bool SaveToIni(std::uint32_t id, std::string_view key, bool value);
    // The file and the reason of the last SaveToIni that failed.
    const std::string& SaveFailure() const { return m_saveFailure; }
    void ClearZones(std::uint32_t id);
    // index 0xFFFFFFFF writes the _DEF keys.
    void WriteZone(std::uint32_t id, std::uint32_t index, double limit, std::int32_t colorCode, std::string_view text,
                   std::int32_t msgFlag);
    void ReadZone(std::uint32_t id);

    // The data link.
    void SetData(std::span<const std::uint8_t> block);
    // Replaces block with the due writes, ascending by key; empty when none is due.
    void GetData(std::vector<std::uint8_t>& block);
    void DisablePdo();
    void AddSdo(std::uint8_t server, std::uint8_t service, std::uint8_t device, std::uint16_t pgn, std::uint32_t data,
                bool dataIsObject, bool sendIsInfinite, std::int32_t repeatCount, std::uint32_t interval);
    void AddSdo(const TQelObj* object, std::uint32_t data, std::int32_t repeatCount, std::uint32_t interval);
    void AddSdo(std::uint32_t id, std::uint32_t data, std::int32_t repeatCount, std::uint32_t interval);
    // One step of the receive time-out round robin.
    void Update();

    // The tables, read-only.
    const QelObjectTable& Objects() const { return m_objects; }
    const std::map<std::uint32_t, TQelPdo>& Pdos() const { return m_pdos; }
    const std::map<std::uint32_t, TQelSdo>& Sdos() const { return m_sdos; }
    const std::map<std::string, qel_unit_map>& UnitSections() const { return m_unitSections; }

    stc_device_version DeviceVersion;
    std::vector<stc_in_channel_desc> AdcChannels;
    std::vector<stc_in_channel_desc> FreqChannels;
    bool MsgEnabled = false;

private:
    void LoadUnitSections(IniReading& reading);
    void LoadParamsFromIni(platform::IniFile& ini);
    void LoadSdoFromIni(const platform::IniFile& ini);
    // The multiplier of the parameter's shown unit; none, named, when its unit section lacks it.
    std::optional<double> unitMultiplierOf(const TQelParam& param, IniReading& reading) const;
    void LoadFuncFromIni(const platform::IniFile& ini);
    void LoadAdcChannelsFromIni(const platform::IniFile& ini);
    void LoadFreqChannelsFromIni(const platform::IniFile& ini);
    void AddPdo(TQelParam* param);
    TQelSdo& sdoFor(std::uint32_t key);

    // Opens the data-model file for a writer when it exists and holds PARAM_<id>; else null, and
    // failure (when given) says why.
    std::unique_ptr<platform::IniFile> openParamSection(std::uint32_t id, std::string& section,
                                                        std::string* failure = nullptr) const;
    template <class Write>
    bool saveParamKey(std::uint32_t id, const Write& write);

    const platform::Clock& m_clock;
    std::string m_iniFile;
    std::string m_saveFailure;
    IniNotices m_notices;
    bool m_paramsCutShort = false;
    QelObjectTable m_objects;
    std::map<std::uint32_t, TQelPdo> m_pdos;
    std::map<std::uint32_t, TQelSdo> m_sdos;
    std::map<std::string, qel_unit_map> m_unitSections;
    QelMsgStream m_received;
    std::optional<std::uint32_t> m_timeoutCursor; // Id checked last; none: on the first object
};

} // namespace qel
