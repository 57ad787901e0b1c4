/*
 * Builds the parameter model from an INI file and keeps it running between the data server and the
 * pages. m_objects owns the parameters by section number, and m_pdos maps a received key to plain
 * pointers to those bound to it. SetIniFile empties the model and loads unit sections before
 * parameters, which look up their multiplier there. SetData then feeds received values in, GetData
 * takes due writes out of m_sdos, and Update checks time-outs one parameter per call. The save and
 * zone methods open the file afresh each time.
 */
#include "qel/model/Qelmanager.h"

#include "platform/codepage/Codepage.h"
#include "platform/ini/IniFile.h"
#include "platform/ini/PrintableText.h"
#include "qel/model/ModelText.h"
#include "qel/model/ZoneKeys.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace qel {

namespace {

// Upper bound for the numbered PARAM and SDO sections that are read.
constexpr int kMaxSections = 1000;

std::string numbered(std::string_view base, std::int64_t n) { return std::string(base) + std::to_string(n); }

std::vector<stc_in_channel_desc> loadChannels(const platform::IniFile& ini, std::string_view section)
{
    std::vector<stc_in_channel_desc> channels;
    // The list ends at the first missing ITEM; a missing UNIT only leaves that channel's unit
    // empty.
    for (std::int64_t i = 0; ini.valueExists(section, numbered("ITEM", i)); ++i)
        channels.push_back(
            {ini.readString(section, numbered("ITEM", i), ""), ini.readString(section, numbered("UNIT", i), "")});
    return channels;
}

// Walks the same run of sections as LoadSdoFromIni. The size of m_sdos would not do, since two
// sections with the same key leave one entry.
int countSdoSections(const platform::IniFile& ini)
{
    int n = 0;
    while (n < kMaxSections && ini.sectionExists(numbered("SDO_", n + 1)))
        ++n;
    return n;
}

// A file of Cyrillic names in UTF-8 reads as well-formed UTF-8, which Windows-1251 text with its
// letters never does: every name and unit would show garbled.
void tellUtf8File(IniReading& reading, const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Plain ASCII reads the same in both encodings, so it gives no cause for a notice.
    const bool beyondAscii =
        std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (beyondAscii && platform::isUtf8(bytes))
        reading.tell("файл записан в UTF-8, а читается в Windows-1251: имена и единицы показываются искажёнными");
}

// Numbered sections are read from 1 up to the first one missing: the sections of that name
// that follow are named, so that a gap, a garbled header or a stray byte does not cut the model
// short unseen.
bool tellUnreadSections(IniReading& reading, std::string_view base, int loaded)
{
    const std::string folded = platform::IniFile::foldName(base);
    std::vector<std::string> unread;
    for (const std::string& name : reading.ini().readSections()) {
        const std::string folding = platform::IniFile::foldName(name);
        if (!folding.starts_with(folded))
            continue;
        const std::string_view number = std::string_view(folding).substr(folded.size());
        const std::int32_t n = number.starts_with('_') ? decimalOrDefault(number.substr(1), 0) : 0;
        // The number is compared as text too: "PARAM_01" parses to 1 but is not the section that
        // was read. n >= 1 has to come first, as it implies a leading '_'; substr(1) on an empty
        // suffix would throw.
        const bool read = n >= 1 && n <= loaded && number.substr(1) == std::to_string(n);
        if (!read)
            unread.push_back("[" + platform::PrintableText(name) + "]");
    }
    if (unread.empty())
        return false;
    std::string list;
    for (std::size_t i = 0; i < unread.size(); ++i) {
        // Up to four names are listed in full; from five on, the first three and the last. Six
        // names give "a, b, c … f".
        if (i == 3 && unread.size() > 4) {
            list += " … " + unread.back();
            break;
        }
        list += (i ? ", " : "") + unread[i];
    }
    const std::string family = "[" + std::string(base) + "_n]";
    const std::string head =
        loaded ? "секции " + family + " прочитаны до [" + std::string(base) + "_" + std::to_string(loaded) + "]"
               : "ни одна секция " + family + " не прочитана";
    reading.tell(head + ": [" + std::string(base) + "_" + std::to_string(loaded + 1) +
                 "] нет, и следующие за ней не прочитаны (" + std::to_string(unread.size()) + "): " + list);
    return true;
}

} // namespace

TQelManager::TQelManager(const platform::Clock& clock) : m_clock(clock) {}

TQelManager::~TQelManager() { Clear(); }

