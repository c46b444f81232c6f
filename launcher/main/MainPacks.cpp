// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: map packs and mods installed from their downloads (the
// configuration box's menu, a file dropped on the window), their uninstall,
// and the demo chooser.
#include "MainFormular.h"

#include "ChooseDemos.h"
#include "CommandLine.h"
#include "ConfigNames.h"
#include "ConsoleWords.h"
#include "ControlRules.h"
#include "Globals.h"
#include "Guard.h"
#include "PackConfigurations.h"
#include "PackInstall.h"
#include "TextConversion.h"
#include "platform/files.h"
#include "text.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace {

// The local file a drop carries when it is one file Kestrune installs.
std::optional<std::string> DroppedPack(const QMimeData* data) {
    if (!data || !data->hasUrls() || data->urls().size() != 1) return std::nullopt;
    const QUrl url = data->urls().front();
    if (!url.isLocalFile()) return std::nullopt;
    const QString path = url.toLocalFile();
    for (const char* ext : {".zip", ".pk3", ".pak", ".bsp"})
        if (path.endsWith(ext, Qt::CaseInsensitive)) return kr::ToLocal(path);
    return std::nullopt;
}

}  // namespace

void TMainForm::ConnectPacks() {
    ConfigSelectMenu->addSeparator();
    InstallPackItem = ConfigSelectMenu->addAction("Install map pack or mod ...");
    InstallPackItem->setObjectName("InstallPackItem");
    UninstallPackItem = ConfigSelectMenu->addAction("Uninstall this pack");
    UninstallPackItem->setObjectName("UninstallPackItem");
    // Offered for a configuration that plays a pack Kestrune installed.
    connect(ConfigSelectMenu, &QMenu::aboutToShow, this, [this] {
        bool installed = false;
        if (ConfigSelect->currentIndex() >= 0) {
            try {
                kr::InstalledFolderOf(kr::Text(ConfigSelect), kr::GameDir());
                installed = true;
            } catch (const std::exception&) {
            }
        }
        UninstallPackItem->setEnabled(installed);
    });
    connect(InstallPackItem, &QAction::triggered, this, [this] { RunGuarded(&TMainForm::InstallPackItemClick); });
    connect(UninstallPackItem, &QAction::triggered, this, [this] { RunGuarded(&TMainForm::UninstallPackItemClick); });
    kr::OnClick(prompts_, SpeedButton11, this, &TMainForm::SpeedButton11Click);
    setAcceptDrops(true);
}

void TMainForm::InstallPackItemClick() {
    const std::string path =
        prompts_.OpenFile("Install map pack or mod", "Map packs and mods (*.zip *.pk3 *.pak *.bsp)",
                          kr::ToLocal(QDir::homePath()));
    if (!path.empty()) InstallPackFile(path);
}

void TMainForm::InstallPackFile(const std::string& path) {
    if (!kr::State().SettingsReady) throw kr::Error("Choose the game directory first; then install " + path);
    const kr::InstalledPack pack = kr::InstallPack(path, kr::GameDir());
    const std::string name = kr::PackConfigurationName(pack, kr::NameExists);
    try {
        // The controls' values with the pack's folder and map, stored as Copy
        // stores them.
        const kr::Configuration values = kr::PackConfiguration(ValuesOfControls(), pack);
        for (const kr::Value value : {kr::Value::PatchSubPath, kr::Value::MapsToInclude, kr::Value::SavedGame})
            kr::ShowValue(value, values, ControlOf(value));
        StoreControlsAsNewConfiguration(name, "The configuration \"" + name + "\" of the pack");
    } catch (...) {
        kr::RemoveInstalledFolder(pack.path);
        ReloadAfterFailedNew();
        throw;
    }
    Inform(kr::InstallSummary(pack) + ". The configuration \"" + name + "\" plays it" +
           (pack.startMap ? " from the map " + pack.startMap->name : std::string(", without maps")) + ".");
}

