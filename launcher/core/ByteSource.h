// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes that the file readers (icons, archives, maps) take piece by piece:
// a file, a part of one, an entry of an archive, or bytes in memory. Readers
// ask only for the pieces they need, so a file's size costs nothing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace kr {

// True when [offset, offset + length) lies inside something of `size` bytes.
inline bool Inside(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
    return offset <= size && length <= size - offset;
}

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    // The length bytes at offset into out; false when they cannot be had:
    // they lie beyond the end, or an archive's entry is damaged there. A file
    // that cannot be read throws kr::Error naming it.
    virtual bool Read(std::uint64_t offset, std::size_t length, std::string& out) const = 0;
};

// Bytes in memory (not copied: they must outlive the source).
class BytesSource : public ByteSource {
public:
    explicit BytesSource(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    bool Read(std::uint64_t offset, std::size_t length, std::string& out) const override {
        if (!Inside(offset, length, bytes_.size())) return false;
        out.assign(bytes_.substr(offset, length));
        return true;
    }

private:
    std::string_view bytes_;
};

// A part of another source: `size` bytes from `offset`. The caller has checked
// that the part lies inside the source (an entry of a checked directory).
class SliceSource : public ByteSource {
public:
    SliceSource(const ByteSource& base, std::uint64_t offset, std::uint64_t size)
        : base_(base), offset_(offset), size_(size) {}
    std::uint64_t Size() const override { return size_; }
    bool Read(std::uint64_t offset, std::size_t length, std::string& out) const override {
        return Inside(offset, length, size_) && base_.Read(offset_ + offset, length, out);
    }

private:
    const ByteSource& base_;
    std::uint64_t offset_;
    std::uint64_t size_;
};

// A file, read piece by piece; a failed read throws kr::Error naming the file.
class FileSource : public ByteSource {
public:
    // A file that cannot be opened gives a source without bytes (Opened() is
    // false, OpenError() says why); one whose size cannot be learnt throws kr::Error.
    explicit FileSource(const std::string& path);
    bool Opened() const { return file_ != nullptr; }
    const std::string& OpenError() const { return openError_; }
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    std::uint64_t Size() const override { return size_; }
    bool Read(std::uint64_t offset, std::size_t length, std::string& out) const override;

private:
    std::string path_;
    std::string openError_;
    std::FILE* file_ = nullptr;
    std::uint64_t size_ = 0;
};

}  // namespace kr
