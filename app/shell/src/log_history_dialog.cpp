/*
 * Shows a log history in a dialog: a heading, OK and NG counts, and a two-column list of number
 * and message, with Save and Clear buttons. All texts and decisions come from view_, built from
 * the log and the language. Show() fills the widgets from view_ and runs once during construction
 * and again after each successful Clear. Save first asks askPath_ for a path, which by default is
 * a save chooser opening in the last folder, and then leaves writing and any message boxes to the
 * view with the dialog's caption.
 */
#include "log_history_dialog.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>

#include "file_chooser.h"
#include "file_texts.h"
#include "ui_log_history_dialog.h"

namespace qelshell {

LogHistoryDialog::LogHistoryDialog(qel::commands::LogHistory log, Language language,
                                   MessageBoxes& boxes, std::string caption, QWidget* parent,
                                   AskPath askPath)
    : QDialog(parent),
      view_(std::move(log), language),
      boxes_(boxes),
      caption_(std::move(caption)),
      askPath_(std::move(askPath)),
      ui_(std::make_unique<Ui::LogHistoryDialog>()) {
    ui_->setupUi(this);
    if (!askPath_) {
        // Used when the caller passes no askPath. A cancelled chooser or one with no selected file
        // yields no path, so nothing is saved.
        askPath_ = [this, language]() -> std::optional<std::string> {
            QFileDialog dialog(this);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setNameFilter(QString::fromUtf8(TextOf(FileText::AllFilesFilter, language)));
            PrepareFileChooser(dialog);
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                return std::nullopt;
            return dialog.selectedFiles().front().toStdString();
        };
    }
    QTreeWidget* list = ui_->historyList;
    list->headerItem()->setText(1, QString::fromStdString(view_.MessageColumn()));
    const QFontMetrics metrics = list->fontMetrics();
    // Wide enough for three digits plus 24 pixels, and never narrower than 40.
    list->setColumnWidth(0, std::max(40, metrics.horizontalAdvance(QStringLiteral("000")) + 24));
    list->header()->setStretchLastSection(true);
    // The minimum width is the number column plus room for about forty characters in the message
    // column, at least 240 pixels.
    list->setMinimumWidth(std::max(40, metrics.horizontalAdvance(QStringLiteral("000")) + 24) +
                          std::max(240, metrics.horizontalAdvance(QString(40, QLatin1Char('n')))));
    // Room for seven digits plus 16 pixels; both counts share the width so they line up.
    const int countWidth = metrics.horizontalAdvance(QStringLiteral("0000000")) + 16;
    ui_->okCount->setFixedWidth(countWidth);
    ui_->ngCount->setFixedWidth(countWidth);
    QFont fixed = ui_->okCount->font();
    // A monospace font keeps every digit the same width, so the two counts align.
    fixed.setStyleHint(QFont::Monospace);
    fixed.setFamily(QStringLiteral("monospace"));
    ui_->okCount->setFont(fixed);
    ui_->ngCount->setFont(fixed);
    connect(ui_->okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->saveButton, &QPushButton::clicked, this, [this] { Save(); });
    connect(ui_->clearButton, &QPushButton::clicked, this, [this] { Clear(); });
    Show();
}

LogHistoryDialog::~LogHistoryDialog() = default;

void LogHistoryDialog::Show() {
    ui_->heading->setText(QString::fromStdString(view_.Heading()));
    ui_->okCount->setText(QString::fromStdString(view_.OkCountText()));
    ui_->ngCount->setText(QString::fromStdString(view_.NgCountText()));
    ui_->historyList->clear();
    for (const LogHistoryRowText& row : view_.Rows()) {
        // Messages are trimmed, so padding in the stored texts neither widens the column nor
        // shows.
        new QTreeWidgetItem(ui_->historyList, {QString::fromStdString(row.number),
                                               QString::fromStdString(row.message).trimmed()});
    }
    // The whole status texts without cutting, up to what a 1366-pixel screen holds.
    QTreeWidget* list = ui_->historyList;
    list->resizeColumnToContents(1);
    // Adds the column widths, scrollbar, frames and 8 pixels. Columns 50 and 700 with a 15-pixel
    // scrollbar and a 1-pixel frame give 775. The result never falls below the minimum already set
    // and never exceeds 1200.
    const int wanted = list->columnWidth(0) + list->columnWidth(1) +
                       list->verticalScrollBar()->sizeHint().width() + 2 * list->frameWidth() + 8;
    list->setMinimumWidth(std::min(std::max(list->minimumWidth(), wanted), 1200));
    // Room for twelve rows of the first row's height, plus the header.
    list->setMinimumHeight(list->sizeHintForRow(0) * 12 + list->header()->sizeHint().height());
    // After a clear, both buttons stay disabled even when the view would otherwise allow them.
    const bool on = view_.ButtonsEnabled() && !view_.Cleared();
    ui_->clearButton->setEnabled(on);
    ui_->saveButton->setEnabled(on);
}

void LogHistoryDialog::Save() {
    const auto path = askPath_();
    // A cancelled path question saves nothing and shows no box.
    if (!path) return;
    view_.Save(*path, boxes_, caption_);
}

void LogHistoryDialog::Clear() {
    // The list is redrawn only when the view reports that the log was cleared.
    if (view_.Clear(boxes_)) Show();
}

}  // namespace qelshell
