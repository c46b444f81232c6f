// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerBrowser.h"
#include "text.h"

#include "ControlRules.h"
#include "Factories.h"
#include "Guard.h"
#include "ServerLists.h"
#include "TextConversion.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <climits>
#include <cstdint>

namespace {

using kr::servers::RowState;
using kr::servers::ServerRow;

// Runs a server scan on a worker thread and shows its results in lists that can be sorted and
// filtered. The worker puts its reports into reports_ under reportsLock_ and posts queued calls;
// on the window's thread Drain takes them out, Apply files them in rows_ or masters_, and ShowRow,
// ShowPlayers and ShowStatus fill the widgets from there. rows_ and items_ share one index, which
// a list item also carries, so a selection leads back to its row in whatever order the list
// stands. StopScan has to join the worker before a new scan, the closing or the destruction, and
// generation_ tells what an earlier scan still posts from the current one.
constexpr int RowRole = Qt::UserRole + 1;
// Holds the number a cell sorts by, apart from its text: as text "100" would come before "20".
constexpr int SortRole = Qt::UserRole + 2;

// A row that sorts its number columns by number.
class ServerItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Compares by number when both cells carry a SortRole value, which ShowRow sets for the
    // players and ping columns, and otherwise by text without regard to case. An item outside a
    // tree has no sort column, so column 0 stands in.
    bool operator<(const QTreeWidgetItem& other) const override {
        const int column = treeWidget() != nullptr ? treeWidget()->sortColumn() : 0;
        const QVariant mine = data(column, SortRole), theirs = other.data(column, SortRole);
        if (mine.isValid() && theirs.isValid()) return mine.toInt() < theirs.toInt();
        return text(column).compare(other.text(column), Qt::CaseInsensitive) < 0;
    }
};

// The switch has no default, so that a compiler can warn of a Source without a text; the return
// behind it serves a value outside the enumeration.
std::string SourceText(kr::servers::Source source) {
    switch (source) {
    case kr::servers::Source::Typed:
        return "Favourite";
    case kr::servers::Source::Master:
        return "Master";
    case kr::servers::Source::Lan:
        return "LAN";
    }
    return {};
}

// Version 15 of NetQuake gives "NetQuake 15"; for QuakeWorld the game is added when there is one,
// as in "QuakeWorld (ctf)".
std::string ProtocolText(const kr::servers::ServerInfo& info) {
    if (info.protocol == kr::servers::Protocol::NetQuake) return "NetQuake " + std::to_string(info.version);
    return info.game.empty() ? "QuakeWorld" : "QuakeWorld (" + info.game + ")";
}

// Puts a blank between two items and none at the ends: "a:1" and "b:2" give "a:1 b:2", the form
// MastersEditExit splits again.
std::string Joined(const std::vector<std::string>& list) {
    std::string text;
    for (const std::string& item : list) text += (text.empty() ? "" : " ") + item;
    return text;
}

}  // namespace

