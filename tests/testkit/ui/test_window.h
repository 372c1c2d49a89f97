#pragma once

#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace savdix::testkit {

// The window a screen test puts its screen in and opens sheets over: named "window", a column
// without margins, at the smaller till size (1024×768). Not shown yet.
inline std::unique_ptr<QWidget> makeTestWindow() {
    auto window = std::make_unique<QWidget>();
    window->setObjectName(QStringLiteral("window"));
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    window->resize(1024, 768);
    return window;
}

}  // namespace savdix::testkit
