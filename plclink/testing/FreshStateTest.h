// The base of the tests that touch PlcLink's shared state: each test starts from the state at
// program start, and the next one does too.
#pragma once
#include "plclink/lifecycle/GlobalState.h"

#include <gtest/gtest.h>

namespace plclink::test {

class FreshStateTest : public testing::Test {
protected:
    FreshStateTest() { ResetGlobalState(); }
    ~FreshStateTest() override { ResetGlobalState(); }
};

} // namespace plclink::test
