/*
 * Tests the dialog service's sheets, dialogs and pages. Each test opens the Form below through the
 * service over a screen inside a shown 1024×768 window, then awaits the coroutine task the service
 * returns. Cases cover queued answers that skip showing anything, the result reaching the awaiting
 * task, keys and focus kept inside the top modal, dismissal by an outside click or a drag, sheet
 * placement above a keyboard inset, ending without a value when the screen is deleted, stacked
 * modals, a page's back arrow following the theme, and screenshot files. SetUp resets the look, so
 * a theme changed in one test does not carry into the next.
 */
#include "core/theme/app_colors.h"
#include "core/theme/app_theme_def.h"
#include "testkit/await.h"
#include "testkit/ui/screenshot.h"
#include "ui/kit/app_theme.h"
#include "ui/kit/dialog_service.h"
#include "ui/kit/qt_colors.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace savdix {
namespace {

// A small form as sheets and dialogs hold them: a field, "OK" (default) and "Other".
struct Form : QWidget {
    // Child widgets owned by the form through Qt parenting. Tests reach them by object name.
    QLineEdit* field;
    QPushButton* ok;
    QPushButton* other;

    explicit Form(ModalResult<QString> result) {
        auto* layout = new QVBoxLayout(this);
        field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("formField"));
        ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("formOk"));
        other = new QPushButton(QStringLiteral("Other"), this);
        other->setObjectName(QStringLiteral("formOther"));
        layout->addWidget(field);
        layout->addWidget(ok);
        layout->addWidget(other);
        // OK completes with the field's text at the moment of the click. Other always completes
        // with "other", which the tests use to close a modal that cannot be dismissed.
        connect(ok, &QPushButton::clicked, this, [this, result] { result.done(field->text()); });
        connect(other, &QPushButton::clicked, this, [result] { result.done(QStringLiteral("other")); });
        // As the default button, OK is pressed by Enter in the field.
        result.setDefaultButton(ok);
    }
};

// Named options, made not dismissible when `fixed` is true.
ModalOptions fixedIf(const QString& name, bool fixed) {
    const ModalOptions options = ModalOptions::named(name);
    return fixed ? options.notDismissible() : options;
}

class DialogServiceTest : public ::testing::Test {
public:  // the table of key cases below acts on the fixture
    DialogService dialogs;
    // The window owns screen and behind through Qt parenting, so destroying it at the end of the
    // fixture removes both.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QWidget* screen = nullptr;
    QPushButton* behind = nullptr;

    void SetUp() override {
        testkit::resetLook();
        window->resize(1024, 768);
        auto* layout = new QVBoxLayout(window.get());
        screen = new QWidget(window.get());
        behind = new QPushButton(QStringLiteral("behind"), screen);
        layout->addWidget(screen);
        window->show();
        // Waits until the offscreen window is exposed, so that activation, focus and clicks reach
        // it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
        // behind holds the focus before any modal opens, so tests can check that focus moves in
        // and comes back.
        behind->setFocus();
    }

    QCoro::Task<std::optional<QString>> openForm(ModalKind kind, ModalOptions options) {
        auto build = [](ModalResult<QString> result) { return new Form(result); };
        // Both calls take the same builder; only `kind` chooses between a sheet and a dialog.
        return kind == ModalKind::sheet ? dialogs.sheet<QString>(screen, options, build)
                                        : dialogs.dialog<QString>(screen, options, build);
    }

    // The topmost open modal over the window, or null when none is open.
    ModalOverlay* overlay() const { return DialogService::topModal(window.get()); }
    // Inside the open modal: a closed one may still be sliding away.
    template <typename W>
    W* find(const char* name) const {
        QWidget* scope = overlay() ? overlay()->panel() : window.get();
        return scope->findChild<W*>(QString::fromLatin1(name));
    }
};

TEST_F(DialogServiceTest, AQueuedAnswerReturnsAtOnceWithoutShowingAnything) {
    // Two answers for the same name are used in order: the sheet gets "queued" and the dialog gets
    // nullopt, the same value a dismissal gives.
    dialogs.queueAnswer<QString>(QStringLiteral("form"), QStringLiteral("queued"));
    dialogs.queueAnswer<QString>(QStringLiteral("form"), std::nullopt);
    for (const auto kind : {ModalKind::sheet, ModalKind::dialog}) {
        auto task = openForm(kind, ModalOptions::named(QStringLiteral("form")));
        EXPECT_EQ(overlay(), nullptr);
        // With an answer waiting, no overlay is built and the task is ready before any event runs.
        EXPECT_TRUE(task.isReady());
        const auto answer = testkit::await(std::move(task));
        if (kind == ModalKind::sheet) {
            EXPECT_EQ(answer, QStringLiteral("queued"));
        } else {
            EXPECT_EQ(answer, std::nullopt);
        }
    }
    // Answered modals still count as opened, and both queued answers are used up.
    EXPECT_EQ(dialogs.openedCount(QStringLiteral("form")), 2);
    EXPECT_EQ(dialogs.queuedAnswers(QStringLiteral("form")), 0);
}

