// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32_store.h"

#include "names.h"

#include <vector>

namespace kr::store {

namespace {

// The 32-bit view of the registry, also from a 64-bit build.
constexpr REGSAM kView = KEY_WOW64_32KEY;

// The longest key name the registry allows, in code units.
constexpr DWORD kMaxKeyName = 255;

// The size of the value buffer of the registry unit.
constexpr std::size_t kValueCharacters = 255;

std::wstring Wide(const std::string& bytes) {
    const std::u16string units = ToUtf16(bytes);
    return std::wstring(units.begin(), units.end());
}

std::string Narrow(const wchar_t* text, std::size_t length) { return FromUtf16(std::u16string(text, text + length)); }

bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// Closes a key handle at the end of its scope.
class Key {
public:
    Key() = default;
    ~Key() {
        if (handle_) RegCloseKey(handle_);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    HKEY* Out() { return &handle_; }
    HKEY Get() const { return handle_; }

private:
    HKEY handle_ = nullptr;
};

std::string SystemText(LONG code) {
    wchar_t* buffer = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = length ? Narrow(buffer, length) : "error " + std::to_string(code);
    LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}

// Failures that mean "not there" rather than "cannot be used".
bool Missing(LONG code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

}  // namespace

Win32Store::Win32Store(HKEY root, std::string base, FailureReport report)
    : root_(root), base_(std::move(base)), report_(std::move(report)) {}

std::wstring Win32Store::Path(const KeyPath& key) const {
    std::string path = base_;
    for (const auto& part : key) {
        if (!path.empty()) path += '\\';
        path += part;
    }
    return Wide(path);
}

std::string Win32Store::Describe(const KeyPath& key) const {
    std::string text = root_ == HKEY_LOCAL_MACHINE ? "HKEY_LOCAL_MACHINE" : "the registry";
    if (!base_.empty()) text += '\\' + base_;
    for (const auto& part : key) text += '\\' + part;
    return text;
}

// A change that did not reach the registry is reported once per store.
void Win32Store::Fail(const std::string& what, const KeyPath& key, LONG code) {
    if (reported_ || !report_) return;
    reported_ = true;
    const FailureReport report = report_;  // the report may replace this store
    try {
        report("The settings in " + Describe(key) + " cannot be " + what + ": " + SystemText(code));
    } catch (...) {
        // The operations never throw into their callers.
    }
}

std::optional<std::string> Win32Store::SubKeyName(const KeyPath& key, int index) {
    if (index < 0) return std::nullopt;
    Key handle;
    if (RegOpenKeyExW(root_, Path(key).c_str(), 0, KEY_READ | kView, handle.Out()) != ERROR_SUCCESS)
        return std::nullopt;
    wchar_t name[kMaxKeyName + 1];
    DWORD length = kMaxKeyName + 1;
    if (RegEnumKeyExW(handle.Get(), static_cast<DWORD>(index), name, &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return Narrow(name, length);
}

int Win32Store::SubKeyCount(const KeyPath& key) {
    Key handle;
    if (RegOpenKeyExW(root_, Path(key).c_str(), 0, KEY_READ | kView, handle.Out()) != ERROR_SUCCESS) return 0;
    DWORD count = 0;
    if (RegQueryInfoKeyW(handle.Get(), nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS)
        return 0;
    return static_cast<int>(count);
}

std::optional<std::string> Win32Store::ValueData(const KeyPath& key, const std::string& name) {
    Key handle;
    if (RegOpenKeyExW(root_, Path(key).c_str(), 0, KEY_READ | kView, handle.Out()) != ERROR_SUCCESS)
        return std::nullopt;
    const std::wstring wideName = Wide(name);
    DWORD type = 0;
    DWORD size = 0;
    LONG rc = RegQueryValueExW(handle.Get(), wideName.c_str(), nullptr, &type, nullptr, &size);
    std::vector<BYTE> data;
    // The value may grow between the two calls: ask again until it fits.
    while (rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) {
        data.resize(size);
        rc = RegQueryValueExW(handle.Get(), wideName.c_str(), nullptr, &type, data.empty() ? nullptr : data.data(),
                              &size);
        if (rc == ERROR_SUCCESS) break;
    }
    if (rc != ERROR_SUCCESS) return std::nullopt;
    data.resize(size);
    if (!IsText(type)) return std::string(data.begin(), data.end());
    // 16-bit text; an odd last byte is no code unit and is left out.
    std::u16string units(size / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    std::string text = FromUtf16(units);
    // The 8-bit releases stored every value as 255 characters: the text, a NUL
    // and NULs. A letter beyond ASCII takes more than one byte in UTF-8, so such
    // a value comes to more than 255 bytes here; its padding is cut so that it
    // fits as it did for them.
    if (units.size() <= kValueCharacters && text.size() > kValueCharacters) {
        const auto nul = text.find('\0');
        if (nul < kValueCharacters) text.resize(kValueCharacters);
    }
    return text;
}

void Win32Store::WriteValue(const KeyPath& key, const std::string& name, int type, const std::string& data) {
    Key handle;
    LONG rc = RegCreateKeyExW(root_, Path(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE | kView,
                              nullptr, handle.Out(), nullptr);
    if (rc != ERROR_SUCCESS) return Fail("saved", key, rc);
    std::vector<BYTE> bytes;
    std::size_t size = data.size();
    if (IsText(static_cast<DWORD>(type))) {
        for (char16_t unit : ToUtf16(data)) {
            bytes.push_back(static_cast<BYTE>(unit & 0xFF));
            bytes.push_back(static_cast<BYTE>(unit >> 8));
        }
        size = bytes.size();
        // A text that does not end in a NUL gets one more stored than was given
        // when the code unit after the given bytes is a NUL: the call reads one
        // unit past them. One that is no NUL lies there, so that the text is
        // stored as it is.
        bytes.push_back(0xFF);
        bytes.push_back(0xFF);
    } else {
        bytes.assign(data.begin(), data.end());
    }
    rc = RegSetValueExW(handle.Get(), Wide(name).c_str(), 0, static_cast<DWORD>(type),
                        bytes.empty() ? nullptr : bytes.data(), static_cast<DWORD>(size));
    if (rc != ERROR_SUCCESS) Fail("saved", key, rc);
}

void Win32Store::DeleteKey(const KeyPath& key) {
    if (key.empty()) return;  // the root of the tree itself is never deleted
    const std::wstring path = Path(key);
    {
        // Everything below the key first, then the key itself, in the same view.
        Key handle;
        LONG rc = RegOpenKeyExW(root_, path.c_str(), 0, DELETE | KEY_READ | KEY_SET_VALUE | kView, handle.Out());
        if (Missing(rc)) return;
        if (rc == ERROR_SUCCESS) rc = RegDeleteTreeW(handle.Get(), nullptr);
        if (rc != ERROR_SUCCESS) return Fail("deleted", key, rc);
    }
    const LONG rc = RegDeleteKeyExW(root_, path.c_str(), kView, 0);
    if (rc != ERROR_SUCCESS && !Missing(rc)) Fail("deleted", key, rc);
}

void Win32Store::DeleteValue(const KeyPath& key, const std::string& name) {
    Key handle;
    LONG rc = RegOpenKeyExW(root_, Path(key).c_str(), 0, KEY_SET_VALUE | kView, handle.Out());
    if (Missing(rc)) return;
    if (rc == ERROR_SUCCESS) rc = RegDeleteValueW(handle.Get(), Wide(name).c_str());
    if (rc != ERROR_SUCCESS && !Missing(rc)) Fail("deleted", key, rc);
}

}  // namespace kr::store