void TQelManager::SetIniFile(const std::string& path)
{
    // Kept even if loading fails, because the save methods name this path in their failure text.
    m_iniFile = path;
    // Done before the file is looked at, so a missing or unreadable file leaves no parameters or
    // queued writes of the previous one.
    Clear();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return;
    platform::IniFile ini(path);
    if (!ini.loaded())
        return;
    IniReading reading(ini, &m_notices);
    tellUtf8File(reading, path);
    // Called for its notice alone; the parameters read the value themselves, without notices.
    ReceiveTimeoutMs(reading);
    LoadUnitSections(reading);
    LoadParamsFromIni(ini);
    // Sections are loaded from 1 without a gap and each adds one object, so the count is also the
    // last number read.
    m_paramsCutShort = tellUnreadSections(reading, "PARAM", static_cast<int>(m_objects.size()));
    LoadSdoFromIni(ini);
    tellUnreadSections(reading, "SDO", countSdoSections(ini));
    LoadFuncFromIni(ini);
    LoadAdcChannelsFromIni(ini);
    LoadFreqChannelsFromIni(ini);
    DeviceVersion.Build = static_cast<std::uint8_t>(ini.readInteger("DEVICE", "BUILD", 0));
    DeviceVersion.Release = static_cast<std::uint8_t>(ini.readInteger("DEVICE", "RELEASE", 0));
    DeviceVersion.Order = static_cast<std::uint16_t>(ini.readInteger("DEVICE", "ORDER", 0));
    MsgEnabled = ini.readInteger("DEVICE", "MSGEN", 0) != 0;
}

void TQelManager::Clear()
{
    m_pdos.clear(); // before the parameters its records point to
    m_objects.clear();
    m_sdos.clear();
    m_unitSections.clear();
    m_notices.clear();
    m_paramsCutShort = false;
    // The cursor holds an Id of the old table; without a value, Update starts over from the new
    // one.
    m_timeoutCursor.reset();
}

void TQelManager::LoadUnitSections(IniReading& reading)
{
    const platform::IniFile& ini = reading.ini();
    if (!ini.sectionExists("UNIT_SECT"))
        return;
    for (std::int64_t k = 0; ini.valueExists("UNIT_SECT", numbered("ITEM", k)); ++k) {
        const std::string name = ini.readString("UNIT_SECT", numbered("ITEM", k), "");
        // A section listed twice is read once, and a listed name without a section is passed over
        // without ending the list.
        if (!ini.sectionExists(name) || m_unitSections.contains(name))
            continue;
        // The entry is made even if no unit follows, so unitMultiplierOf can tell an empty unit
        // section from a missing one.
        qel_unit_map& units = m_unitSections[name];
        // A unit needs both its NAME and its ITEM key; the first number lacking either ends the
        // section, and at most 20 are read.
        for (int i = 0;
             i < 20 && ini.valueExists(name, numbered("NAME", i)) && ini.valueExists(name, numbered("ITEM", i)); ++i) {
            const std::string unit = ini.readString(name, numbered("NAME", i), "");
            // A multiplier of 0 or no number would show every value in that unit as a number
            // that is not the measurement: the unit is left out.
            const std::optional<double> multiplier = reading.number(
                name, numbered("ITEM", i), 1.0, true, "единицы «" + unit + "» нет среди единиц [" + name + "]");
            // If a unit name occurs twice, the later multiplier replaces the earlier.
            if (multiplier)
                units[unit] = *multiplier;
        }
    }
}

void TQelManager::LoadParamsFromIni(platform::IniFile& ini)
{
    for (int n = 1; n <= kMaxSections; ++n) {
        const std::string section = paramSectionName(n);
        if (!ini.sectionExists(section))
            break;
        auto param = std::make_unique<TQelParam>(m_clock);
        // Set before loading, because default zones are written to the section that Id names.
        param->Id = n;
        param->LoadFromIni(ini, section, &m_notices);
        // Taken before the move empties param. The object itself stays where it is on the heap, so
        // this pointer, and the copy in m_pdos, hold until Clear.
        TQelParam* loaded = param.get();
        m_objects[static_cast<std::uint32_t>(n)] = std::move(param);
        IniReading reading(ini, &m_notices);
        // Must follow LoadFromIni, which fills the unit names that the lookup uses.
        const std::optional<double> multiplier = unitMultiplierOf(*loaded, reading);
        loaded->Multiplier = multiplier.value_or(1.0);
        if (!multiplier)
            loaded->Refuse();
        // A refused parameter gets no value, so none of its displays can show one.
        if (!loaded->Refused())
            AddPdo(loaded);
    }
}

