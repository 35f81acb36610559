// Lines for the trace box, shown in batches: a command can bring thousands of records a second,
// and appending each one to the box at once (layout, scroll, repaint) would let the library's
// ring overtake the reader. Lines wait at most one short interval and go in with one append.
#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

class QPlainTextEdit;

namespace qelshell {

class TraceBuffer final : public QObject {
    Q_OBJECT
  public:
    static constexpr int kFlushMs = 40;
    explicit TraceBuffer(QPlainTextEdit* box);

    void Append(const QString& line);
    void Clear();
    // Everything shown and waiting, as the box will show it.
    QString Text();
    void Flush();

  private:
    QPlainTextEdit* box_;
    QStringList pending_;
    QTimer timer_;
};

}  // namespace qelshell
