#pragma once

#include "ui/kit/retranslatable.h"

#include <QAbstractButton>

namespace savdix {

class ProviderContainer;

// How much of the outbox still waits: "Synced" in the brand colour, or "<n> pending" in amber.
// Clicking it opens the sync sheet.
class SyncPill : public QAbstractButton, public Retranslatable {
    Q_OBJECT
public:
    static constexpr unsigned amberInk = 0xFFB45309;
    static constexpr unsigned amberBackground = 0xFFFEF3C7;

    explicit SyncPill(ProviderContainer& container, QWidget* parent = nullptr);

    int pending() const { return pending_; }
    void retranslate() override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    ProviderContainer& container_;
    int pending_ = 0;
};

}  // namespace savdix
