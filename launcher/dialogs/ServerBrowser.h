// SPDX-License-Identifier: GPL-3.0-or-later
// The server browser "Find servers": the servers of the LAN, of the masters
// the player keeps and the favourites, asked on a thread of their own so
// that the window answers all the while. "Join" (or a double click) closes it
// with the result OK and the chosen server's address.
#pragma once

#include "Dialog.h"
#include "Prompts.h"
#include "ServerScan.h"

#include <atomic>
#include <functional>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TServerBrowser : public kr::KDialog {
    Q_OBJECT
public:
    // The maps installed, by lower-case name, with their titles; asked at each refresh.
    using MapTitles = std::function<std::map<std::string, std::string>()>;
    TServerBrowser(kr::Prompts& prompts, MapTitles mapTitles, QWidget* parent = nullptr);
    ~TServerBrowser() override;

    QLabel* Label1;  // "Filter:"
    QLineEdit* FilterEdit;
    QTreeWidget* ServerList;
    QTreeWidget* PlayerList;
    QLabel* Label2;  // "Masters:"
    QLineEdit* MastersEdit;
    QPushButton* DefaultMastersBtn;
    QLabel* Label3;  // "Add a server:"
    QLineEdit* AddressEdit;
    QPushButton* AddBtn;
    QPushButton* FavouriteBtn;
    QPushButton* RefreshBtn;
    QPushButton* JoinBtn;
    QPushButton* CloseBtn;
    QLabel* StatusLabel;

    // The address "Join" chose.
    const std::string& JoinAddress() const { return joinAddress_; }
    // The LAN's broadcast addresses (255.255.255.255 unless set).
    std::vector<kr::platform::Endpoint> lanBroadcasts;
    // The queries' tries and waits.
    kr::servers::ScanOptions scanOptions;
    // True while a scan runs.
    bool Scanning() const { return scanning_; }

    void RefreshBtnClick();
    void JoinBtnClick();
    void ServerListDoubleClick();
    void ServerListChange();
    void FilterEditChange();
    void FavouriteBtnClick();
    void AddBtnClick();
    void MastersEditExit();
    void DefaultMastersBtnClick();

    // The column of each value in ServerList.
    enum Column { NameColumn, AddressColumn, MapColumn, PlayersColumn, PingColumn, ProtocolColumn, SourceColumn };

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void StopScan();
    void Receive(unsigned generation, const kr::servers::ScanReport& report);
    // Shows waiting reports: a batch, or every one (all); true when some are left.
    bool Drain(bool all = false);
    void DrainLater();
    void Apply(const kr::servers::ScanReport& report);
    void Finished(unsigned generation);
    void ShowRow(std::size_t index);
    void ShowPlayers();
    void ShowStatus();
    void ShowMasters();
    void UpdateFavouriteButton();
    const kr::servers::ServerRow* Selected() const;

    kr::Prompts& prompts_;
    MapTitles mapTitles_;
    std::map<std::string, std::string> titles_;
    std::vector<kr::servers::ServerRow> rows_;
    std::vector<QTreeWidgetItem*> items_;
    std::vector<kr::servers::MasterRow> masters_;
    std::vector<std::string> favourites_;
    std::string joinAddress_;
    std::thread scan_;
    std::shared_ptr<std::atomic<bool>> stop_;
    // Reports of the scan's thread waiting for the window, shown a batch at a time.
    std::mutex reportsLock_;
    std::deque<std::pair<unsigned, kr::servers::ScanReport>> reports_;
    unsigned generation_ = 0;
    bool scanning_ = false;
};
