// SPDX-License-Identifier: GPL-3.0-or-later
// Tamblor: diagnosis, update, migration and clear on a real store file, and
// the window's captions, progress and status line.
#include "MainForm.h"
#include "OwnValues.h"
#include "ProjectInfo.h"
#include "ScriptedPrompts.h"
#include "Repair.h"
#include "TempHome.h"
#include "regunit.h"
#include "text.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <map>
#include <vector>

using namespace kr::repair;

namespace {

// The tests run the repair functions and the window against a real store file, each under a
// TempHome that starts it with an empty store. A test seeds the tree through the registry calls,
// or through raw SQL where it needs rows those calls would not give, then acts and reads the tree
// back. Dump gives the whole store as text, so two equal dumps show that nothing changed. The
// order matters throughout: TempHome first, then the seed, then the Window, because showing the
// form starts its diagnosis.
constexpr RegRoot HKLM = HKEY_LOCAL_MACHINE;

// The tree's names, written out here as an independent check of the programs' own.
const std::string RootKeyPath = "SOFTWARE\\Ondrevik\\Kestrune";
std::string ConfigurationKeyPath(const std::string& name) { return RootKeyPath + "\\" + name; }

// Runs SQL on the store file over a connection of its own, as another tool would.
void RawSql(const std::string& sql) {
    // A failed ASSERT in a helper leaves only the helper, so the calling test goes on with
    // whatever the store holds by then.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(kr::DefaultRegistryFile().c_str(), &db), SQLITE_OK);
    // Waits up to five seconds for another connection's lock instead of failing at once with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(db, 5000);
    char* error = nullptr;
    // sqlite3_exec runs every statement in the string, which the large tree's test needs: it
    // passes BEGIN, two INSERTs and COMMIT in one call. A statement that matches no row is no
    // error, so a misspelt name in an UPDATE passes unnoticed here.
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    // SQLite allocated the message, so SQLite has to free it; a null pointer is accepted when
    // there was no error.
    sqlite3_free(error);
    sqlite3_close(db);
}

// Every key path and value of the store file, one a line, for before/after comparisons.
std::string Dump() {
    sqlite3* db = nullptr;
    std::string out;
    // Opened read-only and without the create flag, so taking a dump can neither change the store
    // nor bring a missing file into being. SQLite may hand out a handle even when the open fails,
    // hence the close before the empty result is returned.
    if (sqlite3_open_v2(kr::DefaultRegistryFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return out;
    }
    // The recursion starts at the keys without a parent and appends each child's name after a
    // backslash. The LEFT JOIN keeps keys that hold no values, so a stray empty key shows up too,
    // with "-" for the value's name. The fixed ORDER BY is what makes two dumps comparable as
    // strings. The type column is not part of the dump.
    const char* sql = "WITH RECURSIVE path(id, p) AS (SELECT id, name FROM key WHERE parent IS NULL "
                      "UNION ALL SELECT key.id, path.p || '\\' || key.name FROM key JOIN path ON key.parent = path.id) "
                      "SELECT path.p, value.name, hex(value.data) FROM path LEFT JOIN value ON value.key = path.id "
                      "ORDER BY path.p, value.name";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < 3; ++c) {
                const auto* text = sqlite3_column_text(st, c);
                out += text ? reinterpret_cast<const char*>(text) : "-";
                out += c < 2 ? " | " : "\n";
            }
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// Tests that expect an empty string pair Read with Exists where the value's presence matters.
// Exists is also false for a value that is stored but too long to read, as the migration test
// shows with "MapsToInclude"; only Dump still sees such a value.
std::string Read(const std::string& keyPath, const std::string& name) { return ReadRegString(HKLM, keyPath, name); }
bool Exists(const std::string& keyPath, const std::string& name) { return RegValueExists(HKLM, keyPath, name); }

// A complete configuration whose values differ from every default.
void WriteComplete(const std::string& name) {
    // Writes the repairable names only. "QuakeDir" belongs to the root key and has to be seeded
    // separately, or the diagnosis reports NoEntries.
    for (const char* value : RepairValueNames)
        WriteRegString(HKLM, ConfigurationKeyPath(name), value, kr::test::OwnValue(value));
}

// Replaces a value's data with more bytes than the 255-byte read takes.
void MakeTooLong(const std::string& configuration, const std::string& value) {
    // hex(zeroblob(150)) yields 300 characters "0", which replace turns into 300 bytes of "x". It
    // is an UPDATE, so the value must have been written before. The key is looked up by its bare
    // name and not by its path, so that name has to be unique in the store; "Kestrune" selects the
    // root key.
    RawSql("UPDATE value SET data = CAST(replace(hex(zeroblob(150)), '0', 'x') AS BLOB) "
           "WHERE name = '" +
           value + "' AND key = (SELECT id FROM key WHERE name = '" + configuration + "')");
}

void WriteQuakeDir() { WriteRegString(HKLM, RootKeyPath, "QuakeDir", "C:\\QUAKE"); }

// Records each position that a run reports, in order. The std::function returns void, so
// UpdateEntries can be passed directly although it returns a count. With three configurations it
// reports 53 and 66 between 40 and 80, which are 40 plus one and two thirds of 40, rounded down.
std::vector<int> Positions(const std::function<void(const Progress&)>& run) {
    std::vector<int> positions;
    run([&](int position) { positions.push_back(position); });
    return positions;
}

// Pairs names and defaults by index, so it relies on RepairValueNames and RepairDefaults keeping
// the same order and length.
std::map<std::string, std::string> DefaultsByName() {
    std::map<std::string, std::string> defaults;
    for (std::size_t i = 0; i < RepairValueNames.size(); ++i) defaults[RepairValueNames[i]] = RepairDefaults[i];
    return defaults;
}

}  // namespace

// ---------------------------------------------------------------- diagnosis

struct DiagnosisCase {
    // Goes into SCOPED_TRACE, so a failure in the shared loop tells which case it came from.
    const char* name;
    // Runs after the case's own TempHome exists and may assume an empty store.
    std::function<void()> seed;
    Finding expected;
};

// Each case seeds a tree, and the dumps around Diagnose prove that the scan wrote nothing. The
// cases that remove the last name or add the last obsolete one make sure that the scan goes
// through both lists to their ends.
TEST(TamblorDiagnosis, FindsWhatIsWrongAndOnlyReads) {
    const std::vector<DiagnosisCase> cases = {
        {"empty store", [] {}, Finding::NoEntries},
        {"configurations without QuakeDir", [] { WriteComplete("Default settings"); }, Finding::NoEntries},
        {"QuakeDir without configurations", [] { WriteQuakeDir(); }, Finding::NoConfigurations},
        {"healthy",
         [] {
             WriteQuakeDir();
             WriteComplete("A");
             WriteComplete("B");
         },
         Finding::NoErrors},
        {"last name missing",
         [] {
             WriteQuakeDir();
             WriteComplete("A");
             DeleteRegValue(HKLM, ConfigurationKeyPath("A"), "SoundQuality");
         },
         Finding::MissingEntries},
        {"last obsolete name present",
         [] {
             WriteQuakeDir();
             WriteComplete("A");
             WriteRegString(HKLM, ConfigurationKeyPath("A"), "4Icon", "x");
         },
         Finding::ObsoleteEntries},
        {"both in one configuration",
         [] {
             // Missing and obsolete entries within one configuration combine into a single
             // finding; spread over two configurations they do not, as the next cases show.
             WriteQuakeDir();
             WriteComplete("A");
             DeleteRegValue(HKLM, ConfigurationKeyPath("A"), "ServerType");
             WriteRegString(HKLM, ConfigurationKeyPath("A"), "1CommandLine", "x");
         },
         Finding::MissingAndObsolete},
        {"scan stops after the first configuration with a finding",
         [] {
             // The leading digits fix the order in which the configurations are visited. The scan
             // passes 1, finds the lack in 2 and stops, so the obsolete entry in 3 does not turn
             // the result into MissingAndObsolete.
             WriteQuakeDir();
             WriteComplete("1 complete");
             WriteComplete("2 lacking");
             DeleteRegValue(HKLM, ConfigurationKeyPath("2 lacking"), "MLook");
             WriteComplete("3 obsolete");
             WriteRegString(HKLM, ConfigurationKeyPath("3 obsolete"), "2Icon", "x");
         },
         Finding::MissingEntries},
        {"obsolete first, missing later",
         [] {
             // The same rule the other way round: the obsolete entry in 1 settles the finding
             // before the lack in 2 is reached.
             WriteQuakeDir();
             WriteComplete("1 obsolete");
             WriteRegString(HKLM, ConfigurationKeyPath("1 obsolete"), "3CommandLine", "x");
             WriteComplete("2 lacking");
             DeleteRegValue(HKLM, ConfigurationKeyPath("2 lacking"), "GameType");
         },
         Finding::ObsoleteEntries},
        {"value longer than 255 bytes counts as missing",
         [] {
             // The value is present with 300 bytes, yet it has to count as missing because it
             // cannot be read.
             WriteQuakeDir();
             WriteComplete("A");
             MakeTooLong("A", "PlayerName");
         },
         Finding::MissingEntries},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew on each pass, so that no case sees the tree of the one before.
        kr::test::TempHome home;
        c.seed();
        const std::string before = Dump();
        EXPECT_EQ(Diagnose().finding, c.expected);
        EXPECT_EQ(Dump(), before);
    }
}

// ---------------------------------------------------------------- update

TEST(TamblorUpdate, RepairsEveryConfigurationWhateverTheScanReported) {
    // Three configurations cover the three outcomes: 1 must stay as it is, 2 gets its missing and
    // unreadable values replaced, and 3 loses its obsolete ones. The update has to visit all of
    // them itself, since the diagnosis stops at 2.
    kr::test::TempHome home;
    WriteQuakeDir();
    WriteComplete("1 complete");
    WriteComplete("2 lacking");
    DeleteRegValue(HKLM, ConfigurationKeyPath("2 lacking"), "MLook");
    MakeTooLong("2 lacking", "PlayerName");
    WriteComplete("3 obsolete");
    for (const char* name : ObsoleteValueNames) WriteRegString(HKLM, ConfigurationKeyPath("3 obsolete"), name, "x");
    ASSERT_EQ(Diagnose().finding, Finding::MissingEntries);  // the scan never reached configuration 3
    const std::string completeBefore = Read(ConfigurationKeyPath("1 complete"), "NOSound");

    // The bar moves on as each of the three configurations is done.
    EXPECT_EQ(Positions(UpdateEntries), (std::vector<int>{10, 40, 53, 66, 80, 100}));

    // A missing value comes back with its default, not with the "own" value that WriteComplete had
    // stored.
    EXPECT_EQ(Read(ConfigurationKeyPath("2 lacking"), "MLook"), "False");
    EXPECT_EQ(Read(ConfigurationKeyPath("2 lacking"), "PlayerName"), "Quaker");          // unreadable value replaced
    EXPECT_EQ(Read(ConfigurationKeyPath("2 lacking"), "ServerName"), "own ServerName");  // never rewritten
    for (const char* name : ObsoleteValueNames) EXPECT_FALSE(Exists(ConfigurationKeyPath("3 obsolete"), name)) << name;
    EXPECT_EQ(Read(ConfigurationKeyPath("1 complete"), "NOSound"), completeBefore);
    EXPECT_EQ(Diagnose().finding, Finding::NoErrors);
}

// The repair is one unit: a write that the store refuses halfway (as a full
// disk or a lock held too long would) leaves the tree exactly as it was, and
// the update says so instead of "Updating complete".
TEST(TamblorUpdate, ARefusedWriteKeepsNothingAndIsSaid) {
    // Configuration A is repaired before B, so the refused write for B comes after A's "GameType"
    // has already been added. Only then does the test show that earlier writes are taken back as
    // well.
    kr::test::TempHome home;
    WriteQuakeDir();
    WriteComplete("A");
    DeleteRegValue(HKLM, ConfigurationKeyPath("A"), "GameType");
    WriteComplete("B");
    DeleteRegValue(HKLM, ConfigurationKeyPath("B"), "MLook");
    // The trigger is stored in the database file, so it also acts on the connection that the
    // update uses. It has to be created after both WriteComplete calls, which insert "MLook"
    // themselves and would be refused.
    RawSql(
        "CREATE TRIGGER refuse BEFORE INSERT ON value WHEN NEW.name = 'MLook' BEGIN SELECT RAISE(ABORT, 'disk full'); "
        "END");
    // Dump reads the key and value tables only, so the trigger itself does not show in the
    // comparison.
    const std::string before = Dump();
    try {
        // An empty progress callback is allowed. The line after it is reached only if no exception
        // was thrown.
        UpdateEntries({});
        ADD_FAILURE() << "the update said nothing";
    } catch (const kr::Error& e) {
        // The message must name both what failed and the cause that the store gave, here the text
        // raised by the trigger.
        EXPECT_NE(std::string(e.what()).find("The entries were not updated"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("disk full"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Dump(), before);  // configuration A's repair went too
}

// ---------------------------------------------------------------- migration

TEST(TamblorMigration, TurnsAFlatTreeIntoOldConfiguration) {
    // A flat tree holds its values in the root key, with no configuration below it. "QuakeDir"
    // still includes the program's file name, which the migration splits off:
    // "C:\QUAKE\GLQUAKE.EXE" becomes the directory "C:\QUAKE" and the "QuakeEXEFile" value
    // "GLQUAKE.EXE".
    kr::test::TempHome home;
    WriteRegString(HKLM, RootKeyPath, "QuakeDir", "C:\\QUAKE\\GLQUAKE.EXE");
    WriteRegString(HKLM, RootKeyPath, "PlayerName", "Fragger");
    WriteRegString(HKLM, RootKeyPath, "2Icon", "old button");
    // Written normally first because MakeTooLong can only change a row that exists.
    WriteRegString(HKLM, RootKeyPath, "MapsToInclude", "e1m1");
    MakeTooLong("Kestrune", "MapsToInclude");  // cannot be read: stays, default goes in
    ASSERT_EQ(Diagnose().finding, Finding::NoConfigurations);

    // UpdateEntries picks the migration by itself when it finds no configurations. A migration has
    // no steps per configuration, so nothing is reported between 40 and 80.
    EXPECT_EQ(Positions(UpdateEntries), (std::vector<int>{10, 40, 80, 100}));

    EXPECT_EQ(Read(RootKeyPath, "QuakeDir"), "C:\\QUAKE");
    EXPECT_EQ(Read(RootKeyPath, "SelectedConfig"), "0");
    EXPECT_FALSE(Exists(RootKeyPath, "PlayerName"));
    EXPECT_EQ(Read(RootKeyPath, "2Icon"), "old button");  // only the 19 names move
    EXPECT_EQ(GetSubKeyName(HKLM, RootKeyPath, 0), "old configuration");
    EXPECT_EQ(GetSubKeyName(HKLM, RootKeyPath, 1), "");

    // Starts from the defaults and overrides the two values that the old root supplied. The loop
    // then checks every name, so a value that the migration forgot to fill in fails by its name.
    auto expected = DefaultsByName();
    expected["QuakeEXEFile"] = "GLQUAKE.EXE";
    expected["PlayerName"] = "Fragger";
    for (const auto& [name, value] : expected) {
        EXPECT_TRUE(Exists(OldConfigurationKeyPath, name)) << name;
        EXPECT_EQ(Read(OldConfigurationKeyPath, name), value) << name;
    }
    EXPECT_EQ(Read(OldConfigurationKeyPath, "MapsToInclude"), "");
    EXPECT_FALSE(Exists(RootKeyPath, "MapsToInclude"));  // still there, still unreadable
    // 78 is the hex code of "x". Both the root and the new configuration now have a
    // "MapsToInclude", and only the overlong one in the root begins with these bytes.
    EXPECT_NE(Dump().find("MapsToInclude | 787878"), std::string::npos);
    EXPECT_EQ(Diagnose().finding, Finding::NoErrors);
}

// A value is deleted from the root only once its copy has been stored, so a refused write loses
// nothing. MigrateFlatTree is called directly here and, unlike the failed update above, keeps its
// other writes and reports the failure through the hook.
TEST(TamblorMigration, AValueStaysInTheRootWhenItsCopyCannotBeWritten) {
    kr::test::TempHome home;
    WriteRegString(HKLM, RootKeyPath, "QuakeDir", "C:\\QUAKE\\QUAKE.EXE");
    WriteRegString(HKLM, RootKeyPath, "PlayerName", "Fragger");
    // The store refuses this one write, as a full disk would.
    RawSql("CREATE TRIGGER refuse BEFORE INSERT ON value WHEN NEW.name = 'PlayerName' "
           "AND NEW.key <> (SELECT id FROM key WHERE name = 'Kestrune') BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    // The hook appends to this local vector by reference. One refused write must give exactly one
    // report.
    std::vector<std::string> reports;
    kr::SetStoreFailureHook([&](const std::string& message) { reports.push_back(message); });

    MigrateFlatTree({});

    EXPECT_EQ(Read(RootKeyPath, "PlayerName"), "Fragger");
    EXPECT_FALSE(Exists(OldConfigurationKeyPath, "PlayerName"));
    // "ServerType" was not in the root, so this is the default, written although the copy of
    // "PlayerName" failed.
    EXPECT_EQ(Read(OldConfigurationKeyPath, "ServerType"), "1");  // the other writes went through
    EXPECT_EQ(reports.size(), 1u);
}

// ---------------------------------------------------------------- clear

TEST(TamblorClear, RemovesTheWholeTreeAndAnUpdateThenMigratesNothing) {
    // Clearing must take the root key with everything below it and leave the neighbour under
    // "Ondrevik" alone. The update that follows meets a store without the tree and has to build a
    // complete new one.
    kr::test::TempHome home;
    WriteQuakeDir();
    WriteRegString(HKLM, RootKeyPath, "SelectedConfig", "1");
    WriteComplete("A");
    WriteComplete("B");
    WriteRegString(HKLM, "SOFTWARE\\Ondrevik\\Other", "Kept", "yes");

    EXPECT_EQ(Positions([](const Progress& progress) { ClearAllEntries(progress); }), (std::vector<int>{0, 100}));
    // Searching the dump covers keys as well as values, so an empty key left behind would be found
    // too.
    EXPECT_EQ(Dump().find("Kestrune"), std::string::npos);
    EXPECT_EQ(Read("SOFTWARE\\Ondrevik\\Other", "Kept"), "yes");
    EXPECT_EQ(Diagnose().finding, Finding::NoEntries);

    // With nothing to move, the migration still creates "QuakeDir", "SelectedConfig" and one full
    // configuration.
    UpdateEntries({});
    EXPECT_TRUE(Exists(RootKeyPath, "QuakeDir"));
    EXPECT_EQ(Read(RootKeyPath, "QuakeDir"), "");
    EXPECT_EQ(Read(RootKeyPath, "SelectedConfig"), "0");
    auto expected = DefaultsByName();
    // This value comes from the file name in "QuakeDir" and not from the table of defaults. There
    // was no "QuakeDir" to take it from, so the table's entry is overridden here.
    expected["QuakeEXEFile"] = "";
    for (const auto& [name, value] : expected) {
        EXPECT_TRUE(Exists(OldConfigurationKeyPath, name)) << name;
        EXPECT_EQ(Read(OldConfigurationKeyPath, name), value) << name;
    }
}

// ---------------------------------------------------------------- large and odd trees

TEST(TamblorTree, MoreThan256ConfigurationsAreEachVisitedAndBothLoopsEnd) {
    kr::test::TempHome home;
    WriteQuakeDir();
    // Builds the rows of an SQL VALUES list, such as ('MLook', 'True'), with a comma before each
    // row but the first. The texts go in unescaped, so neither names nor values may contain a
    // single quote.
    std::string names;
    for (const char* name : RepairValueNames)
        names += std::string(names.empty() ? "" : ",") + "('" + name + "', '" + kr::test::OwnValue(name) + "')";
    // The recursion counts from 0 to 299, giving 300 keys, and one transaction covers all the
    // inserts. The names have three digits, so their sorted order is also their numeric order.
    // Each value is padded with zero bytes to exactly 255: "True" gets 251 of them. That is the
    // longest data that may still be read, so this also tests the upper limit.
    RawSql("BEGIN;"
           "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 299) "
           "INSERT INTO key (parent, name) SELECT (SELECT id FROM key WHERE name = 'Kestrune'), "
           "printf('cfg %03d', i) FROM n;"
           "WITH names(n, own) AS (VALUES " +
           names +
           ") "
           "INSERT INTO value (key, name, type, data) SELECT key.id, names.n, 1, CAST(CAST(names.own AS BLOB) || "
           "zeroblob(255 - length(names.own)) AS BLOB) "
           "FROM key, names WHERE key.parent = (SELECT id FROM key WHERE name = 'Kestrune');"
           "COMMIT;");
    // Confirms the seed before anything relies on it: index 299 exists and belongs to the last
    // name.
    ASSERT_EQ(GetSubKeyName(HKLM, RootKeyPath, 299), "cfg 299");
    EXPECT_EQ(Diagnose().finding, Finding::NoErrors);  // a healthy tree: the scan runs to its end

    // Configuration 290, past what an 8-bit index reaches, is the only broken one.
    DeleteRegValue(HKLM, ConfigurationKeyPath("cfg 290"), "MLook");
    WriteRegString(HKLM, ConfigurationKeyPath("cfg 290"), "1Icon", "x");
    // An 8-bit index would wrap from 290 to 34 and look at the healthy "cfg 034" instead, so
    // neither fault would be found.
    EXPECT_EQ(Diagnose().finding, Finding::MissingAndObsolete);

    UpdateEntries({});
    EXPECT_EQ(Read(ConfigurationKeyPath("cfg 290"), "MLook"), "False");
    EXPECT_FALSE(Exists(ConfigurationKeyPath("cfg 290"), "1Icon"));
    // "True" is the value from the seed, where the default is "False", so this shows that a
    // healthy configuration was not reset.
    EXPECT_EQ(Read(ConfigurationKeyPath("cfg 000"), "MLook"), "True");
    EXPECT_EQ(GetSubKeyName(HKLM, RootKeyPath, 300), "");
    EXPECT_EQ(Diagnose().finding, Finding::NoErrors);
}

namespace {

// A configuration key that another tool made, under RootKeyPath.
void AddKeyByHand(const std::string& name) {
    // Adds a bare key without values, past the registry functions. The root key must exist
    // already; otherwise the SELECT gives no row and nothing is inserted, without an error. The
    // name goes into the SQL as it is and must not contain a quote.
    RawSql("INSERT INTO key (parent, name) SELECT id, '" + name + "' FROM key WHERE name = 'Kestrune'");
}

// 255 bytes: GetSubKeyName cannot give it; sorts before every other name.
const std::string UnnamedKey = "0" + std::string(254, 'N');
// 240 bytes: it can be named, but its key path needs more than 254 bytes.
const std::string LongPathKey = "L" + std::string(239, 'L');

}  // namespace

// Configurations that cannot be repaired here are counted and reported, never
// taken for a missing tree, and left as they are; the others are repaired.
TEST(TamblorTree, ConfigurationsThatCannotBeRepairedHereAreReportedAndLeftAlone) {
    struct Case {
        const char* name;
        std::vector<std::string> byHand;
        bool brokenB;  // a configuration "B" lacking a value, besides
        Finding finding;
        // The count is expected twice: in the diagnosis, and as the return value of UpdateEntries,
        // which tells how many configurations it had to leave.
        int unrepairable;
    };
    // A trouble that can be repaired takes precedence in the finding, while the count of
    // unrepairable configurations is kept beside it. LongPathKey fails by its path: 26 bytes for
    // the root, one backslash and 240 for the name make 267, more than the 254 allowed.
    const std::vector<Case> cases = {
        {"only a name that cannot be given", {UnnamedKey}, false, Finding::Unrepairable, 1},
        {"a name that cannot be given, first, before a broken one", {UnnamedKey}, true, Finding::MissingEntries, 1},
        {"a key path too long beside a healthy one", {LongPathKey}, false, Finding::Unrepairable, 1},
        {"both kinds beside a broken one", {UnnamedKey, LongPathKey}, true, Finding::MissingEntries, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kr::test::TempHome home;
        WriteQuakeDir();
        // B is in the tree in each case, and is healthy unless brokenB takes its "PlayerName"
        // away.
        WriteComplete("B");
        if (c.brokenB) DeleteRegValue(HKLM, ConfigurationKeyPath("B"), "PlayerName");
        // The keys come after WriteQuakeDir because AddKeyByHand needs the root key to attach them
        // to.
        for (const std::string& name : c.byHand) AddKeyByHand(name);
        const std::string before = Dump();

        const Diagnosis diagnosis = Diagnose();
        EXPECT_EQ(diagnosis.finding, c.finding);
        EXPECT_EQ(diagnosis.unrepairable, c.unrepairable);
        const std::string text = DiagnosisText(diagnosis);
        EXPECT_EQ(text.find("No errors"), std::string::npos) << text;
        // The search text stops before the plural "s", so it matches both "1 configuration" and "2
        // configurations".
        EXPECT_NE(text.find(std::to_string(c.unrepairable) + " configuration"), std::string::npos) << text;
        EXPECT_NE(text.find("Clear all entries"), std::string::npos) << text;

        EXPECT_EQ(UpdateEntries({}), c.unrepairable);
        EXPECT_EQ(Read(RootKeyPath, "QuakeDir"), "C:\\QUAKE");  // never migrated
        EXPECT_FALSE(Exists(OldConfigurationKeyPath, "QuakeEXEFile"));
        if (c.brokenB) {
            EXPECT_EQ(Read(ConfigurationKeyPath("B"), "PlayerName"), "Quaker");
            // Once B is repaired, only the configurations that had to be left alone remain, so the
            // finding falls back to Unrepairable.
            EXPECT_EQ(Diagnose().finding, Finding::Unrepairable);
        } else {
            EXPECT_EQ(Dump(), before);  // nothing changed, no stray key made from a cut path
        }
    }
}

// ---------------------------------------------------------------- window

namespace {

// The window, shown (so that its diagnosis runs), with mouse moves that reach
// whatever control lies at a point, as the window system delivers them.
class Window {
public:
    // Showing the form starts the diagnosis, so the store must be seeded before a Window is made.
    // The constructor returns only when the result is on display, which lets tests check the
    // status at once.
    Window() {
        form.show();
        Settle();
    }
    ~Window() { form.close(); }

    // Until the diagnosis or repair running off the window's thread is shown.
    void Settle() {
        // The work runs on another thread, and its result reaches the form through the event loop,
        // so events must be processed while waiting. The short sleep keeps the loop from spinning.
        // There is no time limit: work that never ended would hang the test.
        while (form.Working()) {
            QApplication::processEvents();
            QThread::msleep(1);
        }
        // One more pass handles events that were posted just as the work finished.
        QApplication::processEvents();
    }
    void Click(QPushButton* button) {
        // click() does nothing on a disabled button, so tests check isEnabled separately.
        button->click();
        Settle();
    }

    // Takes a point in the form's coordinates, finds the child there, or the form itself if there
    // is none, and converts the point for that receiver.
    void MoveTo(const QPoint& point) {
        QWidget* target = form.childAt(point);
        if (!target) target = &form;
        const QPoint local = target->mapFrom(&form, point);
        QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(target->mapToGlobal(local)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        // Delivery through QApplication lets a move that a control does not take pass on to its
        // parent. The check on the disabled Button2 depends on this: the form gets the move there.
        QApplication::sendEvent(target, &move);
    }
    // geometry() is relative to the control's parent, so this works for direct children of the
    // form only.
    void MoveOver(QWidget* control) { MoveTo(control->geometry().center()); }
    // The point lies right of the image, which ends at x 36, and left of Button2, which starts at
    // 180; below the progress bar, which ends at y 32, and above the findings box at 72. A change
    // to the layout must keep it free.
    void MoveOverFreeArea() { MoveTo({100, 50}); }
    QString Status() const { return form.StatusBar->currentMessage(); }

    // Declared before the form because the form is constructed with a reference to it; members are
    // built in this order and destroyed in reverse.
    kr::test::ScriptedPrompts prompts;
    THauptForm form{prompts};
};

// The hints are compared letter for letter, so a change of wording in the form has to be made here
// as well.
const QString UpdateHint = "This will update your registry entries to a new order";
const QString ClearHint = "This will simply delete all registry entries of Kestrune. Only use if update failed.";
const QString QuitHint = "This will quit this program";
const QString ProgressHint = "This will show the progess of registry modification.";

}  // namespace

TEST(TamblorWindow, IsLaidOutAsDesigned) {
    // The form is never shown, so no diagnosis runs and the captions are those it starts with.
    kr::test::TempHome home;
    kr::test::ScriptedPrompts prompts;
    THauptForm form(prompts);
    EXPECT_EQ(form.objectName(), "HauptForm");
    EXPECT_EQ(form.windowTitle(), "Kestrune registry modifier, Version " KR_TAMBLOR_VERSION);
    EXPECT_EQ(form.size(), QSize(427, 175));
    // Equal minimum and maximum sizes mean that the window cannot be resized, which the fixed
    // positions below rely on.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_EQ(form.font().pixelSize(), 11);
    EXPECT_EQ(form.Label1->text(), "Progess:");
    EXPECT_EQ(form.Label1->pos(), QPoint(4, 0));
    EXPECT_EQ(form.ProgressBar->geometry(), QRect(4, 16, 421, 16));
    EXPECT_EQ(form.ProgressBar->minimum(), 0);
    EXPECT_EQ(form.ProgressBar->maximum(), 100);
    EXPECT_EQ(form.Image1->geometry(), QRect(4, 36, 32, 32));
    EXPECT_EQ(form.Image1->pixmap().size(), QSize(32, 32));
    EXPECT_EQ(form.Button2->geometry(), QRect(180, 44, 120, 25));
    EXPECT_EQ(form.Button2->text(), "Update entries");
    EXPECT_EQ(form.Button1->geometry(), QRect(304, 44, 120, 25));
    EXPECT_EQ(form.Button1->text(), "Clear all entries");
    const auto* findings = form.findChild<QPlainTextEdit*>("Findings");
    ASSERT_NE(findings, nullptr);
    EXPECT_EQ(findings->geometry(), QRect(4, 72, 419, 80));
    EXPECT_TRUE(findings->isReadOnly());
    EXPECT_EQ(form.StatusBar->geometry(), QRect(0, 156, 427, 19));
    EXPECT_FALSE(form.StatusBar->isSizeGripEnabled());
    // The object names are checked apart from the members, since findChild looks controls up by
    // name.
    for (const char* name : {"Label1", "ProgressBar", "Image1", "Button2", "Button1", "Findings", "StatusBar"})
        EXPECT_NE(form.findChild<QWidget*>(name), nullptr) << name;
    EXPECT_EQ(form.Button1->nextInFocusChain(), form.Button2);  // tab order: Button1, then Button2
}

TEST(TamblorWindow, NoEntriesShowsNothingUntilTheMouseMovesAndQuitLeavesTheTree) {
    kr::test::TempHome home;
    WriteComplete("Default settings");  // configurations, but no "QuakeDir"
    const std::string before = Dump();
    // Made after the dump, so that the later comparison covers the diagnosis as well as the click
    // on "Quit".
    Window w;
    EXPECT_EQ(w.form.Button1->text(), "Quit");
    EXPECT_FALSE(w.form.Button2->isEnabled());
    EXPECT_EQ(w.Status(), "");

    w.MoveOverFreeArea();
    EXPECT_EQ(w.Status(), "No entries found in registry. Run Kestrune to create new.");
    w.MoveOver(w.form.Button1);
    EXPECT_EQ(w.Status(), QuitHint);
    w.MoveOver(w.form.Button2);  // disabled: its moves are the window's
    EXPECT_EQ(w.Status(), "No entries found in registry. Run Kestrune to create new.");

    w.Click(w.form.Button1);
    EXPECT_FALSE(w.form.isVisible());
    EXPECT_EQ(Dump(), before);
}

// Follows one repair from diagnosis to exit. Button2 first repairs and then, with its caption
// changed to "Quit", closes the window; the final dump comparison shows that this second click
// does not run the update again.
TEST(TamblorWindow, UpdateShowsProgressCaptionsAndTextsAndQuitsOnTheSecondClick) {
    kr::test::TempHome home;
    WriteQuakeDir();
    WriteComplete("A");
    DeleteRegValue(HKLM, ConfigurationKeyPath("A"), "GameType");
    Window w;
    EXPECT_EQ(w.Status(), "There are entries missing in some configurations. Fix this problem with \"Update entries\"");
    EXPECT_EQ(w.form.Button1->text(), "Clear all entries");
    EXPECT_TRUE(w.form.Button2->isEnabled());
    EXPECT_EQ(w.form.ProgressBar->value(), 0);

    w.MoveOver(w.form.Button1);
    EXPECT_EQ(w.Status(), ClearHint);
    w.MoveOver(w.form.ProgressBar);
    EXPECT_EQ(w.Status(), ProgressHint);

    w.Click(w.form.Button2);
    EXPECT_EQ(w.form.ProgressBar->value(), 100);
    EXPECT_EQ(w.form.Button2->text(), "Quit");
    EXPECT_TRUE(w.form.Button2->isEnabled());
    EXPECT_EQ(w.form.Button1->text(), "Clear all entries");
    EXPECT_EQ(w.Status(), ProgressHint);  // the result waits for the next move over the free area
    EXPECT_EQ(Read(ConfigurationKeyPath("A"), "GameType"), "0");

    w.MoveOver(w.form.Label1);  // not the free area
    EXPECT_EQ(w.Status(), ProgressHint);
    w.MoveOverFreeArea();
    EXPECT_EQ(w.Status(), "Updating complete. Please run Kestrune");
    // Hovering over Button2 still gives the update hint although its caption is now "Quit".
    w.MoveOver(w.form.Button2);
    EXPECT_EQ(w.Status(), UpdateHint);

    const std::string after = Dump();
    w.Click(w.form.Button2);
    EXPECT_FALSE(w.form.isVisible());
    EXPECT_EQ(Dump(), after);
}

// With nothing to repair, Button1 turns into "Quit", so a healthy tree offers no way to delete it;
// the unchanged dump confirms what the click does.
TEST(TamblorWindow, AHealthyTreeCannotBeCleared) {
    kr::test::TempHome home;
    WriteQuakeDir();
    WriteComplete("A");
    const std::string before = Dump();
    Window w;
    EXPECT_EQ(w.Status(), "No errors found in registry. Please run Kestrune.");
    EXPECT_FALSE(w.form.Button2->isEnabled());
    EXPECT_EQ(w.form.Button1->text(), "Quit");
    w.MoveOver(w.form.Button1);
    EXPECT_EQ(w.Status(), QuitHint);

    w.Click(w.form.Button1);
    EXPECT_FALSE(w.form.isVisible());
    EXPECT_EQ(Dump(), before);
}

TEST(TamblorWindow, ClearThenUpdateMigratesTheEmptyTree) {
    kr::test::TempHome home;
    WriteQuakeDir();
    WriteComplete("A");
    // The obsolete entry is needed: in a healthy tree Button1 would be "Quit" and could not clear
    // anything.
    WriteRegString(HKLM, ConfigurationKeyPath("A"), "3Icon", "x");
    Window w;
    EXPECT_EQ(w.Status(), "Some of the entries are not necessary. Delete them with \"Update entries\"");

    // The answer has to be scripted before the click, because the question is asked while the
    // click is being handled. One configuration takes the singular wording.
    w.prompts.ExpectMessage("Delete all settings of Kestrune? 1 configuration goes with them. This cannot be undone.",
                            kr::mrYes);
    w.Click(w.form.Button1);
    EXPECT_TRUE(w.prompts.Done());
    EXPECT_EQ(w.form.ProgressBar->value(), 100);
    // After clearing, the buttons swap roles compared with an update: Button1 now quits, and
    // Button2 stays available to build a new tree.
    EXPECT_EQ(w.form.Button1->text(), "Quit");
    EXPECT_EQ(w.form.Button2->text(), "Update entries");
    EXPECT_TRUE(w.form.Button2->isEnabled());
    EXPECT_TRUE(w.form.isVisible());
    EXPECT_EQ(GetSubKeyName(HKLM, RootKeyPath, 0), "");
    w.MoveOverFreeArea();
    EXPECT_EQ(w.Status(), "Deleting of Kestrune entries complete. Please run Kestrune");

    w.Click(w.form.Button2);
    EXPECT_EQ(GetSubKeyName(HKLM, RootKeyPath, 0), "old configuration");
    EXPECT_EQ(Read(RootKeyPath, "SelectedConfig"), "0");
    w.MoveOverFreeArea();
    EXPECT_EQ(w.Status(), "Updating complete. Please run Kestrune");
}

// A value that Kestrune cannot load is a finding of its own, with "Update
// entries" to mend it; and the window shows the whole diagnosis, each trouble
// with its configuration and value, not only what fits the status line.
TEST(TamblorWindow, ShowsTheWholeDiagnosisNamingEachConfigurationAndValue) {
    kr::test::TempHome home;
    WriteQuakeDir();
    WriteComplete("Alpha");
    WriteRegString(HKLM, ConfigurationKeyPath("Alpha"), "Resolution", "abc");
    const QString alpha = "Configuration \"Alpha\": \"Resolution\" holds 'abc', which is not a number; \"Update "
                          "entries\" puts \"0\" in its place.";
    {
        // The inner block closes this window before the store changes below, since each Window
        // shows the diagnosis made when it opened.
        Window w;
        const auto* findings = w.form.findChild<QPlainTextEdit*>("Findings");
        ASSERT_NE(findings, nullptr);
        const QString summary =
            "Some entries hold values that Kestrune cannot load. Fix this problem with \"Update entries\"";
        EXPECT_EQ(w.Status(), summary);
        EXPECT_EQ(findings->toPlainText(), summary + "\n" + alpha);
        EXPECT_TRUE(w.form.Button2->isEnabled());
        EXPECT_EQ(w.form.Button1->text(), "Clear all entries");
    }
    WriteComplete("Beta");
    DeleteRegValue(HKLM, ConfigurationKeyPath("Beta"), "MLook");
    WriteRegString(HKLM, ConfigurationKeyPath("Beta"), "2Icon", "x");
    Window w;
    const auto* findings = w.form.findChild<QPlainTextEdit*>("Findings");
    ASSERT_NE(findings, nullptr);
    // Beta's missing and obsolete entries take over the summary, although Alpha with its
    // unloadable value comes first. The box still lists Alpha's trouble, so nothing is hidden by
    // the choice of summary.
    const QString summary =
        "There are some entries missing and not necessary. Fix this problem with \"Update entries\"";
    EXPECT_EQ(w.Status(), summary);
    EXPECT_EQ(findings->toPlainText(),
              summary + "\n" + alpha +
                  "\nConfiguration \"Beta\": \"MLook\" is missing; \"Update entries\" adds it with \"False\"."
                  "\nConfiguration \"Beta\": \"2Icon\" is not necessary; \"Update entries\" deletes it.");
    // Long lines wrap inside the box instead of running past its edge.
    EXPECT_EQ(findings->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    // A maximum of 0 leaves no room to scroll sideways, so no line is wider than the box.
    EXPECT_EQ(findings->horizontalScrollBar()->maximum(), 0);

    w.Click(w.form.Button2);
    // The result replaces the whole list, so troubles already mended do not stay on display.
    EXPECT_EQ(findings->toPlainText(), "Updating complete. Please run Kestrune");
    EXPECT_EQ(Read(ConfigurationKeyPath("Alpha"), "Resolution"), "0");
    EXPECT_EQ(Read(ConfigurationKeyPath("Beta"), "MLook"), "False");
}

// "Clear all entries" asks first, naming how many configurations go; No, and
// Escape in the real question box, change nothing.
TEST(TamblorWindow, ClearAsksFirstAndNoOrEscapeChangesNothing) {
    kr::test::TempHome home;
    WriteQuakeDir();
    for (const char* name : {"A", "B", "C"}) WriteComplete(name);
    // Makes the tree unhealthy, without which Button1 would be "Quit" and no question would come.
    WriteRegString(HKLM, ConfigurationKeyPath("C"), "1Icon", "x");
    const std::string question =
        "Delete all settings of Kestrune? 3 configurations go with them. This cannot be undone.";
    const std::string before = Dump();
    {
        Window w;
        // Kept to show that after a No the diagnosis is still what the free area displays.
        const QString status = w.Status();
        w.prompts.ExpectMessage(question, kr::mrNo);
        w.Click(w.form.Button1);
        EXPECT_TRUE(w.prompts.Done());
        EXPECT_EQ(Dump(), before);
        EXPECT_EQ(w.form.Button1->text(), "Clear all entries");
        EXPECT_TRUE(w.form.Button1->isEnabled());
        EXPECT_TRUE(w.form.Button2->isEnabled());
        EXPECT_EQ(w.form.ProgressBar->value(), 0);
        w.MoveOverFreeArea();
        EXPECT_EQ(w.Status(), status);
    }

    // The second half uses the real message box, to check that Escape counts as No there too.
    kr::QtPrompts real;
    THauptForm form(real);
    QString asked;
    QTimer escape;  // answers the question box with Escape once it is up
    // The box runs its own event loop inside the click, so the test cannot go on until something
    // answers it. The timer keeps firing within that loop, returns while no message box is up, and
    // then notes the text before Escape closes the box.
    QObject::connect(&escape, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        asked = box->text();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box, &key);
    });
    escape.start(10);
    // The same wait as Window::Settle, written out because Window always brings scripted prompts.
    const auto settle = [&] {
        while (form.Working()) {
            QApplication::processEvents();
            QThread::msleep(1);
        }
        QApplication::processEvents();
    };
    form.show();
    settle();
    form.Button1->click();
    settle();
    // The text would still be empty if no box had appeared, so this also proves that the question
    // was asked.
    EXPECT_EQ(asked.toStdString(), question);
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(form.Button1->text(), "Clear all entries");
    form.close();
}

// "Update entries" is offered only where it can repair something; a tree it
// cannot repair may still be cleared.
TEST(TamblorWindow, ConfigurationsThatCannotBeRepairedHereKeepOnlyClear) {
    kr::test::TempHome home;
    WriteQuakeDir();
    // The key counts as a configuration even though it cannot be named, so the window reports it
    // rather than saying that configurations are missing.
    AddKeyByHand(UnnamedKey);
    {
        Window w;
        EXPECT_EQ(w.Status(), "1 configuration cannot be repaired here: its name is too long. Rename it or use "
                              "\"Clear all entries\".");
        EXPECT_FALSE(w.form.Button2->isEnabled());
        EXPECT_EQ(w.form.Button1->text(), "Clear all entries");
    }
    WriteComplete("B");
    DeleteRegValue(HKLM, ConfigurationKeyPath("B"), "MLook");
    AddKeyByHand(LongPathKey);
    Window w;
    // With a repairable trouble present, the message joins both parts, and the second changes to
    // the plural for the two configurations left alone.
    EXPECT_EQ(w.Status(), "There are entries missing in some configurations. Fix this problem with \"Update entries\". "
                          "2 configurations cannot be repaired here: their names are too long. Rename them or use "
                          "\"Clear all entries\".");
    EXPECT_TRUE(w.form.Button2->isEnabled());
    w.Click(w.form.Button2);
    w.MoveOverFreeArea();
    EXPECT_EQ(w.Status(), "Updating complete. Please run Kestrune. 2 configurations cannot be repaired here: their "
                          "names are too long. Rename them or use \"Clear all entries\".");
    EXPECT_EQ(Read(ConfigurationKeyPath("B"), "MLook"), "False");
    // "Clear all entries" removes them too, and counts them in its question.
    w.prompts.ExpectMessage("Delete all settings of Kestrune? 3 configurations go with them. This cannot be undone.",
                            kr::mrYes);
    // The three are B and the two keys made by hand. Deleting must reach names that the repair
    // cannot, which the count of 0 confirms.
    w.Click(w.form.Button1);
    EXPECT_TRUE(w.prompts.Done());
    EXPECT_EQ(CountSubKeys(HKLM, RootKeyPath), 0);
}

TEST(TamblorWindow, BothProblemsAndNoConfigurationsAreShownAtOnce) {
    kr::test::TempHome home;
    WriteQuakeDir();
    {
        Window w;
        EXPECT_EQ(w.Status(), "Configurations are missing in registry. Fix this problem with \"Update entries\"");
        EXPECT_TRUE(w.form.Button2->isEnabled());
        EXPECT_EQ(w.form.Button1->text(), "Clear all entries");
    }
    // This single write creates configuration A with one obsolete value and none of the needed
    // ones, so both problems appear together.
    WriteRegString(HKLM, ConfigurationKeyPath("A"), "4CommandLine", "x");
    Window w;
    EXPECT_EQ(w.Status(), "There are some entries missing and not necessary. Fix this problem with \"Update entries\"");
}

// A text wider than the status bar cannot be read there whole: it is the
// bar's tooltip as well, and a text that fits leaves no tooltip behind.
TEST(TamblorWindow, ATextWiderThanTheStatusBarIsItsTooltipToo) {
    kr::test::TempHome home;
    WriteQuakeDir();
    WriteRegString(HKLM, ConfigurationKeyPath("A"), "4CommandLine", "x");
    Window w;
    const QString finding =
        "There are some entries missing and not necessary. Fix this problem with \"Update entries\"";
    ASSERT_EQ(w.Status(), finding);
    // Text widths depend on the font, so the test first makes sure that the text really is too
    // wide; otherwise the tooltip check would prove nothing.
    ASSERT_GT(w.form.StatusBar->fontMetrics().horizontalAdvance(finding), w.form.StatusBar->width());
    EXPECT_EQ(w.form.StatusBar->toolTip(), finding);

    w.MoveOver(w.form.Button2);
    ASSERT_EQ(w.Status(), UpdateHint);
    // The margin of 100 pixels keeps the hint clearly on the fitting side, whatever space the bar
    // keeps for itself.
    ASSERT_LT(w.form.StatusBar->fontMetrics().horizontalAdvance(UpdateHint), w.form.StatusBar->width() - 100);
    EXPECT_EQ(w.form.StatusBar->toolTip(), "");
}
