#pragma once

#include <QCoroTask>
#include <QString>

#include <cassert>
#include <exception>
#include <optional>
#include <utility>

namespace savdix {

// Why a controller operation did not do what it was asked.
struct Failure {
    enum class Kind {
        // Nothing was done and there is nothing to tell the cashier: nobody signed in, the same
        // operation already running (a double click), or a newer operation took its place.
        ignored,
        // Refused by a rule before anything was written; `key` is the text key of the reason
        // (`select_customer_first`, ...) and `text` its translation.
        refused,
        // The operation ran and failed; `text` is what the cashier reads, `cause` the original
        // exception for whoever wants its type.
        error,
    };

    Kind kind = Kind::error;
    QString key;
    QString text;
    std::exception_ptr cause;

    static Failure ignored() { return Failure{Kind::ignored, {}, {}, nullptr}; }
    static Failure refused(QString key, QString text) {
        return Failure{Kind::refused, std::move(key), std::move(text), nullptr};
    }
    static Failure error(QString text, std::exception_ptr cause = nullptr) {
        return Failure{Kind::error, {}, std::move(text), std::move(cause)};
    }
    // The plain text of any exception: its what() (or "Unknown error").
    static Failure of(const std::exception_ptr& cause);

    bool isIgnored() const { return kind == Kind::ignored; }
    bool isRefused() const { return kind == Kind::refused; }
    bool isError() const { return kind == Kind::error; }
};

// What every controller operation that a screen calls completes with: the value, or the
// failure. Controllers never throw at a screen; a screen shows `failure().text` (nothing for
// an ignored failure) and redraws from the controller's state either way.
template <typename T>
class Outcome {
public:
    static Outcome success(T value) { return Outcome(std::move(value)); }
    static Outcome failed(Failure failure) { return Outcome(std::move(failure)); }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }

    const T& value() const {
        assert(ok());
        return *value_;
    }
    T& value() {
        assert(ok());
        return *value_;
    }
    // A failure of kind `error` with an empty text when the outcome is a success.
    const Failure& failure() const { return failure_; }

private:
    explicit Outcome(T value) : value_(std::move(value)) {}
    explicit Outcome(Failure failure) : failure_(std::move(failure)) {}

    std::optional<T> value_;
    Failure failure_;
};

template <>
class Outcome<void> {
public:
    static Outcome success() { return Outcome(std::nullopt); }
    static Outcome failed(Failure failure) { return Outcome(std::move(failure)); }

    bool ok() const { return !failure_.has_value(); }
    explicit operator bool() const { return ok(); }
    const Failure& failure() const {
        static const Failure none;
        return failure_ ? *failure_ : none;
    }

private:
    explicit Outcome(std::optional<Failure> failure) : failure_(std::move(failure)) {}

    std::optional<Failure> failure_;
};

// Awaits a task that may throw and hands back its outcome instead: a controller's way of
// passing a repository's or store's failure on to a screen.
QCoro::Task<Outcome<void>> attempt(QCoro::Task<void> task);

}  // namespace savdix
