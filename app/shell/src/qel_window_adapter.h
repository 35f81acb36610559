// The library's notification target for the Qt programs. The library calls PostMessage from its
// worker and loader threads; the adapter only posts a NotifyEvent to its receiver, which runs the
// handler on the receiver's (GUI) thread, one call per posted message, in posting order.
#pragma once

#include <devctl/qel.h>

#include <QEvent>
#include <QObject>
#include <cstdint>
#include <functional>
#include <mutex>

namespace qelshell {

class NotifyEvent final : public QEvent {
  public:
    explicit NotifyEvent(uint32_t message) : QEvent(EventType()), message_(message) {}
    uint32_t message() const { return message_; }
    static QEvent::Type EventType();

  private:
    uint32_t message_;
};

// Lives on the GUI thread; turns each NotifyEvent into one call of the handler.
class NotifyReceiver final : public QObject {
    Q_OBJECT
  public:
    using Handler = std::function<void(uint32_t message)>;
    explicit NotifyReceiver(Handler handler, QObject* parent = nullptr)
        : QObject(parent), handler_(std::move(handler)) {}
    bool event(QEvent* event) override;

  private:
    Handler handler_;
};

class QelWindowAdapter final : public QelWindow {
  public:
    explicit QelWindowAdapter(QObject* receiver) : receiver_(receiver) {}
    QelWindowAdapter(const QelWindowAdapter&) = delete;
    QelWindowAdapter& operator=(const QelWindowAdapter&) = delete;
    ~QelWindowAdapter() { Detach(); }

    // Any thread. Never waits for the GUI thread and never touches a widget.
    void PostMessage(uint32_t message) override;

    // From now on posts are dropped: for a receiver that is about to go away while a library
    // thread may still hold this adapter.
    void Detach();

  private:
    std::mutex mutex_;
    QObject* receiver_;
};

}  // namespace qelshell
