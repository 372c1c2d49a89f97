#pragma once

#include "core/providers/notifier.h"

#include <QString>

#include <optional>
#include <utility>

namespace savdix {

// The outcome of an asynchronous computation as a screen shows it: still loading, a value, or
// an error text.
template <typename T>
struct AsyncValue {
    enum class Kind { Loading, Data, Error };

    Kind kind = Kind::Loading;
    std::optional<T> value;
    QString error;

    static AsyncValue loading() { return {}; }
    static AsyncValue data(T v) { return {Kind::Data, std::move(v), {}}; }
    static AsyncValue failure(QString message) { return {Kind::Error, std::nullopt, std::move(message)}; }

    bool isLoading() const { return kind == Kind::Loading; }
    bool hasValue() const { return kind == Kind::Data; }
    bool hasError() const { return kind == Kind::Error; }
};

// The holder behind future and stream providers: its state is the latest AsyncValue.
template <typename T>
class AsyncHolder : public Notifier {
public:
    const AsyncValue<T>& state() const { return state_; }

    void setData(T value) {
        state_ = AsyncValue<T>::data(std::move(value));
        Q_EMIT changed();
    }
    void setError(QString message) {
        state_ = AsyncValue<T>::failure(std::move(message));
        Q_EMIT changed();
    }

private:
    AsyncValue<T> state_;
};

}  // namespace savdix
