// The status group's progress bar: a range, a position and a text. The filled part, position /
// range of the width, is drawn in the highlight colour, the rest in the scroll-bar (button)
// colour; the text is drawn in the highlight-text colour over the filled part and in the
// button-text colour over the rest. Setting the position repaints the whole control.
#pragma once

#include <QWidget>

namespace qelshell {

class ProgressStrip final : public QWidget {
    Q_OBJECT
  public:
    explicit ProgressStrip(QWidget* parent = nullptr);

    void setRange(int minimum, int maximum);
    void setPosition(int position);  // clamped to the range
    void setText(const QString& text);
    int position() const { return position_; }
    // Width of the filled part for a given width, the rule the paint uses.
    int filledWidth(int width) const;

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int minimum_ = 0;
    int maximum_ = 100;
    int position_ = 0;
    QString text_;
};

}  // namespace qelshell
