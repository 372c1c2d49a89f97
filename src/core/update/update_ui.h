#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace savdix {

// An update the server offers: where its installer is and which version it is.
struct UpdateOffer {
    QString url;
    QString version;

    bool operator==(const UpdateOffer&) const = default;
};

// The progress dialog of a running download.
class UpdateProgress {
public:
    virtual ~UpdateProgress() = default;
    // A share from 0 to 1; nothing (or 0) while the progress is unknown: the bar then moves
    // without a value and no percentage is written.
    virtual void setFraction(std::optional<double> fraction) = 0;
    virtual void close() = 0;
};

// How the update check asks and tells the person at the till. The screens implement it with
// their dialogs and snack messages; core decides what is asked and when.
class UpdateUi {
public:
    enum class Notice {
        upToDate,  // a check mark: nothing newer
        info,      // a notice
        error,     // a failure, in red
    };

    virtual ~UpdateUi() = default;

    // Whether the screen that started the check is still shown.
    virtual bool isShown() const = 0;
    // The update dialog; true when the person chose to update now.
    virtual QCoro::Task<bool> askToUpdate(UpdateOffer offer) = 0;
    virtual void notify(Notice kind, QString text) = 0;
    // A progress dialog that cannot be dismissed by a click outside it; `cancel` runs when the
    // person cancels the download from it.
    virtual std::unique_ptr<UpdateProgress> showProgress(std::function<void()> cancel) = 0;
};

}  // namespace savdix