void TMainForm::InstallPendingPack() {
    if (PendingInstall.empty() || !kr::State().SettingsReady) return;
    const std::string path = std::move(PendingInstall);
    PendingInstall.clear();
    InstallPackFile(path);
}

void TMainForm::LaterStartRequest(const std::string& pack) {
    TrayIcon1Click();
    if (pack.empty()) return;
    HandedPacks.push_back(pack);
    InstallHandedPacks();
}

// One file at a time: its install ends with a message, a dialog of its own,
// and the next waits for it as for any other. The dialog that is open may
// be the first start's questions, or one editing the configuration that the
// install would change under it.
void TMainForm::InstallHandedPacks() {
    if (HandedPacks.empty()) return;
    if (!startupDone_ || QApplication::activeModalWidget()) {
        if (!HandedPackTimer) {
            HandedPackTimer = new QTimer(this);
            HandedPackTimer->setSingleShot(true);
            HandedPackTimer->setInterval(250);
            connect(HandedPackTimer, &QTimer::timeout, this, [this] { RunGuarded(&TMainForm::InstallHandedPacks); });
        }
        HandedPackTimer->start();
        return;
    }
    const std::string path = HandedPacks.front();
    HandedPacks.erase(HandedPacks.begin());
    if (!HandedPacks.empty()) QTimer::singleShot(0, this, [this] { RunGuarded(&TMainForm::InstallHandedPacks); });
    InstallPackFile(path);
}

void TMainForm::UninstallPackItemClick() {
    if (ConfigSelect->currentIndex() < 0) return;
    const std::string name = kr::FindConfiguration(kr::Text(ConfigSelect));
    const std::string folder = kr::InstalledFolderOf(name, kr::GameDir());
    const std::string question = "Uninstall the pack " + folder + " of configuration \"" + name +
                                 "\"? The files Kestrune installed are removed, and the configuration is deleted.";
    if (prompts_.MessageDlg(question, kr::MsgKind::Confirmation, kr::MsgButtons::YesNo) != kr::mrYes) return;
    const kr::UninstallResult result = kr::UninstallPack(kr::platform::JoinPath(kr::GameDir(), folder));
    std::string report = kr::UninstallReport(folder, result);
    if (ConfigSelect->count() < 2) {
        report += " The configuration \"" + name + "\" stays: it is the only one.";
    } else {
        DeleteSelectedConfiguration();
        report += " The configuration \"" + name + "\" is deleted.";
    }
    Inform(report);
}

// Demos: play one of the game's, or record the next launch.
void TMainForm::SpeedButton11Click() {
    TDemoChoose& demos = *kr::Forms().DemoChoose;
    kr::CommandInputs in = CommandInputsFromControls();
    demos.ApplyGame(kr::GameDir(), PatchFolderForLists(), kr::CanRecordDemo(in));
    if (prompts_.ShowModal(demos) != kr::mrOk) return;
    // A demo's name that would start, end or cut a console command of this
    // engine is neither played nor recorded.
    const kr::CommandLineRule rule = kr::CommandLineRuleOf(kr::State().GameExeName);
    for (const std::string& name : {demos.PlayChosen, demos.RecordChosen}) {
        const std::string fault = kr::WordFault(name, kr::WordPlace::CommandArgument, rule);
        if (!fault.empty())
            throw kr::Error(kr::WordFaultText("demo", name, fault) +
                            ". The command line cannot carry it: rename its file or choose another name");
    }
    kr::LauncherState& state = kr::State();
    if (!demos.PlayChosen.empty()) {
        state.PlayDemo = demos.PlayChosen;
        LaunchClick();
        return;
    }
    state.RecordDemo = demos.RecordChosen;
    ComposeCommandLine();
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    if (DroppedPack(event->mimeData())) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
    const std::optional<std::string> path = DroppedPack(event->mimeData());
    if (!path) return;
    event->acceptProposedAction();
    kr::Guarded(prompts_, [this, &path] { InstallPackFile(*path); });
}
