/*
 * Shows the directory tree as a flat list, the path from the root down to the current directory
 * with its sub-directories below, inside a dialog that keeps the choice within the game directory.
 * A double click or Return on a row emits Opened; the dialog turns the row into a path, and the
 * list reads that directory, makes it the current one and rebuilds its rows. After such a step the
 * dialog checks the new place and goes back to the game directory when it lies outside. Each row
 * carries its path as bytes, apart from the text shown.
 */
#include "DirChoose.h"

#include "Factories.h"
#include "Globals.h"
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

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace kr {

namespace {

const int PathRole = Qt::UserRole;

// The sub-directories of dir, hidden ones (".name") left out, sorted by name
// without regard to case. An error when dir cannot be read.
std::vector<std::string> SubDirectories(const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) throw Error("Cannot read the directory \"" + dir + "\": " + std::strerror(errno));
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        // This also drops "." and "..", so no row leads to itself; the way up is through the rows
        // of the path.
        if (name.empty() || name[0] == '.') continue;
        struct stat st;  // links to directories count as directories
        // The root already ends in a slash, so "/" and "usr" give "/usr" and not "//usr".
        const std::string path = (dir == "/" ? "" : dir) + "/" + name;
        if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) names.push_back(name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const QString la = FromLocal(a).toLower(), lb = FromLocal(b).toLower();
        // Names equal but for case fall back to byte order, so "Maps" stands before "maps"
        // whatever order readdir gave.
        return la != lb ? la < lb : a < b;
    });
    return names;
}

void AddEntry(QListWidget* list, const QIcon& icon, const std::string& shown, const std::string& path, int depth) {
    // Giving the list as parent appends the item and makes the list its owner.
    auto* item = new QListWidgetItem(icon, FromLocal(shown), list);
    item->setData(PathRole, QByteArray::fromStdString(path));
    item->setData(DepthRole, depth);
}

}  // namespace

DirectoryList::DirectoryList(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new FixedRowDelegate(16, 8, this));
    setIconSize(QSize(16, 16));
}

void DirectoryList::SetDirectory(const std::string& dir) {
    if (dir.empty() || dir[0] != '/') throw Error("The directory \"" + dir + "\" does not exist");
    const std::string path = NormalPath(dir);
    // Reading and changing directory both come before the list is touched: when either throws,
    // directory_ and the rows still show the previous place.
    const std::vector<std::string> subs = SubDirectories(path);
    if (!platform::ChangeDirectory(path))
        throw Error("Cannot change to the directory \"" + path + "\": " + std::strerror(errno));
    directory_ = path;

    clear();
    const QIcon open(DrawDirectoryIcon(true)), closed(DrawDirectoryIcon(false));
    AddEntry(this, open, "/", "/", 0);
    int depth = 0;
    std::string walked;
    // For "/games/quake" walked grows to "/games" and "/games/quake" at depths 1 and 2, and the
    // sub-directories follow at depth 3. For "/" there are no parts, and they stand at depth 1.
    for (const std::string& part : SplitNonEmpty(path, "/")) {
        walked += "/" + part;
        AddEntry(this, open, part, walked, ++depth);
    }
    // The last row is the directory itself only until the sub-directories are appended, so it is
    // selected here.
    setCurrentRow(count() - 1);
    for (const std::string& name : subs) AddEntry(this, closed, name, (path == "/" ? "" : path) + "/" + name, depth + 1);
    scrollToItem(currentItem());
}

std::string DirectoryList::PathAt(int row) const {
    const QListWidgetItem* entry = item(row);
    return entry ? entry->data(PathRole).toByteArray().toStdString() : std::string();
}

void DirectoryList::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentRow() >= 0) {
        emit Opened(currentRow());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

// The base class is not called, so Opened is the only effect; a double click below the last row is
// consumed and does nothing.
void DirectoryList::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid()) emit Opened(at.row());
    event->accept();
}

std::string GameDirAsFound() {
    const std::string& gameDir = State().GameDir;
    if (gameDir.empty()) return gameDir;
    return platform::DirectoryOnDisk(gameDir);
}

}  // namespace kr

TChooseDir::TChooseDir(kr::Prompts& prompts, kr::OutsidePrograms& outside, QWidget* parent)
    : KDialog("", 199, 255, parent), prompts_(prompts), outside_(outside) {
    setObjectName("ChooseDir");

    Drives = kr::MakeDropDown(this, "Drives", {"/"}, 8, 8, 183);
    Drives->setCurrentIndex(0);
    DirList = kr::Place(new kr::DirectoryList(this), 8, 36, 183, 180);
    DirList->setObjectName("DirList");
    Button1 = kr::MakeButton(this, "Button1", "Ok", 8, 224, 88);
    Button2 = kr::MakeButton(this, "Button2", "Cancel", 103, 224, 88);
    kr::TabOrder({DirList, Button1, Button2});

    connect(Button1, &QPushButton::clicked, this, [this] { done(kr::mrOk); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(kr::mrCancel); });
    connect(DirList, &kr::DirectoryList::Opened, this, [this](int row) {
        // SetDirectory can throw, so the step runs under Guarded. PathAt returns a copy, which
        // matters because SetDirectory clears the item it was read from.
        kr::Guarded(prompts_, [this, row] { ChangeDirectory(DirList->PathAt(row)); });
    });
}

void TChooseDir::ChangeDirectory(const std::string& dir) {
    DirList->SetDirectory(dir);
    DirListChange();
}

void TChooseDir::FormActivate() {
    Drives->setEnabled(false);
    QPalette palette = Drives->palette();
    const QColor face = QApplication::palette().color(QPalette::Button);  // clBtnFace
    palette.setColor(QPalette::Base, face);
    palette.setColor(QPalette::Button, face);
    Drives->setPalette(palette);
}

// Only GameDir and the directories below it may be chosen.
void TChooseDir::DirListChange() {
    const std::string gameDir = kr::GameDirAsFound();
    if (kr::InsideGameDir(DirList->Directory(), gameDir)) return;
    prompts_.MessageDlg("You can only select Quake Patches directories IN the Quake directory!",
                        kr::MsgKind::Information, kr::MsgButtons::Ok);
    // Goes back through the list itself and not through ChangeDirectory, so the return is not
    // checked again and cannot bring a second message.
    DirList->SetDirectory(gameDir);
}

void TChooseDir::showEvent(QShowEvent* event) {
    KDialog::showEvent(event);
    kr::Guarded(prompts_, [this] { FormActivate(); });
}
