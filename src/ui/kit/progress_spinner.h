#pragma once

#include <QColor>
#include <QWidget>

class QTimer;

namespace savdix {

// A small turning arc for "busy" inside buttons and rows; it turns only while shown.
class ProgressSpinner : public QWidget {
    Q_OBJECT
public:
    explicit ProgressSpinner(int size, qreal stroke, QWidget* parent = nullptr);

    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    qreal stroke_;
    QColor color_ = Qt::white;
    int angle_ = 0;
    QTimer* timer_ = nullptr;
};

}  // namespace savdix
