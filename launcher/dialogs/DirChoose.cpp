// SPDX-License-Identifier: GPL-3.0-or-later
#include "DirChoose.h"

#include "Factories.h"
#include "GameMods.h"
#include "Guard.h"
#include "ListRows.h"
#include "PatchTools.h"
#include "Pictures.h"
#include "TextConversion.h"
#include "platform/files.h"
#include "platform/process.h"
#include "text.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>

#include <cerrno>
#include <cstring>
#include <optional>

namespace kr {

const int PathRole = Qt::UserRole;
const int RowHeight = 16;

namespace {

// The sub-directories of dir, hidden ones (".name") left out, sorted by name
// without regard to case. An error when dir cannot be read.
std::vector<std::string> SubDirectories(const std::string& dir) {
    std::optional<std::vector<std::string>> names = platform::ListDirectories(dir);
    if (!names) throw Error("Cannot read the directory \"" + dir + "\": " + std::strerror(errno));
    std::erase_if(*names, [](const std::string& name) { return name.front() == '.'; });
    return *names;
}

const int IndentStep = 8;

// An entry: its name, cut with an ellipsis where the list is too narrow for
// it (the whole name in its tooltip), indented by its depth.
void AddEntry(QListWidget* list, const QIcon& icon, const std::string& shown, const std::string& path, int depth) {
    const QString name = FromLocal(shown);
    const int margins = 4 * list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 4;
    const int room = list->width() - 2 * list->frameWidth() -
                     list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list) - IndentStep * depth -
                     list->iconSize().width() - margins;
    auto* item = new QListWidgetItem(icon, list->fontMetrics().elidedText(name, Qt::ElideRight, room), list);
    if (item->text() != name) item->setToolTip(name);
    item->setData(PathRole, QByteArray::fromStdString(path));
    item->setData(DepthRole, depth);
}

}  // namespace

DirectoryList::DirectoryList(QWidget* parent) : OpeningList(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new FixedRowDelegate(RowHeight, IndentStep, this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // long names are cut instead
    setIconSize(QSize(16, 16));
}

void DirectoryList::SetDirectory(const std::string& dir) {
    if (dir.empty() || dir[0] != '/') throw Error("The directory \"" + dir + "\" does not exist");
    const std::string path = NormalPath(dir);
    const std::vector<std::string> subs = SubDirectories(path);
    if (!platform::ChangeDirectory(path))
        throw Error("Cannot change to the directory \"" + path + "\": " + std::strerror(errno));
    directory_ = path;

    clear();
    const QIcon open(DrawDirectoryIcon(true)), closed(DrawDirectoryIcon(false));
    AddEntry(this, open, "/", "/", 0);
    int depth = 0;
    std::string walked;
    for (const std::string& part : SplitNonEmpty(path, "/")) {
        walked += "/" + part;
        AddEntry(this, open, part, walked, ++depth);
    }
    setCurrentRow(count() - 1);
    for (const std::string& name : subs)
        AddEntry(this, closed, name, (path == "/" ? "" : path) + "/" + name, depth + 1);
    scrollToItem(currentItem());
}

std::string DirectoryList::PathAt(int row) const {
    const QListWidgetItem* entry = item(row);
    return entry ? entry->data(PathRole).toByteArray().toStdString() : std::string();
}

void OpeningList::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentRow() >= 0) {
        emit Opened(currentRow());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void OpeningList::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid()) emit Opened(at.row());
    event->accept();
}

}  // namespace kr

namespace {

// Where the directory list sits: below the mod list, or in its place when the
// game folder has no mods.
const QRect DirListBelowMods(8, 114, 283, 102);
const QRect DirListAlone(8, 36, 283, 180);

}  // namespace

