// The one reset puts every field of every layer's state back to its start-up value.
#include "plclink/lifecycle/GlobalState.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <type_traits>

namespace plclink {
namespace {

// A value of the field's type that differs from the one given.
template <class T>
T changed(const T& value)
{
    // Only the branch that fits T is compiled, so each may use what its own type offers. bool
    // comes before the arithmetic types because it is one of them: true + 1 cast back to bool
    // would still be true.
    if constexpr (std::is_same_v<T, bool>)
        return !value;
    else if constexpr (std::is_enum_v<T> || std::is_arithmetic_v<T>)
        return static_cast<T>(value + 1);
    else if constexpr (std::is_same_v<T, std::string>)
        return value + "x";
    else if constexpr (std::is_same_v<T, std::optional<std::string>>)
        return value ? std::optional<std::string>() : std::optional<std::string>("");
    else if constexpr (std::is_same_v<T, MemoryRange>)
        return MemoryRange{value.Base + 1, value.Size};
    else if constexpr (std::is_same_v<T, ByteArray>)
        return ByteArray(value.size() + 1);
    else if constexpr (std::is_same_v<T, LoginBaudList>) {
        T rates = value;
        rates[0] += "x";
        return rates;
    } else if constexpr (std::is_same_v<T, FileAreaSet>) {
        T areas = value;
        areas[faDl].Length += 1;
        return areas;
    } else if constexpr (std::is_same_v<T, SectorMarks>) {
        T marks = value;
        marks.used1.push_back(true);
        return marks;
    } else if constexpr (std::is_same_v<T, CancelRequest>) {
        // The opposite of the present request, so that the copy differs whether or not a cancel
        // was requested.
        T cancel = value;
        cancel.set(!value.requested());
        return cancel;
    } else {
        // Depends on T, so it stops the build only when a listed field has a type that no branch
        // handles; such a type needs a branch of its own here.
        static_assert(std::is_same_v<T, CommandQueue>, "a field of a type that changed() does not know");
        T commands = value;
        commands.queue("x");
        return commands;
    }
}

// The state lists are included twice under different meanings of PLCLINK_STATE, so a field added
// to a list is tested without a change here.
TEST(GlobalState, ResetFindsEveryDefaultBack)
{
// The first pass moves each field off its default: a bool listed as true becomes false. EXPECT_NE
// shows that the move took, since a field still at its default would pass the second pass without
// a reset. The fields must start at their defaults; a bool already flipped would flip back and
// fail.
#define PLCLINK_STATE(type, name, value)                                                                               \
    name = changed(name);                                                                                              \
    EXPECT_NE(name, value) << #name;
#include "plclink/image/ImageStateList.h"
#include "plclink/lifecycle/AppStateList.h"
#include "plclink/link/base/LinkStateList.h"
#include "plclink/link/protocol/ProtocolStateList.h"
#undef PLCLINK_STATE

    ResetGlobalState();

#define PLCLINK_STATE(type, name, value) EXPECT_EQ(name, value) << #name;
#include "plclink/image/ImageStateList.h"
#include "plclink/lifecycle/AppStateList.h"
#include "plclink/link/base/LinkStateList.h"
#include "plclink/link/protocol/ProtocolStateList.h"
#undef PLCLINK_STATE
    // Whole states compared with freshly made ones, besides the single fields above.
    EXPECT_EQ(gLinkState, LinkState{});
    EXPECT_EQ(gProtocolState, ProtocolState{});
    EXPECT_EQ(gImageState, ImageState{});
    EXPECT_EQ(gAppState, AppState{});
}

} // namespace
} // namespace plclink
