// SPDX-License-Identifier: GPL-3.0-or-later
// The buttons file: the codec of its records, and the file beside the
// launcher. No Qt: the Windows build runs these too.
#include "ButtonsFile.h"
#include "TempHome.h"
#include "FileHelpers.h"
#include "platform/files.h"
#include "text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

using kr::test::ReadBytes;
using kr::test::WriteBytes;

namespace fs = std::filesystem;
using kr::ProgramButton;
using kr::ProgramButtons;

namespace {

// Records 1 and 3 stay at their defaults, so a test also sees untouched records between filled
// ones. The offset checks below rely on the exact texts of record 2.
ProgramButtons Sample() {
    ProgramButtons buttons;
    buttons[0] = {7, "Map editor", "/opt/qe/qe.ico", "/opt/qe/qe4 -game id1", true};
    buttons[2] = {0x01020304, "Editor", "/usr/share/icons/ed.png", "/usr/bin/gedit", true};
    // The extreme record: a negative index, and texts that fill their fields to the last byte (50,
    // 255 and 255), so nothing may be cut here.
    buttons[4] = {-1, std::string(50, 'd'), std::string(255, 'i'), std::string(255, 'e'), false};
    return buttons;
}

// Compares field by field without stopping at the first difference; the streamed k tells which
// record failed.
void ExpectSame(const ProgramButtons& a, const ProgramButtons& b) {
    for (std::size_t k = 0; k < a.size(); ++k) {
        EXPECT_EQ(a[k].IconIndex, b[k].IconIndex) << k;
        EXPECT_EQ(a[k].Description, b[k].Description) << k;
        EXPECT_EQ(a[k].IconSource, b[k].IconSource) << k;
        EXPECT_EQ(a[k].ExecFile, b[k].ExecFile) << k;
        EXPECT_EQ(a[k].Active, b[k].Active) << k;
    }
}

}  // namespace

TEST(ButtonsCodec, RoundTripAndFieldLimits) {
    const ProgramButtons buttons = Sample();
    const std::string bytes = kr::EncodeButtons(buttons);
    // Five records of 568 bytes make 2840. A wrong size ends the test here, before the decoder is
    // given the bytes.
    ASSERT_EQ(bytes.size(), kr::ButtonsFileSize);
    ExpectSame(kr::DecodeButtons(bytes), buttons);

    // Texts longer than their fields keep the field's length, never a broken UTF-8 sequence.
    ProgramButtons longer;
    // The two bytes of the accented letter would fall on positions 49 and 50 of a 50-byte field. A
    // plain cut at 50 would keep \xC3 alone, so the encoder has to step back to 49 bytes.
    longer[1].Description = std::string(49, 'x') + "\xC3\xA9" + "more";
    longer[1].ExecFile = std::string(300, 'e');
    const ProgramButtons back = kr::DecodeButtons(kr::EncodeButtons(longer));
    EXPECT_EQ(back[1].Description, std::string(49, 'x'));
    EXPECT_EQ(back[1].ExecFile, std::string(255, 'e'));
}

TEST(ButtonsCodec, ExactOffsetsOfARecord) {
    const std::string bytes = kr::EncodeButtons(Sample());
    // Record 2 starts at 2 * 568 = 1136. Within a record the index takes bytes 0-3; then each text
    // has a length byte followed by its fixed field: Description at 4 and 5-54, IconSource at 55
    // and 56-310, ExecFile at 311 and 312-566.
    const std::size_t r = 2 * kr::ProgramButtonSize;
    EXPECT_EQ(bytes.substr(r, 4), std::string("\x04\x03\x02\x01", 4));  // IconIndex little-endian
    EXPECT_EQ(bytes[r + 4], 6);                                         // Description length
    EXPECT_EQ(bytes.substr(r + 5, 6), "Editor");
    EXPECT_EQ(bytes[r + 11], 0);  // unused bytes are zero
    EXPECT_EQ(bytes[r + 55], 23);
    EXPECT_EQ(bytes.substr(r + 56, 23), "/usr/share/icons/ed.png");
    EXPECT_EQ(bytes[r + 311], 14);
    EXPECT_EQ(bytes.substr(r + 312, 14), "/usr/bin/gedit");
    EXPECT_EQ(bytes[r + 567], 1);  // Active, the last byte
    // -1 is stored as a 32-bit two's complement number, hence four \xFF bytes.
    EXPECT_EQ(bytes.substr(4 * kr::ProgramButtonSize, 4), std::string("\xFF\xFF\xFF\xFF", 4));
    EXPECT_EQ(bytes[4 * kr::ProgramButtonSize + 567], 0);
    // Record 1 was never filled: a default record encodes to zeros throughout, length bytes and
    // Active included.
    EXPECT_EQ(bytes.substr(kr::ProgramButtonSize, kr::ProgramButtonSize), std::string(568, '\0'));
}