// Returns the multiplier for the parameter's user unit, or none after adding a notice, which makes
// the caller refuse the parameter. A multiplier found in the unit section wins, even for the
// default unit.
std::optional<double> TQelManager::unitMultiplierOf(const TQelParam& param, IniReading& reading) const
{
    const auto sectionIt = m_unitSections.find(param.UnitSection);
    if (sectionIt != m_unitSections.end()) {
        const auto unitIt = sectionIt->second.find(param.UnitUser);
        if (unitIt != sectionIt->second.end())
            return unitIt->second;
    }
    // The unit the data server sends needs no multiplier, nor a unit shown without a unit
    // section; a unit that its section lacks, or a unit section that the model lacks, has none.
    const bool serverUnit = param.UnitUser.empty() || param.UnitUser == param.UnitDefault;
    const bool sectionLacking = sectionIt == m_unitSections.end();
    // With default unit "bar" and a section that lists only "kPa", user unit "bar" gets 1.0 and
    // "psi" goes on to the refusal.
    if (serverUnit || param.UnitSection.empty() || (sectionLacking && param.UnitDefault.empty()))
        return 1.0;
    // The notice lists the default unit first, then the others of the section; the loop skips the
    // default so that it does not appear twice.
    std::string allowed = param.UnitDefault.empty() ? std::string("пусто") : "«" + param.UnitDefault + "»";
    if (!sectionLacking)
        for (const auto& [unit, multiplier] : sectionIt->second)
            if (unit != param.UnitDefault)
                allowed += ", «" + unit + "»";
    allowed +=
        sectionLacking ? " (раздела единиц «" + param.UnitSection + "» нет)" : " (единицы [" + param.UnitSection + "])";
    reading.refuse(paramSectionName(param.Id), "UNIT_USER", param.UnitUser, allowed, RefusedParamText(param));
    return std::nullopt;
}

void TQelManager::AddPdo(TQelParam* param)
{
    // The first parameter of a key creates the record, later ones join it: several parameters can
    // take different bit fields from the same received word.
    TQelPdo& pdo = m_pdos[param->DataKey];
    pdo.DataKey = param->DataKey;
    pdo.AddParam(param);
}

void TQelManager::LoadSdoFromIni(const platform::IniFile& ini)
{
    for (int n = 1; n <= kMaxSections; ++n) {
        const std::string section = numbered("SDO_", n);
        if (!ini.sectionExists(section))
            break;
        // The interval of a loaded write counts from this moment.
        TQelSdo sdo(m_clock.nowMs());
        sdo.LoadFromIni(ini, section);
        // m_sdos holds one write per key, so a later section with the same key replaces the
        // earlier one.
        m_sdos.insert_or_assign(sdo.DataKey, sdo);
    }
}

// The FUNC sections and [COMMON] FUNC_NUM belong to the controller, not to the model.
void TQelManager::LoadFuncFromIni(const platform::IniFile&) {}

void TQelManager::LoadAdcChannelsFromIni(const platform::IniFile& ini) { AdcChannels = loadChannels(ini, "ADC_LIST"); }

void TQelManager::LoadFreqChannelsFromIni(const platform::IniFile& ini)
{
    FreqChannels = loadChannels(ini, "FREQIN_LIST");
}

TQelParam* TQelManager::GetObj(std::uint32_t id) const
{
    const auto it = m_objects.find(id);
    return it == m_objects.end() ? nullptr : it->second.get();
}

TQelParam* TQelManager::GetObj(std::string_view name) const
{
    // A linear search in Id order: of two parameters with the same name, the one with the lower Id
    // is found.
    for (const auto& [id, param] : m_objects)
        if (param->Name == name)
            return param.get();
    return nullptr;
}

void TQelManager::GetExtraParamList(std::vector<std::string>* list, std::uint32_t mask) const
{
    if (!list)
        return;
    list->clear();
    // All bits of mask must be set: 0x05 asks for both epSelectable and epRecorded, and 0 takes
    // every parameter.
    for (const auto& [id, param] : m_objects)
        if ((param->Extra & mask) == mask)
            list->push_back(param->Name);
}

std::vector<TQelParam*> TQelManager::GetExtraParams(std::uint32_t mask) const
{
    std::vector<TQelParam*> params;
    // Same test and same order as in GetExtraParamList, so for one mask the names and the pointers
    // match index by index.
    for (const auto& [id, param] : m_objects)
        if ((param->Extra & mask) == mask)
            params.push_back(param.get());
    return params;
}

