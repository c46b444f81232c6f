// SPDX-License-Identifier: GPL-3.0-or-later
// One Rename in the real main window, for the tests that kill it halfway:
//   rename_trial NEW-NAME DELAY-MS
// starts the launcher's windows on the store of $XDG_CONFIG_HOME (start-up
// must ask nothing), renames the selected configuration to NEW-NAME through
// the name dialog, and ends. It writes "start" to standard output just before
// the Rename and "done" once it has returned. Every write to a journal file
// of the store waits DELAY-MS first, so that a kill lands inside the Rename's
// writes: a file system of its own (an SQLite VFS over the system's) that
// only this program uses.
#include "Application.h"
#include "EditConfiguration.h"
#include "Globals.h"
#include "MainFormular.h"
#include "RecordingOutside.h"
#include "ScriptedPrompts.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

sqlite3_vfs* system_ = nullptr;
sqlite3_vfs slow_;
sqlite3_io_methods methods_;
int delayMs_ = 0;

// A file of the slow VFS: whether it is a journal, and the system's file after it.
struct SlowFile {
    sqlite3_file base;
    bool journal;
    sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<SlowFile*>(file)->Real(); }
const sqlite3_io_methods& Of(sqlite3_file* file) { return *Real(file)->pMethods; }

int Close(sqlite3_file* f) { return Of(f).xClose(Real(f)); }
int Read(sqlite3_file* f, void* data, int n, sqlite3_int64 at) { return Of(f).xRead(Real(f), data, n, at); }
int Write(sqlite3_file* f, const void* data, int n, sqlite3_int64 at) {
    if (reinterpret_cast<SlowFile*>(f)->journal) usleep(static_cast<useconds_t>(delayMs_) * 1000);
    return Of(f).xWrite(Real(f), data, n, at);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Of(f).xTruncate(Real(f), size); }
int Sync(sqlite3_file* f, int flags) { return Of(f).xSync(Real(f), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Of(f).xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) { return Of(f).xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Of(f).xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Of(f).xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Of(f).xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Of(f).xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Of(f).xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return Of(f).xShmMap(Real(f), page, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) { return Of(f).xShmLock(Real(f), offset, n, flags); }
void ShmBarrier(sqlite3_file* f) { Of(f).xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Of(f).xShmUnmap(Real(f), deleteFlag); }
int Fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) { return Of(f).xFetch(Real(f), at, n, out); }
int Unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return Of(f).xUnfetch(Real(f), at, p); }

int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* slow = reinterpret_cast<SlowFile*>(file);
    const int rc = system_->xOpen(system_, name, slow->Real(), flags, outFlags);
    if (!slow->Real()->pMethods) {
        file->pMethods = nullptr;
        return rc;
    }
    slow->journal = (flags & SQLITE_OPEN_WAL) != 0;
    methods_.iVersion = slow->Real()->pMethods->iVersion;
    file->pMethods = &methods_;
    return rc;
}

void UseSlowJournals(int delayMs) {
    delayMs_ = delayMs;
    system_ = sqlite3_vfs_find(nullptr);
    methods_ = {3,
                Close,
                Read,
                Write,
                Truncate,
                Sync,
                FileSize,
                Lock,
                Unlock,
                CheckReservedLock,
                FileControl,
                SectorSize,
                DeviceCharacteristics,
                ShmMap,
                ShmLock,
                ShmBarrier,
                ShmUnmap,
                Fetch,
                Unfetch};
    slow_ = *system_;
    slow_.zName = "kestrune-slow-journals";
    slow_.szOsFile = static_cast<int>(sizeof(SlowFile)) + system_->szOsFile;
    slow_.xOpen = Open;
    sqlite3_vfs_register(&slow_, 1);
}

void Say(const char* word) {
    std::fputs(word, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string newName = argv[1];
    UseSlowJournals(std::atoi(argv[2]));
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    kr::test::ScriptedPrompts prompts;
    kr::test::RecordingOutside outside;
    kr::CreateForms(prompts, outside);
    TMainForm& form = *kr::Forms().MainForm;
    form.FirstActivation();
    if (!kr::State().SettingsReady || !prompts.errors.empty()) return 3;
    prompts.ExpectModal("EditConfig", [&](QDialog& d) {
        auto& dialog = static_cast<TEditConfig&>(d);
        dialog.ConfigName->setText(QString::fromStdString(newName));
        dialog.Button1->click();
        return dialog.result();
    });
    Say("start");
    form.SpeedButton2->click();
    if (!prompts.Done() || !prompts.errors.empty()) return 4;
    Say("done");
    kr::DestroyForms();
    return 0;
}