TEST(ButtonsCodec, LengthBytesBeyondTheFieldAreClamped) {
    // With 'z' everywhere, a text read past its field would still look plausible, so the lengths
    // of the results are what show the clamping.
    std::string bytes(kr::ButtonsFileSize, 'z');
    bytes[4] = static_cast<char>(200);  // Description claims 200 bytes
    // 255 is exactly the field's size and must pass whole. Where char is signed this byte is -1,
    // so the decoder has to read lengths as unsigned.
    bytes[55] = static_cast<char>(255);
    bytes[311] = static_cast<char>(0);
    const ProgramButton button = kr::DecodeButtons(bytes)[0];
    EXPECT_EQ(button.Description, std::string(50, 'z'));
    EXPECT_EQ(button.IconSource, std::string(255, 'z'));
    EXPECT_EQ(button.ExecFile, "");
    // The Active byte is still 'z' here, not 1: this nonzero value counts as true.
    EXPECT_TRUE(button.Active);
}

TEST(ButtonsFile, LivesInTheLauncherDirectory) {
    kr::test::TempHome home;
    // No file exists yet, so this is the upper-case name that a first save would create.
    EXPECT_EQ(kr::ButtonsFilePath(), (home.Root() / "config" / "Kestrune" / "KR.CFG").string());
    // An existing file in another case is the one used.
    WriteBytes(home.Root() / "config" / "Kestrune" / "kr.cfg", std::string(kr::ButtonsFileSize, '\0'));
#ifdef _WIN32
    // The system finds it by the name as written; it stays the only file.
    EXPECT_EQ(kr::ButtonsFilePath(), (home.Root() / "config" / "Kestrune" / "KR.CFG").string());
    kr::SaveButtonsFile(Sample());
    EXPECT_EQ(std::distance(fs::directory_iterator(home.Root() / "config" / "Kestrune"), fs::directory_iterator()), 1);
#else
    // Where names differ by case, both spellings could stand side by side; the path must therefore
    // give the spelling found on disk, or the save below would start a second file.
    EXPECT_EQ(kr::ButtonsFilePath(), (home.Root() / "config" / "Kestrune" / "kr.cfg").string());
    kr::SaveButtonsFile(Sample());
    EXPECT_FALSE(fs::exists(home.Root() / "config" / "Kestrune" / "KR.CFG"));
#endif
    EXPECT_EQ(ReadBytes(home.Root() / "config" / "Kestrune" / "kr.cfg"), kr::EncodeButtons(Sample()));
}

TEST(ButtonsFile, SaveOfEmptyRecordsCreatesAZeroFileAndLoadReadsItBack) {
    kr::test::TempHome home;
    ASSERT_FALSE(fs::exists(home.Root() / "config"));
    kr::SaveButtonsFile(ProgramButtons{});
    EXPECT_EQ(ReadBytes(kr::ButtonsFilePath()), std::string(kr::ButtonsFileSize, '\0'));

    // This save meets an existing file, unlike the first one, which also had to make the folders.
    kr::SaveButtonsFile(Sample());
    ProgramButtons loaded;
    kr::LoadButtonsFile(loaded);
    ExpectSame(loaded, Sample());
}

// A missing file is no error: the load returns normally, switches the records off and keeps their
// texts and indexes.
TEST(ButtonsFile, MissingFileClearsActiveOnly) {
    kr::test::TempHome home;
    ProgramButtons buttons = Sample();
    kr::LoadButtonsFile(buttons);
    ProgramButtons expected = Sample();
    for (ProgramButton& button : expected) button.Active = false;
    ExpectSame(buttons, expected);
}

TEST(ButtonsFile, ShortFileThrowsNamingItAndChangesNothing) {
    kr::test::TempHome home;
    // One byte short, 2839 of 2840. The file holds empty records while the buttons hold the
    // sample, so even a partly applied load would show in the last check.
    WriteBytes(kr::ButtonsFilePath(), kr::EncodeButtons(ProgramButtons{}).substr(0, kr::ButtonsFileSize - 1));
    ProgramButtons buttons = Sample();
    try {
        kr::LoadButtonsFile(buttons);
        ADD_FAILURE() << "a short file was accepted";
    } catch (const kr::Error& e) {
        EXPECT_NE(std::string(e.what()).find(kr::ButtonsFilePath()), std::string::npos) << e.what();
    }
    ExpectSame(buttons, Sample());
}

TEST(ButtonsFile, LongerFileCountsItsFirst2840Bytes) {
    kr::test::TempHome home;
    WriteBytes(kr::ButtonsFilePath(), kr::EncodeButtons(Sample()) + std::string(100, '\x7F'));
    ProgramButtons buttons;
    kr::LoadButtonsFile(buttons);
    ExpectSame(buttons, Sample());
}