void TQelManager::GetUnitSectionList(std::vector<std::string>* list, std::string_view section) const
{
    if (!list)
        return;
    list->clear();
    const auto it = m_unitSections.find(std::string(section));
    if (it == m_unitSections.end())
        return;
    for (const auto& [unit, multiplier] : it->second)
        list->push_back(unit);
}

// Falls back to 1.0, that is unscaled, for an unknown section or unit, where unitMultiplierOf may
// give a notice and no multiplier. The section name is upper-cased first, the unit is compared as
// written.
double TQelManager::GetUnitMultiplier(std::string_view section, std::string_view unit) const
{
    const auto sectionIt = m_unitSections.find(upperCase(section));
    if (sectionIt == m_unitSections.end())
        return 1.0;
    const auto unitIt = sectionIt->second.find(std::string(unit));
    return unitIt == sectionIt->second.end() ? 1.0 : unitIt->second;
}

// Opens the file anew and checks that the parameter's section is there, so that a save does not
// create a section or a file. On failure it returns null and, if failure is given, puts the path
// and the reason there; section is filled in either way.
std::unique_ptr<platform::IniFile> TQelManager::openParamSection(std::uint32_t id, std::string& section,
                                                                 std::string* failure) const
{
    section = paramSectionName(id);
    const auto fail = [&](const std::string& why) -> std::unique_ptr<platform::IniFile> {
        if (failure)
            *failure = m_iniFile + ": " + why;
        return nullptr;
    };
    std::error_code ec;
    if (!std::filesystem::is_regular_file(m_iniFile, ec))
        return fail(ec ? ec.message() : "no regular file");
    auto ini = std::make_unique<platform::IniFile>(m_iniFile);
    if (!ini->loaded())
        return fail("cannot be read");
    if (!ini->sectionExists(section))
        return fail("no [" + section + "]");
    return ini;
}

// Common path of the SaveToIni overloads: write runs only once the section is known to exist.
// m_saveFailure is not cleared on success, so it describes this call only after false is returned.
template <class Write>
bool TQelManager::saveParamKey(std::uint32_t id, const Write& write)
{
    std::string section;
    const std::unique_ptr<platform::IniFile> ini = openParamSection(id, section, &m_saveFailure);
    if (!ini)
        return false;
    if (write(*ini, section))
        return true;
    // Taken while ini is still open, since the error number belongs to that object.
    m_saveFailure = m_iniFile + ": " + std::strerror(ini->writeError());
    return false;
}

// This and the other overloads change the file only; the loaded parameter keeps its fields.
bool TQelManager::SaveToIni(std::uint32_t id, std::string_view key, double value)
{
    return saveParamKey(
        id, [&](platform::IniFile& ini, const std::string& section) { return ini.writeFloat(section, key, value); });
}

bool TQelManager::SaveToIni(std::uint32_t id, std::string_view key, std::int32_t value)
{
    return saveParamKey(
        id, [&](platform::IniFile& ini, const std::string& section) { return ini.writeInteger(section, key, value); });
}

bool TQelManager::SaveToIni(std::uint32_t id, std::string_view key, std::string_view value)
{
    return saveParamKey(
        id, [&](platform::IniFile& ini, const std::string& section) { return ini.writeString(section, key, value); });
}

bool TQelManager::SaveToIni(std::uint32_t id, std::string_view key, bool value)
{
    return saveParamKey(
        id, [&](platform::IniFile& ini, const std::string& section) { return ini.writeBool(section, key, value); });
}

// Removes the keys from the file; the parameter in memory keeps its zones until ReadZone.
void TQelManager::ClearZones(std::uint32_t id)
{
    std::string section;
    if (auto ini = openParamSection(id, section))
        deleteZoneKeys(*ini, section);
}

void TQelManager::WriteZone(std::uint32_t id, std::uint32_t index, double limit, std::int32_t colorCode,
                            std::string_view text, std::int32_t msgFlag)
{
    std::string section;
    // 0xFFFFFFFF is -1 in unsigned form and selects the default zone's keys; any other index is
    // widened, so it stays non-negative.
    if (auto ini = openParamSection(id, section))
        writeZoneKeys(*ini, section, index == 0xFFFFFFFFu ? kDefaultZoneIndex : std::int64_t(index), limit, colorCode,
                      text, msgFlag);
}

