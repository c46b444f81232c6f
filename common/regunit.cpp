// SPDX-License-Identifier: GPL-3.0-or-later
#include "regunit.h"

#include "platform/folders.h"
#include "text.h"

#ifdef _WIN32
#include "store/win32_store.h"
#else
#include "store/sqlite_store.h"
#endif

#include <cstdlib>
#include <exception>
#include <memory>

namespace {

using kr::store::KeyPath;

std::function<void(const std::string&)>& FailureHook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

// A report made before any hook was set waits for the hook.
std::string& PendingReport() {
    static std::string message;
    return message;
}

void Report(const std::string& message) {
    const auto hook = FailureHook();  // the hook may replace itself
    if (!hook) {
        PendingReport() = message;
        return;
    }
    try {
        hook(message);
    } catch (...) {
        // The operations never throw into their callers.
    }
}

std::unique_ptr<kr::store::RegistryStore>& CurrentStore() {
    static std::unique_ptr<kr::store::RegistryStore> store;
    return store;
}

kr::store::RegistryStore& Store() {
    auto& store = CurrentStore();
#ifdef _WIN32
    if (!store) kr::UseRegistryBranch(HKEY_LOCAL_MACHINE, "");
#else
    if (!store) kr::UseRegistryFile(kr::DefaultRegistryFile());
#endif
    return *store;
}

// Texts pass through 255-byte buffers: at most 254 bytes reach the store.
std::string Limit(const std::string& text) { return kr::CutBytes(text, kr::MaxSystemText); }

// Key paths and value names reach the system as C strings: they end at the first NUL.
std::string Name(const std::string& name) { return Limit(name.substr(0, name.find('\0'))); }

// "SOFTWARE\Ondrevik\Kestrune" -> its components; empty components are skipped.
// One action asks for the same key many times in a row: the last key path's
// components are kept. An operation that runs while another is under way on
// this thread (from a report or a wait) splits its own.
class Components {
public:
    explicit Components(const std::string& keyPath) {
        Last& last = LastPath();
        if (last.busy) {
            own_ = kr::SplitNonEmpty(Name(keyPath), "\\");
            return;
        }
        last.busy = true;
        held_ = &last;
        if (!last.known || last.path != keyPath) {
            last.parts = kr::SplitNonEmpty(Name(keyPath), "\\");
            last.path = keyPath;
            last.known = true;
        }
    }
    ~Components() {
        if (held_) held_->busy = false;
    }
    Components(const Components&) = delete;
    Components& operator=(const Components&) = delete;
    operator const KeyPath&() const { return held_ ? held_->parts : own_; }

private:
    struct Last {
        bool known = false;
        bool busy = false;
        std::string path;
        KeyPath parts;
    };
    static Last& LastPath() {
        thread_local Last last;
        return last;
    }
    Last* held_ = nullptr;
    KeyPath own_;
};

constexpr std::size_t kValueSize = 255;

// The text of a value as the fixed 255-byte read gives it; nullopt when the read fails.
std::optional<std::string> ReadText(const std::string& keyPath, const std::string& valueName) {
    auto data = Store().ValueData(Components(keyPath), Name(valueName));
    if (!data || data->size() > kValueSize) return std::nullopt;
    const auto nul = data->find('\0');
    if (nul != std::string::npos) return data->substr(0, nul);
    // No terminating NUL: the size counted one, so the last byte is dropped.
    return data->empty() ? std::string() : data->substr(0, data->size() - 1);
}

}  // namespace

std::string GetSubKeyName(RegRoot, const std::string& keyPath, int index) {
    auto name = Store().SubKeyName(Components(keyPath), index);
    if (!name || name->size() > kr::MaxSystemText) return {};
    return *name;
}

int CountSubKeys(RegRoot, const std::string& keyPath) { return Store().SubKeyCount(Components(keyPath)); }

