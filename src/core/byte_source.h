// Bytes read ahead of a reader and not consumed yet: a file's buffer as it streams in, or bytes
// held in memory. The song's readers take their bytes from one, so that the same rules read a
// file of any length a block at a time and a text that is already whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// More than any melody file holds: what a mistaken name (a film, a disk, an endless stream) is
// read up to, so that it cannot hold the program for seconds or for ever.
inline constexpr std::size_t kLargestInputBytes = 64 * 1024 * 1024;

class ByteSource {
public:
    // The bytes read ahead, at least one unless the source has ended.
    virtual std::span<const std::uint8_t> Buffered() = 0;
    // Consumes `count` of the bytes Buffered gave.
    virtual void Skip(std::size_t count) = 0;

    // The next byte without consuming it, or -1 at the end.
    int Peek() {
        const auto bytes = Buffered();
        return bytes.empty() ? -1 : bytes.front();
    }

protected:
    ByteSource() = default;
    ByteSource(const ByteSource&) = default;
    ByteSource& operator=(const ByteSource&) = default;
    ~ByteSource() = default;
};

// Bytes in memory, which must outlive the reading.
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes)
        : bytes_(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()) {}

    std::span<const std::uint8_t> Buffered() override { return bytes_; }
    void Skip(std::size_t count) override { bytes_ = bytes_.subspan(count); }

private:
    std::span<const std::uint8_t> bytes_;
};
