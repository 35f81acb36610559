#include "qel_window_adapter.h"

#include <QCoreApplication>

namespace qelshell {

QEvent::Type NotifyEvent::EventType() {
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool NotifyReceiver::event(QEvent* event) {
    if (event->type() != NotifyEvent::EventType()) return QObject::event(event);
    if (handler_) handler_(static_cast<NotifyEvent*>(event)->message());
    return true;
}

void QelWindowAdapter::PostMessage(uint32_t message) {
    // postEvent is thread-safe and only queues; the lock only keeps Detach from racing a post.
    std::lock_guard lock(mutex_);
    if (receiver_) QCoreApplication::postEvent(receiver_, new NotifyEvent(message));
}

void QelWindowAdapter::Detach() {
    std::lock_guard lock(mutex_);
    receiver_ = nullptr;
}

}  // namespace qelshell
