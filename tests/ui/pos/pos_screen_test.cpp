// The selling screen's layout, its searches and the focus keeper.
#include "pos_screen_fixture.h"

#include "core/catalog/catalog_providers.h"
#include "core/catalog/live_search.h"
#include "ui/kit/dialog_service.h"
#include "ui/kit/modal_result.h"

#include <QFrame>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <QCoroSignal>

namespace savdix {
namespace {

using testkit::PosScreenTest;
using testkit::waitUntil;

TEST_F(PosScreenTest, SideBySideOnlyAboveSevenHundredTwenty) {
    struct Case {
        int width;
        bool sideBySide;
    };
    for (const Case c : {Case{720, false}, Case{721, true}, Case{1920, true}, Case{700, false}}) {
        SCOPED_TRACE(c.width);
        if (!window) {
            show({c.width, 800});
        }
        window->resize(c.width, 800);
        QApplication::processEvents();
        EXPECT_EQ(screen->sideBySide(), c.sideBySide);
        const QRect products = window->findChild<QWidget*>(QStringLiteral("productArea"))->geometry();
        const QRect cartRegion = screen->cartRegion()->geometry();
        if (c.sideBySide) {
            EXPECT_EQ(products.top(), cartRegion.top());
            EXPECT_EQ(cartRegion.height(), 800);
            // 3 : 2 with the one-unit line between them.
            EXPECT_NEAR(products.width() * 2.0 / 3.0, cartRegion.width(), 2);
            EXPECT_EQ(products.width() + 1 + cartRegion.width(), c.width);
        } else {
            EXPECT_EQ(cartRegion.height(), PosScreen::stackedCartHeight);
            EXPECT_EQ(cartRegion.width(), c.width);
            EXPECT_EQ(products.bottom() + 1, cartRegion.top());
        }
        EXPECT_EQ(screen->cartRegion()->objectName(), QStringLiteral("cartPanel"));
    }
}

// A search source whose answer for one text arrives only when the test says so, after the
// answers for later texts: the slow, stale side of a race.
class HeldSearch : public LiveSearch {
public:
    HeldSearch(std::shared_ptr<AppDatabase> db, std::shared_ptr<ProductRepository> repo)
        : LiveSearch(std::move(db), nullptr), repo_(std::move(repo)) {}

    // Answers every request, as a source that never drops a stale one would.
    QCoro::Task<std::optional<std::vector<Product>>> query(std::optional<QString> categoryId,
                                                           QString stockFilter, QString text) override {
        const std::shared_ptr<ProductRepository> repo = repo_;
        std::optional<std::vector<Product>> answer =
            co_await repo->query(categoryId, stockFilter, text);
        if (text == held) {
            ++heldCount;
            co_await qCoro(&release, &QTimer::timeout);
        }
        co_return answer;
    }
    void supersede() override {}

    QString held;
    int heldCount = 0;
    QTimer release;

private:
    std::shared_ptr<ProductRepository> repo_;
};

TEST_F(PosScreenTest, ASlowSearchForAnEarlierTextDoesNotReplaceTheNewerList) {
    auto search = std::make_shared<HeldSearch>(container->read(dbProvider),
                                               container->read(productRepoProvider));
    search->held = QStringLiteral("s");
    search->release.setSingleShot(true);
    container->overrideWith(liveSearchProvider, std::shared_ptr<LiveSearch>(search));
    show();

    QTest::keyClicks(field(), QStringLiteral("s"));
    ASSERT_TRUE(waitUntil([&] { return search->heldCount == 1; }));
    QTest::keyClicks(field(), QStringLiteral("ut"));
    ASSERT_TRUE(waitUntil([&] { return screen->products().size() == 2; }));  // Sut, Sutli shokolad

    search->release.start(0);
    QTest::qWait(100);
    ASSERT_TRUE(search->heldCount == 1);
    ASSERT_EQ(screen->products().size(), 2u);
    EXPECT_EQ(screen->products().front().id, QStringLiteral("milk"));
}

TEST_F(PosScreenTest, FocusComesBackUnlessAModalOrAnotherFieldHasIt) {
    show();
    auto* button = new QPushButton(QStringLiteral("x"), screen);
    auto* note = new QLineEdit(screen);
    button->show();
    note->show();

    button->setFocus();
    EXPECT_FALSE(field()->hasFocus());
    QTest::qWait(PosScreen::focusReturnMs + 60);
    EXPECT_TRUE(field()->hasFocus());

    note->setFocus();
    QTest::qWait(PosScreen::focusReturnMs + 60);
    EXPECT_TRUE(note->hasFocus());

    // A sheet over the screen keeps the focus for itself.
    const auto dialogs = container->read(dialogServiceProvider);
    ModalOptions options = ModalOptions::named(QStringLiteral("testSheet"));
    auto build = [](ModalResult<ModalClosed>) {
        auto* content = new QLineEdit;
        content->setObjectName(QStringLiteral("sheetField"));
        return content;
    };
    field()->setFocus();
    auto sheet = dialogs->sheet<ModalClosed>(screen, options, build);
    QTest::qWait(PosScreen::focusReturnMs + 60);
    EXPECT_FALSE(field()->hasFocus());
    button->setFocus();
    QTest::qWait(PosScreen::focusReturnMs + 60);
    EXPECT_FALSE(field()->hasFocus());
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Escape);
    testkit::await(std::move(sheet));
}

}  // namespace
}  // namespace savdix