// Builds the controls and connects them, but asks no server yet: the scan starts in showEvent, so
// lanBroadcasts and scanOptions can still be set between construction and showing.
TServerBrowser::TServerBrowser(kr::Prompts& prompts, MapTitles mapTitles, QWidget* parent)
    : kr::KDialog("Find servers", 600, 356, parent),
      lanBroadcasts{kr::servers::LanBroadcast()},
      prompts_(prompts),
      mapTitles_(std::move(mapTitles)) {
    setObjectName("ServerBrowser");
    kr::UseDialogFont(this);

    Label1 = kr::MakeLabel(this, "Label1", "Filter:", 8, 12);
    FilterEdit = kr::MakeEdit(this, "FilterEdit", 48, 8, 200);
    FilterEdit->setPlaceholderText("Name, map or address");
    StatusLabel = kr::MakeLabel(this, "StatusLabel", "", 260, 12);
    StatusLabel->setFixedWidth(kr::UnitsX(332));

    ServerList = kr::Place(new QTreeWidget(this), 8, 36, 584, 180);
    ServerList->setObjectName("ServerList");
    ServerList->setHeaderLabels({"Name", "Address", "Map", "Players", "Ping", "Protocol", "Source"});
    ServerList->setRootIsDecorated(false);
    ServerList->setAllColumnsShowFocus(true);
    ServerList->setSortingEnabled(true);
    // The quickest server comes first; rows without an answer carry INT_MAX as their ping and so
    // gather at the end.
    ServerList->sortByColumn(PingColumn, Qt::AscendingOrder);
    ServerList->header()->resizeSection(NameColumn, kr::UnitsX(170));
    ServerList->header()->resizeSection(AddressColumn, kr::UnitsX(110));
    ServerList->header()->resizeSection(MapColumn, kr::UnitsX(110));
    ServerList->header()->resizeSection(PlayersColumn, kr::UnitsX(44));
    ServerList->header()->resizeSection(PingColumn, kr::UnitsX(36));

    PlayerList = kr::Place(new QTreeWidget(this), 8, 222, 584, 70);
    PlayerList->setObjectName("PlayerList");
    PlayerList->setHeaderLabels({"Player", "Frags", "Time", "Ping", "Colours"});
    PlayerList->setRootIsDecorated(false);
    PlayerList->header()->resizeSection(0, kr::UnitsX(170));

    Label2 = kr::MakeLabel(this, "Label2", "Masters:", 8, 302);
    MastersEdit = kr::MakeEdit(this, "MastersEdit", 64, 298, 440);
    MastersEdit->setToolTip("The QuakeWorld masters asked at each refresh, separated by blanks");
    DefaultMastersBtn = kr::MakeButton(this, "DefaultMastersBtn", "Default masters", 512, 297, 80, 23);

    Label3 = kr::MakeLabel(this, "Label3", "Add a server:", 8, 330);
    AddressEdit = kr::MakeEdit(this, "AddressEdit", 80, 326, 140);
    AddressEdit->setPlaceholderText("host:port");
    AddBtn = kr::MakeButton(this, "AddBtn", "Add", 226, 325, 46, 23);
    FavouriteBtn = kr::MakeButton(this, "FavouriteBtn", "Add to favourites", 278, 325, 124, 23);
    RefreshBtn = kr::MakeButton(this, "RefreshBtn", "Refresh", 408, 325, 58, 23);
    JoinBtn = kr::MakeButton(this, "JoinBtn", "Join", 472, 325, 58, 23);
    CloseBtn = kr::MakeButton(this, "CloseBtn", "Close", 536, 325, 56, 23);
    SetDialogButtons(nullptr, CloseBtn);

    kr::TabOrder({FilterEdit, ServerList, PlayerList, MastersEdit, DefaultMastersBtn, AddressEdit, AddBtn, FavouriteBtn,
                  RefreshBtn, JoinBtn, CloseBtn});

    kr::OnEdit(prompts_, FilterEdit, this, &TServerBrowser::FilterEditChange);
    kr::OnClick(prompts_, RefreshBtn, this, &TServerBrowser::RefreshBtnClick);
    kr::OnClick(prompts_, JoinBtn, this, &TServerBrowser::JoinBtnClick);
    kr::OnClick(prompts_, FavouriteBtn, this, &TServerBrowser::FavouriteBtnClick);
    kr::OnClick(prompts_, AddBtn, this, &TServerBrowser::AddBtnClick);
    kr::OnClick(prompts_, DefaultMastersBtn, this, &TServerBrowser::DefaultMastersBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, [this] { done(kr::mrCancel); });
    // The slots run inside kr::Guarded with prompts_, as the handlers bound by kr::OnClick and
    // kr::OnEdit are given prompts_ too; a handler added here should keep to that.
    connect(ServerList, &QTreeWidget::itemDoubleClicked, this,
            [this] { kr::Guarded(prompts_, [this] { ServerListDoubleClick(); }); });
    connect(ServerList, &QTreeWidget::currentItemChanged, this,
            [this] { kr::Guarded(prompts_, [this] { ServerListChange(); }); });
    connect(MastersEdit, &QLineEdit::editingFinished, this,
            [this] { kr::Guarded(prompts_, [this] { MastersEditExit(); }); });
    connect(AddressEdit, &QLineEdit::returnPressed, this, [this] { kr::Guarded(prompts_, [this] { AddBtnClick(); }); });
    ShowMasters();
    UpdateFavouriteButton();
}

// The window can be destroyed without done having run, and destroying a std::thread that is still
// joinable ends the program.
TServerBrowser::~TServerBrowser() { StopScan(); }

// A show event starts a fresh scan, so a dialog shown a second time doesn't keep the rows of the
// first.
void TServerBrowser::showEvent(QShowEvent* event) {
    kr::KDialog::showEvent(event);
    kr::Guarded(prompts_, [this] { RefreshBtnClick(); });
}

// Join and Close both end here, so the worker is joined before the dialog reports its result.
void TServerBrowser::done(int result) {
    StopScan();
    kr::KDialog::done(result);
}

