/*
 * In-memory streams sharing one position model. TMemoryStream owns a growable byte string, while
 * TByteViewStream reads a borrowed view and takes no writes. Both seek through NewPosition and
 * read through CopyOut, so the position may move past the end: reads there return 0, and a
 * TMemoryStream write there first fills the gap with zero bytes.
 */
#include "mongo/memory_stream.h"

#include <cstring>
#include <stdexcept>
#include <utility>

namespace quarlen {

namespace {

std::size_t NewPosition(std::size_t current, std::size_t size, std::int64_t offset,
                        TSeekOrigin origin) {
    // For a 10-byte stream, Seek(-4, End) gives 10 - 4 = 6; only a result below 0 fails, with no
    // upper limit.
    std::int64_t base = origin == TSeekOrigin::Begin     ? 0
                        : origin == TSeekOrigin::Current ? static_cast<std::int64_t>(current)
                                                         : static_cast<std::int64_t>(size);
    if (offset < -base) throw std::runtime_error("Invalid stream position");
    return static_cast<std::size_t>(base + offset);
}

std::size_t CopyOut(std::string_view bytes, std::size_t& position, void* buffer,
                    std::size_t count) {
    // Returns fewer bytes than asked near the end and 0 past it, moving the position by the count
    // copied.
    if (position >= bytes.size()) return 0;
    std::size_t n = std::min(count, bytes.size() - position);
    std::memcpy(buffer, bytes.data() + position, n);
    position += n;
    return n;
}

}  // namespace

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
    return CopyOut(data_, position_, buffer, count);
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
    // Overwrites the bytes already under the position, then appends the rest: "abcdef" at position
    // 4 written with "WXYZ" becomes "abcdWXYZ", and the position moves to 8.
    if (position_ > data_.size()) data_.resize(position_, '\0');
    std::size_t overlap = std::min(count, data_.size() - position_);
    std::memcpy(data_.data() + position_, buffer, overlap);
    data_.append(static_cast<const char*>(buffer) + overlap, count - overlap);
    position_ += count;
    return count;
}

std::uint64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    position_ = NewPosition(position_, data_.size(), offset, origin);
    return position_;
}

std::optional<std::string_view> TMemoryStream::RemainingBytes() const {
    // Past the end this is an empty view, not nullopt. The view points into data_, so any change
    // to the buffer invalidates it.
    if (position_ >= data_.size()) return std::string_view();
    return std::string_view(data_).substr(position_);
}

// Gives the string for direct appends only when the position is at the end, else null; appends
// made through it leave the position where it was.
std::string* TMemoryStream::AppendBuffer() { return position_ == data_.size() ? &data_ : nullptr; }

void TMemoryStream::Clear() {
    data_.clear();
    position_ = 0;
}

void TMemoryStream::Assign(std::string_view bytes) {
    data_.assign(bytes);
    position_ = 0;
}

std::string TMemoryStream::TakeData() {
    position_ = 0;
    // Moves the bytes out and leaves an empty stream at position 0.
    return std::exchange(data_, std::string());
}

std::size_t TByteViewStream::Read(void* buffer, std::size_t count) {
    return CopyOut(bytes_, position_, buffer, count);
}

// A view stream takes no writes and reports 0 bytes written.
std::size_t TByteViewStream::Write(const void*, std::size_t) { return 0; }

std::uint64_t TByteViewStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    position_ = NewPosition(position_, bytes_.size(), offset, origin);
    return position_;
}

std::optional<std::string_view> TByteViewStream::RemainingBytes() const {
    if (position_ >= bytes_.size()) return std::string_view();
    return bytes_.substr(position_);
}

}  // namespace quarlen
