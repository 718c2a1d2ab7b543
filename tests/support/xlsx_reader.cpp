/*
 * Reads a saved .xlsx back for assertions by extracting three parts with the external unzip tool:
 * shared strings, styles and the first sheet. Strings and styles are parsed first because sheet
 * cells refer to both by index. readSheet then fills a Sheet keyed by cell reference, and ref and
 * Sheet::rowCount work on those references.
 */
#include "support/xlsx_reader.h"

#include <QDate>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace sdelka::test {

namespace {

QByteArray unzipPart(const QString& file, const QString& part) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, part});
    // Whatever unzip wrote to standard output is returned, including when it failed or timed out.
    EXPECT_TRUE(unzip.waitForFinished(10000));
    return unzip.readAllStandardOutput();
}

} // namespace

QString Cell::shown() const {
    if (format == QLatin1String("#,##0.00"))
        return QString::number(value.toDouble(), 'f', 2);
    // The stored number is a day count added to the base day in the code, so 0 shows that base day
    // itself.
    if (format == QLatin1String("dd.mm.yyyy"))
        return QDate(1899, 12, 30)
            .addDays(value.toLongLong())
            .toString(QStringLiteral("dd.MM.yyyy"));
    return value;
}

QString ref(int column, int row) {
    QString letters;
    // Bijective base 26. Column 36 gives (36-1)%26 = 9 → 'J', then c = 35/26 = 1 → 'A', so "AJ".
    // Likewise 26 gives "Z" and 27 gives "AA".
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar('A' + (c - 1) % 26));
    return letters + QString::number(row);
}

int Sheet::rowCount() const {
    std::set<QString> rows;
    for (const auto& [ref, cell] : cells)
        rows.insert(QString(ref).remove(QRegularExpression(QStringLiteral("^[A-Z]+"))));
    return int(rows.size());
}

Sheet readSheet(const QString& file) {
    QStringList strings;
    QXmlStreamReader sst(unzipPart(file, QStringLiteral("xl/sharedStrings.xml")));
    while (!sst.atEnd()) {
        sst.readNext();
        // Each si starts a new string and every t inside it appends, so a string split into
        // formatted runs comes back whole.
        if (sst.isStartElement() && sst.name() == u"si")
            strings << QString();
        else if (sst.isStartElement() && sst.name() == u"t" && !strings.isEmpty())
            strings.back() += sst.readElementText();
    }

    struct Xf {
        int numFmt;
        int font;
    };
    std::vector<Xf> xfs;
    std::vector<bool> boldFonts;
    // Built-in format ids are not listed in styles.xml, so 49, the text format, is seeded to
    // resolve to "@".
    std::map<int, QString> formats{{49, QStringLiteral("@")}};
    QXmlStreamReader styles(unzipPart(file, QStringLiteral("xl/styles.xml")));
    bool inCellXfs = false;
    while (!styles.atEnd()) {
        styles.readNext();
        if (styles.isStartElement()) {
            const auto attrs = styles.attributes();
            // xf elements also occur outside cellXfs; only those inside it are the styles that
            // cells index.
            if (styles.name() == u"cellXfs")
                inCellXfs = true;
            else if (styles.name() == u"numFmt")
                formats[attrs.value(QLatin1String("numFmtId")).toInt()] =
                    attrs.value(QLatin1String("formatCode")).toString();
            else if (styles.name() == u"font")
                boldFonts.push_back(false);
            else if (styles.name() == u"b" && !boldFonts.empty())
                boldFonts.back() = true;
            else if (styles.name() == u"xf" && inCellXfs)
                xfs.push_back({attrs.value(QLatin1String("numFmtId")).toInt(),
                               attrs.value(QLatin1String("fontId")).toInt()});
        } else if (styles.isEndElement() && styles.name() == u"cellXfs") {
            inCellXfs = false;
        }
    }

    Sheet sheet;
    QXmlStreamReader xml(unzipPart(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto attrs = xml.attributes();
        if (xml.name() == u"pane" && attrs.value(QLatin1String("state")) == u"frozen") {
            // ySplit is the count of rows frozen at the top.
            sheet.frozenRows = attrs.value(QLatin1String("ySplit")).toInt();
        } else if (xml.name() == u"col") {
            for (int c = attrs.value(QLatin1String("min")).toInt();
                 c <= attrs.value(QLatin1String("max")).toInt(); ++c)
                sheet.widths[c] = attrs.value(QLatin1String("width")).toDouble();
        } else if (xml.name() == u"c") {
            ref = attrs.value(QLatin1String("r")).toString();
            // The entry is created even when the cell has no v child, so an empty styled cell
            // still counts in rowCount.
            Cell& cell = sheet.cells[ref];
            cell.isNumber = attrs.value(QLatin1String("t")).isEmpty();
            const int style = attrs.value(QLatin1String("s")).toInt();
            // Style 0 and an out-of-range index leave the cell's defaults.
            if (style > 0 && style < int(xfs.size())) {
                cell.textFormat = xfs[style].numFmt == 49;
                const auto format = formats.find(xfs[style].numFmt);
                if (format != formats.end())
                    cell.format = format->second;
                const int font = xfs[style].font;
                cell.bold = font >= 0 && font < int(boldFonts.size()) && boldFonts[font];
            }
        } else if (xml.name() == u"v") {
            Cell& cell = sheet.cells[ref];
            const QString v = xml.readElementText();
            // Without a t attribute the text is the number itself; otherwise it indexes the shared
            // strings, and a bad index gives an empty string.
            cell.value = cell.isNumber ? v : strings.value(v.toInt());
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return sheet;
}

} // namespace sdelka::test
