// SPDX-License-Identifier: GPL-3.0-or-later
// The main window "Kestrune, Version <version>": the controls hold the selected
// configuration. Its methods live in files by area: MainFormular.cpp (the
// controls, the window's life, control changes, the command line),
// MainStartup.cpp (start-up, game directory and executable, launch),
// MainSettings.cpp (the settings sequences), MainConfigurations.cpp (switch,
// new, copy, rename, delete), MainPatchTools.cpp (the patch directory tools),
// MainCommandLine.cpp (the command line's context menus and shortcuts),
// MainProgramButtons.cpp (the five program buttons), MainPacks.cpp (installed
// map packs and mods, the demo chooser) and MainTray.cpp (the
// frame timer, hiding to the tray and what the tray menu asks for; the menu
// itself is TTrayIcon's).
#pragma once

#include "ButtonsFile.h"
#include "Composer.h"
#include "HeldValues.h"
#include "Outside.h"
#include "Prompts.h"

#include <QPixmap>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <utility>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;
class QAbstractButton;
class QAction;
class QActionGroup;
class QDragEnterEvent;
class QDropEvent;
class QMenu;
class TTrayIcon;

class TMainForm : public QWidget, public kr::SettingsKeeper {
    Q_OBJECT
public:
    TMainForm(kr::Prompts& prompts, kr::OutsidePrograms& outside, QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QComboBox* ResSelect;
    QComboBox* BPPSelect;
    QGroupBox* GroupBox2;
    QGroupBox* GroupBox3;
    QLineEdit* PatchPath;
    QPushButton* Launch;
    QPushButton* CancelBtn;
    QPushButton* Config;
    QLabel* Label3;
    QLabel* Label4;
    QGroupBox* GroupBox4;
    QLineEdit* LevelEdit;
    QPushButton* Properties;
    QComboBox* GameType;
    QPushButton* Button4;
    QLabel* ViewImage;
    QFrame* Bevel1;
    QTimer* FrameTimer;
    QGroupBox* GroupBox5;
    QLineEdit* Parameters;
    QToolButton* SpeedButton5;
    QToolButton* SpeedButton6;
    QToolButton* SpeedButton7;
    QToolButton* SpeedButton8;
    QToolButton* SpeedButton9;
    QToolButton* SpeedButton10;
    QLabel* Exec;  // the status bar: one simple text
    QGroupBox* GroupBox6;
    QToolButton* Prg1;
    QToolButton* Prg2;
    QToolButton* Prg3;
    QToolButton* Prg4;
    QPushButton* Button5;
    QGroupBox* GroupBox7;
    QComboBox* ConfigSelect;
    QGroupBox* GroupBox8;
    QCheckBox* NoCD;
    QCheckBox* NOJoy;
    QCheckBox* NOSound;
    QFrame* Bevel2;
    QLabel* Label5;
    QComboBox* SndQuality;
    QPushButton* Button6;
    QToolButton* Prg5;
    QToolButton* SpeedButton1;
    QToolButton* SpeedButton2;
    QToolButton* SpeedButton3;
    QToolButton* SpeedButton4;  // "Copy"
    QLabel* Label1;
    QLabel* Label2;
    QPushButton* Button7;        // "Game options ..."
    QToolButton* SpeedButton11;  // the demo chooser

    // Start-up, once: the first activation of the window runs FormActivate
    // through the error guard.
    void FirstActivation();
    // The status bar's fixed-pitch font at the size that fills it (start-up's
    // first step).
    void FitStatusBarFont();

    // Handlers.
    void FormCreate();
    void FormActivate();
    void FormClose();
    void CancelBtnClick();
    void Button4Click();
    void ConfigClick();
    void Button6Click();
    void LaunchClick();
    void NOSoundClick();
    void PatchPathChange();
    void PatchPathInputRejected();
    void GameTypeChange();
    void ResSelectChange();
    void PropertiesClick();
    void Button7Click();

    // Configurations: switch, new, copy, rename, delete.
    void ConfigSelectChange();
    void Button3Click();
    void SpeedButton4Click();
    void Button2Click();
    void Button1Click();

    // The checks that keep GameDir and GameExeName valid. CheckGameDir is
    // false when the player chose to quit instead of choosing a folder.
    bool CheckGameDir();
    // Asked when the folder browser is cancelled at start-up, and when a
    // folder holds the game's data but no engine.
    static constexpr const char* QuitQuestion =
        "Without your Quake directory Kestrune cannot go on. Do you want to quit Kestrune?";
    static constexpr const char* NoEngineQuestion =
        "This directory holds the game's data, but no Quake engine was found: none in the directory and none "
        "installed on the system. Do you want to choose the engine's program?";
    void CheckGameExe();
    void EnablePatchButtons(bool enabled);

    // Settings sequences (MainSettings.cpp). ControlOf binds each value of a
    // configuration to the control holding it: this window's or a dialog's.
    kr::HeldControl ControlOf(kr::Value value);
    kr::Configuration ValuesOfControls();
    void LoadSettings(kr::Holder holder) override;
    bool SaveSettings(kr::Holder holder) override;
    void LoadConfiguration();
    void DialogMade(kr::Holder holder);
    // Each save is one unit of the store and says, at its action, what was not
    // kept; true when kept (inside a larger save: when nothing has failed so far).
    bool SaveMainSettings();
    void SaveMainSettingsIfLoaded();  // quit, close, launch
    bool SaveAllSettings();
    void SetDefaultSettings();
    void UpdateProgramButtons();

    void ComposeCommandLine();

    // Prg1..Prg5 by button index.
    std::array<QToolButton*, 5> ProgramButtonsOnForm() const;

    // Patch directory tools (MainPatchTools.cpp).
    void ConnectPatchTools();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void SpeedButton7Click();
    void SpeedButton8Click();
    void SpeedButton9Click();
    void SpeedButton10Click();
    // The maps the launch's game has (id1's and the patch's), by lower-case
    // name, with their titles: the server browser names a server's map so.
    std::map<std::string, std::string> InstalledMapTitles();

    // Command line and shortcuts: the composer's inputs from the controls, the
    // context menus of ConfigSelect and of the status bar Exec.
    kr::CommandInputs CommandInputsFromControls();
    void ConnectCommandLineTools();
    void CreateShortcutClick();
    void CopyCommandLineClick();
    QMenu* ConfigSelectMenu = nullptr;
    QMenu* ExecMenu = nullptr;
    QAction* CreateShortcutItem = nullptr;
    QAction* CopyCommandLineItem = nullptr;

    // Map packs and demos (MainPacks.cpp): the configuration box's menu
    // installs a pack and uninstalls the selected configuration's, a file
    // dropped on the window installs it, SpeedButton11 opens the demo chooser.
    void ConnectPacks();
    void InstallPackItemClick();
    void UninstallPackItemClick();
    void SpeedButton11Click();
    // Installs the file as a pack and makes its configuration from the
    // controls, as Copy does; says what was done.
    void InstallPackFile(const std::string& path);
    // A pack handed over at the start, installed once start-up is done.
    std::string PendingInstall;
    void InstallPendingPack();
    // A later start of Kestrune asked for this window (SingleInstance): it
    // comes to the front and installs the file the start was given, if any,
    // once start-up is done and no dialog of the window is open.
    void LaterStartRequest(const std::string& pack);
    void InstallHandedPacks();
    std::vector<std::string> HandedPacks;  // in the order they came
    QTimer* HandedPackTimer = nullptr;
    QAction* InstallPackItem = nullptr;
    QAction* UninstallPackItem = nullptr;

    // Program buttons (MainProgramButtons.cpp): Prg1..Prg5 start the programs
    // of their records, Button5 opens the setup dialog.
    void ConnectProgramButtons();
    void Prg1Click(QToolButton* sender);  // shared by Prg1..Prg5; the sender's Tag is the record
    void Button5Click();
    void LoadButtonGlyphs();
    std::array<long long, 5> ProgramHandles{};
    kr::ProgramButtons ProgramButtons;  // the five records for the whole run; the setup dialog edits them  // the
                                        // program last started by each button, 0 for none

    // Marquee, logo and tray (MainTray.cpp): the frame timer's tick, hiding to
    // the tray and back, and what the tray asks for.
    std::vector<QPixmap> ImageList;  // the 24 logo pictures, 72 x 80, each drawn as it first shows
    const QPixmap& LogoFrame(int k);
    TTrayIcon* TrayIcon1 = nullptr;  // the icon, its menu and the menu's entries
    QMenu* TrayMenu = nullptr;       // TrayIcon1's menu
    void ConnectTray();
    void FrameTimerTimer();
    bool HideToTray();
    void TrayIcon1Click();
    void GameFailed(const kr::GameFailure& failure);
    void TrayHostChanged();
    void WindowRestored();
    void FormResize();
    void TraySelectConfiguration(int index);
    void TrayQuit();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    void RunGuarded(void (TMainForm::*handler)());

    kr::Prompts& prompts_;
    kr::OutsidePrograms& outside_;

private:
    enum class GameDirAnswer { Quit, Folder, FolderAndEngine };
    GameDirAnswer AskForGameDir(const std::string& message, bool (*passes)(const std::string&));
    bool ChooseEngineProgram();
    // The game folder from the installations found or the folder browser;
    // "" when cancelled.
    std::string ChooseGameFolder(const std::string& proposed);
    void Inform(const std::string& text);
    void ScheduleStartup();
    std::vector<std::string> ListedNames() const;
    void StoreSelectedConfig();
    void StoreSelectedConfig(const std::vector<std::string>& names, int index);
    void ListAndSelect(const std::string& name);
    // The list's names as an action that adds one leaves them, and its place.
    struct Listing {
        std::vector<std::string> names;
        int position = 0;
    };
    static Listing NamesWith(std::vector<std::string> names, const std::string& name);
    std::optional<std::string> AskConfigName(const char* caption, const std::string& proposed);
    void ReloadAfterFailedNew();
    void StoreConfigurationUnder(const std::string& keyPath, const std::string& what, const std::string& outcome,
                                 const std::function<bool()>& writes, const std::function<void()>& alsoWrites);
    // What the controls hold stored as the new configuration name, which is
    // then selected (Copy, and an installed pack's configuration); what names
    // the action in a message of what was not kept.
    void StoreControlsAsNewConfiguration(const std::string& name, const std::string& what);
    // The selected configuration deleted and the first one loaded; it leaves
    // the list only once the store has let it go.
    void DeleteSelectedConfiguration();
    // The patch directory the lists read: nullopt without one; throws
    // kr::Error for one outside the game directory.
    std::optional<std::string> PatchFolderForLists();

    // The values of the player, server, client and game options dialogs
    // while they are not made: the dialogs are made the first time they are needed.
    kr::Configuration dialogValues_;
    bool startupScheduled_ = false;
    bool startupDone_ = false;
    bool centred_ = false;
};