// Brings zones edited with ClearZones and WriteZone into the loaded parameter. ZoneIndex is not
// chosen anew here; that happens with the next value, and until then GetZone limits an index
// beyond a shorter list to the last zone.
void TQelManager::ReadZone(std::uint32_t id)
{
    TQelParam* param = GetObj(id);
    std::error_code ec;
    if (!param || !std::filesystem::is_regular_file(m_iniFile, ec))
        return;
    platform::IniFile ini(m_iniFile);
    param->LoadZones(ini, paramSectionName(id));
}

void TQelManager::SetData(std::span<const std::uint8_t> block)
{
    // The stream keeps a record cut by the block's end: 12 bytes give one record now, and the
    // other 4 wait for the next call. Keys without a bound parameter are ignored, which covers
    // refused parameters too.
    m_received.feed(block, [this](const stc_qel_msg& msg) {
        const auto it = m_pdos.find(msg.Key);
        if (it != m_pdos.end())
            it->second.SetValue(msg.Value);
    });
}

void TQelManager::GetData(std::vector<std::uint8_t>& block)
{
    block.clear();
    // Read once, so that all entries are judged against the same tick.
    const std::uint32_t now = m_clock.nowMs();
    for (auto it = m_sdos.begin(); it != m_sdos.end();) {
        // True means sent or dropped, and the entry goes; erase returns the next iterator, so the
        // loop must not advance again.
        if (it->second.WriteData(block, m_objects, now))
            it = m_sdos.erase(it);
        else
            ++it;
    }
}

void TQelManager::DisablePdo()
{
    for (auto& [key, pdo] : m_pdos)
        pdo.Disable();
    // A record cut off here will not be completed. Its leftover bytes would shift every record of
    // the following stream.
    m_received.clear();
}

// Finds the write queued under key or starts one. An existing entry keeps its LastSend, so
// repeated writes to one key do not push the sending back; the callers overwrite the other fields,
// and only the newest data goes out.
TQelSdo& TQelManager::sdoFor(std::uint32_t key)
{
    TQelSdo& sdo = m_sdos.try_emplace(key, m_clock.nowMs()).first->second;
    sdo.DataKey = key;
    return sdo;
}

void TQelManager::AddSdo(std::uint8_t server, std::uint8_t service, std::uint8_t device, std::uint16_t pgn,
                         std::uint32_t data, bool dataIsObject, bool sendIsInfinite, std::int32_t repeatCount,
                         std::uint32_t interval)
{
    TQelSdo& sdo = sdoFor(makeDataKey(server, service, device, pgn));
    sdo.DataVal = static_cast<std::int32_t>(data);
    sdo.DataIsObject = dataIsObject;
    sdo.SendIsInfinite = sendIsInfinite;
    sdo.RepeatCount = repeatCount;
    sdo.SendInterval = interval;
}

void TQelManager::AddSdo(const TQelObj* object, std::uint32_t data, std::int32_t repeatCount, std::uint32_t interval)
{
    if (!object)
        return;
    // Marks the write as pending only if object is the very one in the table under its Id. The
    // lookup also supplies the non-const pointer that SetPendingWrite needs.
    if (TQelParam* written = GetObj(static_cast<std::uint32_t>(object->Id)); written == object)
        written->SetPendingWrite(data);
    TQelSdo& sdo = sdoFor(object->DataKey);
    sdo.DataVal = static_cast<std::int32_t>(data);
    sdo.DataIsObject = false;
    sdo.SendIsInfinite = false;
    sdo.RepeatCount = repeatCount;
    sdo.SendInterval = interval;
}

void TQelManager::AddSdo(std::uint32_t id, std::uint32_t data, std::int32_t repeatCount, std::uint32_t interval)
{
    // An unknown id gives a null pointer, which the overload above ignores.
    AddSdo(GetObj(id), data, repeatCount, interval);
}

void TQelManager::Update()
{
    if (m_objects.empty())
        return;
    // On the first call the cursor stands at the lowest Id and the search moves past it: with Ids
    // 1, 2 and 3 the calls check 2, 3, 1, 2 and so on.
    const std::uint32_t current = m_timeoutCursor.value_or(m_objects.begin()->first);
    auto it = m_objects.upper_bound(current);
    // Past the last Id the round starts again; a lone parameter is thereby checked on every call.
    if (it == m_objects.end())
        it = m_objects.begin();
    m_timeoutCursor = it->first;
    it->second->CheckTimeout();
}

} // namespace qel
