#pragma once

#include <QObject>

#include <concepts>
#include <utility>

namespace savdix {

// Something with a current state that others watch: emits changed() after the state was
// replaced. Controllers derive from StateNotifier; the provider container follows the signal.
class Notifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void changed();
};

// Holds one state value and replaces it whole. Assigning an equal value notifies nobody.
template <typename S>
class StateNotifier : public Notifier {
public:
    using State = S;

    explicit StateNotifier(S initial = S{}) : state_(std::move(initial)) {}

    const S& state() const { return state_; }

protected:
    void setState(S next) {
        if constexpr (std::equality_comparable<S>) {
            if (next == state_) {
                return;
            }
        }
        state_ = std::move(next);
        Q_EMIT changed();
    }

private:
    S state_;
};

// A state holder whose state is a single plain value (a flag, a counter) that any reader may
// overwrite.
template <typename T>
class StateFlag : public StateNotifier<T> {
public:
    using StateNotifier<T>::StateNotifier;
    void set(T value) { this->setState(std::move(value)); }
};

}  // namespace savdix
