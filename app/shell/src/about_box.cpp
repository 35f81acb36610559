/*
 * Builds the About dialog from AboutFacts. The window title and an enlarged bold product name come
 * from the variant. Up to four version rows are filled from one of two tables of member pointers,
 * picked by the variant. The form has four label/value pairs: the gang table fills three and hides
 * the fourth, the single table fills all four. The single variant then shows one fixed socket
 * picture, and the gang variant adds eight SocketCell widgets whose pictures and version texts are
 * set only where the facts hold a version for that socket.
 */
#include "about_box.h"

#include <QIcon>
#include <span>

#include "socket_cell.h"
#include "ui_about_box.h"

namespace qelshell {
namespace {

// value points at a string member of AboutFacts and is read as facts.*value, so one loop fills
// rows from either table.
struct VersionRow {
    const char* label;
    std::string AboutFacts::*value;
};

// The gang box names the writer's firmware last, the single box first and adds its serial number.
constexpr VersionRow kGangRows[] = {{"GUI Ver  :", &AboutFacts::guiVersion},
                                    {"DLL Ver  :", &AboutFacts::libraryVersion},
                                    {"GANG F/W Ver :", &AboutFacts::writerVersion}};
constexpr VersionRow kSingleRows[] = {{"F/W Ver :", &AboutFacts::writerVersion},
                                      {"GUI Ver :", &AboutFacts::guiVersion},
                                      {"DLL Ver :", &AboutFacts::libraryVersion},
                                      {"Serial No :", &AboutFacts::serialNumber}};

}  // namespace

AboutBox::AboutBox(const ShellVariant& variant, const AboutFacts& facts, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::AboutBox>()) {
    ui_->setupUi(this);
    setWindowTitle(QStringLiteral("About %1").arg(QString::fromLatin1(variant.product)));
    ui_->iconLabel->setPixmap(QIcon(QStringLiteral(":/shell/app-icon.svg")).pixmap(48, 48));
    ui_->productLabel->setText(QString::fromLatin1(variant.product));
    QFont bold = ui_->productLabel->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    ui_->productLabel->setFont(bold);

    QLabel* labels[] = {ui_->versionLabel0, ui_->versionLabel1, ui_->versionLabel2,
                        ui_->versionLabel3};
    QLabel* values[] = {ui_->versionValue0, ui_->versionValue1, ui_->versionValue2,
                        ui_->versionValue3};
    std::span<const VersionRow> rows = variant.gang ? std::span<const VersionRow>(kGangRows)
                                                    : std::span<const VersionRow>(kSingleRows);
    // Runs over the four designed pairs, not over the table, so pairs beyond the table's length
    // are hidden instead of left showing form defaults.
    for (size_t i = 0; i < std::size(labels); ++i) {
        const bool used = i < rows.size();
        labels[i]->setVisible(used);
        values[i]->setVisible(used);
        if (!used) continue;
        labels[i]->setText(QString::fromLatin1(rows[i].label));
        values[i]->setText(QString::fromStdString(facts.*(rows[i].value)));
    }

    if (!variant.gang) {
        ui_->writerPicture->setPixmap(
            QIcon(QStringLiteral(":/shell/socket-normal.svg")).pixmap(QSize(40, 135)));
        return;
    }
    // facts.sockets is indexed 0 to 7 here, so it must hold at least eight entries; a cell whose
    // entry is empty keeps its default look and no texts.
    for (int i = 0; i < 8; ++i) {
        // Cells are numbered from 1 and parented to the dialog, which deletes them with itself.
        auto* cell = new SocketCell(i + 1, 2, this);
        if (const auto& version = facts.sockets[i]) {
            cell->setPicture(SocketPicture::Normal);
            cell->setCell(0, QString::fromStdString(SocketVersionText(*version)));
            cell->setCell(1, QString::fromStdString(SocketBuildText(*version)));
        }
        ui_->socketRow->addWidget(cell);
    }
}

AboutBox::~AboutBox() = default;

}  // namespace qelshell