TEST_F(DialogServiceTest, AnAnswerOfAnotherTypeIsATestMistake) {
    dialogs.queueAnswer<int>(QStringLiteral("form"), 3);
    // An int answer queued for a QString modal makes opening throw std::logic_error.
    EXPECT_THROW((void)openForm(ModalKind::sheet, ModalOptions::named(QStringLiteral("form"))), std::logic_error);
}

TEST_F(DialogServiceTest, TheContentsResultReachesTheAwaitingCoroutine) {
    auto task = openForm(ModalKind::sheet, ModalOptions::named(QStringLiteral("form")));
    ASSERT_NE(overlay(), nullptr);
    EXPECT_EQ(overlay()->panel()->objectName(), "form");
    // The focus moved into the sheet, on its first control.
    EXPECT_EQ(QApplication::focusWidget(), find<QLineEdit>("formField"));
    QTest::keyClicks(find<QLineEdit>("formField"), QStringLiteral("42"));
    QTest::mouseClick(find<QPushButton>("formOk"), Qt::LeftButton);
    EXPECT_EQ(testkit::await(std::move(task)), QStringLiteral("42"));
    // Closed: the overlay goes after its closing animation, the focus returns behind.
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_TRUE(testkit::waitUntil([&] { return window->findChild<ModalOverlay*>() == nullptr; }));
    EXPECT_EQ(QApplication::focusWidget(), behind);
}

