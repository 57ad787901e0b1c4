/*
 * Sets the global C++ locale from the environment; std::locale throws for a name it cannot make.
 */
#include "plclink/lifecycle/UserLocale.h"

#include <locale>
#include <stdexcept>

namespace plclink {

void InstallUserLocale()
{
    try {
        std::locale::global(std::locale(""));
    } catch (const std::runtime_error&) {
        std::locale::global(std::locale::classic());
    }
}

} // namespace plclink
