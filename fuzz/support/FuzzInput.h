// The input of one run taken apart: fixed-size fields from the front, the rest as bytes or text.
// A field that runs past the end reads as zeros, so every input drives the target somewhere.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace fuzz {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : m_rest(data, size) {}

    bool empty() const { return m_rest.empty(); }
    std::size_t size() const { return m_rest.size(); }

    template <typename T>
    T take()
    {
        static_assert(std::is_trivially_copyable_v<T>);
        unsigned char bytes[sizeof(T)] = {};
        const std::size_t n = std::min(sizeof(T), m_rest.size());
        std::memcpy(bytes, m_rest.data(), n);
        m_rest = m_rest.subspan(n);
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

    std::span<const std::uint8_t> takeBytes(std::size_t count)
    {
        const auto taken = m_rest.first(std::min(count, m_rest.size()));
        m_rest = m_rest.subspan(taken.size());
        return taken;
    }

    // Text up to the next 0 byte (which is dropped) or the end.
    std::string takeText()
    {
        std::size_t n = 0;
        while (n < m_rest.size() && m_rest[n] != 0)
            ++n;
        std::string text(reinterpret_cast<const char*>(m_rest.data()), n);
        m_rest = m_rest.subspan(std::min(n + 1, m_rest.size()));
        return text;
    }

    std::span<const std::uint8_t> rest() const { return m_rest; }
    std::string restText() const { return {reinterpret_cast<const char*>(m_rest.data()), m_rest.size()}; }
    std::vector<std::uint8_t> restBytes() const { return {m_rest.begin(), m_rest.end()}; }

private:
    std::span<const std::uint8_t> m_rest;
};

// Bytes in a heap block of exactly their size, so that a read past them is a fault the sanitizer
// sees (a field inside the input has the input's further bytes behind it).
class ExactBytes {
public:
    explicit ExactBytes(std::span<const std::uint8_t> bytes)
        : m_data(std::make_unique<std::uint8_t[]>(bytes.size())), m_size(bytes.size())
    {
        std::copy(bytes.begin(), bytes.end(), m_data.get());
    }
    std::span<const std::uint8_t> view() const { return {m_data.get(), m_size}; }

private:
    std::unique_ptr<std::uint8_t[]> m_data;
    std::size_t m_size;
};

} // namespace fuzz
