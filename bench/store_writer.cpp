// SPDX-License-Identifier: GPL-3.0-or-later
// A writer of the settings store for bench/contention.sh.
//   store_writer FILE write ID COUNT   saves COUNT times (3 values in one unit, as a
//                                       save of the window does); prints "ack NAME"
//                                       for each save the store kept and "lost NAME: WHY"
//                                       for each it said it did not keep
//   store_writer FILE seed COUNT       a tree of COUNT configurations lacking one value each
//   store_writer FILE update COUNT     "Update entries" COUNT times, as Tamblor runs it
//   store_writer FILE verify ACKS      counts the acknowledged saves of the file ACKS
//                                       that the store holds: "held N missing M"
#include "Repair.h"
#include "regunit.h"

#include <fstream>
#include <iostream>
#include <string>

namespace {

const std::string Key = kr::RootKeyPath + "\\Contention";

std::string Slot(const std::string& name) {
    return Key + "\\Slot " + std::to_string(std::hash<std::string>{}(name) % 50);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    const std::string mode = argv[2];
    kr::UseRegistryFile(argv[1]);
    kr::SetStoreFailureHook([](const std::string& message) { std::cout << "report " << message << std::endl; });
    if (mode == "write" && argc == 5) {
        const std::string id = argv[3];
        const int count = std::stoi(argv[4]);
        for (int j = 0; j < count; ++j) {
            const std::string name = "W" + id + "-" + std::to_string(j);
            kr::StoreTransaction scope(kr::StoreTransaction::Writing);
            WriteRegString(HKEY_LOCAL_MACHINE, Slot(name), name, name);
            WriteRegString(HKEY_LOCAL_MACHINE, Key, "Last" + id, name);
            WriteRegString(HKEY_LOCAL_MACHINE, Key, "Count" + id, std::to_string(j));
            if (scope.Commit()) std::cout << "ack " << name << std::endl;
            else std::cout << "lost " << name << ": " << scope.Problem() << std::endl;
        }
        return 0;
    }
    if (mode == "seed") {
        kr::StoreTransaction scope(kr::StoreTransaction::Writing);
        WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, "QuakeDir", "/games/quake");
        WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, "SelectedConfig", "0");
        for (int i = 0, count = std::stoi(argv[3]); i < count; ++i)
            for (std::size_t v = 1; v < kr::repair::RepairValueNames.size(); ++v)
                WriteRegString(HKEY_LOCAL_MACHINE, kr::ConfigurationKeyPath("Configuration " + std::to_string(i)),
                               kr::repair::RepairValueNames[v], "own");
        return scope.Commit() ? 0 : 1;
    }
    if (mode == "update") {
        for (int j = 0, count = std::stoi(argv[3]); j < count; ++j) {
            try {
                kr::repair::UpdateEntries({});
            } catch (const std::exception& e) {
                std::cout << "lost update: " << e.what() << std::endl;
            }
        }
        return 0;
    }
    if (mode == "verify") {
        std::ifstream acks(argv[3]);
        std::string word, name;
        long held = 0, missing = 0;
        while (acks >> word >> name) {
            if (word != "ack") continue;
            if (ReadRegString(HKEY_LOCAL_MACHINE, Slot(name), name) == name) {
                ++held;
            } else {
                ++missing;
                std::cerr << "missing " << name << "\n";
            }
        }
        std::cout << "held " << held << " missing " << missing << std::endl;
        return missing == 0 ? 0 : 1;
    }
    return 2;
}
