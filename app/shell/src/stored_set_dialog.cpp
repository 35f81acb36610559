/*
 * Shows the stored-set table of kStoredSetRows rows and passes clicks, in-place name edits, double
 * clicks and OK to a StoredSetList, which holds the rows and the rules. Unless other asks are
 * given, the dialog itself answers the list's questions with a save-file chooser and a nested
 * SettingEntryDialog. Fill rebuilds the table from the list's inputs with filling_ set, so the
 * table's change signals during the rebuild do not reach the list.
 */
#include "stored_set_dialog.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QStyledItemDelegate>

#include "file_chooser.h"
#include "file_texts.h"
#include "setting_entry_dialog.h"
#include "ui_stored_set_dialog.h"

namespace qelshell {
namespace {

// Column 0 holds the row number, 1 the setting name and 2 the parameter file name.
constexpr int kNameColumn = 1;

// Only the setting file name is edited in place.
class NameColumnDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // Other columns get no editor, even though Fill marks every item editable.
        if (index.column() != kNameColumn) return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
};

}  // namespace

StoredSetDialog::StoredSetDialog(StoredSetInputs inputs, Language language, MessageBoxes& boxes,
                                 QWidget* parent, StoredSetAsks* asks)
    : QDialog(parent),
      language_(language),
      boxes_(boxes),
      ui_(std::make_unique<Ui::StoredSetDialog>()),
      list_(std::move(inputs), language, boxes, asks ? *asks : *this) {
    ui_->setupUi(this);
    QTreeWidget* table = ui_->slotList;
    table->setItemDelegate(new NameColumnDelegate(table));
    table->header()->setSectionsMovable(false);
    table->header()->setStretchLastSection(false);
    // The stored widths (30, 196, 196) grown to what this font needs for the texts shown.
    const QFontMetrics metrics = table->fontMetrics();
    // For example, if "No" measures 10 pixels, 10 + 24 = 34 exceeds 30 and becomes the width.
    const int number = std::max(30, metrics.horizontalAdvance(QStringLiteral("No")) + 24);
    const int name = std::max(196, metrics.horizontalAdvance(QString(24, QLatin1Char('n'))));
    table->setColumnWidth(0, number);
    table->setColumnWidth(1, name);
    table->setColumnWidth(2, name);
    connect(ui_->buttons, &QDialogButtonBox::accepted, this, &StoredSetDialog::accept);
    connect(ui_->buttons, &QDialogButtonBox::rejected, this, &StoredSetDialog::reject);
    connect(table, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { OnDoubleClick(item); });
    connect(table, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // Clearing the current item reports -1; changes made by Fill are skipped.
        if (!filling_) list_.Click(item ? ui_->slotList->indexOfTopLevelItem(item) : -1);
    });
    connect(table, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        // Only name-column edits made outside a rebuild reach EditLabel.
        if (filling_ || column != kNameColumn) return;
        list_.EditLabel(ui_->slotList->indexOfTopLevelItem(item), item->text(column).toStdString());
    });
    Fill();
    // Eight rows and the header, without scrolling.
    const int rows = table->sizeHintForRow(0) * int(kStoredSetRows) +
                     table->header()->sizeHint().height() + 2 * table->frameWidth() + 4;
    // The width sums the three columns with frames and margin; for example, 30 + 2 × 196 + 2 × 1 +
    // 4 = 428 with a one-pixel frame.
    table->setFixedSize(number + 2 * name + 2 * table->frameWidth() + 4, rows);
}

StoredSetDialog::~StoredSetDialog() = default;

QTreeWidget* StoredSetDialog::slotList() const {
    return ui_->slotList;
}

void StoredSetDialog::Fill() {
    filling_ = true;
    QTreeWidget* table = ui_->slotList;
    table->clear();
    for (unsigned i = 0; i < kStoredSetRows; ++i) {
        const StoredSetRow& row = list_.Inputs().rows[i];
        auto* item = new QTreeWidgetItem(
            table, {QString::asprintf("%02u", i + 1), QString::fromStdString(row.settingName),
                    QString::fromStdString(row.prmName)});
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    // Restores the list's selection; a negative value leaves no current row.
    if (const int selected = list_.Selected(); selected >= 0) {
        table->setCurrentItem(table->topLevelItem(selected));
    }
    filling_ = false;
}

void StoredSetDialog::accept() {
    // OK goes through the list with its selected row; only a Close reply closes the dialog.
    if (list_.Ok(list_.Selected()) == StoredSetList::Reply::Close) QDialog::accept();
}

void StoredSetDialog::OnDoubleClick(QTreeWidgetItem* item) {
    const int row = ui_->slotList->indexOfTopLevelItem(item);
    // A double click either closes the dialog or leaves it open with the rows rebuilt.
    if (list_.DoubleClick(row) == StoredSetList::Reply::Close) {
        QDialog::accept();
        return;
    }
    Fill();  // an entered name shows in its row
}

// Returns the chosen path, or nothing when cancelled; the default suffix adds .set to a name typed
// without one.
std::optional<std::string> StoredSetDialog::SettingSavePath() {
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QString::fromUtf8(TextOf(FileText::SetFilter, language_)));
    dialog.setDefaultSuffix(QStringLiteral("set"));
    PrepareFileChooser(dialog);
    dialog.selectFile(QStringLiteral("*.set"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

std::optional<SettingEntry> StoredSetDialog::EnterSetting(const SettingEntryInputs& inputs) {
    SettingEntryDialog dialog(inputs, language_, boxes_, this);
    // A cancelled entry gives nothing; otherwise the entry that dialog accepted.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.entry();
}

}  // namespace qelshell
