#include "spreadsheet/spreadsheet_writer.h"

#include "spreadsheet/export_target.h"
#include "spreadsheet/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace sdelka {

namespace {

const QString OpenFailedText = QStringLiteral("Ошибка открытия файла Microsoft Excel.");
const QString OpenFailedCaption = QStringLiteral("Ошибка");
const QString SheetCaption = QStringLiteral("Ошибочный номер листа Microsoft Excel");
const QString CellCaption = QStringLiteral("Ошибка Microsoft Excel");

// The built-in number format "@": the cell holds text as typed.
constexpr std::uint8_t TextNumFormat = 49;
// Widths are in characters of the default font; a fitted column gets a little room around its
// text, and a very long text does not make the column wider than a screen.
constexpr int FitMargin = 2;
constexpr int FitMaxWidth = 100;
// Longer numeric texts are kept as strings.
constexpr int MaxNumberLength = 64;

QString writeErrorText(int sheet, int column, int row) {
    return QStringLiteral("Ошибка при записи: лист %1, столбец %2, строка %3")
        .arg(sheet)
        .arg(column)
        .arg(row);
}

// A text a user would type as a number: an optional sign, digits, and at most one decimal
// comma or point, with blanks around it. Read as the spreadsheet program reads a typed value.
bool parseNumber(QStringView text, double& value) {
    text = text.trimmed();
    if (text.isEmpty() || text.size() > MaxNumberLength)
        return false;
    char buf[MaxNumberLength + 1];
    int n = 0;
    int digits = 0;
    bool separator = false;
    qsizetype i = 0;
    if (text[0] == u'+' || text[0] == u'-') {
        if (text[0] == u'-')
            buf[n++] = '-';
        i = 1;
    }
    for (; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        if (ch >= u'0' && ch <= u'9') {
            buf[n++] = char(ch);
            ++digits;
        } else if ((ch == u',' || ch == u'.') && !separator) {
            buf[n++] = '.';
            separator = true;
        } else {
            return false;
        }
    }
    if (digits == 0)
        return false;
    const auto [end, error] = std::from_chars(buf, buf + n, value);
    return error == std::errc() && end == buf + n;
}

// The width in characters of a number as the spreadsheet program shows it in the general
// format: its shortest form.
int numberWidth(double value) {
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? int(end - buffer) : 15;
}

// The width in characters of money shown with two decimals and grouped thousands: the sign,
// the whole roubles with a separator every three digits, the mark and the kopecks.
int moneyWidth(Money value) {
    qint64 whole = value.units() / 100;
    int digits = 1;
    while (whole >= 10 || whole <= -10) {
        whole /= 10;
        ++digits;
    }
    return (value.sign() < 0 ? 1 : 0) + digits + (digits - 1) / 3 + 3;
}

// The width in characters of a text's longest line.
int textWidth(const QString& text) {
    qsizetype widest = 0;
    qsizetype start = 0;
    while (true) {
        const qsizetype newline = text.indexOf(QLatin1Char('\n'), start);
        const qsizetype end = newline < 0 ? text.size() : newline;
        widest = std::max(widest, end - start);
        if (newline < 0)
            break;
        start = newline + 1;
    }
    return int(std::min<qsizetype>(widest, FitMaxWidth));
}

// Keeps standard error closed while it lives: what a library prints there does not reach the
// user's terminal.
class QuietStandardError {
public:
    QuietStandardError() {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            ::dup2(null, STDERR_FILENO);
            ::close(null);
        }
    }
    ~QuietStandardError() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
        }
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_ = -1;
};

// What a file descriptor holds, from its start; none when it cannot be read.
std::optional<QByteArray> readAll(int fd) {
    QByteArray bytes;
    if (fd < 0 || ::lseek(fd, 0, SEEK_SET) != 0)
        return std::nullopt;
    char chunk[65536];
    while (true) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return bytes;
        bytes.append(chunk, n);
    }
}

} // namespace

SpreadsheetWriter::SpreadsheetWriter(QString title) : title_(std::move(title)) {}

void SpreadsheetWriter::setTarget(const ExportTarget& target) {
    chosenTarget_ = target;
}

SpreadsheetWriter::~SpreadsheetWriter() {
    discard();
}

void SpreadsheetWriter::setTitle(const QString& title) {
    title_ = title;
}

int SpreadsheetWriter::OpenWorkbook(const QString& fileName) {
    discard();
    errors_.clear();
    target_ = chosenTarget_.value_or(ExportTarget::program());
    const QString dir = target_.directory();
    if (!fileName.isEmpty() || !QDir().mkpath(dir) || !QFileInfo(dir).isWritable()) {
        fail(OpenFailedText, OpenFailedCaption);
        return -1;
    }
    // The workbook is built in memory and written into its folder in one piece when it is
    // saved: a file that could not be written whole is not written at all.
    buffer_ = ::memfd_create("sdelka-workbook", MFD_CLOEXEC);
    if (buffer_ >= 0) {
        lxw_workbook_options options = {};
        const QByteArray path = QStringLiteral("/proc/self/fd/%1").arg(buffer_).toLatin1();
        workbook_ = workbook_new_opt(path.constData(), &options);
    }
    if (workbook_ != nullptr)
        sheet_ = workbook_add_worksheet(workbook_, "Лист1");
    if (sheet_ == nullptr) {
        discard();
        fail(OpenFailedText, OpenFailedCaption);
        return -1;
    }
    return 1;
}

