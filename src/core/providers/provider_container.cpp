/*
 * Gives each provider one lazily created element per container that builds its value on first
 * read. The element records the elements it watched and the notifier it follows. On invalidation
 * it tears all of that down and emits changed(), so the elements that watch it invalidate in turn.
 * A shared cell points at the building element until teardown nulls it, so a Ref that outlives its
 * build drops late watches and disposers. The container owns the elements and disposes them newest
 * first.
 */
#include "core/providers/provider_container.h"

#include <algorithm>
#include <string>

namespace savdix {

// ---- ProviderElement ----------------------------------------------------------------------

ProviderElement::ProviderElement(ProviderContainer& container, const ProviderBase& provider)
    : container_(container), provider_(provider) {}

ProviderElement::~ProviderElement() { tearDown(); }

std::shared_ptr<void> ProviderElement::value() {
    if (!built_) {
        build();
    }
    return value_;
}

void ProviderElement::overrideWith(std::function<std::shared_ptr<void>(Ref&)> build) {
    if (built_) {
        throw std::logic_error(std::string("provider already built, cannot override: ") +
                               provider_.name());
    }
    override_ = std::move(build);
}

void ProviderElement::build() {
    // Re-entering build() means the build function read or watched this same provider before
    // returning, directly or through a chain. Without this check it would recurse forever.
    if (building_) {
        throw std::logic_error(std::string("provider depends on itself: ") + provider_.name());
    }
    building_ = true;
    // Each build gets a fresh owner cell. The Ref of this build keeps it, and tearDown nulls it so
    // that Ref stops registering anything.
    currentBuild_ = std::make_shared<ProviderElement*>(this);
    Ref ref(container_, currentBuild_);
    try {
        value_ = override_ ? override_(ref) : provider_.create(ref, *this);
        provider_.adopt(value_, *this);
    } catch (...) {
        building_ = false;
        // A failed build still undoes the watches, follows and disposers it registered so far, and
        // leaves the element unbuilt for the next read.
        tearDown();
        throw;
    }
    building_ = false;
    built_ = true;
}

void ProviderElement::follow(Notifier* notifier) {
    connections_.push_back(
        connect(notifier, &Notifier::changed, this, &ProviderElement::changed));
}

void ProviderElement::addDisposer(std::function<void()> action) {
    disposers_.push_back(std::move(action));
}

void ProviderElement::dependOn(ProviderElement& other) {
    // A provider watched twice in one build is connected once, so one change of it invalidates
    // this element once.
    if (std::find(dependencies_.begin(), dependencies_.end(), &other) != dependencies_.end()) {
        return;
    }
    dependencies_.push_back(&other);
    connections_.push_back(
        connect(&other, &ProviderElement::changed, this, &ProviderElement::invalidate));
}

void ProviderElement::tearDown() {
    if (currentBuild_) {
        *currentBuild_ = nullptr;  // late watches from an old build land nowhere
        currentBuild_.reset();
    }
    for (const auto& connection : connections_) {
        disconnect(connection);
    }
    connections_.clear();
    dependencies_.clear();
    // Newest first, like destructors.
    auto disposers = std::move(disposers_);
    disposers_.clear();
    for (auto it = disposers.rbegin(); it != disposers.rend(); ++it) {
        (*it)();
    }
    value_.reset();
    built_ = false;
}

void ProviderElement::invalidate() {
    // An unbuilt element has nothing to drop and emits nothing, so a chain of invalidations stops
    // at elements not yet built again.
    if (!built_) {
        return;
    }
    tearDown();
    // Elements that watched this one are connected to this signal through dependOn and invalidate
    // in turn; listeners receive it too.
    Q_EMIT changed();
}

void ProviderElement::dispose() { tearDown(); }

// ---- Ref ----------------------------------------------------------------------------------

void Ref::onDispose(std::function<void()> action) {
    // The cell is null once the build this Ref came from was torn down; the action is then dropped
    // without being run.
    if (*owner_) {
        (*owner_)->addDisposer(std::move(action));
    }
}

const AppEnvironment& Ref::env() const { return container_->environment(); }

// ---- ProviderContainer --------------------------------------------------------------------

ProviderContainer::ProviderContainer(AppEnvironment environment)
    : environment_(std::move(environment)) {}

ProviderContainer::~ProviderContainer() {
    // Run disposal actions newest first, while every element still exists.
    for (auto it = creationOrder_.rbegin(); it != creationOrder_.rend(); ++it) {
        (*it)->dispose();
    }
}

ProviderElement& ProviderContainer::element(const ProviderBase& provider) {
    auto it = elements_.find(&provider);
    if (it == elements_.end()) {
        // creationOrder_ keeps the order in which slots were first requested, which the destructor
        // walks backwards; the map itself has no order.
        auto created = std::make_unique<ProviderElement>(*this, provider);
        creationOrder_.push_back(created.get());
        it = elements_.emplace(&provider, std::move(created)).first;
    }
    return *it->second;
}

void ProviderContainer::invalidate(const ProviderBase& provider) {
    auto it = elements_.find(&provider);
    if (it != elements_.end()) {
        it->second->invalidate();
    }
}

bool ProviderContainer::isBuilt(const ProviderBase& provider) const {
    auto it = elements_.find(&provider);
    return it != elements_.end() && it->second->isBuilt();
}

QMetaObject::Connection ProviderContainer::listen(const ProviderBase& provider, QObject* context,
                                                  std::function<void()> callback) {
    // element() creates the slot without building its value, so a listener added before the first
    // read still hears changes once it is built.
    return QObject::connect(&element(provider), &ProviderElement::changed, context,
                            std::move(callback));
}

}  // namespace savdix