TEST_F(DialogServiceTest, KeysEscapeEnterAndTabStayInsideTheModal) {
    struct Case {
        const char* label;
        ModalKind kind;
        bool dismissible;
        std::function<void(DialogServiceTest&)> act;
        std::optional<QString> expected;  // nullopt with stillOpen: not closed
        bool stillOpen;
    };
    const auto press = [](Qt::Key key) {
        return [key](DialogServiceTest&) { QTest::keyClick(QApplication::focusWidget(), key); };
    };
    // Each case opens the form, acts, processes events and checks whether it is still open. A case
    // left open is closed with Other, so the next case starts with no modal.
    const Case cases[] = {
        {"escape closes a sheet", ModalKind::sheet, true, press(Qt::Key_Escape), std::nullopt, false},
        {"escape closes a dialog", ModalKind::dialog, true, press(Qt::Key_Escape), std::nullopt, false},
        {"escape leaves a fixed dialog", ModalKind::dialog, false, press(Qt::Key_Escape), std::nullopt, true},
        {"enter in the field presses the default button", ModalKind::dialog, false,
         [](DialogServiceTest& t) {
             QTest::keyClicks(t.find<QLineEdit>("formField"), QStringLiteral("7"));
             QTest::keyClick(t.find<QLineEdit>("formField"), Qt::Key_Return);
         },
         QStringLiteral("7"), false},
        {"tab twice and enter presses the focused button", ModalKind::sheet, true,
         [](DialogServiceTest&) {
             // From the field, two Tabs pass OK and reach Other. Keypad Enter then presses the
             // focused button, not the default OK.
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
             EXPECT_EQ(QApplication::focusWidget()->objectName(), "formOther");
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
         },
         QStringLiteral("other"), false},
        {"tab cycles inside and never reaches the screen behind", ModalKind::dialog, false,
         [](DialogServiceTest& t) {
             // With the form's three controls as stops, seven Tabs from the field go OK, Other,
             // field, OK, Other, field, OK. Backtab from OK lands back on the field.
             for (int i = 0; i < 7; ++i) {
                 QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                 EXPECT_TRUE(t.overlay()->panel()->isAncestorOf(QApplication::focusWidget())) << i;
             }
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
             EXPECT_EQ(QApplication::focusWidget()->objectName(), "formField");
         },
         std::nullopt, true},
        {"the focus taken from behind comes back", ModalKind::sheet, false,
         [](DialogServiceTest& t) {
             // Focus forced onto the button behind is taken back: the service returns it to the
             // first control.
             t.behind->setFocus();
             EXPECT_TRUE(testkit::waitUntil([&] { return QApplication::focusWidget() != t.behind; }));
             EXPECT_EQ(QApplication::focusWidget()->objectName(), "formField");
         },
         std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto task = openForm(c.kind, fixedIf(QStringLiteral("form"), !c.dismissible));
        ASSERT_NE(overlay(), nullptr);
        c.act(*this);
        // Lets the events the action queued, such as a close or a focus change, run before the
        // check.
        QApplication::processEvents();
        EXPECT_EQ(overlay() != nullptr, c.stillOpen);
        if (c.stillOpen) {
            EXPECT_FALSE(task.isReady());
            // Reached through the panel directly, then clicked without a mouse event.
            overlay()->panel()->findChild<QPushButton*>(QStringLiteral("formOther"))->click();
            EXPECT_EQ(testkit::await(std::move(task)), QStringLiteral("other"));
        } else {
            EXPECT_EQ(testkit::await(std::move(task)), c.expected);
        }
        EXPECT_EQ(overlay(), nullptr);
    }
}

TEST_F(DialogServiceTest, AClickOutsideClosesOnlyWhatMayBeDismissed) {
    for (const bool dismissible : {true, false}) {
        auto task = openForm(ModalKind::sheet, fixedIf(QStringLiteral("form"), !dismissible));
        ModalOverlay* shown = overlay();
        // The sheet is 640 wide and centred in 1024, so it starts at x 192. The point (10, 10) is
        // therefore on the backdrop.
        QTest::mouseClick(shown, Qt::LeftButton, {}, QPoint(10, 10));
        // A click on the panel itself never dismisses.
        QTest::mouseClick(shown->panel(), Qt::LeftButton, {}, QPoint(shown->panel()->width() / 2, 40));
        // The dismissible sheet closed on the first click. The fixed one ignored both clicks, and
        // OK below ends it with the field's empty text, so only the fixed case has a value.
        EXPECT_EQ(task.isReady() || overlay() == nullptr, dismissible) << dismissible;
        if (!dismissible) {
            shown->panel()->findChild<QPushButton*>(QStringLiteral("formOk"))->click();
        }
        const auto answer = testkit::await(std::move(task));
        EXPECT_EQ(answer.has_value(), !dismissible);
    }
}

TEST_F(DialogServiceTest, ASheetSitsOnTheBottomEdgeAndRisesAboveTheKeyboard) {
    auto task = openForm(ModalKind::sheet, ModalOptions::named(QStringLiteral("form")));
    ModalOverlay* shown = overlay();
    const QRect place = shown->panelRect();
    // QRect::bottom is the last row, one less than the edge, so with the window 768 high the panel
    // ends at row 767.
    EXPECT_EQ(place.bottom() + 1, window->height());
    EXPECT_EQ(place.width(), 640);
    EXPECT_EQ(place.center().x(), window->rect().center().x());
    EXPECT_EQ(shown->geometry(), window->rect());

    dialogs.setKeyboardInset(260);
    // An inset of 260 lifts the panel's edge to 768 - 260 = 508.
    EXPECT_EQ(shown->panelRect().bottom() + 1, window->height() - 260);
    // A narrow window: the sheet takes its whole width.
    window->resize(500, 700);
    QApplication::processEvents();
    // 500 is narrower than the usual 640, so the sheet spans the whole window.
    EXPECT_EQ(shown->panelRect().width(), 500);
    EXPECT_EQ(shown->geometry(), window->rect());
    dialogs.setKeyboardInset(0);

    // Dragged down by its handle past a third of its height: dismissed.
    QWidget* panel = shown->panel();
    // Saving a screenshot applies the first standard look, emerald in uz, before grabbing the
    // window.
    testkit::saveScreenshot(window.get(), testkit::standardLooks().front(), QStringLiteral("kit-sheet"),
                            testkit::Shot::window);
    const QPoint handle(panel->width() / 2, 12);
    QTest::mousePress(panel, Qt::LeftButton, {}, handle);
    // A hand-built move with the left button held carries the pointer from the handle down by the
    // panel's whole height, well past a third of it.
    QMouseEvent move(QEvent::MouseMove, QPointF(handle) + QPointF(0, panel->height()),
                     panel->mapToGlobal(QPointF(handle) + QPointF(0, panel->height())), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &move);
    QTest::mouseRelease(panel, Qt::LeftButton, {}, handle + QPoint(0, panel->height()));
    EXPECT_EQ(testkit::await(std::move(task)), std::nullopt);
}

TEST_F(DialogServiceTest, AModalWhoseScreenGoesAwayEndsWithoutAValue) {
    auto task = openForm(ModalKind::dialog, ModalOptions::named(QStringLiteral("form")).notDismissible());
    ASSERT_NE(overlay(), nullptr);
    // Deleting the screen the dialog was opened over ends the task with nullopt. The member is
    // nulled so nothing uses the deleted widget.
    delete screen;
    screen = nullptr;
    EXPECT_EQ(testkit::await(std::move(task)), std::nullopt);
}

TEST_F(DialogServiceTest, ADialogOverASheetTakesTheKeysAndGivesThemBack) {
    auto sheet = openForm(ModalKind::sheet, ModalOptions::named(QStringLiteral("sheet")));
    ModalOverlay* lower = overlay();
    auto dialog = openForm(ModalKind::dialog, ModalOptions::named(QStringLiteral("dialog")));
    // The dialog stacks over the sheet and becomes the top modal, so Escape goes to it first.
    ASSERT_NE(overlay(), lower);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(testkit::await(std::move(dialog)), std::nullopt);
    EXPECT_EQ(overlay(), lower);
    // Once the dialog closes, focus goes back into the sheet below, not to the screen behind.
    EXPECT_TRUE(lower->panel()->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(testkit::await(std::move(sheet)), std::nullopt);
    // opened() lists names in the order the modals were opened.
    EXPECT_EQ(dialogs.opened(), QStringList({"sheet", "dialog"}));
}

// The settings page changes the theme while it is open; its back arrow must not stay in the
// old ink (dark on a dark bar, it would all but vanish).
TEST_F(DialogServiceTest, APageRepaintsItsBackArrowWhenTheThemeChanges) {
    // A page is opened like the others, with its own builder call, and its overlay carries a
    // pageBack tool button.
    auto page = dialogs.page<QString>(screen, ModalOptions::named(QStringLiteral("page")),
                                      [](ModalResult<QString> result) { return new Form(result); });
    ASSERT_NE(overlay(), nullptr);
    auto* back = overlay()->findChild<QToolButton*>(QStringLiteral("pageBack"));
    ASSERT_NE(back, nullptr);
    // The arrow's darkest pixel is its stroke.
    auto strokeOf = [back] {
        // Renders the icon at 24×24 and keeps the colour of the most opaque pixel. Anti-aliased
        // edges are less opaque, so the stroke wins.
        const QImage icon = back->icon().pixmap(24, 24).toImage();
        QColor stroke;
        int mostOpaque = 0;
        for (int y = 0; y < icon.height(); ++y) {
            for (int x = 0; x < icon.width(); ++x) {
                const QColor c = icon.pixelColor(x, y);
                if (c.alpha() > mostOpaque) {
                    mostOpaque = c.alpha();
                    stroke = c;
                }
            }
        }
        return stroke.rgb();
    };
    // The ink of the look SetUp reset to.
    const QRgb lightInk = qColor(AppColors::current().ink).rgb();
    EXPECT_EQ(strokeOf(), lightInk);
    testkit::applyLook({QStringLiteral("dark_blue"), QStringLiteral("uz")});
    QApplication::processEvents();
    // If both themes shared an ink, the next check would prove nothing, so the test stops here.
    ASSERT_NE(qColor(AppColors::current().ink).rgb(), lightInk);
    EXPECT_EQ(strokeOf(), qColor(AppColors::current().ink).rgb());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(testkit::await(std::move(page)), std::nullopt);
}

TEST_F(DialogServiceTest, ScreenshotsGoToTheLooksFolderAtTheWidgetsSize) {
    auto task = openForm(ModalKind::dialog, ModalOptions::named(QStringLiteral("form")).withTitle(QStringLiteral("Title")));
    const testkit::Look look{QStringLiteral("dark_blue"), QStringLiteral("ru")};
    // Applies dark_blue in ru before grabbing, so the file goes to the dark_blue-ru folder under
    // the screens root.
    const QString path = testkit::saveScreenshot(window.get(), look, QStringLiteral("kit-dialog"),
                                                 testkit::Shot::window);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(path.endsWith(QStringLiteral("screens/dark_blue-ru/kit-dialog.png"))) << path.toStdString();
    const QImage image(path);
    // Shot::window grabs the whole window, so the image has the window's size.
    EXPECT_EQ(image.size(), window->size());
    // Dark theme under a dimmed backdrop: the corner is dark, the dialog's middle is its surface.
    EXPECT_LT(qGray(image.pixel(2, 2)), 40);
    const QPoint middle = overlay()->panel()->geometry().center();
    // Eight rows below the panel's top, at its centre column, the pixel has to be the dark theme's
    // surface colour.
    EXPECT_EQ(image.pixelColor(middle.x(), overlay()->panel()->geometry().top() + 8).rgb(),
              QColor::fromRgba(AppColors::forTheme(themeById(QStringLiteral("dark_blue"))).surface).rgb());
    // Puts back the default look before the dialog is closed with Other.
    testkit::resetLook();
    overlay()->panel()->findChild<QPushButton*>(QStringLiteral("formOther"))->click();
    EXPECT_EQ(testkit::await(std::move(task)), QStringLiteral("other"));
}

}  // namespace
}  // namespace savdix