int SpreadsheetWriter::SetVisible(bool visible) {
    if (!visible || workbook_ == nullptr)
        return 1;
    savedPath_ = save();
    discard();
    return 1;
}

std::optional<SpreadsheetMessage> SpreadsheetWriter::lastError() const {
    if (errors_.empty())
        return std::nullopt;
    return errors_.back();
}

std::vector<SpreadsheetMessage> SpreadsheetWriter::takeErrors() {
    return std::exchange(errors_, {});
}

void SpreadsheetWriter::fail(const QString& text, const QString& caption) {
    errors_.push_back({text, caption});
}

int SpreadsheetWriter::WriteCell(int sheet, int column, int row, const QString& text) {
    return write(sheet, column, row, text, false, false, false, false);
}

int SpreadsheetWriter::WriteCell(int sheet, int column, int row, const QString& text, bool asText,
                                 bool autoFit, bool bold) {
    return write(sheet, column, row, text, true, asText, autoFit, bold);
}

int SpreadsheetWriter::WriteText(int column, int row, const QString& text, TextStyle style) {
    return write(1, column, row, text, true, true, true, style == TextStyle::Bold);
}

// Every column is fitted when the workbook is saved, so autoFit asks for nothing more.
int SpreadsheetWriter::write(int sheet, int column, int row, const QString& text, bool flagsForm,
                             bool asText, [[maybe_unused]] bool autoFit, bool bold) {
    if (text.isEmpty())
        return 1;
    if (!cellWritable(sheet, column, row))
        return -1;

    std::uint8_t& flags = flagsOf(row, column);
    // Formatting as text sticks to the cell; bold is set either way by the flags form. The
    // plain form keeps whatever the cell had.
    std::uint8_t cellFlags = flags;
    if (flagsForm)
        cellFlags =
            std::uint8_t((flags & TextFormat) | (asText ? TextFormat : 0) | (bold ? Bold : 0));
    lxw_format* cellFormat = format(cellFlags);

    const auto r = lxw_row_t(row - 1);
    const auto c = lxw_col_t(column - 1);
    lxw_error result = LXW_ERROR_MEMORY_MALLOC_FAILED;
    double number = 0;
    if (cellFlags != 0 && cellFormat == nullptr) {
        // The format could not be made; the error below reports it.
    } else if (!(cellFlags & TextFormat) && parseNumber(text, number)) {
        result = worksheet_write_number(sheet_, r, c, number, cellFormat);
    } else {
        utf8_.resize(std::size_t(utf8Encoder_.requiredSpace(text.size())) + 1);
        char* end = utf8Encoder_.appendToBuffer(utf8_.data(), text);
        *end = '\0';
        result = worksheet_write_string(sheet_, r, c, utf8_.data(), cellFormat);
    }
    if (result != LXW_NO_ERROR) {
        fail(writeErrorText(sheet, column, row), CellCaption);
        return -1;
    }
    flags = cellFlags;

    fit(column, textWidth(text));
    return 1;
}

bool SpreadsheetWriter::cellWritable(int sheet, int column, int row) {
    if (workbook_ == nullptr || sheet != 1) {
        fail(writeErrorText(sheet, column, row), SheetCaption);
        return false;
    }
    if (column < 1 || column > LXW_COL_MAX || row < 1 || row > LXW_ROW_MAX) {
        fail(writeErrorText(sheet, column, row), CellCaption);
        return false;
    }
    return true;
}

int SpreadsheetWriter::WriteNumber(int sheet, int column, int row, double value) {
    if (!cellWritable(sheet, column, row))
        return -1;
    return writeNumber(sheet, column, row, value, flagsOf(row, column) & ~TextFormat,
                       numberWidth(value));
}

int SpreadsheetWriter::WriteMoney(int sheet, int column, int row, Money value, bool bold) {
    if (!cellWritable(sheet, column, row))
        return -1;
    return writeNumber(sheet, column, row, value.toDouble(),
                       std::uint8_t(TwoDecimals | (bold ? Bold : 0)), moneyWidth(value));
}

int SpreadsheetWriter::WriteDate(int sheet, int column, int row, const QDate& day) {
    if (!cellWritable(sheet, column, row))
        return -1;
    // Days counted as the spreadsheet program counts them: 1 is 1 January 1900, with its
    // 29 February 1900 that never was.
    return writeNumber(sheet, column, row, double(QDate(1899, 12, 30).daysTo(day)), DateFormat, 10);
}

