#pragma once

#include "core/update/update_ui.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace savdix {

class DialogService;

// The update check's questions and messages as the screens show them: the update dialog and
// the download's progress dialog through the dialog service, messages as snacks. The progress
// dialog belongs to the main window, so it outlives the screen that started the check.
class WidgetUpdateUi final : public UpdateUi {
public:
    WidgetUpdateUi(QWidget* context, std::shared_ptr<DialogService> dialogs);

    bool isShown() const override;
    QCoro::Task<bool> askToUpdate(UpdateOffer offer) override;
    void notify(Notice kind, QString text) override;
    std::unique_ptr<UpdateProgress> showProgress(std::function<void()> cancel) override;

    static constexpr const char* updateDialogName = "updateDialog";
    static constexpr const char* progressDialogName = "updateProgressDialog";

private:
    QWidget* anchor() const;

    QPointer<QWidget> context_;
    QPointer<QWidget> window_;
    std::shared_ptr<DialogService> dialogs_;
};

}  // namespace savdix
