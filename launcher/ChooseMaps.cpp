/*
 * Shows the *.bsp files of one directory and turns the selected rows into one string of map names.
 * ApplyFilePath fills the list and GetSelectedMaps reads it; directory_ remembers which directory
 * the rows came from.
 */
#include "ChooseMaps.h"

#include "Factories.h"
#include "ListRows.h"
#include "PatchTools.h"
#include "TextConversion.h"
#include "platform/files.h"
#include "platform/process.h"
#include "text.h"

#include <QListWidget>
#include <QPushButton>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

TMapChoose::TMapChoose(kr::Prompts& prompts, kr::OutsidePrograms& outside, QWidget* parent)
    : KDialog("Select Maps:", 193, 224, parent), prompts_(prompts), outside_(outside) {
    setObjectName("MapChoose");

    FilesBox = kr::Place(new QListWidget(this), 8, 8, 177, 177);
    FilesBox->setObjectName("FilesBox");
    FilesBox->setSelectionMode(QAbstractItemView::MultiSelection);  // every click toggles an entry
    FilesBox->setItemDelegate(new kr::FixedRowDelegate(13, 0, FilesBox));
    Button1 = kr::MakeButton(this, "Button1", "Ok", 8, 192, 85);
    Button2 = kr::MakeButton(this, "Button2", "Cancel", 100, 192, 85);
    SetDialogButtons(Button1, Button2);
    kr::TabOrder({FilesBox, Button1, Button2});

    connect(Button1, &QPushButton::clicked, this, [this] { done(kr::mrOk); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(kr::mrCancel); });
}

void TMapChoose::ApplyFilePath(const std::string& dir) {
    const auto found = kr::platform::FindPath(dir);
    struct stat st;
    // Both checks come before any change to the dialog, so after an error the old list and
    // directory_ still stand.
    if (!found || ::stat(found->c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw kr::Error("The directory \"" + dir + "\" does not exist");
    // Done even when the list is kept, since the process may have moved to another directory since
    // the last call.
    if (!kr::platform::ChangeDirectory(*found))
        throw kr::Error("Cannot change to the directory \"" + *found + "\": " + std::strerror(errno));
    if (*found == directory_) return;  // the same list, the same selection
    directory_ = *found;
    FilesBox->clear();
    for (const std::string& name : kr::platform::ListFiles(directory_, "*.bsp")) FilesBox->addItem(kr::FromLocal(name));
}

std::string TMapChoose::GetSelectedMaps() const {
    std::vector<std::string> selected;
    for (int row = 0; row < FilesBox->count(); ++row) {
        // Rows are walked from the top, so the order of clicking has no effect. With nothing
        // selected, JoinMapNames gets an empty list.
        if (FilesBox->item(row)->isSelected()) selected.push_back(kr::ToLocal(FilesBox->item(row)->text()));
    }
    return kr::JoinMapNames(selected);
}
