// The link context a test's call starts with: made from the settings at the call, as an operation of
// the program makes its own, so that a test sets the interface and the variant as the program's
// settings and calls what takes a link.
#pragma once
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/context/LinkContext.h"

#include <deque>

namespace plclink {

// Each call gives a context of its own that lives to the end of the test program, so a call may
// take several.
inline LinkContext& TestLink()
{
    static std::deque<LinkContext> links;
    links.push_back(StartLink());
    return links.back();
}

} // namespace plclink
