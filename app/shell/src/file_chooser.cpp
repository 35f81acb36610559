#include "file_chooser.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QListView>
#include <QTreeView>

#include "last_folder.h"

namespace qelshell {

void PrepareFileChooser(QFileDialog& dialog) {
    FollowLastFolder(dialog);
    // Qt's own dialog keeps the widths the operator last dragged to (in any chooser, in any run):
    // size, kind and date columns as wide as their texts, the places list as wide as its names.
    // A platform dialog has none of these children and lays itself out.
    if (auto* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        for (int column = 1; column < 4; ++column)
            files->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    if (auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar"))) {
        places->setMinimumWidth(places->sizeHintForColumn(0) + 16);
    }
    // Room for the name column beside them; well inside a 1366x768 screen.
    dialog.resize(820, 460);
}

}  // namespace qelshell
