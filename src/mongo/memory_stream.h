// Seekable byte streams: what documents are saved to and loaded from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarlen {

enum class TSeekOrigin { Begin, Current, End };

class TStream {
public:
    virtual ~TStream() = default;
    // Both answer the number of bytes actually moved.
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
    // Answers the new position; a position before the start throws
    // std::runtime_error "Invalid stream position".
    virtual std::uint64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
    std::uint64_t Position() { return Seek(0, TSeekOrigin::Current); }

    // Streams that hold their bytes in memory show the bytes from the current
    // position to the end, so that decoders need not copy them.
    virtual std::optional<std::string_view> RemainingBytes() const { return std::nullopt; }
    // Streams that hold their bytes in a growable buffer hand it out while the
    // position is at the end, so that encoders can append in place; the caller
    // then moves the position with Seek(0, TSeekOrigin::End).
    virtual std::string* AppendBuffer() { return nullptr; }
};

// A stream over a buffer of its own. Writing past the end grows it; seeking
// past the end and writing fills the gap with zero bytes.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::string data) : data_(std::move(data)) {}

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::uint64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::optional<std::string_view> RemainingBytes() const override;
    std::string* AppendBuffer() override;

    const std::string& Data() const { return data_; }
    std::size_t Size() const { return data_.size(); }
    // Empties the stream and rewinds it; the buffer's capacity is kept.
    void Clear();
    // Replaces the contents and rewinds.
    void Assign(std::string_view bytes);
    // Hands the buffer over and leaves the stream empty.
    std::string TakeData();

private:
    std::string data_;
    std::size_t position_ = 0;
};

// A read-only stream over bytes owned by someone else (for example a reply
// buffer), which must outlive the stream. Writes move nothing.
class TByteViewStream : public TStream {
public:
    explicit TByteViewStream(std::string_view bytes) : bytes_(bytes) {}

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::uint64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::optional<std::string_view> RemainingBytes() const override;

private:
    std::string_view bytes_;
    std::size_t position_ = 0;
};

}  // namespace quarlen
