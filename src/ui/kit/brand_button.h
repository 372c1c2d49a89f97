#pragma once

#include <QAbstractButton>

#include <functional>

class QGraphicsDropShadowEffect;
class QTimer;

namespace savdix {

// The large primary action button: a brand gradient with a soft brand shadow, an icon and a
// label, or a white spinner while loading. It is active only with an action and while not
// loading; otherwise it is drawn at half opacity and ignores clicks and keys.
class BrandButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int buttonHeight = 56;

    explicit BrandButton(const QString& label, QWidget* parent = nullptr);

    // An empty action leaves the button inactive.
    void setAction(std::function<void()> action);
    void setLoading(bool loading);
    bool isLoading() const { return loading_; }
    bool isActive() const { return static_cast<bool>(action_) && !loading_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    std::function<void()> action_;
    bool loading_ = false;
    int spinnerAngle_ = 0;
    QTimer* spinner_ = nullptr;
    QGraphicsDropShadowEffect* shadow_ = nullptr;
};

}  // namespace savdix