// Raises the flag that the scan polls, then waits for the thread to end, so the caller is held up
// until the scan notices. The wait can't deadlock: the worker holds reportsLock_ just to append a
// report, and its calls to the window are queued, not waited for. Without a scan it does nothing,
// so it may be called repeatedly.
void TServerBrowser::StopScan() {
    if (stop_) stop_->store(true);
    if (scan_.joinable()) scan_.join();
    scanning_ = false;
}

// Asks every server again: the favourites, the masters' servers and the LAN.
void TServerBrowser::RefreshBtnClick() {
    // The join comes first: after it no report can be added, and scan_ may be assigned again,
    // which on a running thread would end the program.
    StopScan();
    // A Finished call of the old scan may still wait in the event queue; the new number makes it
    // return without effect.
    ++generation_;
    {
        std::lock_guard<std::mutex> lock(reportsLock_);
        reports_.clear();
    }
    // rows_, items_ and the list are emptied together, because clear() deletes the items that
    // items_ points to.
    rows_.clear();
    items_.clear();
    masters_.clear();
    ServerList->clear();
    PlayerList->clear();
    favourites_ = kr::servers::ReadFavourites();
    ShowMasters();
    titles_ = mapTitles_ ? mapTitles_() : std::map<std::string, std::string>{};
    // The worker gets copies of the plan and the options, so edits to the favourites or masters
    // during the scan don't reach it.
    const kr::servers::ScanPlan plan{favourites_, kr::servers::ReadMasters(), lanBroadcasts};
    // A new flag for each scan, shared with the thread; lowering the old one again would not be
    // needed or possible to confuse with it.
    stop_ = std::make_shared<std::atomic<bool>>(false);
    scanning_ = true;
    ShowStatus();
    const unsigned generation = generation_;
    scan_ = std::thread([this, plan, options = scanOptions, stop = stop_, generation] {
        kr::servers::Scan(
            plan, options, [this, generation](const kr::servers::ScanReport& report) { Receive(generation, report); },
            [stop] { return stop->load(); });
        // Posted after the scan's last report, and run on the window's thread because the call is
        // queued.
        QMetaObject::invokeMethod(
            this, [this, generation] { Finished(generation); }, Qt::QueuedConnection);
    });
}

// On the scan's thread: the report waits for the window, which is woken
// once for all that come before it looks.
void TServerBrowser::Receive(unsigned generation, const kr::servers::ScanReport& report) {
    std::lock_guard<std::mutex> lock(reportsLock_);
    reports_.emplace_back(generation, report);
    // With more than one report waiting, a wake-up is already on its way: the queue stays filled
    // only until the posted DrainLater runs, and that one posts itself again while Drain leaves
    // something behind.
    if (reports_.size() == 1)
        QMetaObject::invokeMethod(
            this, [this] { DrainLater(); }, Qt::QueuedConnection);
}

// Shows the waiting reports, at most a batch at a time, so that the window
// answers between batches; the list is sorted once a batch.
bool TServerBrowser::Drain(bool all) {
    // With 250 reports waiting, three calls take 100, 100 and 50, and the third returns false.
    // With all set there is no limit.
    const std::size_t Batch = all ? SIZE_MAX : 100;
    std::vector<std::pair<unsigned, kr::servers::ScanReport>> batch;
    bool more = false;
    {
        // The lock covers just the moving out; the widgets are filled after it is released, so the
        // worker isn't held up by the drawing.
        std::lock_guard<std::mutex> lock(reportsLock_);
        while (!reports_.empty() && batch.size() < Batch) {
            batch.push_back(std::move(reports_.front()));
            reports_.pop_front();
        }
        more = !reports_.empty();
    }
    // With sorting on, a changed cell could move its row at once; switching it on again sorts the
    // list a single time.
    ServerList->setSortingEnabled(false);
    for (const auto& [generation, report] : batch)
        if (generation == generation_) Apply(report);
    ServerList->setSortingEnabled(true);
    ShowStatus();
    return more;
}

// Posts itself behind the events already waiting instead of looping, and stops once the queue is
// empty.
void TServerBrowser::DrainLater() {
    if (Drain())
        QMetaObject::invokeMethod(
            this, [this] { DrainLater(); }, Qt::QueuedConnection);
}

// Reports may come in any order, so the vectors grow to the index reported. If row 5 comes first,
// rows_ gets six entries and items_[0] to items_[4] stay null until their own reports arrive.
void TServerBrowser::Apply(const kr::servers::ScanReport& report) {
    if (report.master) {
        if (masters_.size() <= report.index) masters_.resize(report.index + 1);
        masters_[report.index] = report.masterRow;
    } else {
        if (rows_.size() <= report.index) rows_.resize(report.index + 1);
        rows_[report.index] = report.server;
        ShowRow(report.index);
    }
}

