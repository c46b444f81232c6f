// SPDX-License-Identifier: GPL-3.0-or-later
#include "ByteSource.h"

#include "platform/files.h"
#include "text.h"

#include <cerrno>
#include <cstring>

namespace kr {

namespace {

// Takes a 64-bit offset because std::fseek's long has only 32 bits on Windows.
bool Seek(std::FILE* file, std::uint64_t offset) {
#ifdef _WIN32
    return ::_fseeki64(file, static_cast<long long>(offset), SEEK_SET) == 0;
#else
    return ::fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

}  // namespace

FileSource::FileSource(const std::string& path) : path_(path) {
    errno = 0;
    file_ = platform::OpenFile(path, "rb");
    if (!file_) {
        // errno was cleared before the open, so a zero here means no reason was given, and ENOENT
        // stands in.
        openError_ = std::string("cannot be opened: ") + std::strerror(errno ? errno : ENOENT);
        return;
    }
    errno = 0;
    const bool sized = std::fseek(file_, 0, SEEK_END) == 0;
#ifdef _WIN32
    const long long end = sized ? ::_ftelli64(file_) : -1;
#else
    const off_t end = sized ? ::ftello(file_) : -1;
#endif
    if (end < 0) {
        // The reason is copied first, as fclose may change errno. The file is closed here because
        // a throwing constructor never reaches the destructor.
        const std::string reason = std::strerror(errno);
        std::fclose(file_);
        file_ = nullptr;
        throw Error("Cannot read the file " + path + ": " + reason);
    }
    size_ = static_cast<std::uint64_t>(end);
}

FileSource::~FileSource() {
    if (file_) std::fclose(file_);
}

// Each call moves the one file position, so calls on the same source must not overlap. A false
// return leaves out untouched; a throw leaves it resized.
bool FileSource::Read(std::uint64_t offset, std::size_t length, std::string& out) const {
    if (!file_ || !Inside(offset, length, size_)) return false;
    out.resize(length);
    errno = 0;
    if (!Seek(file_, offset) || std::fread(out.data(), 1, length, file_) != length) {
        // A short read with no error flag and no errno means the file shrank after the constructor
        // measured it.
        const std::string reason = std::ferror(file_) || errno ? std::strerror(errno ? errno : EIO)
                                                               : std::string("the file is shorter than it was");
        std::clearerr(file_);
        throw Error("Cannot read the file " + path_ + ": " + reason);
    }
    return true;
}

}  // namespace kr
