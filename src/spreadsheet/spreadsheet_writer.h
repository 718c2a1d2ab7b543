#pragma once

#include "core/money.h"
#include "spreadsheet/export_target.h"

#include <QDate>
#include <QString>
#include <QStringEncoder>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace sdelka {

// Something the writer has to tell the user: the caller shows it in a box with this caption,
// or prints it.
struct SpreadsheetMessage {
    QString text;
    QString caption;

    friend bool operator==(const SpreadsheetMessage&, const SpreadsheetMessage&) = default;
};

// Writes the rows of a timesheet or report into an .xlsx workbook, cell by cell, for the
// desktop's spreadsheet program. The screens run a plain loop of WriteCell calls between
// OpenWorkbook and SetVisible(true); a failure is reported by the result and kept, in order,
// for the caller to show afterwards, so a loop simply goes on. The writer itself shows nothing.
//
// The workbook is held in memory until SetVisible(true) writes it, whole or not at all, to its
// target: into the export folder as "{title} {yyyy-MM-dd HH-mm-ss}.xlsx", opened in the
// desktop's spreadsheet program when the target says so, or exactly into the target's file.
class SpreadsheetWriter {
public:
    explicit SpreadsheetWriter(QString title = QStringLiteral("Отчет"));
    ~SpreadsheetWriter();
    SpreadsheetWriter(const SpreadsheetWriter&) = delete;
    SpreadsheetWriter& operator=(const SpreadsheetWriter&) = delete;

    // Where the next workbook goes (by default the screens' folder as the environment sets it
    // when the workbook is opened).
    void setTarget(const ExportTarget& target);

    // What the saved file is called (before its timestamp).
    void setTitle(const QString& title);
    const QString& title() const { return title_; }

    // Starts a new workbook with one sheet, dropping one that was not saved, and forgets the
    // errors of the one before. Only an empty file name is supported (existing workbooks are
    // not opened). 1 on success; -1, with the error kept, when the export folder cannot be
    // created or written to.
    int OpenWorkbook(const QString& fileName);

    // true saves the open workbook into its target (savedPath() then tells where), or keeps
    // the error when it could not be saved. Afterwards no workbook is open. false, or no open
    // workbook, does nothing. Always 1. Opening the file is the caller's (showExportResult).
    int SetVisible(bool visible);

    // Writes the value only: a numeric text becomes a number (unless the cell was formatted as
    // text before), anything else a string; the cell's format stays as it was. An empty text
    // writes nothing. 1 on success, -1 with the error kept.
    int WriteCell(int sheet, int column, int row, const QString& text);
    // As above, and: asText formats the cell as text ("@") so the value stays a string; bold
    // sets or clears bold. Every column is fitted to its longest value when the workbook is
    // saved, so autoFit asks for nothing more. An empty text touches nothing, not even the
    // format.
    int WriteCell(int sheet, int column, int row, const QString& text, bool asText, bool autoFit,
                  bool bold);

    // Writes a text on sheet 1 as text (never read as a number), bold or not; its column is
    // fitted to it.
    enum class TextStyle { Plain, Bold };
    int WriteText(int column, int row, const QString& text, TextStyle style = TextStyle::Plain);

    // Writes a number as a number, whatever the locale would make of its text (a group
    // separator or a decimal comma); the cell's format stays as it was. 1 on success, -1 with
    // the error kept.
    int WriteNumber(int sheet, int column, int row, double value);
    // Writes money as a number shown grouped with two decimals ("#,##0.00"), bold or not. 1 on
    // success, -1 with the error kept.
    int WriteMoney(int sheet, int column, int row, Money value, bool bold = false);
    // Writes a day as a date the spreadsheet program knows, shown "dd.mm.yyyy".
    int WriteDate(int sheet, int column, int row, const QDate& day);
    // Keeps the first rows (the heading) in view while the sheet scrolls.
    void FreezeRows(int rows);

    // The latest failure kept since the last OpenWorkbook or takeErrors(); none if all went well.
    std::optional<SpreadsheetMessage> lastError() const;
    // Every failure kept since the last OpenWorkbook or takeErrors(), first one first, each
    // once; the writer forgets them.
    std::vector<SpreadsheetMessage> takeErrors();

    // The file written by the last SetVisible(true); empty if none was written.
    QString savedPath() const { return savedPath_; }
    // The target of the last workbook opened.
    const ExportTarget& target() const { return target_; }

private:
    enum CellFlag : std::uint8_t { TextFormat = 1, Bold = 2, TwoDecimals = 4, DateFormat = 8 };

    int write(int sheet, int column, int row, const QString& text, bool flagsForm, bool asText,
              bool autoFit, bool bold);
    int writeNumber(int sheet, int column, int row, double value, std::uint8_t flags,
                    int shownWidth);
    void fit(int column, int width);
    // Whether the cell can be written; keeps the error when it cannot.
    bool cellWritable(int sheet, int column, int row);
    void fail(const QString& text, const QString& caption);
    std::uint8_t& flagsOf(int row, int column);
    lxw_format* format(std::uint8_t flags);
    QString save();
    void discard();

    QString title_;
    QString savedPath_;
    std::vector<SpreadsheetMessage> errors_;

    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    // The file in memory the workbook is written into before it goes into the export folder.
    int buffer_ = -1;
    std::optional<ExportTarget> chosenTarget_;
    // The target of the open workbook.
    ExportTarget target_;
    // The formats of the open workbook by cell flags, made on first use.
    lxw_format* formats_[16] = {};
    // The flags of every cell written, by row: a later write keeps what it does not set.
    std::unordered_map<int, std::vector<std::uint8_t>> cellFlags_;
    int lastFlagsRow_ = -1;
    std::vector<std::uint8_t>* lastFlags_ = nullptr;
    // Width in characters of each column's longest value as shown (index = column): every
    // column is as wide as what it holds.
    std::vector<int> fitWidths_;
    // UTF-8 of the text being written, kept to spare an allocation per cell.
    QStringEncoder utf8Encoder_{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
    std::string utf8_;
};

} // namespace sdelka
