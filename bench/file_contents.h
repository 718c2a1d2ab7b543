// What an exported file holds, read back as the program that opens it reads it: the cells of a
// workbook's first sheet, the text and pages of a PDF file. Two ways of writing the same export
// must leave the same contents before their times are compared.
#pragma once

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace sdelka::bench {

// One cell of a workbook as the spreadsheet program reads it.
struct XlsxCell {
    bool isNumber = false;
    // The number as written, or the text itself.
    QString value;
    // The number format: "@" for text, the code of one the workbook defines ("0.00"), "#N" for
    // another built-in one; empty for the general one.
    QString format;
    bool bold = false;
};

// The cells of a sheet by row and column, both counted from 1.
using XlsxCells = std::map<std::pair<int, int>, XlsxCell>;

// Reads the cells of the workbook's first sheet, with its shared strings and styles. Throws
// std::runtime_error when the file cannot be read.
XlsxCells readCells(const QString& file);

// The first cell in which two sheets differ (one missing, a number against a text, another value
// or format), named by its reference ("B7"); nothing when they hold the same cells. Numbers are
// compared by their value. An expected sheet without cells is a difference too: there would be
// nothing to compare.
std::optional<std::string> cellsDifference(const XlsxCells& expected, const XlsxCells& written);

// A PDF file's text as pdftotext reads it, and its number of pages.
struct PdfText {
    int pages = 0;
    QString text;
};

// Throws std::runtime_error when pdftotext cannot read the file.
PdfText readPdfText(const QString& file);

// How two PDF files differ: in their number of pages, or the first line of text that differs. An
// expected file without pages or text is a difference too.
std::optional<std::string> pdfDifference(const PdfText& expected, const PdfText& written);

// What the baseline of a line wrote, read back once it ran. The program's side of the line
// compares its own file with it, and makes it itself when it runs without the baseline.
template <class Contents> class Reference {
public:
    void keep(Contents contents) { contents_ = std::move(contents); }
    const Contents& get(const std::function<Contents()>& make) {
        if (!contents_)
            contents_ = make();
        return *contents_;
    }

private:
    std::optional<Contents> contents_;
};

} // namespace sdelka::bench