// Drains the rest itself, since a chain of DrainLater calls may still have batches to go when this
// call is reached.
void TServerBrowser::Finished(unsigned generation) {
    if (generation != generation_) return;
    Drain(true);  // what the scan said last is shown before it counts as done
    scanning_ = false;
    ShowStatus();
}

void TServerBrowser::ShowRow(std::size_t index) {
    if (items_.size() <= index) items_.resize(index + 1, nullptr);
    // A reference to the slot, so that the new item below is also stored in items_.
    QTreeWidgetItem*& item = items_[index];
    const ServerRow& row = rows_[index];
    if (item == nullptr) {
        item = new ServerItem();
        // The row's index travels with the item, because sorting changes the item's position in
        // the list.
        item->setData(NameColumn, RowRole, static_cast<qulonglong>(index));
        ServerList->addTopLevelItem(item);
    }
    const bool answered = row.state == RowState::Answered;
    std::string name = row.info.name;
    if (row.state == RowState::Asking) name = "...";
    else if (row.state == RowState::Silent) name = "(no answer)";
    else if (row.state == RowState::UnknownHost) name = "(unknown host)";
    std::string map = row.info.map;
    // titles_ is keyed by lower-case names, so a server's "E1M1" is looked up as "e1m1".
    const auto title = titles_.find(kr::AsciiLower(map));
    if (answered && title != titles_.end() && !title->second.empty()) map += " (" + title->second + ")";
    item->setText(NameColumn, kr::FromLocal(name));
    item->setText(AddressColumn, kr::FromLocal(row.address));
    item->setText(MapColumn, kr::FromLocal(map));
    item->setText(PlayersColumn, answered ? QString("%1/%2").arg(row.info.players).arg(row.info.maxPlayers) : "");
    // A server with no answer sorts below an empty one, which has 0 players.
    item->setData(PlayersColumn, SortRole, answered ? row.info.players : -1);
    item->setText(PingColumn, answered ? QString::number(row.pingMs) : "");
    item->setData(PingColumn, SortRole, answered ? row.pingMs : INT_MAX);
    item->setText(ProtocolColumn, answered ? kr::FromLocal(ProtocolText(row.info)) : "");
    item->setText(SourceColumn, kr::FromLocal(SourceText(row.source)));
    item->setDisabled(!answered);
    const std::string filter = kr::AsciiLower(kr::ToLocal(FilterEdit->text()));
    // The filter searches the name as shown, so "no answer" finds the silent servers; the map's
    // title is searched as well.
    const std::string seen = kr::AsciiLower(name + " " + map + " " + row.address);
    item->setHidden(!filter.empty() && seen.find(filter) == std::string::npos);
    // The player list and the buttons show the current row, so they have to follow when a report
    // or the filter changes it.
    if (ServerList->currentItem() == item) {
        ShowPlayers();
        UpdateFavouriteButton();
    }
}

// A current row hidden by the filter counts as no selection, so nobody joins a server that can't
// be seen. The pointer leads into rows_ and becomes invalid when that vector grows or is cleared;
// use it at once and don't keep it.
const ServerRow* TServerBrowser::Selected() const {
    const QTreeWidgetItem* item = ServerList->currentItem();
    if (item == nullptr || item->isHidden()) return nullptr;
    const auto index = static_cast<std::size_t>(item->data(NameColumn, RowRole).toULongLong());
    return index < rows_.size() ? &rows_[index] : nullptr;
}

void TServerBrowser::ShowPlayers() {
    PlayerList->clear();
    const ServerRow* row = Selected();
    if (row == nullptr) return;
    for (const kr::servers::Player& player : row->info.playerList) {
        auto* item = new QTreeWidgetItem(PlayerList);
        item->setText(0, kr::FromLocal(player.name) + (player.spectator ? " (spectator)" : ""));
        item->setText(1, QString::number(player.frags));
        item->setText(2, QString("%1 min").arg(player.minutes));
        item->setText(3, player.ping >= 0 ? QString::number(player.ping) : "");
        // A negative ping leaves the cell empty.
        item->setText(4, QString("%1 %2").arg(player.top).arg(player.bottom));
    }
}

