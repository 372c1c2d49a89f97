#pragma once

#include "ui/kit/modal_overlay.h"
#include "ui/kit/modal_result.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include <any>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

class QWidget;

namespace savdix {

// The one way every dialog and sheet of the program is opened. Each opens inside the window of
// its context widget (no second window, no nested event loop) and returns a Task with the
// content's result: the value given to ModalResult::done, or nothing when it was dismissed
// (Escape, a click outside, dragged down) or its context widget went away.
//
//   const auto options = ModalOptions::named(QStringLiteral("terminalDialog")).notDismissible();
//   auto build = [&](ModalResult<int> result) { return new TerminalList(terminals, result); };
//   std::optional<int> chosen = co_await dialogs.dialog<int>(this, options, build);
//
// The content widget is built at once by `build` and belongs to the modal. Pass `options` and
// `build` as named locals: GCC 12 mishandles temporaries inside a co_await expression.
//
// Tests queue answers by name before the click that opens the modal; such a modal is never
// shown, and opened() still records it.
class DialogService : public QObject {
    Q_OBJECT
public:
    DialogService() = default;

    template <typename T, typename Build>
    QCoro::Task<std::optional<T>> sheet(QWidget* context, const ModalOptions& options, Build&& build) {
        return open<T>(ModalKind::sheet, context, options, build);
    }
    // A page over the whole window (settings opened from a screen).
    template <typename T, typename Build>
    QCoro::Task<std::optional<T>> page(QWidget* context, const ModalOptions& options, Build&& build) {
        return open<T>(ModalKind::page, context, options, build);
    }
    template <typename T, typename Build>
    QCoro::Task<std::optional<T>> dialog(QWidget* context, const ModalOptions& options, Build&& build) {
        return open<T>(ModalKind::dialog, context, options, build);
    }

    // The next modal named `name` answers this at once without being shown (nothing: as if
    // dismissed). Answers for one name are used in the order they were queued.
    template <typename T>
    void queueAnswer(const QString& name, std::optional<T> answer) {
        queued_[name].push_back(std::any(std::move(answer)));
    }
    int queuedAnswers(const QString& name) const;

    // Every modal asked for, in order, whether shown or answered from the queue.
    const QStringList& opened() const { return opened_; }
    int openedCount(const QString& name) const { return static_cast<int>(opened_.count(name)); }

    // The on-screen keyboard reports its height here; open sheets rise above it.
    void setKeyboardInset(int height);
    int keyboardInset() const { return keyboardInset_; }

    // Whether a modal is open in the window of `widget` (screens that move the focus on their
    // own leave it alone then).
    static bool hasOpenModal(const QWidget* widget);
    // The top-most open modal of the window of `widget`, or null.
    static ModalOverlay* topModal(const QWidget* widget);

Q_SIGNALS:
    void keyboardInsetChanged(int height);
    // A modal was shown (not emitted for queued answers).
    void modalShown(const QString& name, savdix::ModalOverlay* overlay);

private:
    using Builder = std::function<QWidget*(std::shared_ptr<detail::ModalOutcome>)>;

    template <typename T, typename Build>
    QCoro::Task<std::optional<T>> open(ModalKind kind, QWidget* context, const ModalOptions& options,
                                       Build& build) {
        std::optional<std::any> queued;
        if (auto answer = takeQueued(options.name)) {
            auto* typed = std::any_cast<std::optional<T>>(&*answer);
            if (!typed) {
                throw std::logic_error("queued answer of another type for " + options.name.toStdString());
            }
            queued.emplace(*typed ? std::any(**typed) : std::any());
        }
        const Builder builder = [&build](std::shared_ptr<detail::ModalOutcome> outcome) -> QWidget* {
            return build(ModalResult<T>(std::move(outcome)));
        };
        return awaitOutcome<T>(start(kind, context, options, std::move(queued), builder));
    }

    template <typename T>
    static QCoro::Task<std::optional<T>> awaitOutcome(std::shared_ptr<detail::ModalOutcome> outcome) {
        detail::ModalOutcomeAwaiter awaiter{outcome};
        std::any value = co_await awaiter;
        if (!value.has_value()) {
            co_return std::nullopt;
        }
        co_return std::optional<T>(std::any_cast<T>(std::move(value)));
    }

    std::optional<std::any> takeQueued(const QString& name);
    std::shared_ptr<detail::ModalOutcome> start(ModalKind kind, QWidget* context,
                                                const ModalOptions& options,
                                                std::optional<std::any> queued,
                                                const Builder& build);

    std::map<QString, std::deque<std::any>> queued_;
    QStringList opened_;
    int keyboardInset_ = 0;
};

}  // namespace savdix
