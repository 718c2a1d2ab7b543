#include "reports/report_text.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>

#include <algorithm>
#include <memory>

namespace sdelka::report {

namespace {

// Measured as finely as a printer prints, so hinting does not round the widths.
constexpr double MeasureDpi = 1200;
constexpr double MmPerInch = 25.4;
// Texts are laid a little narrower than measured, for the small differences between devices.
constexpr double Slack = 0.98;
constexpr double SmallestShare = 0.7;
constexpr double SmallestPoints = 6;

const QImage& measuringDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.setDotsPerMeterX(int(MeasureDpi / MmPerInch * 1000));
        image.setDotsPerMeterY(int(MeasureDpi / MmPerInch * 1000));
        return image;
    }();
    return device;
}

// The metrics of one size and weight, made once: every cell of a report asks for a few.
const QFontMetricsF& metrics(double points, bool bold) {
    static QHash<int, std::shared_ptr<QFontMetricsF>> known;
    const int key = int(points * 100) * 2 + (bold ? 1 : 0);
    auto it = known.find(key);
    if (it == known.end())
        it = known.insert(
            key, std::make_shared<QFontMetricsF>(printFont(points, bold), &measuringDevice()));
    return **it;
}

double toMm(double pixels) {
    return pixels * MmPerInch / MeasureDpi;
}

bool fits(const QString& text, double widthMm, double points, bool bold) {
    const QFontMetricsF& m = metrics(points, bold);
    // No glyph is wider than the widest: a short text needs no measuring.
    if (toMm(m.maxWidth()) * text.size() <= widthMm)
        return true;
    return toMm(m.horizontalAdvance(text)) <= widthMm;
}

// The longest start of a word that fits the width, at least one character.
qsizetype fittingPrefix(const QString& word, double widthMm, double points, bool bold) {
    qsizetype n = 1;
    while (n < word.size() && fits(word.left(n + 1), widthMm, points, bold))
        ++n;
    return n;
}

QStringList wrapped(const QString& text, double widthMm, double points, bool bold) {
    QStringList lines;
    QString line;
    for (QString word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString joined = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (fits(joined, widthMm, points, bold)) {
            line = joined;
            continue;
        }
        if (!line.isEmpty())
            lines << line;
        // A word wider than the cell alone is broken where the width ends.
        while (!fits(word, widthMm, points, bold)) {
            const qsizetype n = fittingPrefix(word, widthMm, points, bold);
            lines << word.left(n);
            word = word.mid(n);
        }
        line = word;
    }
    if (!line.isEmpty() || lines.isEmpty())
        lines << line;
    return lines;
}

} // namespace

QFont printFont(double points, bool bold) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

double textWidthMm(const QString& text, double points, bool bold) {
    return toMm(metrics(points, bold).horizontalAdvance(text));
}

double lineHeightMm(double points) {
    return toMm(metrics(points, false).lineSpacing());
}

FittedText fitText(const QString& text, double widthMm, double points, bool bold) {
    const double room = std::max(0.0, widthMm - 2 * CellPadding) * Slack;
    if (text.isEmpty() || fits(text, room, points, bold))
        return {{text}, points};
    const double smallest = std::max(SmallestPoints, points * SmallestShare);
    // Half a point smaller at a time, as long as that is not below the smallest size.
    for (double size = points - 0.5; size >= smallest - 1e-9; size -= 0.5) {
        if (fits(text, room, size, bold))
            return {{text}, size};
    }
    return {wrapped(text.simplified(), room, smallest, bold), smallest};
}

} // namespace sdelka::report