TEST(ButtonsFile, ReadOnlyFileLoadsButIsNotWritten) {
#ifndef _WIN32
    if (::geteuid() == 0) GTEST_SKIP() << "file modes do not bind root";
#endif
    kr::test::TempHome home;
    WriteBytes(kr::ButtonsFilePath(), kr::EncodeButtons(Sample()));
    // This replaces the whole mode, leaving the owner read permission alone.
    fs::permissions(kr::ButtonsFilePath(), fs::perms::owner_read);
    ProgramButtons buttons;
    kr::LoadButtonsFile(buttons);
    ExpectSame(buttons, Sample());
    // On POSIX a file's own mode does not stop another file from being renamed over it, so a save
    // that replaces the file has to respect the mode itself.
    EXPECT_THROW(kr::SaveButtonsFile(ProgramButtons{}), kr::Error);
    EXPECT_EQ(ReadBytes(kr::ButtonsFilePath()), kr::EncodeButtons(Sample()));

#ifdef _WIN32
    fs::permissions(kr::ButtonsFilePath(), fs::perms::owner_write, fs::perm_options::add);  // or it outlives the test
#else
    fs::permissions(kr::ButtonsFilePath(), fs::perms::none);  // no file of Windows is unreadable that way
    // A file that exists but cannot be read is an error, unlike a missing one, which just clears
    // Active.
    EXPECT_THROW(kr::LoadButtonsFile(buttons), kr::Error);
#endif
}

TEST(ButtonsFile, SaveThrowsWhenTheFolderCannotBeMade) {
    kr::test::TempHome home;
    // A regular file takes the name of the parent folder, so the folders below it cannot be
    // created.
    WriteBytes(home.Root() / "config", "a file where the folder should be");
    EXPECT_THROW(kr::SaveButtonsFile(Sample()), kr::Error);
}

#ifndef _WIN32
// Saving never writes through what stands at the file's name: a link (to a
// file outside, or to nothing), a pipe or a folder is refused and left as it is.
TEST(ButtonsFile, SaveRefusesLinksAndOtherThanRegularFiles) {
    kr::test::TempHome home;
    const fs::path outside = home.Root() / "outside.txt";
    WriteBytes(outside, "not yours");
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    };
    const std::vector<Case> cases = {
        {"link to a file", [&](const fs::path& p) { fs::create_symlink(outside, p); }},
        {"link to nothing", [&](const fs::path& p) { fs::create_symlink(home.Root() / "made-through-link", p); }},
        {"pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"folder", [](const fs::path& p) { fs::create_directories(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = kr::ButtonsFilePath();
        fs::create_directories(path.parent_path());
        c.make(path);
        // symlink_status looks at the link itself; status would follow it and report the target's
        // type.
        const auto type = fs::symlink_status(path).type();
        // Opening a pipe for writing normally blocks until a reader comes, so the refusal has to
        // happen before any such open, or the test would hang.
        EXPECT_THROW(kr::SaveButtonsFile(Sample()), kr::Error);
        EXPECT_EQ(fs::symlink_status(path).type(), type);
        EXPECT_EQ(ReadBytes(outside), "not yours");
        // Creating a file through the dangling link would make its target appear here.
        EXPECT_FALSE(fs::exists(home.Root() / "made-through-link"));
        // Frees the name for the next case. For a link this removes the link and not its target,
        // so outside.txt survives.
        fs::remove_all(path);
    }
}

// Two saves at once each replace the whole file: a load in between always
// finds one of them whole, and no temporary file stays behind.
TEST(ButtonsFile, SavesAtOnceNeverLeaveAShortFile) {
    kr::test::TempHome home;
    ProgramButtons other = Sample();
    // Differs from the sample in record 1 alone, which is enough to tell the two saved files
    // apart.
    other[1] = {3, "Other", "/x.ico", "/usr/bin/x", true};
    // The file must exist before the reader starts, or an early read could count as a failure.
    kr::SaveButtonsFile(Sample());
    std::atomic<bool> stop{false};
    const auto saver = [&](const ProgramButtons& buttons) {
        for (int i = 0; i < 300; ++i) kr::SaveButtonsFile(buttons);
    };
    // Plain ints are enough: the reader thread alone changes them, and the test reads them after
    // joining it.
    int loads = 0, failures = 0;
    std::thread a(saver, Sample()), b(saver, other);
    std::thread reader([&] {
        while (!stop) {
            const std::string bytes = ReadBytes(kr::ButtonsFilePath());
            ++loads;
            // Compares raw bytes with both whole files, since either saver may have been last; a
            // short or mixed file matches neither.
            if (bytes != kr::EncodeButtons(Sample()) && bytes != kr::EncodeButtons(other)) ++failures;
        }
    });
    a.join();
    b.join();
    // Set after both savers have ended, so the reader keeps going for as long as saves can happen.
    stop = true;
    reader.join();
    // Without a single read, zero failures would prove nothing.
    EXPECT_GT(loads, 0);
    EXPECT_EQ(failures, 0) << "of " << loads << " loads";
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(kr::ButtonsFilePath()).parent_path()),
                            fs::directory_iterator()),
              1);
}
#endif