std::string ReadRegString(RegRoot, const std::string& keyPath, const std::string& valueName) {
    return ReadText(keyPath, valueName).value_or(std::string());
}

bool ReadRegBool(RegRoot root, const std::string& keyPath, const std::string& valueName) {
    return ReadRegString(root, keyPath, valueName) == "True";
}

bool RegValueExists(RegRoot, const std::string& keyPath, const std::string& valueName) {
    return ReadText(keyPath, valueName).has_value();
}

void DeleteRegKey(RegRoot, const std::string& keyPath) { Store().DeleteKey(Components(keyPath)); }

void WriteRegString(RegRoot, const std::string& keyPath, const std::string& valueName, const std::string& text) {
    std::string block = Limit(text);
    block.resize(kValueSize, '\0');
    Store().WriteValue(Components(keyPath), Name(valueName), kr::store::REG_SZ_TYPE, block);
}

void WriteRegBool(RegRoot root, const std::string& keyPath, const std::string& valueName, bool flag) {
    WriteRegString(root, keyPath, valueName, flag ? "True" : "False");
}

void DeleteRegValue(RegRoot, const std::string& keyPath, const std::string& valueName) {
    Store().DeleteValue(Components(keyPath), Name(valueName));
}

namespace kr {

StoreTransaction::StoreTransaction(Kind kind) : exceptions_(std::uncaught_exceptions()) {
    Store().Begin(kind == Writing);
}

StoreTransaction::~StoreTransaction() {
    if (!open_) return;
    if (std::uncaught_exceptions() > exceptions_) {
        open_ = false;
        kept_ = false;
        Store().Abandon();
        return;
    }
    Commit();
    if (!problem_.empty()) Report(problem_);
}

bool StoreTransaction::Commit() {
    if (!open_) return kept_;
    open_ = false;
    auto& store = Store();
    kept_ = store.End();
    if (!kept_) problem_ = store.LostWrites();
    return kept_;
}

void RequireSaved(StoreTransaction& scope, const std::string& what) {
    if (scope.Commit() || scope.Problem().empty()) return;
    throw Error(what + " could not be saved. " + scope.Problem());
}

bool SaveWhole(const std::string& what, const std::function<void()>& writes) {
    StoreTransaction scope(StoreTransaction::Writing);
    writes();
    RequireSaved(scope, what);
    return scope.Commit();
}

bool LastStoreOperationFailed() { return Store().LastFailed(); }

void OnlyReadStore() { Store().OnlyRead(); }

namespace {
int& WaitMs() {
    static int ms = 30000;
    return ms;
}
std::function<void()>& WaitHook() {
    static std::function<void()> hook;
    return hook;
}
}  // namespace

void SetStoreWait(int milliseconds, std::function<void()> whileWaiting) {
    WaitMs() = milliseconds;
    WaitHook() = std::move(whileWaiting);
    Store().SetWait(WaitMs(), WaitHook());
}

void SetStoreFailureHook(std::function<void(const std::string&)> hook) {
    FailureHook() = std::move(hook);
    if (!FailureHook() || PendingReport().empty()) return;
    const std::string message = std::move(PendingReport());
    PendingReport().clear();
    Report(message);
}

#ifdef _WIN32

void UseRegistryBranch(RegRoot root, const std::string& base) {
    CurrentStore().reset();
    PendingReport().clear();
    CurrentStore() = std::make_unique<store::Win32Store>(root, base, Report);
    CurrentStore()->SetWait(WaitMs(), WaitHook());
}

#else

std::string DefaultRegistryFile() { return platform::ConfigHome() + "/Kestrune/registry.db"; }

void UseRegistryFile(const std::string& path) {
    CurrentStore().reset();  // the old connection closes before the new store begins
    PendingReport().clear();
    CurrentStore() = std::make_unique<store::SqliteStore>(path, Report);
    CurrentStore()->SetWait(WaitMs(), WaitHook());
}

#endif

}  // namespace kr
