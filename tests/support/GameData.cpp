// SPDX-License-Identifier: GPL-3.0-or-later
#include "GameData.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

#if KR_HAVE_LIBZIP
#include <zip.h>
#endif

namespace kr::test {

namespace {

// Builds demos, maps, PACK files and zip archives in memory, each returned as one byte string.
// Offsets and sizes that depend on other content are written into reserved bytes by the helper
// here, low byte first; those four bytes must already exist. Entities supplies text that MapBytes
// can place as the entity lump, and finished bytes can be wrapped in an ArchiveFile for either
// archive builder. The builders share no state, so they can run in any order.
void PutLe32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

}  // namespace

std::string DemoBytes(int protocol, const std::string& title, const std::string& map, bool withPrint) {
    const auto le32 = [](std::uint32_t n) {
        return std::string{static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
                           static_cast<char>((n >> 16) & 0xFF), static_cast<char>(n >> 24)};
    };
    std::string info;
    // The std::string made from the literal stops before its NUL, so the terminator of the printed
    // text is appended separately.
    if (withPrint) info += std::string("\x08\x02\nVERSION 1.09 SERVER (1234 CRC)\n") + '\0';
    info += '\x0b' + le32(static_cast<std::uint32_t>(protocol));
    // Protocol 999 has one more 32-bit word before the player count; for the others the count
    // follows the version directly.
    if (protocol == 999) info += le32(0x1f);
    // The explicit length 2 keeps the zero byte. The last NUL is an empty name, which ends the
    // model list.
    info +=
        std::string("\x01\x00", 2) + title + '\0' + "maps/" + map + ".bsp" + '\0' + "progs/player.mdl" + '\0' + '\0';
    info += std::string("weapons/r_exp3.wav") + '\0' + '\0';
    // The size counts the body alone, not the 12 bytes of view angles between them.
    const auto message = [&le32](const std::string& body) {
        return le32(static_cast<std::uint32_t>(body.size())) + std::string(12, '\0') + body;
    };
    return "-1\n" + message(info) + message("\x01\x01");
}

std::string MapBytes(const std::string& entities, BspVersion version, std::size_t geometry) {
    // A version word and 15 lump entries of offset and size: 124 bytes.
    constexpr std::size_t Header = 4 + 15 * 8;
    std::string bytes(Header + geometry, '\0');
    for (std::size_t i = Header; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    switch (version) {
    case BspVersion::Bsp29:
        PutLe32(bytes, 0, 29);
        break;
    case BspVersion::Bsp2:
        std::memcpy(bytes.data(), "BSP2", 4);
        break;
    case BspVersion::Bsp2Reversed:
        std::memcpy(bytes.data(), "2PSB", 4);
        break;
    }
    // Taken before the entities are appended, so the size so far is their offset: 124 + 256 = 380
    // by default.
    PutLe32(bytes, 4, static_cast<std::uint32_t>(bytes.size()));
    // One more for the NUL appended after the text.
    PutLe32(bytes, 8, static_cast<std::uint32_t>(entities.size() + 1));
    // The other lumps share the geometry.
    for (int lump = 1; lump < 15; ++lump) {
        PutLe32(bytes, 4 + 8 * lump, Header);
        PutLe32(bytes, 8 + 8 * lump, static_cast<std::uint32_t>(geometry));
    }
    bytes += entities;
    bytes += '\0';
    return bytes;
}

std::string Entities(const std::string& message) {
    std::string text = "{\n\"classname\" \"worldspawn\"\n\"wad\" \"gfx/base.wad\"\n";
    if (!message.empty()) text += "\"message\" \"" + message + "\"\n";
    text += "\"worldtype\" \"2\"\n}\n{\n\"classname\" \"info_player_start\"\n\"origin\" \"0 0 24\"\n}\n";
    return text;
}

std::string PakBytes(const std::vector<ArchiveFile>& files) {
    std::string bytes(12, '\0');
    std::memcpy(bytes.data(), "PACK", 4);
    std::string directory;
    for (const ArchiveFile& file : files) {
        std::string entry(64, '\0');
        // The name field has 56 bytes; at most 55 are used, so a terminating zero remains.
        if (file.name.size() >= 56) throw std::invalid_argument("pak entry name too long: " + file.name);
        std::memcpy(entry.data(), file.name.data(), file.name.size());
        // Read before the file's bytes are appended: the first file starts at 12, and after 5
        // bytes the next at 17.
        PutLe32(entry, 56, static_cast<std::uint32_t>(bytes.size()));
        PutLe32(entry, 60, static_cast<std::uint32_t>(file.bytes.size()));
        directory += entry;
        bytes += file.bytes;
    }
    PutLe32(bytes, 4, static_cast<std::uint32_t>(bytes.size()));
    PutLe32(bytes, 8, static_cast<std::uint32_t>(directory.size()));
    return bytes + directory;
}

#if KR_HAVE_LIBZIP
std::string Pk3Bytes(const std::vector<ArchiveFile>& files) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* zip = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (!zip) throw std::runtime_error("zip_open_from_source failed");
    // zip_close releases the archive's reference to the buffer; this extra one keeps it readable
    // afterwards.
    zip_source_keep(target);
    for (const ArchiveFile& file : files) {
        // The 0 leaves ownership with the caller: libzip reads these bytes in zip_close, so files
        // must live until then.
        zip_source_t* data = zip_source_buffer(zip, file.bytes.data(), file.bytes.size(), 0);
        const zip_int64_t index = zip_file_add(zip, file.name.c_str(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0) throw std::runtime_error("zip_file_add failed");
        // Unix modes sit in the upper 16 bits: 0120777 becomes 0xA1FF0000.
        if (file.unixMode != 0 &&
            zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(file.unixMode) << 16) != 0)
            throw std::runtime_error("zip_file_set_external_attributes failed");
    }
    if (zip_close(zip) != 0) throw std::runtime_error("zip_close failed");
    std::string bytes;
    zip_stat_t st;
    if (zip_source_stat(target, &st) != 0 || zip_source_open(target) != 0) throw std::runtime_error("zip source");
    bytes.resize(st.size);
    if (zip_source_read(target, bytes.data(), bytes.size()) != static_cast<zip_int64_t>(bytes.size()))
        throw std::runtime_error("zip source read");
    zip_source_close(target);
    zip_source_free(target);
    zip_error_fini(&error);
    return bytes;
}
#endif

}  // namespace kr::test