TChooseDir::TChooseDir(kr::Prompts& prompts, kr::OutsidePrograms& outside, QWidget* parent)
    : KDialog("", 299, 255, parent), prompts_(prompts), outside_(outside) {
    // Its caption is empty; a desktop would show the program's name instead.
    setWindowTitle(WindowTitle);
    setObjectName("ChooseDir");

    Drives = kr::MakeDropDown(this, "Drives", {"/"}, 8, 8, 283);
    Drives->setCurrentIndex(0);
    ModList = kr::Place(new kr::OpeningList(this), 8, 36, 283, 72);
    ModList->setObjectName("ModList");
    ModList->setSelectionMode(QAbstractItemView::SingleSelection);
    ModList->setItemDelegate(new kr::FixedRowDelegate(kr::RowHeight, 0, ModList));
    ModList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // long titles are cut instead
    DirList = kr::Place(new kr::DirectoryList(this), 8, 36, 283, 180);
    DirList->setObjectName("DirList");
    Button1 = kr::MakeButton(this, "Button1", "Ok", 8, 224, 138);
    Button2 = kr::MakeButton(this, "Button2", "Cancel", 153, 224, 138);
    SetDialogButtons(Button1, Button2);
    kr::TabOrder({ModList, DirList, Button1, Button2});

    connect(Button1, &QPushButton::clicked, this, [this] { done(kr::mrOk); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(kr::mrCancel); });
    connect(ModList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        kr::Guarded(prompts_, [this, item] { ModListClick(ModList->row(item)); });
    });
    connect(ModList, &kr::OpeningList::Opened, this,
            [this](int row) { kr::Guarded(prompts_, [this, row] { ModListDblClick(row); }); });
    connect(DirList, &kr::DirectoryList::Opened, this,
            [this](int row) { kr::Guarded(prompts_, [this, row] { ChangeDirectory(DirList->PathAt(row)); }); });
}

void TChooseDir::OpenAt(const std::string& gameDir) {
    gameDir_ = gameDir;
    ModList->clear();
    for (const kr::GameMod& mod : kr::ListGameMods(gameDir)) {
        const QString text = kr::FromLocal(kr::ModListText(mod));
        auto* item = new QListWidgetItem(text, ModList);
        item->setToolTip(text);
        item->setData(kr::PathRole,
                      QByteArray::fromStdString(kr::NormalPath(kr::platform::JoinPath(gameDir, mod.folder))));
    }
    ModList->setVisible(ModList->count() > 0);
    DirList->setGeometry(ModList->count() > 0 ? DirListBelowMods : DirListAlone);
    ChangeDirectory(gameDir);
}

void TChooseDir::ChangeDirectory(const std::string& dir) {
    DirList->SetDirectory(dir);
    DirListChange();
    // The mod whose folder the list shows is highlighted; none elsewhere.
    ModList->setCurrentRow(-1);
    for (int row = 0; row < ModList->count(); ++row)
        if (ModPath(row) == DirList->Directory()) ModList->setCurrentRow(row);
}

std::string TChooseDir::ModPath(int row) const {
    const QListWidgetItem* entry = ModList->item(row);
    return entry ? entry->data(kr::PathRole).toByteArray().toStdString() : std::string();
}

// A mod: its folder opened in the directory list, as a double-click there
// would open it.
void TChooseDir::ModListClick(int row) {
    if (row >= 0) ChangeDirectory(ModPath(row));
}

// A mod chosen: its folder opened, and the dialog closes with Ok.
void TChooseDir::ModListDblClick(int row) {
    if (row < 0) return;
    ChangeDirectory(ModPath(row));
    done(kr::mrOk);
}

void TChooseDir::FormActivate() {
    DirList->setFocus();  // Enter opens the highlighted directory, as before the mod list came
    Drives->setEnabled(false);
    QPalette palette = Drives->palette();
    const QColor face = QApplication::palette().color(QPalette::Button);  // clBtnFace
    palette.setColor(QPalette::Base, face);
    palette.setColor(QPalette::Button, face);
    Drives->setPalette(palette);
}

// Only the game directory and the directories below it may be chosen.
void TChooseDir::DirListChange() {
    if (kr::InsideGameDir(DirList->Directory(), gameDir_)) return;
    prompts_.MessageDlg("You can only select Quake Patches directories IN the Quake directory!",
                        kr::MsgKind::Information, kr::MsgButtons::Ok);
    DirList->SetDirectory(gameDir_);
}

void TChooseDir::showEvent(QShowEvent* event) {
    KDialog::showEvent(event);
    kr::Guarded(prompts_, [this] { FormActivate(); });
}
