// The controller's file system: its files, the file being written block by block, the file being
// read, and the answers to the file services.
#pragma once
#include "sim/controller/services/Faults.h"
#include "sim/controller/services/WireBytes.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sim::controller {

class FileSystem {
public:
    // Codes 47-50, 52, 54, 67 and 72, alike in every variant.
    static bool isFileService(int code);
    // The answer to a file service's request; the file faults are used up here.
    Bytes answer(const Bytes& request, Faults& faults);

    void writeFile(const std::string& name, const Bytes& bytes);
    std::optional<Bytes> file(const std::string& name) const;
    std::vector<std::string> names() const;

    static constexpr std::size_t kReadBlockSize = 512;
    static constexpr std::uint16_t kStatusRefused = 1; // no such file, or a block out of order

private:
    struct Incoming {
        std::string name;
        Bytes data;
        bool complete = false;
    };
    struct Reading {
        Bytes data;
        std::size_t at = 0;
        int blocks = 0; // sent so far
    };

    Bytes readStart(const Bytes& request, Faults& faults);
    Bytes readCont(const Bytes& request, Faults& faults);
    Bytes nextReadBlock(Faults& faults);
    Bytes writeStart(const Bytes& request);
    Bytes writeCont(const Bytes& request);
    Bytes transferDone(const Bytes& request);
    Bytes info(const Bytes& request);
    Bytes erase(const Bytes& request);
    // The answer to a request whose name field follows its code and a 0 byte: malformed, no such
    // file, or what `found` answers for the file.
    template <typename Found>
    Bytes withNamedFile(const Bytes& request, Found found);
    Bytes directory(const Bytes& request) const;

    std::map<std::string, Bytes> m_files;
    std::optional<Incoming> m_incoming;
    std::optional<Reading> m_reading;
};

} // namespace sim::controller
