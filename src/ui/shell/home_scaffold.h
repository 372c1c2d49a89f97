#pragma once

#include <QWidget>

namespace savdix {

class ProviderContainer;

// The screen that the signed-in frame: navigation, sync status and the selling pages.
class HomeScaffold : public QWidget {
    Q_OBJECT
public:
    explicit HomeScaffold(ProviderContainer& container, QWidget* parent = nullptr);

private:
    ProviderContainer& container_;
};

}  // namespace savdix
