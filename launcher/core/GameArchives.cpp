#include "GameArchives.h"

#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#if KR_HAVE_LIBZIP
#include <zip.h>
#endif

namespace kr {

namespace {

std::uint32_t Le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// True when [offset, offset + length) lies inside a file of `size` bytes.
bool Inside(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
    return offset <= size && length <= size - offset;
}

bool Seek(std::FILE* file, std::uint64_t offset) {
#ifdef _WIN32
    return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
#else
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

// The position in the file; -1 when it cannot be told.
std::int64_t Tell(std::FILE* file) {
#ifdef _WIN32
    return _ftelli64(file);
#else
    return ftello(file);
#endif
}

}  // namespace

bool MemorySource::Read(std::uint64_t offset, void* into, std::size_t n) {
    if (!Inside(offset, n, bytes_.size())) return false;
    if (n > 0) std::memcpy(into, bytes_.data() + offset, n);
    return true;
}

std::unique_ptr<ArchiveFile> ArchiveFile::Open(const std::string& path, std::string* error) {
    errno = 0;
    std::FILE* file = platform::OpenFile(path, "rb");
    if (!file) {
        *error = std::string("cannot be opened: ") + std::strerror(errno);
        return nullptr;
    }
    const std::int64_t size = std::fseek(file, 0, SEEK_END) == 0 ? Tell(file) : -1;
    if (size < 0) {
        std::fclose(file);
        *error = "cannot be read";
        return nullptr;
    }
    return std::unique_ptr<ArchiveFile>(new ArchiveFile(file, static_cast<std::uint64_t>(size)));
}

ArchiveFile::~ArchiveFile() { std::fclose(file_); }

bool ArchiveFile::Read(std::uint64_t offset, void* into, std::size_t n) {
    if (!Inside(offset, n, size_)) return false;
    if (n == 0) return true;
    return Seek(file_, offset) && std::fread(into, 1, n, file_) == n;
}

bool SliceSource::Read(std::uint64_t offset, void* into, std::size_t n) {
    if (!Inside(offset, n, size_)) return false;
    return base_.Read(offset_ + offset, into, n);
}

PakDirectory ReadPakDirectory(ArchiveSource& pak) {
    constexpr std::size_t HeaderSize = 12, EntrySize = 64, NameSize = 56;
    PakDirectory result;
    const auto refuse = [&result](std::string why) {
        result.entries.clear();
        result.error = std::move(why);
        return result;
    };
    const std::uint64_t size = pak.Size();
    unsigned char header[HeaderSize];
    if (size < HeaderSize || !pak.Read(0, header, HeaderSize)) return refuse("too short for a pak header");
    if (std::memcmp(header, "PACK", 4) != 0) return refuse("no pak file (it does not begin with PACK)");
    const std::uint32_t dirOffset = Le32(header + 4), dirLength = Le32(header + 8);
    // The engines read these as signed numbers: above 2^31 they are negative.
    if (dirOffset > 0x7fffffffu || dirLength > 0x7fffffffu) return refuse("negative directory offset or length");
    if (dirLength % EntrySize != 0) return refuse("directory length is no multiple of 64");
    if (dirLength / EntrySize > MaxPakEntries) return refuse("directory of more than 65536 entries");
    if (dirOffset < HeaderSize || !Inside(dirOffset, dirLength, size)) return refuse("directory lies outside the file");

    std::string directory(dirLength, '\0');
    if (!pak.Read(dirOffset, directory.data(), dirLength)) return refuse("directory cannot be read");
    result.entries.reserve(dirLength / EntrySize);
    for (std::size_t at = 0; at < dirLength; at += EntrySize) {
        const auto* entry = reinterpret_cast<const unsigned char*>(directory.data() + at);
        const auto* end = static_cast<const unsigned char*>(std::memchr(entry, '\0', NameSize));
        if (!end) return refuse("an entry's name has no end");
        if (end == entry) return refuse("an entry has no name");
        const std::uint32_t offset = Le32(entry + NameSize), length = Le32(entry + NameSize + 4);
        if (offset > 0x7fffffffu || length > 0x7fffffffu || !Inside(offset, length, size))
            return refuse("the entry " + std::string(reinterpret_cast<const char*>(entry)) + " lies outside the file");
        result.entries.push_back({std::string(reinterpret_cast<const char*>(entry), end - entry), offset, length});
    }
    return result;
}

#if KR_HAVE_LIBZIP

struct ZipArchive::Handle {
    zip_t* zip;
};

namespace {

std::string ZipError(zip_error_t* error) {
    std::string text = zip_error_strerror(error);
    zip_error_fini(error);
    return text;
}

// An entry's unpacked bytes. Deflated data can only be read forward: a read
// behind the last one opens the entry again. A read never goes past the
// entry's stated size, so a damaged archive cannot make us unpack more.
class ZipEntrySource : public ArchiveSource {
public:
    ZipEntrySource(zip_t* zip, std::uint64_t index, std::uint64_t size) : zip_(zip), index_(index), size_(size) {}
    ~ZipEntrySource() override { Close(); }
    std::uint64_t Size() const override { return size_; }
    bool Read(std::uint64_t offset, void* into, std::size_t n) override {
        if (!Inside(offset, n, size_)) return false;
        if (!file_ || offset < position_) {
            Close();
            file_ = zip_fopen_index(zip_, index_, 0);
            if (!file_) return false;
        }
        char skip[4096];
        while (position_ < offset) {
            const std::uint64_t step = std::min<std::uint64_t>(sizeof skip, offset - position_);
            if (!ReadExactly(skip, step)) return false;
        }
        return ReadExactly(into, n);
    }

private:
    bool ReadExactly(void* into, std::uint64_t n) {
        auto* at = static_cast<char*>(into);
        while (n > 0) {
            const zip_int64_t got = zip_fread(file_, at, n);
            if (got <= 0) return false;
            at += got;
            n -= static_cast<std::uint64_t>(got);
            position_ += static_cast<std::uint64_t>(got);
        }
        return true;
    }
    void Close() {
        if (file_) zip_fclose(file_);
        file_ = nullptr;
        position_ = 0;
    }
    zip_t* zip_;
    std::uint64_t index_;
    std::uint64_t size_;
    zip_file_t* file_ = nullptr;
    std::uint64_t position_ = 0;
};

}  // namespace

bool ReadsZipArchives() { return true; }

ZipArchive::ZipArchive(Handle* handle, std::unique_ptr<std::string> bytes) : handle_(handle), bytes_(std::move(bytes)) {
    const zip_int64_t count = zip_get_num_entries(handle_->zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(handle_->zip, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
        if (!(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE) || !st.name) continue;
        const std::string name = st.name;
        if (name.empty() || name.back() == '/') continue;  // a folder
        entries_.push_back({name, 0, st.size});
        indexes_.push_back(static_cast<std::uint64_t>(i));
    }
}

std::unique_ptr<ZipArchive> ZipArchive::Open(const std::string& path, std::string* error) {
    int code = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!zip) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        *error = ZipError(&e);
        return nullptr;
    }
    return std::unique_ptr<ZipArchive>(new ZipArchive(new Handle{zip}, nullptr));
}

std::unique_ptr<ZipArchive> ZipArchive::FromBytes(std::string bytes, std::string* error) {
    zip_error_t e;
    zip_error_init(&e);
    auto owned = std::make_unique<std::string>(std::move(bytes));
    zip_source_t* source = zip_source_buffer_create(owned->data(), owned->size(), 0, &e);
    if (!source) {
        *error = ZipError(&e);
        return nullptr;
    }
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &e);
    if (!zip) {
        zip_source_free(source);
        *error = ZipError(&e);
        return nullptr;
    }
    zip_error_fini(&e);
    return std::unique_ptr<ZipArchive>(new ZipArchive(new Handle{zip}, std::move(owned)));
}

ZipArchive::~ZipArchive() {
    zip_discard(handle_->zip);
    delete handle_;
}

std::unique_ptr<ArchiveSource> ZipArchive::OpenEntry(std::size_t i) {
    if (i >= entries_.size()) return nullptr;
    return std::make_unique<ZipEntrySource>(handle_->zip, indexes_[i], entries_[i].size);
}

#else  // no libzip: this build reads no zip archives

struct ZipArchive::Handle {};

bool ReadsZipArchives() { return false; }

ZipArchive::ZipArchive(Handle* handle, std::unique_ptr<std::string> bytes) : handle_(handle), bytes_(std::move(bytes)) {}

std::unique_ptr<ZipArchive> ZipArchive::Open(const std::string&, std::string* error) {
    *error = "this build of Kestrune reads no zip archives";
    return nullptr;
}

std::unique_ptr<ZipArchive> ZipArchive::FromBytes(std::string, std::string* error) {
    *error = "this build of Kestrune reads no zip archives";
    return nullptr;
}

ZipArchive::~ZipArchive() { delete handle_; }

std::unique_ptr<ArchiveSource> ZipArchive::OpenEntry(std::size_t) { return nullptr; }

#endif

}  // namespace kr
