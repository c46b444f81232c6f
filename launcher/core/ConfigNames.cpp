#include "ConfigNames.h"

#include "SettingsNames.h"
#include "regunit.h"
#include "text.h"

namespace kr {

namespace {
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

std::string NameProblem(const std::string& name) {
    if (name.empty())
        return "Please type in a name for the configuration.";
    if (name.find('\\') != std::string::npos)
        return "The name of a configuration cannot contain a backslash (\\). Please change it.";
    if (RootKeyPath.size() + 1 + name.size() > MaxSystemText)
        return "This name is too long for a configuration. Please type in a shorter name.";
    return {};
}

std::vector<std::string> ConfigurationNames() {
    StoreTransaction scope(StoreTransaction::Reading);  // one state of the tree
    std::vector<std::string> result;
    for (int index = 0;; ++index) {
        std::string name = GetSubKeyName(HKEY_LOCAL_MACHINE, RootKeyPath, index);
        if (name.empty()) break;
        result.push_back(std::move(name));
    }
    return result;
}

int EnumerationPosition(const std::string& name) {
    StoreTransaction scope(StoreTransaction::Reading);
    for (int index = 0;; ++index) {
        const std::string subKey = GetSubKeyName(HKEY_LOCAL_MACHINE, RootKeyPath, index);
        if (subKey.empty()) return -1;
        if (SameName(subKey, name)) return index;
    }
}

bool NameExists(const std::string& name) { return EnumerationPosition(name) >= 0; }

std::string SelectedConfigValue(int itemIndex, const std::string& selectedName) {
    return IntToStr(itemIndex < 0 ? -1 : EnumerationPosition(selectedName));
}

}  // namespace kr
