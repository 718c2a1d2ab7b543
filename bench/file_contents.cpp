/*
 * Reads back the files the export commands write so they can be compared with expected ones. A
 * workbook is read by unpacking its shared strings, styles and first sheet with the unzip program;
 * readCells joins the three into a value, number format and boldness per cell reference, and
 * cellsDifference reports the first cell in which two such sheets differ. A PDF is turned into
 * text by pdftotext, and pdfDifference compares page counts and then the text line by line. Both
 * external programs must be found when these run.
 */
#include "file_contents.h"

#include <QProcess>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace sdelka::bench {

namespace {

// What the program prints for the arguments; throws when it fails.
QByteArray outputOf(const QString& program, const QStringList& args) {
    QProcess process;
    // A program name with an argument list is started directly, without a shell.
    process.start(program, args);
    // Waits at most 60 s; a timeout, a crash or a non-zero exit each throw with the program's
    // error output.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        throw std::runtime_error(QStringLiteral("%1 %2 failed: %3")
                                     .arg(program, args.join(QLatin1Char(' ')),
                                          QString::fromUtf8(process.readAllStandardError()))
                                     .toStdString());
    return process.readAllStandardOutput();
}

QByteArray zipEntry(const QString& file, const QString& name) {
    // -p writes the entry's contents to standard output instead of extracting it.
    return outputOf(QStringLiteral("unzip"), {QStringLiteral("-p"), file, name});
}

void throwOnError(const QXmlStreamReader& xml, const QString& file, const char* entry) {
    if (xml.hasError())
        throw std::runtime_error(file.toStdString() + ", " + entry + ": " +
                                 xml.errorString().toStdString());
}

// The shared strings in order, each the text of all its runs.
QStringList sharedStrings(const QString& file) {
    QStringList strings;
    QXmlStreamReader xml(zipEntry(file, QStringLiteral("xl/sharedStrings.xml")));
    while (!xml.atEnd()) {
        xml.readNext();
        // A t before any si is ignored; every t inside an si, whatever element holds it, is
        // appended to the last string.
        if (xml.isStartElement() && xml.name() == u"si")
            strings << QString();
        else if (xml.isStartElement() && xml.name() == u"t" && !strings.isEmpty())
            strings.back() += xml.readElementText();
    }
    throwOnError(xml, file, "shared strings");
    return strings;
}

// A cell style as far as the comparison goes: its number format and whether it is bold.
struct Style {
    QString format;
    bool bold = false;
};

std::vector<Style> cellStyles(const QString& file) {
    std::map<int, QString> codes;
    std::vector<bool> boldFonts;
    std::vector<std::pair<int, int>> xfs; // (number format, font)
    QXmlStreamReader xml(zipEntry(file, QStringLiteral("xl/styles.xml")));
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        // The flag admits only xf records inside cellXfs, so xf records elsewhere in the styles
        // are not taken as cell styles.
        if (xml.isEndElement() && xml.name() == u"cellXfs")
            inCellXfs = false;
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes attrs = xml.attributes();
        // Fonts are numbered in the order they appear; a b element marks the last font read as
        // bold.
        if (xml.name() == u"cellXfs")
            inCellXfs = true;
        else if (xml.name() == u"numFmt")
            codes[attrs.value(QLatin1String("numFmtId")).toInt()] =
                attrs.value(QLatin1String("formatCode")).toString();
        else if (xml.name() == u"font")
            boldFonts.push_back(false);
        else if (xml.name() == u"b" && !boldFonts.empty())
            boldFonts.back() = true;
        else if (xml.name() == u"xf" && inCellXfs)
            xfs.emplace_back(attrs.value(QLatin1String("numFmtId")).toInt(),
                             attrs.value(QLatin1String("fontId")).toInt());
    }
    throwOnError(xml, file, "styles");
    std::vector<Style> styles;
    for (const auto& [format, font] : xfs) {
        Style s;
        // Id 49 is shown as "@", an id with a numFmt entry by its code, any other non-zero id as
        // "#" and the id, and 0 without an entry as an empty format.
        if (format == 49)
            s.format = QStringLiteral("@");
        else if (const auto code = codes.find(format); code != codes.end())
            s.format = code->second;
        else if (format != 0)
            s.format = QStringLiteral("#%1").arg(format);
        // An out-of-range font index reads as not bold rather than failing.
        s.bold = font >= 0 && std::size_t(font) < boldFonts.size() && boldFonts[std::size_t(font)];
        styles.push_back(s);
    }
    return styles;
}

// "B7" as (row 7, column 2); (0, 0) when it is no reference.
std::pair<int, int> position(QStringView ref) {
    int column = 0;
    qsizetype i = 0;
    // "AA3" gives column 26 * 1 + 1 = 27 and row 3; lowercase letters, a missing row or missing
    // letters give (0, 0).
    for (; i < ref.size() && ref[i] >= u'A' && ref[i] <= u'Z'; ++i)
        column = column * 26 + (ref[i].unicode() - u'A' + 1);
    bool ok = false;
    const int row = ref.mid(i).toInt(&ok);
    return ok && column > 0 ? std::make_pair(row, column) : std::make_pair(0, 0);
}

