/*
 * Tests the update prompts against a ScriptedServer offering a signed installer: the start-up
 * check, the manual check with its dialog and progress, and a download that breaks off. The
 * fixture gives the environment the public half of a test key pair and the server's base URL
 * before the container is built. offer() then registers the version, installer and signature
 * routes, signing the given content separately from the installer reply. Dialog answers are either
 * queued on the dialog service or given by clicking the shown dialog, and the results are read
 * from dialog open counts, snacks and the launcher the environment records.
 */
#include "core/net/api_client.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme_def.h"
#include "core/update/update_texts.h"
#include "testkit/await.h"
#include "testkit/scripted_server.h"
#include "testkit/signing_keys.h"
#include "testkit/test_environment.h"
#include "testkit/ui/snacks.h"
#include "ui/kit/app_snack.h"
#include "ui/kit/app_theme.h"
#include "ui/kit/dialog_providers.h"
#include "ui/update/update_prompts.h"
#include "ui/update/widget_update_ui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTest>


namespace savdix {
namespace {

using testkit::await;
using testkit::ScriptedReply;
using testkit::ScriptedServer;
using testkit::waitUntil;

using testkit::shownSnack;

class UpdatePromptsTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppColors::apply(themeById(QStringLiteral("emerald")));
        AppTheme::apply(*qApp);
        // The key must be set before makeContainer so that signatures made with keys.sign verify
        // in the update flow.
        env.updatePublicKey = keys.publicHex();
        env.store->put(QString::fromLatin1(ApiClient::baseUrlKey), server.url("/api/v1"));
        container = env.makeContainer();
        window = std::make_unique<QWidget>();
        window->resize(1024, 768);
        window->show();
        // ASSERT works in SetUp because it returns void; a window that is never exposed stops the
        // test here.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        dialogs = container->read(dialogServiceProvider);
    }
    void TearDown() override { qApp->setStyleSheet(QString()); }

    // The signature is computed over content, not over the installer reply, so a test can send a
    // body that differs from what was signed.
    void offer(const QByteArray& content, ScriptedReply installer) {
        server.on("GET", "/api/v1/app/version",
                  ScriptedReply::json({{"version", "1.3.0"},
                                       {"url", server.url("/files/setup.exe").toStdString()}}));
        server.on("GET", "/files/setup.exe", std::move(installer));
        server.on("GET", "/files/setup.exe.sig",
                  ScriptedReply::text(keys.sign(content).toStdString(), 200, "application/octet-stream"));
    }
    QWidget* progressContent() const {
        return window->findChild<QWidget*>(QStringLiteral("updateProgressContent"));
    }

    testkit::SigningKeys keys;
    ScriptedServer server;
    testkit::TestEnvironment env;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    std::shared_ptr<DialogService> dialogs;
};

TEST_F(UpdatePromptsTest, AStartUpDialogDeclinedOnceIsNotShownAfterUnlocking) {
    offer("x", ScriptedReply::text("x"));
    const QString name = QString::fromLatin1(WidgetUpdateUi::updateDialogName);
    // The queued answer declines the update dialog without any click.
    dialogs->queueAnswer<bool>(name, false);
    auto* firstFrame = new QWidget(window.get());
    await(runStartupUpdateCheck(firstFrame, *container));
    EXPECT_EQ(dialogs->openedCount(name), 1);

    delete firstFrame;  // locked
    auto* secondFrame = new QWidget(window.get());  // unlocked: a new home frame
    await(runStartupUpdateCheck(secondFrame, *container));
    // The count stays at 1 after a new frame, so the decline made in the first check still holds
    // within this container and no dialog or download follows.
    EXPECT_EQ(dialogs->openedCount(name), 1);
    EXPECT_EQ(dialogs->openedCount(QString::fromLatin1(WidgetUpdateUi::progressDialogName)), 0);
}

TEST_F(UpdatePromptsTest, TheDialogNamesTheNewVersionAndUpdatingShowsProgressUntilTheProgramEnds) {
    // 600,000 bytes, large enough for the progress to be shown.
    const QByteArray content(600'000, 'i');
    offer(content, ScriptedReply::text(content.toStdString(), 200, "application/octet-stream"));
    auto* settings = new QWidget(window.get());
    // The check is not awaited here, because it only finishes after the shown dialog has been
    // answered with a click.
    auto checking = runManualUpdateCheck(settings, *container);

    QWidget* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        dialog = window->findChild<QWidget*>(QStringLiteral("updateDialogContent"));
        return dialog != nullptr;
    }));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("updateDialogText"))->text(),
              UpdateTexts::dialogBody(QStringLiteral("1.3.0")));
    QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("updateNow")), Qt::LeftButton);
    await(std::move(checking));

    // The launcher records the started installer and an exit code once the update hands over, so
    // the test waits for that code.
    ASSERT_TRUE(waitUntil([&] { return env.launcher->exitCode().has_value(); }));
    EXPECT_EQ(env.launcher->exitCode(), 0);
    EXPECT_EQ(env.launcher->startedContent(), content);
    // The progress dialog is still open after the hand-over and reads 100 %.
    ASSERT_NE(progressContent(), nullptr) << "the progress stays until the program has gone";
    EXPECT_EQ(progressContent()->findChild<QLabel*>(QStringLiteral("updateProgressPercent"))->text(),
              QStringLiteral("100 %"));
}

TEST_F(UpdatePromptsTest, ADownloadFailingHalfwayClosesTheProgressAndShowsTheError) {
    const QByteArray content(600'000, 'i');
    offer(content, ScriptedReply::text(content.toStdString(), 200, "application/octet-stream")
                       .cutAfter(300'000));
    dialogs->queueAnswer<bool>(QString::fromLatin1(WidgetUpdateUi::updateDialogName), true);
    auto* settings = new QWidget(window.get());
    await(runManualUpdateCheck(settings, *container));
    ASSERT_TRUE(waitUntil([&] {
        AppSnack* snack = shownSnack(window.get());
        return snack && snack->message() == UpdateTexts::downloadFailed();
    }));
    // The failure snack uses its own colour value, which is checked exactly.
    EXPECT_EQ(shownSnack(window.get())->color(), 0xFFE53935u);
    EXPECT_TRUE(waitUntil([&] { return progressContent() == nullptr; })) << "the progress dialog closed";
    EXPECT_TRUE(env.launcher->started().isEmpty());
    // With no launch, nothing was started and no exit code was recorded.
    EXPECT_FALSE(env.launcher->exitCode());
}

}  // namespace
}  // namespace savdix
