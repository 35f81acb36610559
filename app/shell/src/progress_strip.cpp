/*
 * Draws a fixed-height bar whose filled width is the position's share of the range. The same
 * centred text is drawn twice under two clip rectangles, so its colour changes where the fill
 * ends. Every setter repaints, and setRange re-clamps the current position into the new range.
 */
#include "progress_strip.h"

#include <QPainter>
#include <algorithm>

namespace qelshell {

ProgressStrip::ProgressStrip(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProgressStrip::setRange(int minimum, int maximum) {
    minimum_ = minimum;
    // A maximum below the minimum collapses the range to a single value, and filledWidth then
    // gives 0.
    maximum_ = std::max(minimum, maximum);
    setPosition(position_);
}

void ProgressStrip::setPosition(int position) {
    position_ = std::clamp(position, minimum_, maximum_);
    update();
}

void ProgressStrip::setText(const QString& text) {
    text_ = text;
    update();
}

int ProgressStrip::filledWidth(int width) const {
    const int span = maximum_ - minimum_;
    if (span <= 0) return 0;
    // Widened to 64 bits so width times offset cannot overflow. For range 0..200, position 50 and
    // width 160 this gives 160*50/200 = 40.
    return static_cast<int>(static_cast<long long>(width) * (position_ - minimum_) / span);
}

QSize ProgressStrip::sizeHint() const {
    return {160, fontMetrics().height() + 6};
}

void ProgressStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect all = rect();
    const int filled = filledWidth(all.width());
    const QRect done(all.left(), all.top(), filled, all.height());
    const QRect rest(all.left() + filled, all.top(), all.width() - filled, all.height());
    painter.fillRect(done, palette().color(QPalette::Highlight));
    painter.fillRect(rest, palette().color(QPalette::Button));
    if (text_.isEmpty()) return;
    painter.save();
    painter.setClipRect(done);
    painter.setPen(palette().color(QPalette::HighlightedText));
    painter.drawText(all, Qt::AlignCenter, text_);
    painter.setClipRect(rest);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(all, Qt::AlignCenter, text_);
    painter.restore();
}

}  // namespace qelshell
