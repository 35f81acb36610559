/*
 * Turns a copy of the writer's log history into the dialog's texts in the run's language. The text
 * a save writes is built from the same rows the dialog shows. A confirmed clear empties the copy
 * and sets the flag that Cleared reports, and Save hands the whole text to WriteOperatorFile,
 * reporting any failure in a message box.
 */
#include "log_history_view.h"

#include <commands/operator_file.h>
#include <result_texts.h>

#include "file_texts.h"

namespace qelshell {

LogHistoryView::LogHistoryView(qel::commands::LogHistory log, Language language)
    : log_(std::move(log)), language_(language) {}

std::string LogHistoryView::Heading() const {
    return FormatText(TextOf(FileText::LogHeading, language_), log_.operation.c_str());
}

std::string LogHistoryView::OkCountText() const {
    // Counts are right-aligned in six columns: 42 gives four spaces and then "42".
    return FormatText("%6d", int(log_.okCount));
}

std::string LogHistoryView::NgCountText() const {
    return FormatText("%6d", int(log_.ngCount));
}

std::string LogHistoryView::MessageColumn() const {
    return TextOf(FileText::LogMessageColumn, language_);
}

std::vector<LogHistoryRowText> LogHistoryView::Rows() const {
    std::vector<LogHistoryRowText> rows;
    for (const qel::commands::LogRow& row : log_.rows) {
        // Row numbers are padded to three digits (7 gives "007"); the status text asks for English
        // only when the run's language is English.
        rows.push_back({FormatText("%03d", int(row.number)),
                        qel::messages::TargetStatusText(row.code, language_ == Language::English)});
    }
    return rows;
}

std::string LogHistoryView::SaveText() const {
    std::string text = FormatText(TextOf(FileText::LogSaveLine, language_), log_.operation.c_str(),
                                  int(log_.okCount), int(log_.ngCount));
    // Rows are rebuilt from log_ on each call, so a save after Clear writes a counts line of zeros
    // and no rows.
    for (const LogHistoryRowText& row : Rows()) text += row.number + " " + row.message + "\r\n";
    return text;
}

bool LogHistoryView::Clear(MessageBoxes& boxes) {
    // Cancel leaves the counts, the rows and the cleared flag untouched.
    if (!boxes.Confirm(BoxIcon::Question, TextOf(FileText::LogClearCaption, language_),
                       TextOf(FileText::LogClearQuestion, language_))) {
        return false;
    }
    log_.okCount = 0;
    log_.ngCount = 0;
    log_.rows.clear();
    cleared_ = true;
    return true;
}

bool LogHistoryView::Save(const std::filesystem::path& path, MessageBoxes& boxes,
                          const std::string& caption) const {
    // The whole file is replaced: a save never appends to an older file nor leaves half a file.
    if (auto fault = qel::commands::WriteOperatorFile(path, SaveText())) {
        boxes.Show(BoxIcon::Error, caption,
                   FormatText(TextOf(FileText::CannotWrite, language_),
                              fault->path.string().c_str(), fault->reason.c_str()));
        return false;
    }
    return true;
}

}  // namespace qelshell
