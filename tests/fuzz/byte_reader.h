// Reads a fuzz input as little-endian integers; past its end every read gives zero, so any
// input, however short, decodes to a complete call sequence.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool Exhausted() const { return next_ >= size_; }

  std::uint8_t U8() { return next_ < size_ ? data_[next_++] : 0; }

  std::uint16_t U16() {
    const unsigned low = U8();
    return static_cast<std::uint16_t>(low | (unsigned{U8()} << 8));
  }

  std::uint32_t U32() {
    const std::uint32_t low = U16();
    return low | (std::uint32_t{U16()} << 16);
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t next_ = 0;
};

}  // namespace fuzz
