#pragma once
// The selling screen with its cart panel, and the handles the cart's tests reach for: the tiles,
// the open modal, keys sent to whatever holds the focus.

#include "core/pos/park_repository.h"
#include "pos_screen_fixture.h"
#include "ui/kit/brand_button.h"
#include "ui/kit/dialog_service.h"
#include "ui/kit/modal_overlay.h"
#include "ui/pos/cart/cart_line_tile.h"
#include "ui/pos/cart/cart_panel.h"

#include <SQLiteCpp/Statement.h>

#include <QLabel>
#include <QToolButton>

#include <algorithm>
#include <string>

namespace savdix::testkit {

class CartTest : public PosScreenTest {
protected:

    DialogService& dialogs() const { return *container->read(dialogServiceProvider); }
    ModalOverlay* modal() const { return DialogService::topModal(window.get()); }
    // The top modal once it is the one named so, or null.
    ModalOverlay* waitForModal(const QString& name) const {
        const bool open = waitUntil([&] { return modal() && modal()->panel()->objectName() == name; });
        return open ? modal() : nullptr;
    }
    bool waitForNoModal() const {
        return waitUntil([&] { return modal() == nullptr; });
    }

    template <typename W = QWidget>
    W* find(const QString& name) const {
        return window->findChild<W*>(name);
    }
    QString textOf(const QString& name) const {
        auto* label = find<QLabel>(name);
        return label ? label->text() : QString();
    }
    QString chipText() const { return find<QToolButton>(QStringLiteral("heldChip"))->text(); }

    CartLineTile* tileOf(const QString& productId) const {
        for (CartLineTile* tile : window->findChildren<CartLineTile*>()) {
            if (tile->isVisible() && tile->line().product.id == productId) {
                return tile;
            }
        }
        return nullptr;
    }
    void click(QWidget* widget) const {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton);
        QApplication::processEvents();
    }
    // A key to whatever holds the focus, as a keyboard sends it.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(static_cast<QWidget*>(nullptr), key, modifiers);
        QApplication::processEvents();
    }
    static void typeKeys(const QString& text) {
        for (const QChar c : text) {
            QTest::keyClick(static_cast<QWidget*>(nullptr), c.toLatin1());
        }
        QApplication::processEvents();
    }

    // Scans a product in by its barcode, as the scanner does, and waits for the line.
    void scan(const QString& barcode, const QString& productId, double expected) {
        ASSERT_TRUE(waitUntil([&] { return field()->hasFocus(); }));
        typeLikeScanner(barcode, true);
        ASSERT_TRUE(waitUntil([&] { return quantityOf(productId) == expected; })) << productId.toStdString();
    }

    // One number the query reads from the database (-1 for no row or NULL).
    double number(const std::string& sql) const {
        return await(container->read(dbProvider)->run([sql](SQLite::Database& connection) {
            SQLite::Statement query(connection, sql);
            return query.executeStep() && !query.getColumn(0).isNull() ? query.getColumn(0).getDouble() : -1.0;
        }));
    }

    std::vector<ParkedCart> held() const {
        return await(container->read(parkRepoProvider)->all(QStringLiteral("u1")));
    }

};

}  // namespace savdix::testkit
