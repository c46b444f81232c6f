// SPDX-License-Identifier: GPL-3.0-or-later
#include "GameArchives.h"

#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#if KR_HAVE_LIBZIP
#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif
#include <zip.h>
#endif

namespace kr {

namespace {

// Lists the files of a PACK archive from its directory and, when built with libzip, opens zip
// archives and unpacks their entries. The PACK side checks offsets and lengths before it uses them
// and stops at the first fault. The zip side calls libzip through a table of pointers filled on
// first use, so Open and FromBytes ask ReadsZipArchives first. The ZipArchive constructor lists
// the files and keeps libzip's index of each in a parallel list, which OpenEntry and CopyEntry
// look up. An entry source borrows the archive's zip handle, so the archive must outlive it.
std::uint32_t Le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

}  // namespace

// The checks build on each other: the header must be there before its numbers are taken, and the
// directory's length must be accepted before that many bytes are read. Entries keep the order of
// the directory, and two of the same name both stay in the list.
PakDirectory ReadPakDirectory(const ByteSource& pak) {
    constexpr std::size_t HeaderSize = 12, EntrySize = 64, NameSize = 56;
    PakDirectory result;
    // Entries gathered before the fault are dropped, so a caller sees either a complete directory
    // or an error with an empty list, never a part of one.
    const auto refuse = [&result](std::string why) {
        result.entries.clear();
        result.error = std::move(why);
        return result;
    };
    const std::uint64_t size = pak.Size();
    std::string headerBytes;
    if (size < HeaderSize || !pak.Read(0, HeaderSize, headerBytes)) return refuse("too short for a pak header");
    const auto* header = reinterpret_cast<const unsigned char*>(headerBytes.data());
    if (std::memcmp(header, "PACK", 4) != 0) return refuse("no pak file (it does not begin with PACK)");
    const std::uint32_t dirOffset = Le32(header + 4), dirLength = Le32(header + 8);
    // The engines read these as signed numbers: above 2^31 they are negative.
    if (dirOffset > 0x7fffffffu || dirLength > 0x7fffffffu) return refuse("negative directory offset or length");
    // A length of 128 gives two entries, while 100 would leave the second one cut short. The loop
    // below relies on this: each step finds 64 whole bytes.
    if (dirLength % EntrySize != 0) return refuse("directory length is no multiple of 64");
    // Asked before the directory is read, so a directory takes at most 65536 * 64 = 4194304 bytes
    // of memory.
    if (dirLength / EntrySize > MaxPakEntries) return refuse("directory of more than 65536 entries");
    // The directory may not overlap the 12 bytes of the header, though it may stand before or
    // after the files' data.
    if (dirOffset < HeaderSize || !Inside(dirOffset, dirLength, size)) return refuse("directory lies outside the file");

    std::string directory;
    if (!pak.Read(dirOffset, dirLength, directory)) return refuse("directory cannot be read");
    result.entries.reserve(dirLength / EntrySize);
    for (std::size_t at = 0; at < dirLength; at += EntrySize) {
        const auto* entry = reinterpret_cast<const unsigned char*>(directory.data() + at);
        // The search stays within the 56 bytes of the name field, so a name holds at most 55 bytes
        // and its ending zero. The text of the refusal below depends on this zero too, as it takes
        // the name as a C string.
        const auto* end = static_cast<const unsigned char*>(std::memchr(entry, '\0', NameSize));
        if (!end) return refuse("an entry's name has no end");
        if (end == entry) return refuse("an entry has no name");
        const std::uint32_t offset = Le32(entry + NameSize), length = Le32(entry + NameSize + 4);
        if (offset > 0x7fffffffu || length > 0x7fffffffu || !Inside(offset, length, size))
            return refuse("the entry " + std::string(reinterpret_cast<const char*>(entry)) + " lies outside the file");
        // Only the bytes before the first zero become the name; whatever fills the rest of the
        // field is ignored.
        result.entries.push_back({std::string(reinterpret_cast<const char*>(entry), end - entry), offset, length});
    }
    return result;
}

#if KR_HAVE_LIBZIP

// Keeps libzip's own type out of the header, which only declares this struct. The ZipArchive owns
// it and the open archive in it.
struct ZipArchive::Handle {
    zip_t* zip;
};

namespace {

// libzip, loaded the first time an archive is read: the launcher's window
// does not wait at its start for it and the libraries it brings (among them
// a cryptography library), which only the map chooser needs.
#define KR_ZIP_FUNCTIONS(X)             \
    X(zip_open)                         \
    X(zip_open_from_source)             \
    X(zip_discard)                      \
    X(zip_get_num_entries)              \
    X(zip_stat_init)                    \
    X(zip_stat_index)                   \
    X(zip_fopen_index)                  \
    X(zip_fread)                        \
    X(zip_fclose)                       \
    X(zip_file_get_error)               \
    X(zip_file_get_external_attributes) \
    X(zip_source_buffer_create)         \
    X(zip_source_free)                  \
    X(zip_error_init)                   \
    X(zip_error_init_with_code)         \
    X(zip_error_strerror)               \
    X(zip_error_fini)

// One pointer for each function in the list above, typed from the declaration in zip.h, so calls
// are checked by the compiler although the program does not link to these functions. A function
// has to be added to the list before it can be called through Zip().
struct ZipLibrary {
// NOLINTNEXTLINE(bugprone-macro-parentheses): name is the name declared
#define KR_ZIP_POINTER(name) decltype(&::name) name = nullptr;
    KR_ZIP_FUNCTIONS(KR_ZIP_POINTER)
#undef KR_ZIP_POINTER
    std::string problem;  // why it cannot be used; empty when it can
};

#ifdef _WIN32
// The DLL that comes with the program lies beside it; the current folder and
// PATH are not searched, so that no other file of that name is loaded.
using ZipModule = HMODULE;
ZipModule OpenZipModule(std::string& problem) {
    // The two flags limit the search to the program's folder and the system folder, and hold for
    // the libraries this DLL needs as well.
    const ZipModule module = LoadLibraryExW(L"" KR_LIBZIP_SONAME, nullptr,
                                            LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module)
        problem = "libzip cannot be loaded: " KR_LIBZIP_SONAME " is not beside the program (error " +
                  std::to_string(GetLastError()) + ")";
    return module;
}
void* ZipFunction(ZipModule module, const char* name) { return reinterpret_cast<void*>(GetProcAddress(module, name)); }
#else
using ZipModule = void*;
ZipModule OpenZipModule(std::string& problem) {
    // RTLD_NOW resolves the library's functions at once, so one that cannot be resolved makes the
    // load fail here, with a reason, and not in the middle of a later call. RTLD_LOCAL keeps its
    // symbols from serving libraries loaded afterwards.
    const ZipModule module = dlopen(KR_LIBZIP_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!module) problem = std::string("libzip cannot be loaded: ") + dlerror();
    return module;
}
void* ZipFunction(ZipModule module, const char* name) { return dlsym(module, name); }
#endif

// The first call loads the library and later calls get the same result, a failure included: it is
// not tried again while the program runs. The initialisation of a local static runs once even when
// several threads arrive together. The module is not unloaded, since the pointers lead into it.
const ZipLibrary& Zip() {
    static const ZipLibrary library = [] {
        ZipLibrary loaded;
        const ZipModule module = OpenZipModule(loaded.problem);
        // All pointers are still null here, and problem says why.
        if (!module) return loaded;
// The search goes on after a missing function, but problem keeps the first name only. One missing
// function is enough to make the whole library count as unusable.
#define KR_ZIP_FIND(name)                                                          \
    loaded.name = reinterpret_cast<decltype(&::name)>(ZipFunction(module, #name)); \
    if (!loaded.name && loaded.problem.empty()) loaded.problem = KR_LIBZIP_SONAME " has no " #name;
        KR_ZIP_FUNCTIONS(KR_ZIP_FIND)
#undef KR_ZIP_FIND
        return loaded;
    }();
    return library;
}

// The text is copied before zip_error_fini, which frees the string that zip_error_strerror may
// have stored in the error. The error is finished afterwards, so the caller must not finish it
// again.
std::string ZipError(zip_error_t* error) {
    std::string text = Zip().zip_error_strerror(error);
    Zip().zip_error_fini(error);
    return text;
}

// An entry's unpacked bytes. Deflated data can only be read forward: a read
// behind the last one opens the entry again. A read never goes past the
// entry's stated size, so a damaged archive cannot make us unpack more.
class ZipEntrySource : public ByteSource {
public:
    ZipEntrySource(zip_t* zip, std::uint64_t index, std::uint64_t size) : zip_(zip), index_(index), size_(size) {}
    ~ZipEntrySource() override { Close(); }
    std::uint64_t Size() const override { return size_; }
    // Moves the shared reading position although it is const, so two threads must not read from
    // one source at the same time. After false, out may hold a part of the bytes.
    bool Read(std::uint64_t offset, std::size_t n, std::string& out) const override {
        if (!Inside(offset, n, size_)) return false;
        // Going on from the last read costs nothing extra, while a step back unpacks again from
        // the start of the entry.
        if (!file_ || offset < position_) {
            Close();
            file_ = Zip().zip_fopen_index(zip_, index_, 0);
            if (!file_) return false;
        }
        char skip[4096];
        // The bytes before the offset have to be unpacked to get past them. From position 0 to
        // offset 5000 this takes a step of 4096 bytes and one of 904.
        while (position_ < offset) {
            const std::uint64_t step = std::min<std::uint64_t>(sizeof skip, offset - position_);
            if (!ReadExactly(skip, step)) return false;
        }
        out.resize(n);
        return ReadExactly(out.data(), n);
    }

private:
    // zip_fread may give fewer bytes than asked, hence the loop. An end of data before n bytes
    // counts as a failure, just as an error does. The position follows each piece, so it stays
    // right after a failure too.
    bool ReadExactly(void* into, std::uint64_t n) const {
        auto* at = static_cast<char*>(into);
        while (n > 0) {
            const zip_int64_t got = Zip().zip_fread(file_, at, n);
            if (got <= 0) return false;
            at += got;
            n -= static_cast<std::uint64_t>(got);
            position_ += static_cast<std::uint64_t>(got);
        }
        return true;
    }
    // Resets the position along with the file, because a newly opened entry starts at byte 0.
    // Calling it with nothing open does no harm.
    void Close() const {
        if (file_) Zip().zip_fclose(file_);
        file_ = nullptr;
        position_ = 0;
    }
    zip_t* zip_;
    std::uint64_t index_;
    std::uint64_t size_;
    // Where the forward-only reading stands: a read moves it, not the entry.
    mutable zip_file_t* file_ = nullptr;
    mutable std::uint64_t position_ = 0;
};

}  // namespace

bool ReadsZipArchives() { return Zip().problem.empty(); }

std::string ZipArchivesProblem() { return Zip().problem; }

// Takes over the handle and, for an archive in memory, the bytes. An entry that libzip cannot
// describe, or that has no name or size, is passed over without an error.
ZipArchive::ZipArchive(Handle* handle, std::unique_ptr<std::string> bytes) : handle_(handle), bytes_(std::move(bytes)) {
    // libzip gives -1 for no archive, and the loop then does not run.
    const zip_int64_t count = Zip().zip_get_num_entries(handle_->zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        Zip().zip_stat_init(&st);
        if (Zip().zip_stat_index(handle_->zip, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
        if (!(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE) || !st.name) continue;
        const std::string name = st.name;
        // Recorded before folders are left out, so this list can be longer than entries_ and its
        // positions do not match those of entries_.
        allNames_.push_back(name);
        if (name.empty() || name.back() == '/') continue;  // a folder
        ArchiveEntry entry{name, 0, st.size};
        if (st.valid & ZIP_STAT_COMP_SIZE) entry.packed = st.comp_size;
        if (st.valid & ZIP_STAT_CRC) entry.crc = st.crc;
        // An entry whose encryption method libzip does not state counts as not encrypted.
        entry.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (Zip().zip_file_get_external_attributes(handle_->zip, static_cast<zip_uint64_t>(i), 0, &system,
                                                   &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX) {
            // For entries made on Unix the upper 16 bits hold the file mode. A mode of 0120777
            // gives the type 0120000, a symbolic link; 0100644 gives 0100000, a regular file.
            const zip_uint32_t type = (attributes >> 16) & 0170000u;
            entry.link = type == 0120000u;  // S_IFLNK
        }
        entries_.push_back(entry);
        // Must grow together with entries_. With a folder at index 0 and a file at index 1, the
        // file is entries_[0] and indexes_[0] is 1.
        indexes_.push_back(static_cast<std::uint64_t>(i));
    }
}

std::unique_ptr<ZipArchive> ZipArchive::Open(const std::string& path, std::string* error, bool strict) {
    if (!ReadsZipArchives()) {
        *error = Zip().problem;
        return nullptr;
    }
    int code = 0;
    // On failure libzip leaves only a code, which is turned into an error object below to get its
    // text.
    zip_t* zip = Zip().zip_open(path.c_str(), ZIP_RDONLY | (strict ? ZIP_CHECKCONS : 0), &code);
    if (!zip) {
        zip_error_t e;
        Zip().zip_error_init_with_code(&e, code);
        *error = ZipError(&e);
        return nullptr;
    }
    return std::unique_ptr<ZipArchive>(new ZipArchive(new Handle{zip}, nullptr));
}

std::unique_ptr<ZipArchive> ZipArchive::FromBytes(std::string bytes, std::string* error) {
    if (!ReadsZipArchives()) {
        *error = Zip().problem;
        return nullptr;
    }
    zip_error_t e;
    Zip().zip_error_init(&e);
    // Moved to the heap first, because libzip is given a pointer to the bytes and does not copy
    // them. The string object must stay where it is while the archive is open.
    auto owned = std::make_unique<std::string>(std::move(bytes));
    // The 0 tells libzip not to free the buffer, as the string owns it.
    zip_source_t* source = Zip().zip_source_buffer_create(owned->data(), owned->size(), 0, &e);
    if (!source) {
        *error = ZipError(&e);
        return nullptr;
    }
    zip_t* zip = Zip().zip_open_from_source(source, ZIP_RDONLY, &e);
    if (!zip) {
        // The source passes to the archive only when opening succeeds, so after a failure it has
        // to be freed here.
        Zip().zip_source_free(source);
        *error = ZipError(&e);
        return nullptr;
    }
    Zip().zip_error_fini(&e);
    return std::unique_ptr<ZipArchive>(new ZipArchive(new Handle{zip}, std::move(owned)));
}

ZipArchive::~ZipArchive() {
    // Closes the archive without writing anything back. The bytes of an archive in memory are a
    // member and so are freed after this body, when libzip no longer needs them.
    Zip().zip_discard(handle_->zip);
    delete handle_;
}

std::unique_ptr<ByteSource> ZipArchive::OpenEntry(std::size_t i) {
    if (i >= entries_.size()) return nullptr;
    return std::make_unique<ZipEntrySource>(handle_->zip, indexes_[i], entries_[i].size);
}

// Pieces reach sink before the end of the entry has been checked, so the caller must discard what
// it received when the result is not empty.
std::string ZipArchive::CopyEntry(std::size_t i, const std::function<bool(const char*, std::size_t)>& sink) {
    if (i >= entries_.size()) return "no such entry";
    const ArchiveEntry& entry = entries_[i];
    zip_file_t* file = Zip().zip_fopen_index(handle_->zip, indexes_[i], 0);
    if (!file) return "the entry " + entry.name + " cannot be opened";
    std::vector<char> buffer(std::size_t(1) << 18);
    std::uint64_t left = entry.size;
    std::string problem;
    for (;;) {
        // One byte more than is left is asked for at the end: an entry that
        // gives more than it states is found out.
        const std::uint64_t want = std::min<std::uint64_t>(buffer.size(), left + 1);
        // libzip compares the CRC-32 when it reaches the end of the data, so reading on until 0 or
        // an error is what brings a wrong checksum to light.
        const zip_int64_t got = Zip().zip_fread(file, buffer.data(), want);
        if (got < 0) {
            problem = std::string("the entry ") + entry.name +
                      " is damaged: " + Zip().zip_error_strerror(Zip().zip_file_get_error(file));
            break;
        }
        // For an entry of 10 bytes the first read asks for 11 and gets 10, then the next asks for
        // 1 and gets 0. An empty entry ends here at once, without a call to sink.
        if (got == 0) {
            if (left != 0) problem = "the entry " + entry.name + " is shorter than it states";
            break;
        }
        // Checked before the subtraction, which would wrap around, and before sink, which does not
        // get this piece.
        if (static_cast<std::uint64_t>(got) > left) {
            problem = "the entry " + entry.name + " is longer than it states";
            break;
        }
        left -= static_cast<std::uint64_t>(got);
        if (!sink(buffer.data(), static_cast<std::size_t>(got))) {
            problem = "stopped";
            break;
        }
    }
    Zip().zip_fclose(file);
    return problem;
}

#else  // no libzip: this build reads no zip archives

// Empty, but defined so that the destructor can delete a complete type.
struct ZipArchive::Handle {};

bool ReadsZipArchives() { return false; }

std::string ZipArchivesProblem() { return "this build of Kestrune reads no zip archives"; }

ZipArchive::ZipArchive(Handle* handle, std::unique_ptr<std::string> bytes)
    : handle_(handle), bytes_(std::move(bytes)) {}

// Gives no object, as FromBytes below does, so callers need only the null check they already make
// for a damaged archive.
std::unique_ptr<ZipArchive> ZipArchive::Open(const std::string&, std::string* error, bool) {
    *error = "this build of Kestrune reads no zip archives";
    return nullptr;
}

std::unique_ptr<ZipArchive> ZipArchive::FromBytes(std::string, std::string* error) {
    *error = "this build of Kestrune reads no zip archives";
    return nullptr;
}

ZipArchive::~ZipArchive() { delete handle_; }

std::unique_ptr<ByteSource> ZipArchive::OpenEntry(std::size_t) { return nullptr; }

std::string ZipArchive::CopyEntry(std::size_t, const std::function<bool(const char*, std::size_t)>&) {
    return "this build of Kestrune reads no zip archives";
}

#endif

// The result has one or two folders, with id1 first. The patch directory is compared as text, so
// another spelling of the same folder is listed as a second one.
std::vector<std::string> GameSearchFolders(const std::string& gameDir, const std::optional<std::string>& patchDir) {
    const std::string id1Named = platform::JoinPath(gameDir, "id1");
    std::vector<std::string> folders{platform::FindPath(id1Named).value_or(id1Named)};
    if (patchDir && *patchDir != folders.front()) folders.push_back(*patchDir);
    return folders;
}

}  // namespace kr
