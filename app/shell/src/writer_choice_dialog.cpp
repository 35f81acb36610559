/*
 * Builds a two-column list with one row per attached writer, in the vector's order, so a row's
 * index is that writer's index. Writers without a name are greyed and cannot be selected. The
 * first usable row starts current, and OK is disabled when no row is usable. Ask runs the dialog
 * modally and returns chosen() only when it is accepted.
 */
#include "writer_choice_dialog.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <algorithm>

#include "ui_writer_choice_dialog.h"

namespace qelshell {
namespace {

constexpr Bilingual kTitle{"Choose the writer", "ライタの選択"};
constexpr Bilingual kPrompt{
    "Several writers are attached. Choose the one this window drives:",
    "複数のライタが接続されています。このウィンドウで使うライタを選んでください:"};
constexpr Bilingual kSerialColumn{"Serial No.", "シリアルNo."};
constexpr Bilingual kDescriptionColumn{"Description", "説明"};
// A USB writer without a serial number cannot be named to the library.
constexpr Bilingual kNoSerial{"(no serial number: cannot be chosen)",
                              "(シリアル番号なし: 選択できません)"};

constexpr int kWidestList = 900;

// Converts the UTF-8 text for the given language into a QString.
QString Text(const Bilingual& text, Language language) {
    return QString::fromUtf8(text.In(language));
}

}  // namespace

WriterChoiceDialog::WriterChoiceDialog(const ShellVariant& variant, Language language,
                                       const std::vector<AttachedWriter>& writers, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::WriterChoiceDialog>()) {
    ui_->setupUi(this);
    setWindowTitle(QStringLiteral("%1 - %2").arg(QString::fromLatin1(variant.product),
                                                 Text(kTitle, language)));
    ui_->promptLabel->setText(Text(kPrompt, language));
    ui_->writerList->setHeaderLabels(
        {Text(kSerialColumn, language), Text(kDescriptionColumn, language)});
    QTreeWidgetItem* first = nullptr;
    for (const AttachedWriter& writer : writers) {
        auto* item = new QTreeWidgetItem(ui_->writerList);
        // Whether a row is usable rests on the name alone; column 0 shows the serial, or the name
        // when the serial is empty.
        const bool usable = !writer.name.empty();
        item->setText(
            0, usable ? QString::fromStdString(writer.serial.empty() ? writer.name : writer.serial)
                      : Text(kNoSerial, language));
        item->setText(1, QString::fromStdString(writer.description));
        // Clearing both flags greys the row; chosen() also rechecks ItemIsEnabled in case such a
        // row is current.
        if (!usable) item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
        if (usable && !first) first = item;
    }
    ui_->writerList->resizeColumnToContents(0);
    ui_->writerList->resizeColumnToContents(1);
    if (first) ui_->writerList->setCurrentItem(first);
    ui_->buttons->button(QDialogButtonBox::Ok)->setEnabled(first != nullptr);
    connect(ui_->buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui_->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Double-clicking a row accepts the dialog; chosen() then reads whichever row is current.
    connect(ui_->writerList, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    // Room for both columns and for the prompt on one line, within a small screen.
    const int columns = ui_->writerList->columnWidth(0) + ui_->writerList->columnWidth(1) + 48;
    const int prompt = ui_->promptLabel->fontMetrics().horizontalAdvance(Text(kPrompt, language));
    // The larger of the column sum plus 48 and the prompt's width plus 8, capped at kWidestList:
    // columns of 300 and 400 give 748, which beats a 620 prompt, while a sum of 1000 is cut to
    // 900.
    ui_->writerList->setMinimumWidth(std::min(std::max(columns, prompt + 8), kWidestList));
}

WriterChoiceDialog::~WriterChoiceDialog() = default;

std::optional<size_t> WriterChoiceDialog::chosen() const {
    const QTreeWidgetItem* item = ui_->writerList->currentItem();
    // nullopt when the list is empty or nothing is current; a disabled row is refused, so an
    // unnamed writer is never returned.
    if (!item || !(item->flags() & Qt::ItemIsEnabled)) return std::nullopt;
    // indexOfTopLevelItem takes a non-const pointer, hence the cast; the index matches the writers
    // vector because the rows were added one per writer.
    return size_t(ui_->writerList->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)));
}

std::optional<size_t> WriterChoiceDialog::Ask(const ShellVariant& variant, Language language,
                                              const std::vector<AttachedWriter>& writers) {
    WriterChoiceDialog dialog(variant, language, writers);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.chosen();
}

}  // namespace qelshell
