/*
 * Queues trace lines and writes them into the box in one append when a single-shot timer fires, at
 * most kFlushMs after the first queued line.
 */
#include "trace_buffer.h"

#include <QPlainTextEdit>
#include <QScrollBar>

namespace qelshell {

TraceBuffer::TraceBuffer(QPlainTextEdit* box) : QObject(box), box_(box) {
    timer_.setSingleShot(true);
    timer_.setInterval(kFlushMs);
    connect(&timer_, &QTimer::timeout, this, &TraceBuffer::Flush);
}

void TraceBuffer::Append(const QString& line) {
    pending_.append(line);
    // The timer starts only when idle, so later lines never push back the flush the first line is
    // waiting for.
    if (!timer_.isActive()) timer_.start();
}

void TraceBuffer::Clear() {
    pending_.clear();
    timer_.stop();
    box_->clear();
}

QString TraceBuffer::Text() {
    Flush();
    return box_->toPlainText();
}

void TraceBuffer::Flush() {
    timer_.stop();
    if (pending_.isEmpty()) return;
    box_->appendPlainText(pending_.join(QLatin1Char('\n')));
    pending_.clear();
    box_->verticalScrollBar()->setValue(box_->verticalScrollBar()->maximum());
}

}  // namespace qelshell
