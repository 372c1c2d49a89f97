#pragma once

#include "ui/kit/retranslatable.h"

#include <QCoroTask>
#include <QWidget>

#include <vector>

class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;

namespace savdix {

class ProgressSpinner;
class ProviderContainer;
class ThemeSwatch;

// The settings page's content, shown under the page's title bar: colour theme, language,
// receipt paper width and auto-print, the company's tax number, the server address and the
// update check. Works with or without a signed-in session; without one, theme and language
// change the look but nothing is remembered for anybody. Emits finished() once the server
// address has been saved, which closes the page.
class SettingsScreen : public QWidget, public Retranslatable {
    Q_OBJECT
public:
    explicit SettingsScreen(ProviderContainer& container, QWidget* parent = nullptr);

    void retranslate() override;

Q_SIGNALS:
    void finished();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildPage();
    QCoro::Task<void> load();
    QCoro::Task<void> chooseLanguage(QString code);
    QCoro::Task<void> saveInn();
    QCoro::Task<void> saveServer();
    void showTheme();
    void showLanguage();
    void showPrinter();
    void layoutSwatches();
    void paintIcons();
    QString userId() const;

    ProviderContainer& container_;
    bool loaded_ = false;

    ProgressSpinner* loading_ = nullptr;
    QScrollArea* scroll_ = nullptr;

    QLabel* themeHeading_ = nullptr;
    QLabel* themeHint_ = nullptr;
    QGridLayout* swatchGrid_ = nullptr;
    std::vector<ThemeSwatch*> swatches_;
    int swatchColumns_ = 0;

    QLabel* languageHeading_ = nullptr;
    QLabel* languageHint_ = nullptr;
    QButtonGroup* languages_ = nullptr;

    QLabel* printerHeading_ = nullptr;
    QLabel* paperLabel_ = nullptr;
    QPushButton* paper58_ = nullptr;
    QPushButton* paper80_ = nullptr;
    QCheckBox* autoPrint_ = nullptr;
    QLabel* autoPrintHint_ = nullptr;
    QLabel* printerHintIcon_ = nullptr;
    QLabel* printerHint_ = nullptr;

    QLineEdit* inn_ = nullptr;
    QPushButton* checkInn_ = nullptr;
    QLabel* company_ = nullptr;
    bool checkingInn_ = false;

    QLabel* apiLabel_ = nullptr;
    QLineEdit* apiUrl_ = nullptr;
    QPushButton* save_ = nullptr;

    QLabel* versionIcon_ = nullptr;
    QPushButton* checkUpdate_ = nullptr;
};

}  // namespace savdix
