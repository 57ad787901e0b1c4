// What both VCI generations share: the bring-up and close around their board calls, with the
// status line and the busy pointer shown meanwhile, and the reason and library reset of a failure.
#pragma once
#include "plclink/link/can/CanAdapter.h"

#include <string>

namespace plclink {

class VciAdapter : public CanAdapter {
public:
    bool open(const LinkContext& link) final;
    void close(Feedback& feedback) final;
    std::string failure() const final { return m_failure; }

protected:
    // Opens, configures and starts the board, its receive queue taking the messages of the identifier;
    // says why when it fails (failVci).
    virtual bool startBoard(std::int16_t idFromPlc) = 0;
    virtual void closeBoard() = 0;

    bool failVci(const std::string& why);

private:
    std::string m_failure;
};

} // namespace plclink
