/*
 * Builds the settings page: theme swatches, language choice, receipt paper and auto print, the
 * company tax number, the server address and the version line. The page stays hidden behind a
 * spinner until load has read the stored address and tax number. Theme, language and printer
 * controls write through their providers; the container's listeners then call showTheme,
 * showLanguage and showPrinter, so the controls always mirror provider state rather than their own
 * clicks. Swatches are rearranged into as many columns as fit on each resize, and the painted
 * icons are repainted on palette changes.
 */
#include "ui/settings/settings_screen.h"

#include "core/auth/auth_providers.h"
#include "core/i18n/app_strings.h"
#include "core/i18n/i18n_providers.h"
#include "core/i18n/lang_def.h"
#include "core/net/net_providers.h"
#include "core/receipt/receipt_providers.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_providers.h"
#include "core/theme/app_colors.h"
#include "core/theme/theme_providers.h"
#include "core/update/update_texts.h"
#include "ui/kit/app_snack.h"
#include "ui/kit/progress_spinner.h"
#include "ui/kit/painted_icons.h"
#include "ui/kit/qt_colors.h"
#include "ui/kit/style_roles.h"
#include "ui/settings/theme_swatch.h"
#include "ui/update/update_prompts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

namespace savdix {

namespace {

constexpr Argb failureRed = 0xFFDC2626;
// This caps both the width of the page body and the width layoutSwatches fills with columns.
constexpr int pageMaxWidth = 760;

QLabel* heading(QWidget* parent) {
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setPixelSize(17);
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLabel* hint(QWidget* parent) {
    auto* label = new QLabel(parent);
    setRole(label, role::muted);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(13);
    label->setFont(font);
    return label;
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    setRole(line, role::divider);
    line->setFixedHeight(1);
    return line;
}

// The object name is "paper" plus the width, for example paper58 or paper80.
QPushButton* paperChip(int width, QWidget* parent) {
    auto* chip = new QPushButton(QString::number(width) + QStringLiteral(" mm"), parent);
    chip->setObjectName(QStringLiteral("paper%1").arg(width));
    setRole(chip, role::segment);
    chip->setCheckable(true);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setMinimumWidth(84);
    return chip;
}

}  // namespace

SettingsScreen::SettingsScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("SettingsScreen"));
    setAutoFillBackground(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Until the stored address has been read, only a spinner under the title bar.
    loading_ = new ProgressSpinner(28, 3, this);
    loading_->setObjectName(QStringLiteral("settingsLoading"));
    loading_->setColor(qColor(AppColors::current().brand));
    outer->addSpacing(24);
    outer->addWidget(loading_, 0, Qt::AlignHCenter | Qt::AlignTop);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    // The page is built before the listeners and the show calls below, which use its widgets.
    scroll_->setWidget(buildPage());
    scroll_->hide();
    outer->addWidget(scroll_, 1);

    // The controls follow provider state, so a change made elsewhere, or by these very controls,
    // is reflected here.
    container_.listen(themeProvider, this, [this] { showTheme(); });
    container_.listen(localeProvider, this, [this] { showLanguage(); });
    container_.listen(printerProvider, this, [this] { showPrinter(); });
    // These run once now as well, so the page starts with the current state instead of waiting for
    // the first change.
    showTheme();
    showLanguage();
    showPrinter();
    paintIcons();
    retranslate();
    // load is started but not awaited. The constructor returns with the spinner showing, and load
    // swaps in the page when the reads end.
    load();
}

QWidget* SettingsScreen::buildPage() {
    auto* page = new QWidget();
    auto* centring = new QHBoxLayout(page);
    centring->setContentsMargins(16, 20, 16, 32);
    auto* body = new QWidget(page);
    body->setMaximumWidth(pageMaxWidth);
    // The zero-factor stretches take space only once the body reaches pageMaxWidth, then split it
    // evenly, which centres the body on wide screens.
    centring->addStretch(0);
    centring->addWidget(body, 1);
    centring->addStretch(0);

    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // Theme.
    themeHeading_ = heading(body);
    themeHeading_->setObjectName(QStringLiteral("themeHeading"));
    themeHint_ = hint(body);
    column->addWidget(themeHeading_);
    column->addWidget(themeHint_);
    swatchGrid_ = new QGridLayout();
    swatchGrid_->setHorizontalSpacing(6);
    swatchGrid_->setVerticalSpacing(8);
    // Each theme gets a swatch here, but the swatches are placed in the grid by layoutSwatches,
    // not here.
    for (const AppThemeDef& theme : appThemes()) {
        auto* swatch = new ThemeSwatch(theme, body);
        connect(swatch, &QAbstractButton::clicked, this, [this, theme] {
            // The theme is saved together with the signed-in user's id, which is empty without a
            // session.
            container_.read(themeProvider)->select(theme, userId());
        });
        swatches_.push_back(swatch);
    }
    column->addLayout(swatchGrid_);
    layoutSwatches();
    column->addSpacing(6);
    column->addWidget(divider(body));

    // Language.
    languageHeading_ = heading(body);
    languageHint_ = hint(body);
    column->addWidget(languageHeading_);
    column->addWidget(languageHint_);
    // The exclusive group keeps one language checked. showLanguage sets the check from provider
    // state after the locale changes.
    languages_ = new QButtonGroup(this);
    languages_->setExclusive(true);
    for (const LangDef& lang : appLanguages()) {
        auto* entry = new QRadioButton(lang.name, body);
        entry->setObjectName(QStringLiteral("language_") + lang.code);
        entry->setMinimumHeight(34);
        QFont entryFont = entry->font();
        entryFont.setPixelSize(15);
        entry->setFont(entryFont);
        entry->setCursor(Qt::PointingHandCursor);
        languages_->addButton(entry);
        column->addWidget(entry, 0, Qt::AlignLeft);
        // The code is captured by value, since chooseLanguage is a coroutine that outlives this
        // loop.
        connect(entry, &QRadioButton::clicked, this, [this, code = lang.code] { chooseLanguage(code); });
    }
    column->addSpacing(6);
    column->addWidget(divider(body));

    // Receipt and printer.
    printerHeading_ = heading(body);
    column->addWidget(printerHeading_);
    auto* paperRow = new QHBoxLayout();
    paperRow->setSpacing(10);
    paperLabel_ = new QLabel(body);
    QFont paperFont = paperLabel_->font();
    paperFont.setPixelSize(15);
    paperLabel_->setFont(paperFont);
    paper58_ = paperChip(58, body);
    paper80_ = paperChip(80, body);
    for (const auto& [button, paper] : {std::pair{paper58_, 58}, std::pair{paper80_, 80}}) {
        QPushButton* const chip = button;
        const int width = paper;
        connect(chip, &QPushButton::clicked, this, [this, chip, width] {
            // A click on the chosen chip keeps it chosen: it sets the same width again.
            chip->setChecked(true);
            container_.read(printerProvider)->setWidth(width);
        });
    }
    paperRow->addWidget(paperLabel_);
    paperRow->addStretch(1);
    paperRow->addWidget(paper58_);
    paperRow->addWidget(paper80_);
    column->addLayout(paperRow);
    autoPrint_ = new QCheckBox(body);
    autoPrint_->setObjectName(QStringLiteral("autoPrint"));
    autoPrint_->setMinimumHeight(36);
    QFont switchFont = autoPrint_->font();
    switchFont.setPixelSize(15);
    autoPrint_->setFont(switchFont);
    // clicked passes the box's new state, which goes straight to the printer provider.
    connect(autoPrint_, &QCheckBox::clicked, this,
            [this](bool on) { container_.read(printerProvider)->setAuto(on); });
    column->addWidget(autoPrint_);
    autoPrintHint_ = hint(body);
    autoPrintHint_->setContentsMargins(30, 0, 0, 0);
    column->addWidget(autoPrintHint_);
    auto* printerHintRow = new QHBoxLayout();
    printerHintIcon_ = new QLabel(body);
    printerHintIcon_->setFixedSize(20, 20);
    printerHint_ = hint(body);
    printerHintRow->addWidget(printerHintIcon_, 0, Qt::AlignTop);
    printerHintRow->addWidget(printerHint_, 1);
    column->addLayout(printerHintRow);
    column->addSpacing(6);
    column->addWidget(divider(body));

    // Company.
    auto* companyHeading = heading(body);
    companyHeading->setText(QStringLiteral("Kompaniya STIR (INN)"));
    column->addWidget(companyHeading);
    auto* innRow = new QHBoxLayout();
    innRow->setSpacing(10);
    inn_ = new QLineEdit(body);
    inn_->setObjectName(QStringLiteral("innField"));
    inn_->setPlaceholderText(QStringLiteral("9 yoki 14 raqam"));
    // The input hint only guides on-screen keyboards; saveInn strips anything that is not a digit.
    inn_->setInputMethodHints(Qt::ImhDigitsOnly);
    checkInn_ = new QPushButton(QStringLiteral("Tekshirish"), body);
    checkInn_->setObjectName(QStringLiteral("checkInnButton"));
    setRole(checkInn_, role::filled);
    checkInn_->setCursor(Qt::PointingHandCursor);
    connect(checkInn_, &QPushButton::clicked, this, [this] { saveInn(); });
    connect(inn_, &QLineEdit::returnPressed, this, [this] { saveInn(); });
    innRow->addWidget(inn_, 1);
    innRow->addWidget(checkInn_);
    column->addLayout(innRow);
    company_ = new QLabel(body);
    company_->setObjectName(QStringLiteral("companyName"));
    setRole(company_, role::accentText);
    company_->setWordWrap(true);
    company_->hide();
    column->addWidget(company_);
    column->addSpacing(6);
    column->addWidget(divider(body));

    // Server.
    apiLabel_ = heading(body);
    column->addWidget(apiLabel_);
    apiUrl_ = new QLineEdit(body);
    apiUrl_->setObjectName(QStringLiteral("apiUrlField"));
    // When the field is empty, the placeholder shows the default address.
    apiUrl_->setPlaceholderText(container_.read(apiProvider)->defaultBaseUrl());
    apiUrl_->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
    column->addWidget(apiUrl_);
    auto* serverHint = hint(body);
    serverHint->setText(QStringLiteral(
        "Android emulyatorda host = 10.0.2.2. Haqiqiy qurilmada serverning IP manzilini yozing."));
    column->addWidget(serverHint);
    save_ = new QPushButton(body);
    save_->setObjectName(QStringLiteral("saveServerButton"));
    setRole(save_, role::filled);
    save_->setCursor(Qt::PointingHandCursor);
    connect(save_, &QPushButton::clicked, this, [this] { saveServer(); });
    connect(apiUrl_, &QLineEdit::returnPressed, this, [this] { saveServer(); });
    column->addWidget(save_);
    column->addSpacing(6);
    column->addWidget(divider(body));

    // Version.
    auto* versionRow = new QHBoxLayout();
    versionRow->setSpacing(10);
    versionIcon_ = new QLabel(body);
    versionIcon_->setFixedSize(22, 22);
    auto* version = new QLabel(QStringLiteral("Savdix Kassa v") + UpdateTexts::runningVersion(), body);
    version->setObjectName(QStringLiteral("versionLine"));
    setRole(version, role::muted);
    checkUpdate_ = new QPushButton(QStringLiteral("Yangilanishni tekshirish"), body);
    checkUpdate_->setObjectName(QStringLiteral("checkUpdateButton"));
    setRole(checkUpdate_, role::outlined);
    checkUpdate_->setCursor(Qt::PointingHandCursor);
    connect(checkUpdate_, &QPushButton::clicked, this,
            [this] { runManualUpdateCheck(this, container_); });
    versionRow->addWidget(versionIcon_);
    versionRow->addWidget(version);
    versionRow->addStretch(1);
    versionRow->addWidget(checkUpdate_);
    column->addLayout(versionRow);
    column->addStretch(1);

    // Tab moves from the tax number to its button, then to the server field, its save button and
    // the update button.
    QWidget::setTabOrder(inn_, checkInn_);
    QWidget::setTabOrder(checkInn_, apiUrl_);
    QWidget::setTabOrder(apiUrl_, save_);
    QWidget::setTabOrder(save_, checkUpdate_);
    return page;
}

QString SettingsScreen::userId() const {
    // The result is empty when there is no session.
    const auto& session = container_.read(authProvider)->state().session;
    return session ? session->userId : QString();
}

QCoro::Task<void> SettingsScreen::load() {
    QPointer<SettingsScreen> self(this);
    const auto api = container_.read(apiProvider);
    QString url;
    std::optional<QString> inn;
    try {
        // Both reads share one try, so if reading the address throws, the tax number is not read
        // and both fields stay empty.
        url = co_await api->baseUrl();
        inn = co_await api->companyInn();
    } catch (const std::exception&) {
        // An unreadable store leaves the fields empty; the page still works.
    }
    // The screen may have been closed while waiting; its widgets must not be touched then.
    if (!self) {
        co_return;
    }
    apiUrl_->setText(url);
    if (inn) {
        inn_->setText(*inn);
    }
    loaded_ = true;
    loading_->hide();
    // Item 0 of the outer layout is the 24 px spacing added before the spinner, so removing it
    // lets the page start at the top.
    layout()->takeAt(0);  // the spinner's spacing
    scroll_->show();
}

// Only these texts follow the language; the other labels keep the text set in buildPage.
void SettingsScreen::retranslate() {
    themeHeading_->setText(L::t(QStringLiteral("theme_color")));
    themeHint_->setText(L::t(QStringLiteral("theme_hint")));
    languageHeading_->setText(L::t(QStringLiteral("language")));
    languageHint_->setText(L::t(QStringLiteral("language_hint")));
    printerHeading_->setText(L::t(QStringLiteral("printer_section")));
    paperLabel_->setText(L::t(QStringLiteral("paper_width")));
    autoPrint_->setText(L::t(QStringLiteral("auto_print")));
    autoPrintHint_->setText(L::t(QStringLiteral("auto_print_hint")));
    printerHint_->setText(L::t(QStringLiteral("printer_hint")));
    apiLabel_->setText(L::t(QStringLiteral("api_url")));
    save_->setText(L::t(QStringLiteral("save")));
}

void SettingsScreen::showTheme() {
    const QString current = container_.read(themeProvider)->state().id;
    for (ThemeSwatch* swatch : swatches_) {
        // Exactly the swatch whose theme id equals the provider's id is marked; an unknown id
        // marks none.
        swatch->setCurrent(swatch->theme().id == current);
    }
}

void SettingsScreen::showLanguage() {
    const QString current = container_.read(localeProvider)->state().code;
    for (QAbstractButton* entry : languages_->buttons()) {
        // The match uses the object name set in buildPage, so a code c checks the button named
        // language_c.
        entry->setChecked(entry->objectName() == QStringLiteral("language_") + current);
    }
}

void SettingsScreen::showPrinter() {
    const PrinterConfig config = container_.read(printerProvider)->state();
    paper58_->setChecked(config.paperWidth == 58);
    // Any width other than 58 checks the 80 mm chip; for example, 76 shows as 80.
    paper80_->setChecked(config.paperWidth != 58);
    autoPrint_->setChecked(config.autoPrint);
}

QCoro::Task<void> SettingsScreen::chooseLanguage(QString code) {
    QPointer<SettingsScreen> self(this);
    const QString user = userId();
    const auto locale = container_.read(localeProvider);
    // The code is taken by value because the coroutine keeps it across its awaits.
    const LangDef chosen = langByCode(code);
    try {
        co_await locale->select(chosen, user);
    } catch (const std::exception&) {
        // The language is in use already; only remembering it failed. Nothing to report here.
    }
    // The self check must come before reading container_, which is a member of the possibly
    // destroyed screen.
    if (!self || user.isEmpty()) {
        // Without a session there is no till catalog to fetch in the new language.
        co_return;
    }
    const auto engine = container_.read(syncEngineProvider);
    // The catalog is pulled again so that the till shows product texts in the new language.
    co_await engine->pullCatalogNow();
}

QCoro::Task<void> SettingsScreen::saveInn() {
    // The button and the Enter key both call this function, so the flag stops a second check from
    // starting while one is running.
    if (checkingInn_) {
        co_return;
    }
    static const QRegularExpression notDigit(QStringLiteral("[^0-9]"));
    // Separators are stripped before counting. For example, "123 456 789" becomes 9 digits and is
    // accepted, while 13 digits are rejected.
    const QString digits = inn_->text().remove(notDigit);
    if (digits.size() != 9 && digits.size() != 14) {
        showAppSnack(this, QStringLiteral("STIR 9 yoki 14 raqamli boʻlishi kerak"), failureRed,
                     Glyph::error);
        co_return;
    }
    QPointer<SettingsScreen> self(this);
    checkingInn_ = true;
    checkInn_->setEnabled(false);
    const auto auth = container_.read(authProvider);
    // Not found, no answer or a store failure: the server's own words are not shown.
    const Outcome<QString> name = co_await auth->checkInn(digits);
    if (!self) {
        co_return;
    }
    // The button is enabled again before the outcome is shown, whether the lookup found a company
    // or not.
    checkingInn_ = false;
    checkInn_->setEnabled(true);
    if (!name) {
        showAppSnack(this, QStringLiteral("Bunday STIR bilan kompaniya topilmadi"), failureRed,
                     Glyph::error);
        co_return;
    }
    company_->setText(QStringLiteral("Kompaniya: ") + name.value());
    company_->show();
    showAppSnack(this, QStringLiteral("Saqlandi \u2014 kompaniya: ") + name.value());
}

QCoro::Task<void> SettingsScreen::saveServer() {
    QPointer<SettingsScreen> self(this);
    // Saving is disabled while the write runs, so Enter or a second click cannot start another
    // one.
    save_->setEnabled(false);
    bool saved = true;
    const auto api = container_.read(apiProvider);
    const QString address = apiUrl_->text().trimmed();
    try {
        co_await api->setBaseUrl(address);
    } catch (const std::exception&) {
        saved = false;
    }
    if (!self) {
        co_return;
    }
    save_->setEnabled(true);
    if (!saved) {
        showAppSnack(this, L::t(QStringLiteral("error")), failureRed, Glyph::error);
        co_return;
    }
    showAppSnack(this, L::t(QStringLiteral("settings_saved")));
    // finished is emitted only after a successful save; on failure the screen stays open.
    Q_EMIT finished();
}

void SettingsScreen::layoutSwatches() {
    // The 32 is the page's 16 px left and right margins. Each column needs cellWidth plus the
    // grid's 6 px spacing. For example, if cellWidth were 100 on a 532 px wide screen, available
    // is 500 and 500 / 106 gives 4 columns, then clamped to between 1 and the swatch count.
    const int available = std::max(ThemeSwatch::cellWidth, std::min(width() - 32, pageMaxWidth));
    const int columns = std::clamp(available / (ThemeSwatch::cellWidth + 6), 1,
                                   static_cast<int>(swatches_.size()));
    // The grid is rebuilt only when the column count changes, not on every resize.
    if (columns == swatchColumns_) {
        return;
    }
    swatchColumns_ = columns;
    for (ThemeSwatch* swatch : swatches_) {
        swatchGrid_->removeWidget(swatch);
    }
    for (std::size_t i = 0; i < swatches_.size(); ++i) {
        swatchGrid_->addWidget(swatches_[i], static_cast<int>(i) / columns,
                               static_cast<int>(i) % columns, Qt::AlignLeft | Qt::AlignTop);
    }
    // An empty stretching column after the last one keeps the swatches packed to the left.
    swatchGrid_->setColumnStretch(columns, 1);
}

void SettingsScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutSwatches();
}

void SettingsScreen::paintIcons() {
    // changeEvent also calls this, so it does nothing until the labels exist.
    if (!versionIcon_ || !printerHintIcon_) {
        return;
    }
    const AppColors& colors = AppColors::current();
    versionIcon_->setPixmap(paintGlyph(Glyph::info, qColor(colors.muted), 22, devicePixelRatioF()));
    printerHintIcon_->setPixmap(paintGlyph(Glyph::printer, qColor(colors.muted), 20, devicePixelRatioF()));
    // The update button's icon uses the brand colour, unlike the two muted label icons.
    checkUpdate_->setIcon(glyphIcon(Glyph::sync, qColor(colors.brand), 20));
}

void SettingsScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        // The icons are painted from AppColors into pixmaps, so a palette change does not recolour
        // them by itself.
        paintIcons();
    }
    QWidget::changeEvent(event);
}

}  // namespace savdix
