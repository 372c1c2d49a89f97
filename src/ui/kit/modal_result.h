#pragma once

#include <QPointer>

#include <any>
#include <coroutine>
#include <memory>
#include <utility>

class QAbstractButton;

namespace savdix {

class ModalOverlay;

// The value a sheet or dialog returns when it has nothing to say but "closed on purpose".
struct ModalClosed {};

namespace detail {

// How one dialog or sheet ended, shared by its overlay, its content and the coroutine that
// awaits it. The awaiting coroutine is resumed from the event loop, never from inside the click
// handler or destructor that ended the modal.
struct ModalOutcome {
    bool finished = false;
    std::any value;  // empty: closed without a value (Escape, a click outside, its window gone)
    std::coroutine_handle<> waiter;
    QPointer<ModalOverlay> overlay;

    // The first call wins; later ones do nothing.
    void finish(std::any result);
};

struct ModalOutcomeAwaiter {
    std::shared_ptr<ModalOutcome> outcome;
    bool await_ready() const noexcept { return outcome->finished; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { outcome->waiter = handle; }
    std::any await_resume() const { return std::move(outcome->value); }
};

void setModalDefaultButton(const ModalOutcome& outcome, QAbstractButton* button);
void setModalDismissible(const ModalOutcome& outcome, bool dismissible);

}  // namespace detail

// What the content of a dialog or sheet holds to end it. Copies share one outcome; only the
// first done() or dismiss() counts.
template <typename T>
class ModalResult {
public:
    explicit ModalResult(std::shared_ptr<detail::ModalOutcome> outcome)
        : outcome_(std::move(outcome)) {}

    // Closes with a value.
    void done(T value) const { outcome_->finish(std::any(std::move(value))); }
    // Closes without a value, as Escape does.
    void dismiss() const { outcome_->finish(std::any()); }
    bool isOpen() const { return !outcome_->finished; }
    // The button that Enter presses when the focused control does not use Enter itself.
    void setDefaultButton(QAbstractButton* button) const {
        detail::setModalDefaultButton(*outcome_, button);
    }
    // While false, Escape, a click outside and a drag leave a dismissible modal open: the
    // content is finishing something whose result the caller must get (a sale being recorded).
    void setDismissible(bool dismissible) const {
        detail::setModalDismissible(*outcome_, dismissible);
    }

private:
    std::shared_ptr<detail::ModalOutcome> outcome_;
};

}  // namespace savdix
