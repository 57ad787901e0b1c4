/*
 * Reads single values from an INI file and separates three outcomes: a missing key yields the
 * default, an accepted value is returned, and a refused one yields nullopt after a notice. The
 * typed readers pass refusals to refuse, which builds the line and hands it to tell, which adds
 * the file's path and stores it if there is a list.
 */
#include "qel/model/IniReading.h"

#include "platform/ini/IniFile.h"
#include "platform/ini/PrintableText.h"

namespace qel {

// Keeps a reference and a pointer, not copies: the file and the list must outlive the reader.
IniReading::IniReading(const platform::IniFile& ini, IniNotices* notices) : m_ini(ini), m_notices(notices) {}

std::optional<std::int32_t> IniReading::integer(std::string_view section, std::string_view key, IntegerRange range,
                                                std::int32_t def, std::string_view refusal)
{
    // Looks up the raw text first, because a failed conversion alone could not tell a missing key
    // from an unreadable value. The default is returned without a range check.
    const std::optional<std::string> value = m_ini.find(section, key);
    if (!value)
        return def;
    const std::optional<std::int32_t> number = m_ini.findInteger(section, key);
    if (number && *number >= range.min && *number <= range.max)
        return number;
    refuse(section, key, *value, "целое от " + std::to_string(range.min) + " до " + std::to_string(range.max), refusal);
    return std::nullopt;
}

std::int32_t IniReading::integerSetting(std::string_view section, std::string_view key, IntegerRange range,
                                        std::int32_t def)
{
    // The notice is built from the same def that value_or puts in force, so the two cannot differ.
    return integer(section, key, range, def, TakenInstead(std::to_string(def))).value_or(def);
}

std::optional<double> IniReading::number(std::string_view section, std::string_view key, double def, bool nonZero,
                                         std::string_view refusal)
{
    const std::optional<std::string> value = m_ini.find(section, key);
    if (!value)
        return def;
    const std::optional<double> number = m_ini.findFloat(section, key);
    // The comparison also catches -0.0, which equals 0.0.
    if (number && !(nonZero && *number == 0.0))
        return number;
    refuse(section, key, *value, nonZero ? "число с точкой, не равное 0" : "число с точкой", refusal);
    return std::nullopt;
}

std::optional<std::string> IniReading::text(std::string_view section, std::string_view key, std::string_view def,
                                            const std::function<bool(std::string_view)>& accepts,
                                            std::string_view allowed, std::string_view refusal)
{
    const std::optional<std::string> value = m_ini.find(section, key);
    if (!value)
        return std::string(def);
    // accepts must hold a function, as calling an empty std::function throws. The default above is
    // not put through it.
    if (accepts(*value))
        return value;
    refuse(section, key, *value, allowed, refusal);
    return std::nullopt;
}

void IniReading::refuse(std::string_view section, std::string_view key, std::string_view value,
                        std::string_view allowed, std::string_view refusal)
{
    // The raw value goes through PrintableText before it enters the line; the other parts are used
    // as given.
    tell("[" + std::string(section) + "] " + std::string(key) + "=" + platform::PrintableText(value) +
         " не принято (допустимо: " + std::string(allowed) + "); " + std::string(refusal));
}

void IniReading::tell(std::string_view text)
{
    // With no list the text is dropped here, so callers need no check of their own.
    if (m_notices)
        m_notices->push_back(m_ini.path() + ": " + std::string(text));
}

std::string TakenInstead(std::string_view value) { return "взято " + std::string(value); }

} // namespace qel
