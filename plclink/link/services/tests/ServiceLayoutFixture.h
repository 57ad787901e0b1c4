// The fixture of the service layout tests: a fresh shared state and a variant, without a window to
// switch the menus.
#pragma once
#include "plclink/link/base/LinkState.h"
#include "plclink/testing/FreshStateTest.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace plclink::test {

class ServiceLayoutTest : public FreshStateTest {
protected:
    void variant(std::int16_t v) { gProtocolVariant = static_cast<ProtocolVariant>(v); }
};

} // namespace plclink::test