// Counts by adding the comparisons as 0 or 1. With 7 answered, 2 silent, 1 unknown host and 4
// still asked, a running scan reads "7 servers answered, 3 did not, asking 4 ...".
void TServerBrowser::ShowStatus() {
    int answered = 0, silent = 0, asking = 0;
    for (const ServerRow& row : rows_) {
        answered += row.state == RowState::Answered;
        silent += row.state == RowState::Silent || row.state == RowState::UnknownHost;
        asking += row.state == RowState::Asking;
    }
    QString text = QString("%1 servers answered, %2 did not").arg(answered).arg(silent);
    if (scanning_) text += QString(", asking %1 ...").arg(asking);
    for (const kr::servers::MasterRow& master : masters_)
        if (master.state == RowState::Silent || master.state == RowState::UnknownHost)
            text += QString("; master %1 did not answer").arg(kr::FromLocal(master.address));
    StatusLabel->setText(text);
}

// Reads the stored list again, so the box shows what is kept and not what was typed.
void TServerBrowser::ShowMasters() { kr::SetText(MastersEdit, Joined(kr::servers::ReadMasters())); }

void TServerBrowser::UpdateFavouriteButton() {
    const ServerRow* row = Selected();
    bool kept = false;
    // Adding the row's address to a list of just one favourite leaves the size at 1 when both are
    // the same address, so WithAddress decides what counts as equal.
    if (row != nullptr)
        for (const std::string& favourite : favourites_)
            kept = kept || kr::servers::WithAddress({favourite}, row->address).size() == 1;
    FavouriteBtn->setText(kept ? "Remove from favourites" : "Add to favourites");
    FavouriteBtn->setEnabled(row != nullptr);
    // A silent server may still be joined, but a host name that could not be resolved may not.
    JoinBtn->setEnabled(row != nullptr && row->state != RowState::UnknownHost);
}

// "Join": the chosen server's address, and the window closes with OK.
void TServerBrowser::JoinBtnClick() {
    const ServerRow* row = Selected();
    // A double click gets here without the button, so its disabled state doesn't protect this path
    // and the check is repeated.
    if (row == nullptr || row->state == RowState::UnknownHost) return;
    joinAddress_ = row->address;
    done(kr::mrOk);
}

void TServerBrowser::ServerListDoubleClick() { JoinBtnClick(); }

void TServerBrowser::ServerListChange() {
    ShowPlayers();
    UpdateFavouriteButton();
}

// Runs ShowRow again for the rows that have an item, as the hiding is decided there; a hidden
// current row then empties the player list and disables the buttons.
void TServerBrowser::FilterEditChange() {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (i < items_.size() && items_[i] != nullptr) ShowRow(i);
    ServerListChange();
}

void TServerBrowser::FavouriteBtnClick() {
    const ServerRow* row = Selected();
    if (row == nullptr) return;
    // The button's caption holds the state: UpdateFavouriteButton sets it for the current row, so
    // a change of its wording must be made here too.
    const bool kept = FavouriteBtn->text().startsWith("Remove");
    const std::vector<std::string> changed = kept ? kr::servers::WithoutAddress(favourites_, row->address)
                                                  : kr::servers::WithAddress(favourites_, row->address);
    kr::servers::WriteFavourites(changed);
    // Changed after the write, so a write that throws leaves favourites_ as it was.
    favourites_ = changed;
    UpdateFavouriteButton();
}

// "Add": the typed address becomes a favourite, and every server is asked again.
void TServerBrowser::AddBtnClick() {
    const std::string typed = kr::ToLocal(AddressEdit->text().trimmed());
    if (typed.empty()) return;
    if (!kr::servers::ParseTypedAddress(typed)) {
        prompts_.MessageDlg("\"" + typed + "\" is no server address. Type it as host or host:port.",
                            kr::MsgKind::Information, kr::MsgButtons::Ok);
        return;
    }
    // Starts from the stored list; the refresh below then reads the result into favourites_.
    kr::servers::WriteFavourites(kr::servers::WithAddress(kr::servers::ReadFavourites(), typed));
    kr::SetText(AddressEdit, "");
    RefreshBtnClick();
}

void TServerBrowser::MastersEditExit() {
    std::vector<std::string> refused;
    const std::vector<std::string> masters = kr::servers::AddressesOfText(kr::ToLocal(MastersEdit->text()), &refused);
    // A single refused address stops the whole change: nothing is stored and the text stays for
    // correcting.
    if (!refused.empty()) {
        prompts_.MessageDlg("\"" + refused.front() +
                                "\" is no master's address. Type them as host or host:port, "
                                "separated by blanks.",
                            kr::MsgKind::Information, kr::MsgButtons::Ok);
        return;
    }
    if (masters != kr::servers::ReadMasters()) kr::servers::WriteMasters(masters);
    ShowMasters();
}

// Changes the stored list and the box; the new masters are asked at the next refresh.
void TServerBrowser::DefaultMastersBtnClick() {
    kr::servers::ResetMasters();
    ShowMasters();
}
