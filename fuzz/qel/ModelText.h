// A loaded data model as one text, so two loads compare with ==: every field the file sets, none
// that live values or the clock change.
#pragma once

#include "qel/model/Qelmanager.h"

#include <string>

namespace fuzz {

std::string modelText(const qel::TQelManager& manager);
// What a parameter shows: its value, text, validity and zone.
std::string liveText(const qel::TQelParam& param);

} // namespace fuzz
