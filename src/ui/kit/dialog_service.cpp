/*
 * Opens modal overlays, or answers them at once from queued values. takeQueued hands out each
 * name's answers first in, first out. start records every requested name in opened_. It then
 * either returns a finished outcome holding the queued answer, or builds a ModalOverlay over the
 * context's window and connects it to keyboard inset changes and to the end of the context. The
 * returned shared outcome is what the caller waits on.
 */
#include "ui/kit/dialog_service.h"

#include <QApplication>
#include <QWidget>

namespace savdix {

int DialogService::queuedAnswers(const QString& name) const {
    const auto it = queued_.find(name);
    // A name with no queue counts as zero.
    return it == queued_.end() ? 0 : static_cast<int>(it->second.size());
}

std::optional<std::any> DialogService::takeQueued(const QString& name) {
    const auto it = queued_.find(name);
    if (it == queued_.end() || it->second.empty()) {
        return std::nullopt;
    }
    std::any answer = std::move(it->second.front());
    it->second.pop_front();
    return answer;
}

std::shared_ptr<detail::ModalOutcome> DialogService::start(ModalKind kind, QWidget* context,
                                                           const ModalOptions& options,
                                                           std::optional<std::any> queued,
                                                           const Builder& build) {
    // The name is recorded even when the answer comes from the queue or there is no window.
    opened_.append(options.name);
    auto outcome = std::make_shared<detail::ModalOutcome>();
    if (queued) {
        outcome->finished = true;
        outcome->value = std::move(*queued);
        return outcome;
    }
    QWidget* window = context ? context->window() : QApplication::activeWindow();
    if (!window) {
        // Nowhere to show it: as if dismissed at once.
        outcome->finished = true;
        // The value stays empty, as if dismissed.
        return outcome;
    }
    auto* overlay = new ModalOverlay(window, kind, options, outcome, keyboardInset_);
    overlay->setContent(build(outcome));
    // With the overlay as receiver, the connection ends when the overlay is deleted.
    connect(this, &DialogService::keyboardInsetChanged, overlay, &ModalOverlay::setKeyboardInset);
    if (context && context != window) {
        // The screen that asked is gone (replaced, locked, signed out): so is its question.
        connect(context, &QObject::destroyed, overlay, [outcome] { outcome->finish(std::any()); });
    }
    overlay->open();
    Q_EMIT modalShown(options.name, overlay);
    return outcome;
}

void DialogService::setKeyboardInset(int height) {
    // An unchanged height emits nothing.
    if (height == keyboardInset_) {
        return;
    }
    keyboardInset_ = height;
    Q_EMIT keyboardInsetChanged(height);
}

bool DialogService::hasOpenModal(const QWidget* widget) { return topModal(widget) != nullptr; }

ModalOverlay* DialogService::topModal(const QWidget* widget) {
    // A null widget means no modal.
    return widget ? ModalOverlay::topOf(widget->window()) : nullptr;
}

}  // namespace savdix
