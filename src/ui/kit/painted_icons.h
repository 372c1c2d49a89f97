#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace savdix {

// The glyphs the program needs, painted rather than shipped as files, so that they are crisp
// at every scale and take any colour. Drawn on a 24 unit grid like common icon sets.
enum class Glyph {
    // Filled circles with a mark cut out.
    checkCircle,
    info,
    error,
    addCircle,
    // Outlines.
    badge,        // an identity card: the login code
    lock,
    eye,
    eyeOff,
    login,        // an arrow into a door
    logout,       // an arrow out of a door
    server,
    terminal,     // a card terminal: a point of sale
    cloudDone,
    cloudUpload,
    menu,
    menuOpen,
    moreVert,
    hourglass,
    sync,
    settings,
    receipt,
    people,
    backspace,
    keyboard,
    keyboardHide,  // a keyboard with an arrow down under it
    viewList,      // three rows with bullets
    viewGrid,      // four squares
    star,          // filled
    cartAdd,       // a trolley with a plus
    check,
    report,
    stopCircle,
    printer,
    arrowBack,
    banknotes,
    lockOpen,
    calculator,
    download,   // an arrow into a tray
    moon,       // filled
    apps,       // nine small squares: everything
    label,      // a price tag: a category
    box,        // a closed carton: a product without a picture
    search,     // a magnifying glass
    creditCard,
    smartphone,
    wallet,
    split,         // one arrow forking into two: a payment split over methods
    person,
    personAdd,     // a person with a plus
    chevronRight,
    close,         // a cross
    pause,      // two upright bars: a held cart
    trash,      // a bin
    minus,
    plus,
    cart,       // a trolley
    keyReturn,  // the Enter key's bent arrow
};

// A square pixmap of `size` logical pixels at the given device pixel ratio.
QPixmap paintGlyph(Glyph glyph, const QColor& color, int size, qreal devicePixelRatio = 1.0);

// The glyph as an icon with 1× and 2× pictures, for buttons, actions and fields.
QIcon glyphIcon(Glyph glyph, const QColor& color, int size = 24);

}  // namespace savdix