int SpreadsheetWriter::writeNumber(int sheet, int column, int row, double value, std::uint8_t flags,
                                   int shownWidth) {
    lxw_format* cellFormat = format(flags);
    if ((flags != 0 && cellFormat == nullptr) ||
        worksheet_write_number(sheet_, lxw_row_t(row - 1), lxw_col_t(column - 1), value,
                               cellFormat) != LXW_NO_ERROR) {
        fail(writeErrorText(sheet, column, row), CellCaption);
        return -1;
    }
    flagsOf(row, column) = flags;
    fit(column, shownWidth);
    return 1;
}

void SpreadsheetWriter::fit(int column, int width) {
    if (fitWidths_.size() <= std::size_t(column))
        fitWidths_.resize(std::size_t(column) + 1, 0);
    fitWidths_[std::size_t(column)] = std::max(fitWidths_[std::size_t(column)], width);
}

void SpreadsheetWriter::FreezeRows(int rows) {
    if (sheet_ != nullptr && rows > 0)
        worksheet_freeze_panes(sheet_, lxw_row_t(rows), 0);
}

std::uint8_t& SpreadsheetWriter::flagsOf(int row, int column) {
    // Rows are mostly written one after another, so the last row's flags are kept at hand.
    if (row != lastFlagsRow_ || lastFlags_ == nullptr) {
        lastFlags_ = &cellFlags_[row];
        lastFlagsRow_ = row;
    }
    if (lastFlags_->size() <= std::size_t(column)) {
        // A row is written left to right: room for a sheet's width at once, not cell by cell.
        lastFlags_->reserve(std::max<std::size_t>(std::size_t(column) + 1, 64));
        lastFlags_->resize(std::size_t(column) + 1, 0);
    }
    return (*lastFlags_)[column];
}

lxw_format* SpreadsheetWriter::format(std::uint8_t flags) {
    if (flags == 0)
        return nullptr;
    lxw_format*& cached = formats_[flags];
    if (cached == nullptr) {
        cached = workbook_add_format(workbook_);
        if (cached == nullptr)
            return nullptr;
        if (flags & TextFormat)
            format_set_num_format_index(cached, TextNumFormat);
        if (flags & Bold)
            format_set_bold(cached);
        if (flags & TwoDecimals)
            format_set_num_format(cached, "#,##0.00");
        if (flags & DateFormat)
            format_set_num_format(cached, "dd.mm.yyyy");
    }
    return cached;
}

// Writes the workbook and gives it its final name in the export folder, or the file it was
// given; the path, or an empty text with the reason kept when it could not be written. The
// workbook is gone afterwards either way.
QString SpreadsheetWriter::save() {
    for (std::size_t column = 1; column < fitWidths_.size(); ++column) {
        if (fitWidths_[column] > 0)
            worksheet_set_column(sheet_, lxw_col_t(column - 1), lxw_col_t(column - 1),
                                 std::min(fitWidths_[column] + FitMargin, FitMaxWidth), nullptr);
    }
    const QByteArray title = title_.toUtf8();
    lxw_doc_properties properties = {};
    properties.title = const_cast<char*>(title.constData());
    workbook_set_properties(workbook_, &properties);

    lxw_error closed;
    {
        // The library says its troubles on standard error in English; the writer says them.
        const QuietStandardError quiet;
        closed = workbook_close(workbook_);
    }
    workbook_ = nullptr;
    sheet_ = nullptr;
    const std::optional<QByteArray> bytes =
        closed == LXW_NO_ERROR ? readAll(buffer_) : std::nullopt;

    if (!bytes) {
        fail(QStringLiteral("Не удалось собрать файл таблицы «%1».").arg(title_),
             OpenFailedCaption);
        return {};
    }
    if (!target_.file.isEmpty()) {
        if (const auto failure = writeWholeFile(target_.file, *bytes, Replace::Allowed)) {
            fail(failure->text, OpenFailedCaption);
            return {};
        }
        return target_.file;
    }
    // The title's name, with " (2)", " (3)" … when a file of that name is there.
    for (int copy = 1; copy < 1000; ++copy) {
        const QString candidate = target_.fileFor(title_, QStringLiteral(".xlsx"), copy);
        // The file never replaces another: a name already taken moves on to the next.
        const std::optional<WriteFailure> failure =
            writeWholeFile(candidate, *bytes, Replace::Never);
        if (!failure)
            return candidate;
        if (!failure->exists) {
            fail(failure->text, OpenFailedCaption);
            return {};
        }
    }
    fail(OpenFailedText, OpenFailedCaption);
    return {};
}

void SpreadsheetWriter::discard() {
    if (workbook_ != nullptr)
        lxw_workbook_free(workbook_);
    workbook_ = nullptr;
    sheet_ = nullptr;
    if (buffer_ >= 0)
        ::close(buffer_);
    buffer_ = -1;
    std::fill(std::begin(formats_), std::end(formats_), nullptr);
    cellFlags_.clear();
    lastFlagsRow_ = -1;
    lastFlags_ = nullptr;
    fitWidths_.clear();
}

} // namespace sdelka
