#pragma once

#include <QString>

namespace savdix {

// A fixed-width text for the receipt printer, built line by line; every line ends in "\n".
// Widths are counted in UTF-16 code units, as the printer's monospace font lays them out.
class ReceiptLines {
public:
    explicit ReceiptLines(int width) : width_(width) {}

    static QString blanks(qsizetype count);

    int width() const { return width_; }

    void add(const QString& line);
    // Centred; a text of the full width or more is cut.
    void center(const QString& s);
    // Left at the start, right at the end, at least one blank between: when both do not fit,
    // the left part gives way; a right part of the full width or more runs past it.
    void lr(QString left, const QString& right);
    void rule();

    const QString& text() const { return text_; }

private:
    int width_;
    QString text_;
};

}  // namespace savdix
