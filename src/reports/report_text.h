#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace sdelka::report {

// How printed texts are measured: Liberation Sans (metric-compatible with Arial) in points, on
// a page measured in millimetres. The engine measures with these when it builds the pages and
// the painter draws the same font, so a text that fits when built fits when printed.
QFont printFont(double points, bool bold);
double textWidthMm(const QString& text, double points, bool bold);
// The distance between two lines of a text in millimetres.
double lineHeightMm(double points);
// The room a cell leaves its text on the left and on the right, in millimetres.
constexpr double CellPadding = 0.6;

// A text laid into the width of its cell: at its size when it fits; otherwise at a smaller
// size, down to 70 % (never below 6 pt); and when even that is too wide, broken into lines at
// that size, between words where it can and inside a word that is wider than the cell alone.
// Nothing is ever cut.
struct FittedText {
    QStringList lines;
    double points = 10;

    // The height the lines need in millimetres.
    double height() const { return lines.size() * lineHeightMm(points); }
};
FittedText fitText(const QString& text, double widthMm, double points, bool bold);

} // namespace sdelka::report
