// The one application object of a test program, made on first use (offscreen unless told otherwise).
#pragma once

#include "testsupport/EventWait.h"

#include <QApplication>

namespace monitor::test {

QApplication& testApp();

using testsupport::waitFor;

} // namespace monitor::test
