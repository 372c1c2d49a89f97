#pragma once

#include "core/providers/app_environment.h"
#include "core/providers/async_value.h"
#include "core/providers/notifier.h"

#include <QCoroTask>
#include <QObject>

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace savdix {

class ProviderContainer;
class ProviderElement;
class Ref;

// A named recipe for one long-lived object. Providers are declared once, as constants; the
// container builds each on first read and keeps it until something it watches changes or it
// is invalidated.
class ProviderBase {
public:
    explicit ProviderBase(const char* name) : name_(name) {}
    virtual ~ProviderBase() = default;
    ProviderBase(const ProviderBase&) = delete;
    ProviderBase& operator=(const ProviderBase&) = delete;

    const char* name() const { return name_; }

    // Builds the value; may watch other providers through ref.
    virtual std::shared_ptr<void> create(Ref& ref, ProviderElement& element) const = 0;
    // Hooks a value, built or given as an override, to its element: a notifier's changes
    // must reach watchers either way.
    virtual void adopt(const std::shared_ptr<void>& value, ProviderElement& element) const {
        (void)value;
        (void)element;
    }

private:
    const char* name_;
};

// One provider's slot in one container: its current value, what it watches, its disposal
// actions. Emits changed() when its value is dropped for a rebuild or its state is replaced.
class ProviderElement : public QObject {
    Q_OBJECT
public:
    ProviderElement(ProviderContainer& container, const ProviderBase& provider);
    ~ProviderElement() override;

    const ProviderBase& provider() const { return provider_; }
    bool isBuilt() const { return built_; }
    std::shared_ptr<void> value();  // builds on first use

    void overrideWith(std::function<std::shared_ptr<void>(Ref&)> build);
    // Follows a notifier so that its state changes reach watchers and listeners.
    void follow(Notifier* notifier);
    void addDisposer(std::function<void()> action);
    void dependOn(ProviderElement& other);

    // Runs the disposal actions, forgets the value and tells every watcher; the next read
    // builds it again.
    void invalidate();
    void dispose();  // the same, without telling anyone: the container is going away

Q_SIGNALS:
    void changed();

private:
    void build();
    void tearDown();

    ProviderContainer& container_;
    const ProviderBase& provider_;
    std::function<std::shared_ptr<void>(Ref&)> override_;
    std::shared_ptr<void> value_;
    std::shared_ptr<ProviderElement*> currentBuild_;
    std::vector<std::function<void()>> disposers_;
    std::vector<QMetaObject::Connection> connections_;
    std::vector<ProviderElement*> dependencies_;
    bool built_ = false;
    bool building_ = false;
};

// What a provider's build function sees: reads and watches of other providers, its disposal
// actions and the environment. It is a small copyable handle: a future provider's coroutine
// takes it by value and may keep reading after it suspends; a watch made after its provider
// was rebuilt or disposed is ignored.
class Ref {
public:
    Ref(ProviderContainer& container, std::shared_ptr<ProviderElement*> owner)
        : container_(&container), owner_(std::move(owner)) {}

    // The current value, without depending on it.
    template <typename P>
    typename P::Value read(const P& provider);
    // The current value; the owner is rebuilt whenever that provider changes.
    template <typename P>
    typename P::Value watch(const P& provider);

    void onDispose(std::function<void()> action);
    const AppEnvironment& env() const;
    ProviderContainer& container() { return *container_; }

private:
    ProviderContainer* container_;
    std::shared_ptr<ProviderElement*> owner_;  // points to null once the owner was rebuilt
};

class ProviderContainer {
public:
    explicit ProviderContainer(AppEnvironment environment);
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;

    const AppEnvironment& environment() const { return environment_; }

    template <typename P>
    typename P::Value read(const P& provider) {
        return std::static_pointer_cast<typename P::Value::element_type>(
            element(provider).value());
    }

    // Replaces what the provider builds, for tests; must come before its first read.
    template <typename P>
    void overrideWith(const P& provider, typename P::Value value) {
        // The provider's adopt() hooks the replacement up exactly like a built value.
        element(provider).overrideWith([value](Ref&) { return std::shared_ptr<void>(value); });
    }

    void invalidate(const ProviderBase& provider);
    bool isBuilt(const ProviderBase& provider) const;

    // Calls back whenever the provider's value is rebuilt or its state replaced, for as long
    // as context lives. Does not build the provider.
    QMetaObject::Connection listen(const ProviderBase& provider, QObject* context,
                                   std::function<void()> callback);

    ProviderElement& element(const ProviderBase& provider);

private:
    AppEnvironment environment_;
    std::unordered_map<const ProviderBase*, std::unique_ptr<ProviderElement>> elements_;
    std::vector<ProviderElement*> creationOrder_;
};

template <typename P>
typename P::Value Ref::read(const P& provider) {
    return container_->read(provider);
}

template <typename P>
typename P::Value Ref::watch(const P& provider) {
    auto value = container_->read(provider);
    if (*owner_) {
        (*owner_)->dependOn(container_->element(provider));
    }
    return value;
}

// ---- The provider kinds ------------------------------------------------------------------

// Builds one object on first read and hands out that same object afterwards.
template <typename T>
class ValueProvider : public ProviderBase {
public:
    using Value = std::shared_ptr<T>;
    using Build = std::function<Value(Ref&)>;

    ValueProvider(const char* name, Build build) : ProviderBase(name), build_(std::move(build)) {}

    std::shared_ptr<void> create(Ref& ref, ProviderElement&) const override { return build_(ref); }

private:
    Build build_;
};

// Builds a notifier (a controller or a flag). Readers get the notifier; watchers are rebuilt
// and listeners called whenever its state is replaced.
template <typename N>
class StateProvider : public ProviderBase {
public:
    using Value = std::shared_ptr<N>;
    using Build = std::function<Value(Ref&)>;

    StateProvider(const char* name, Build build) : ProviderBase(name), build_(std::move(build)) {}

    std::shared_ptr<void> create(Ref& ref, ProviderElement&) const override { return build_(ref); }
    void adopt(const std::shared_ptr<void>& value, ProviderElement& element) const override {
        element.follow(static_cast<N*>(value.get()));
    }

private:
    Build build_;
};

// A state flag: a plain value any reader may overwrite, starting from `initial`.
template <typename T>
class FlagProvider : public StateProvider<StateFlag<T>> {
public:
    FlagProvider(const char* name, T initial)
        : StateProvider<StateFlag<T>>(
              name, [initial](Ref&) { return std::make_shared<StateFlag<T>>(initial); }) {}
};

namespace detail {
template <typename T>
QCoro::Task<void> settle(std::weak_ptr<AsyncHolder<T>> target, QCoro::Task<T> task) {
    try {
        T result = co_await std::move(task);
        if (auto holder = target.lock()) {
            holder->setData(std::move(result));
        }
    } catch (const std::exception& e) {
        if (auto holder = target.lock()) {
            holder->setError(QString::fromUtf8(e.what()));
        }
    }
}
}  // namespace detail

// Runs an asynchronous computation on first read and holds loading / data / error. Reruns
// when a watched provider changes or when it is invalidated (on the next read).
template <typename T>
class FutureProvider : public ProviderBase {
public:
    using Value = std::shared_ptr<AsyncHolder<T>>;
    // Takes its Ref by value: `[](Ref ref) -> QCoro::Task<T> { ... }`.
    using Build = std::function<QCoro::Task<T>(Ref)>;

    FutureProvider(const char* name, Build build) : ProviderBase(name), build_(std::move(build)) {}

    std::shared_ptr<void> create(Ref& ref, ProviderElement& element) const override {
        (void)element;
        auto holder = std::make_shared<AsyncHolder<T>>();
        // A result that arrives after a rebuild lands in a holder nobody has any more.
        detail::settle<T>(holder, build_(ref));
        return holder;
    }
    void adopt(const std::shared_ptr<void>& value, ProviderElement& element) const override {
        element.follow(static_cast<AsyncHolder<T>*>(value.get()));
    }

private:
    Build build_;
};

// Subscribes to a stream on first read and holds its latest event as loading / data / error.
// The build function connects the source's signal to the holder; connections made with the
// holder as context end with it.
template <typename T>
class StreamProvider : public ProviderBase {
public:
    using Value = std::shared_ptr<AsyncHolder<T>>;
    using Build = std::function<void(Ref&, AsyncHolder<T>&)>;

    StreamProvider(const char* name, Build build) : ProviderBase(name), build_(std::move(build)) {}

    std::shared_ptr<void> create(Ref& ref, ProviderElement& element) const override {
        (void)element;
        auto holder = std::make_shared<AsyncHolder<T>>();
        build_(ref, *holder);
        return holder;
    }
    void adopt(const std::shared_ptr<void>& value, ProviderElement& element) const override {
        element.follow(static_cast<AsyncHolder<T>*>(value.get()));
    }

private:
    Build build_;
};

}  // namespace savdix