QString reference(const std::pair<int, int>& at) {
    QString letters;
    // The inverse of position: column 27 gives 'A' from (27 - 1) % 26, then c = 1 gives another
    // 'A', so (3, 27) reads "AA3".
    for (int c = at.second; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(at.first);
}

std::string described(const XlsxCell& cell) {
    return (cell.isNumber ? "number " : "text \"") + cell.value.toStdString() +
           (cell.isNumber ? "" : "\"") + " (format \"" + cell.format.toStdString() + "\"" +
           (cell.bold ? ", bold)" : ")");
}

bool sameCell(const XlsxCell& a, const XlsxCell& b) {
    if (a.isNumber != b.isNumber || a.format != b.format || a.bold != b.bold)
        return false;
    if (!a.isNumber)
        return a.value == b.value;
    // Numbers are compared by value, so "2.5" and "2.50" match; a value that can't be read as a
    // number never matches.
    bool aRead = false;
    bool bRead = false;
    const double x = a.value.toDouble(&aRead);
    const double y = b.value.toDouble(&bRead);
    return aRead && bRead && x == y;
}

} // namespace

XlsxCells readCells(const QString& file) {
    const QStringList strings = sharedStrings(file);
    const std::vector<Style> styles = cellStyles(file);
    XlsxCells cells;
    QXmlStreamReader xml(zipEntry(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    XlsxCell* cell = nullptr;
    QString type;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"c") {
            const QXmlStreamAttributes attrs = xml.attributes();
            const auto at = position(attrs.value(QLatin1String("r")));
            if (at.first == 0)
                throw std::runtime_error(file.toStdString() + ": a cell without its reference");
            // A repeated reference reuses the same entry, so later v or t text is added to what it
            // already holds.
            cell = &cells[at];
            type = attrs.value(QLatin1String("t")).toString();
            // No t attribute, or "n", marks a number; every other type is compared as text.
            cell->isNumber = type.isEmpty() || type == u"n";
            const int style = attrs.value(QLatin1String("s")).toInt();
            // Style 0 and indexes beyond the styles read keep the cell's default format and
            // boldness.
            if (style > 0 && std::size_t(style) < styles.size()) {
                cell->format = styles[std::size_t(style)].format;
                cell->bold = styles[std::size_t(style)].bold;
            }
        } else if (cell != nullptr && (xml.name() == u"v" || xml.name() == u"t")) {
            const QString v = xml.readElementText();
            // For a shared-string cell the value is an index into strings and replaces the text;
            // other cells append the text of each v or t, which joins the runs of an inline
            // string.
            if (type == u"s") {
                bool ok = false;
                const int index = v.toInt(&ok);
                if (!ok || index < 0 || index >= strings.size())
                    throw std::runtime_error(file.toStdString() + ": no shared string " +
                                             v.toStdString());
                cell->value = strings[index];
            } else {
                cell->value += v;
            }
        }
    }
    throwOnError(xml, file, "sheet");
    return cells;
}

std::optional<std::string> cellsDifference(const XlsxCells& expected, const XlsxCells& written) {
    // An empty expectation is refused, so it can't pass against any sheet.
    if (expected.empty())
        return "the expected sheet holds no cells to compare with";
    auto e = expected.begin();
    auto w = written.begin();
    while (e != expected.end() || w != written.end()) {
        // Both are stepped through together by (row, column) key: a smaller key on one side is a
        // cell the other lacks, equal keys are compared, and the first difference found is
        // returned.
        if (w == written.end() || (e != expected.end() && e->first < w->first))
            return reference(e->first).toStdString() + " is missing; expected " +
                   described(e->second);
        if (e == expected.end() || w->first < e->first)
            return reference(w->first).toStdString() + " holds " + described(w->second) +
                   "; expected an empty cell";
        if (!sameCell(e->second, w->second))
            return reference(e->first).toStdString() + " holds " + described(w->second) +
                   "; expected " + described(e->second);
        ++e;
        ++w;
    }
    return std::nullopt;
}

PdfText readPdfText(const QString& file) {
    PdfText pdf;
    // Text is requested as UTF-8 and written to standard output ("-").
    pdf.text = QString::fromUtf8(
        outputOf(QStringLiteral("pdftotext"),
                 {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")}));
    // pdftotext ends every page with a form feed.
    pdf.pages = int(pdf.text.count(QLatin1Char('\f')));
    return pdf;
}

std::optional<std::string> pdfDifference(const PdfText& expected, const PdfText& written) {
    // An expectation without pages or text is refused, so it can't match an empty export.
    if (expected.pages == 0 || expected.text.trimmed().isEmpty())
        return "the expected PDF has no text to compare with";
    if (expected.pages != written.pages)
        return "the PDF has " + std::to_string(written.pages) + " pages; expected " +
               std::to_string(expected.pages);
    const QStringList a = expected.text.split(QLatin1Char('\n'));
    const QStringList b = written.text.split(QLatin1Char('\n'));
    // The shorter text is padded with "(no line)", so extra or missing lines are reported like
    // changed ones; lines are counted from 1.
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QString x = i < a.size() ? a[i] : QStringLiteral("(no line)");
        const QString y = i < b.size() ? b[i] : QStringLiteral("(no line)");
        if (x != y)
            return "line " + std::to_string(i + 1) + " of the PDF's text is \"" + y.toStdString() +
                   "\"; expected \"" + x.toStdString() + "\"";
    }
    return std::nullopt;
}

} // namespace sdelka::bench
