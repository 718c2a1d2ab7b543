// The writer is checked through the .xlsx files it leaves in the export folder: each file is
// unzipped and its sheet, shared strings and styles read back. Its failures and notices are
// checked as it reports them; no test may see a message box, since the writer shows none.
#include "spreadsheet/export_result.h"
#include "spreadsheet/spreadsheet_writer.h"
#include "support/screen_helpers.h"
#include "support/xlsx_reader.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <map>
#include <optional>

namespace sdelka {
void PrintTo(const SpreadsheetMessage& message, std::ostream* os) {
    *os << '"' << message.text.toStdString() << "\" (" << message.caption.toStdString() << ')';
}
} // namespace sdelka

using namespace sdelka;
using namespace sdelka::test;

namespace {

using Messages = std::vector<SpreadsheetMessage>;

const SpreadsheetMessage OpenFailed{QStringLiteral("Ошибка открытия файла Microsoft Excel."),
                                    QStringLiteral("Ошибка")};
const QString SheetCaption = QStringLiteral("Ошибочный номер листа Microsoft Excel");
const QString CellCaption = QStringLiteral("Ошибка Microsoft Excel");

SpreadsheetMessage writeError(int sheet, int column, int row, const QString& caption) {
    return {QStringLiteral("Ошибка при записи: лист %1, столбец %2, строка %3")
                .arg(sheet)
                .arg(column)
                .arg(row),
            caption};
}

// A writer into a folder of its own, as a screen's writer of the program's target.
struct TestWriter : SpreadsheetWriter {
    explicit TestWriter(const QString& folder, QString title = QStringLiteral("Отчет"))
        : SpreadsheetWriter(std::move(title)) {
        setTarget({folder, {}, false});
    }
};

class SpreadsheetWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        exportDir = tmp.filePath(QStringLiteral("Выгрузка"));
    }
    void TearDown() override { EXPECT_TRUE(log.empty()) << "the writer showed a message box"; }
    // Every file in the export folder, hidden ones included.
    QStringList exported() const {
        return QDir(exportDir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    // Saves what the writer holds, which must go without an error; the path of the file.
    QString save(SpreadsheetWriter& writer) {
        EXPECT_EQ(writer.SetVisible(true), 1);
        EXPECT_EQ(writer.takeErrors(), Messages{});
        EXPECT_FALSE(writer.savedPath().isEmpty());
        return writer.savedPath();
    }

    QTemporaryDir tmp;
    QString exportDir;
    MessageLog log;
};

TEST_F(SpreadsheetWriterTest, CellsGetTheirTypeAndFormat) {
    struct Case {
        QString text;
        bool plain;
        bool asText;
        bool bold;
        std::optional<Cell> expected;
    };
    const std::vector<Case> cases = {
        {"12", true, false, false, Cell{true, "12"}},
        {"-3.5", false, false, false, Cell{true, "-3.5"}},
        {"1,25", false, false, false, Cell{true, "1.25"}},
        {" +7 ", true, false, false, Cell{true, "7"}},
        {"12", false, true, false, Cell{false, "12", true}},
        {"1,2,3", false, false, false, Cell{false, "1,2,3"}},
        {"12a", true, false, false, Cell{false, "12a"}},
        {"-", false, false, false, Cell{false, "-"}},
        {",", false, false, false, Cell{false, ","}},
        {"Иванов Пётр Ильич", false, false, false, Cell{false, "Иванов Пётр Ильич"}},
        {"Итого", false, false, true, Cell{false, "Итого", false, true}},
        {"5", false, true, true, Cell{false, "5", true, true}},
        {"7", false, false, true, Cell{true, "7", false, true}},
        {"", false, true, true, std::nullopt},
    };
    TestWriter writer(exportDir);
    ASSERT_EQ(writer.OpenWorkbook(QString()), 1);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const int row = int(i) + 1;
        const int result = c.plain ? writer.WriteCell(1, 1, row, c.text)
                                   : writer.WriteCell(1, 1, row, c.text, c.asText, false, c.bold);
        EXPECT_EQ(result, 1) << c.text.toStdString();
    }
    const Sheet sheet = readSheet(save(writer));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const auto cell = sheet.cell(QStringLiteral("A%1").arg(i + 1));
        SCOPED_TRACE("text \"" + c.text.toStdString() + "\"");
        ASSERT_EQ(cell.has_value(), c.expected.has_value());
        if (!cell)
            continue;
        EXPECT_EQ(cell->isNumber, c.expected->isNumber);
        if (cell->isNumber)
            EXPECT_DOUBLE_EQ(cell->value.toDouble(), c.expected->value.toDouble());
        else
            EXPECT_EQ(cell->value, c.expected->value);
        EXPECT_EQ(cell->textFormat, c.expected->textFormat);
        EXPECT_EQ(cell->bold, c.expected->bold);
    }
}

TEST_F(SpreadsheetWriterTest, NumbersStayNumbersAtAnySizeAndSign) {
    struct Case {
        double number;
        QString text; // what the plain form is given, or empty for the number itself
        bool isNumber;
    };
    const Case cases[] = {
        {1234.5, {}, true},           {-0.5, {}, true},     {1000000, {}, true},
        {-1234.56, "-1234,56", true}, {1000, "1000", true}, {0, "1\u00A0234,5", false},
    };
    TestWriter writer(exportDir);
    ASSERT_EQ(writer.OpenWorkbook(QString()), 1);
    int row = 0;
    for (const Case& c : cases) {
        ++row;
        if (c.text.isEmpty())
            EXPECT_EQ(writer.WriteNumber(1, 1, row, c.number), 1);
        else
            EXPECT_EQ(writer.WriteCell(1, 1, row, c.text), 1);
    }
    // A number keeps the bold of a cell written before, and drops its text format.
    writer.WriteCell(1, 2, 1, "x", true, false, true);
    writer.WriteNumber(1, 2, 1, 2500);
    const Sheet sheet = readSheet(save(writer));
    row = 0;
    for (const Case& c : cases) {
        const auto cell = sheet.cell(QStringLiteral("A%1").arg(++row));
        ASSERT_TRUE(cell.has_value()) << row;
        EXPECT_EQ(cell->isNumber, c.isNumber) << row;
        if (c.isNumber && c.text.isEmpty()) {
            EXPECT_DOUBLE_EQ(cell->value.toDouble(), c.number) << row;
        }
    }
    EXPECT_EQ(sheet.cell("A4")->value.toDouble(), -1234.56);
    const auto b1 = sheet.cell("B1");
    ASSERT_TRUE(b1.has_value());
    EXPECT_TRUE(b1->isNumber && b1->bold && !b1->textFormat);
    EXPECT_EQ(b1->value.toDouble(), 2500);
}

TEST_F(SpreadsheetWriterTest, RewritingACellKeepsWhatTheWriteDoesNotSet) {
    TestWriter writer(exportDir);
    ASSERT_EQ(writer.OpenWorkbook(QString()), 1);
    // A cell formatted as text stays text; the plain form keeps bold too.
    writer.WriteCell(1, 1, 1, "x", true, false, true);
    writer.WriteCell(1, 1, 1, "12");
    // The flags form sets bold either way, and keeps the text format it does not ask for.
    writer.WriteCell(1, 2, 1, "x", true, false, true);
    writer.WriteCell(1, 2, 1, "34", false, false, false);
    // An empty text leaves the cell as it was.
    writer.WriteCell(1, 3, 1, "Цех", false, false, true);
    writer.WriteCell(1, 3, 1, "", true, true, false);
    const Sheet sheet = readSheet(save(writer));

    const auto a1 = sheet.cell("A1"), b1 = sheet.cell("B1"), c1 = sheet.cell("C1");
    ASSERT_TRUE(a1 && b1 && c1);
    EXPECT_FALSE(a1->isNumber);
    EXPECT_EQ(a1->value, "12");
    EXPECT_TRUE(a1->textFormat && a1->bold);
    EXPECT_FALSE(b1->isNumber);
    EXPECT_EQ(b1->value, "34");
    EXPECT_TRUE(b1->textFormat);
    EXPECT_FALSE(b1->bold);
    EXPECT_EQ(c1->value, "Цех");
    EXPECT_FALSE(c1->textFormat);
    EXPECT_TRUE(c1->bold);
    EXPECT_LT(sheet.widths.at(3), 3 + 3); // fitted to "Цех", not widened by the empty text
}

TEST_F(SpreadsheetWriterTest, EveryColumnFitsItsLongestValue) {
    const QString longName = QStringLiteral("Сварочный полуавтомат ПДГ-500"); // 29 characters
    TestWriter writer(exportDir);
    ASSERT_EQ(writer.OpenWorkbook(QString()), 1);
    writer.WriteCell(1, 2, 1, longName, false, true, false);
    writer.WriteCell(1, 2, 2, "Резак", false, false, false);
    writer.WriteCell(1, 3, 1, "7", false, false, false);
    writer.WriteNumber(1, 3, 2, 1234567.25);
    writer.WriteMoney(1, 4, 1, *Money::parse(u"1234567.5"));
    writer.WriteCell(1, 5, 1, "", false, true, false);
    writer.WriteCell(1, 6, 1, QString(500, QLatin1Char('x')), false, true, false);
    const Sheet sheet = readSheet(save(writer));

    // The longest value and a little room: the text, the number as written, the money with
    // its group separators and two decimals ("1 234 567,50").
    const std::pair<int, int> longest[] = {{2, 29}, {3, 10}, {4, 12}};
    for (const auto& [column, width] : longest) {
        ASSERT_EQ(sheet.widths.count(column), 1u) << column;
        EXPECT_GE(sheet.widths.at(column), width) << column;
        EXPECT_LT(sheet.widths.at(column), width + 5) << column;
    }
    EXPECT_EQ(sheet.widths.count(5), 0u);
    ASSERT_EQ(sheet.widths.count(6), 1u);
    EXPECT_LE(sheet.widths.at(6), 110);
}

TEST_F(SpreadsheetWriterTest, MoneyDatesAndAFrozenHeadingNeedNoReformatting) {
    TestWriter writer(exportDir);
    ASSERT_EQ(writer.OpenWorkbook(QString()), 1);
    writer.WriteCell(1, 1, 1, "Сумма", true, true, true);
    writer.FreezeRows(1);
    writer.WriteMoney(1, 1, 2, *Money::parse(u"1234.5"));
    writer.WriteMoney(1, 1, 3, *Money::parse(u"-0.05"), true);
    writer.WriteDate(1, 2, 2, QDate(2026, 3, 2));
    writer.WriteDate(1, 2, 3, QDate(2000, 2, 29));
    const Sheet sheet = readSheet(save(writer));
    EXPECT_EQ(sheet.frozenRows, 1);
    struct Expected {
        const char* ref;
        const char* shown;
        const char* format;
        bool bold;
    };
    for (const Expected& e :
         {Expected{"A2", "1234.50", "#,##0.00", false}, Expected{"A3", "-0.05", "#,##0.00", true},
          Expected{"B2", "02.03.2026", "dd.mm.yyyy", false},
          Expected{"B3", "29.02.2000", "dd.mm.yyyy", false}}) {
        const auto cell = sheet.cell(e.ref);
        ASSERT_TRUE(cell) << e.ref;
        EXPECT_TRUE(cell->isNumber) << e.ref;
        EXPECT_EQ(cell->shown(), e.shown) << e.ref;
        EXPECT_EQ(cell->format, e.format) << e.ref;
        EXPECT_EQ(cell->bold, e.bold) << e.ref;
    }
}

TEST_F(SpreadsheetWriterTest, BadCellsAreReportedAndWritingGoesOn) {
    struct Case {
        int sheet, column, row;
        QString text;
        QString caption;
    };
    const std::vector<Case> cases = {
        {2, 1, 1, "1", SheetCaption},
        {0, 3, 4, "1", SheetCaption},
        {1, 0, 1, "1", CellCaption},
        {1, 1, 0, "1", CellCaption},
        {1, 16385, 1, "1", CellCaption},
        {1, 1, 1048577, "1", CellCaption},
        {1, 1, 2, QString(40000, QLatin1Char('a')), CellCaption}, // longer than a cell holds
    };
    TestWriter writer(exportDir);
    ASSERT_EQ(writer.OpenWorkbook(QString()), 1);
    EXPECT_FALSE(writer.lastError().has_value());
    // A number goes wrong at the same places as a text, except for the length.
    Messages expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("sheet %1, column %2, row %3")
                         .arg(c.sheet)
                         .arg(c.column)
                         .arg(c.row)
                         .toStdString());
        const SpreadsheetMessage error = writeError(c.sheet, c.column, c.row, c.caption);
        EXPECT_EQ(writer.WriteCell(c.sheet, c.column, c.row, c.text, false, false, false), -1);
        EXPECT_EQ(writer.lastError(), error);
        expected.push_back(error);
        if (c.text.size() > 1)
            continue;
        EXPECT_EQ(writer.WriteNumber(c.sheet, c.column, c.row, 1), -1);
        EXPECT_EQ(writer.lastError(), error);
        expected.push_back(error);
    }
    // Every failure is kept, in order, and given out once.
    EXPECT_EQ(writer.takeErrors(), expected);
    EXPECT_EQ(writer.takeErrors(), Messages{});
    EXPECT_FALSE(writer.lastError().has_value());

    EXPECT_EQ(writer.WriteCell(1, 16384, 1048576, "последняя"), 1);
    EXPECT_EQ(writer.WriteNumber(1, 16384, 1, 5), 1);
    EXPECT_EQ(writer.WriteCell(1, 1, 1, "первая"), 1);
    const Sheet sheet = readSheet(save(writer));
    EXPECT_EQ(sheet.cells.size(), 3u);
    ASSERT_TRUE(sheet.cell("XFD1048576") && sheet.cell("XFD1") && sheet.cell("A1"));
    EXPECT_EQ(sheet.cell("XFD1048576")->value, "последняя");
    EXPECT_EQ(sheet.cell("XFD1")->value.toDouble(), 5);
    EXPECT_EQ(sheet.cell("A1")->value, "первая");
}

TEST_F(SpreadsheetWriterTest, ErrorsLastFromOneWorkbookToItsSaving) {
    TestWriter writer(exportDir);
    EXPECT_EQ(writer.WriteCell(1, 1, 1, "до"), -1);
    ASSERT_EQ(writer.OpenWorkbook(QString()), 1);
    EXPECT_FALSE(writer.lastError().has_value()) << "a new workbook starts without errors";
    EXPECT_EQ(writer.WriteCell(2, 1, 1, "x"), -1);
    EXPECT_EQ(writer.WriteCell(1, 1, 1, "1"), 1);
    EXPECT_EQ(writer.lastError(), writeError(2, 1, 1, SheetCaption)) << "a success keeps it";
    // Saving keeps them for the caller to show after the export.
    EXPECT_EQ(writer.SetVisible(true), 1);
    EXPECT_FALSE(writer.savedPath().isEmpty());
    EXPECT_EQ(writer.takeErrors(), Messages{writeError(2, 1, 1, SheetCaption)});
}

TEST_F(SpreadsheetWriterTest, UnusableExportFolderFailsTheWorkbook) {
    QFile file(tmp.filePath("занято"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    struct Case {
        const char* what;
        QString dir;
        QString fileName;
    };
    const std::vector<Case> cases = {
        {"a file where the folder should be", file.fileName(), QString()},
        {"a folder below a file", file.fileName() + "/Выгрузка", QString()},
        {"an existing workbook to open", exportDir, tmp.filePath("старый.xlsx")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWriter writer(c.dir);
        EXPECT_EQ(writer.OpenWorkbook(c.fileName), -1);
        EXPECT_EQ(writer.takeErrors(), Messages{OpenFailed});
        // Without a workbook, a cell is a sheet error and making it visible does nothing.
        EXPECT_EQ(writer.WriteCell(1, 1, 1, "1"), -1);
        EXPECT_EQ(writer.takeErrors(), Messages{writeError(1, 1, 1, SheetCaption)});
        EXPECT_EQ(writer.SetVisible(true), 1);
        EXPECT_EQ(writer.takeErrors(), Messages{});
        EXPECT_TRUE(writer.savedPath().isEmpty());
    }
    EXPECT_TRUE(exported().isEmpty());
}

// A saved file is told where it is and opened when its target says so; a file that could not be
// written is told in one line and never opened.
TEST_F(SpreadsheetWriterTest, SavedFileIsOpenedAndToldOrTheLossReported) {
    DesktopLog desktop;
    TestWriter writer(exportDir);
    writer.setTarget({exportDir, {}, true});
    ExportResult saved = beginExport(writer, QStringLiteral("Отчет"));
    ASSERT_TRUE(saved.started);
    writer.WriteCell(1, 1, 1, "1");
    finishExport(writer, saved);
    ASSERT_TRUE(saved.errors.empty());
    showExportResult(saved);
    EXPECT_EQ(desktop.opened(), QStringList{saved.savedPath});
    ASSERT_EQ(log.boxes().size(), 1u);
    EXPECT_EQ(log.boxes()[0].kind, MessageKind::Information);
    EXPECT_EQ(log.boxes()[0].caption, "Excel");
    EXPECT_EQ(log.last(), "Файл сохранен: " + QDir::toNativeSeparators(saved.savedPath));
    // Making it visible again with no workbook open keeps the file saved.
    EXPECT_EQ(writer.SetVisible(true), 1);
    EXPECT_EQ(writer.savedPath(), saved.savedPath);

    // A target that is not to be opened: saved, nobody told.
    log.clear();
    writer.setTarget({exportDir, {}, false});
    ExportResult quiet = beginExport(writer, QStringLiteral("Отчет"));
    writer.WriteCell(1, 1, 1, "1");
    finishExport(writer, quiet);
    showExportResult(quiet);
    EXPECT_FALSE(quiet.savedPath.isEmpty());
    EXPECT_EQ(desktop.opened().size(), 1);
    EXPECT_TRUE(log.empty());

    // The folder gone before the next saving: the cause in one line, and no file to open.
    writer.setTarget({exportDir, {}, true});
    ExportResult lostResult = beginExport(writer, QStringLiteral("Отчет"));
    writer.WriteCell(1, 1, 1, "2");
    ASSERT_TRUE(QDir(exportDir).removeRecursively());
    finishExport(writer, lostResult);
    const Messages& lost = lostResult.errors;
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_TRUE(
        lost[0].text.startsWith("Не удалось записать файл " + QDir::toNativeSeparators(exportDir)))
        << lost[0].text.toStdString();
    EXPECT_TRUE(lost[0].text.endsWith(": нет такой папки")) << lost[0].text.toStdString();
    EXPECT_EQ(lost[0].caption, "Ошибка");
    EXPECT_TRUE(lostResult.savedPath.isEmpty());
    showExportResult(lostResult);
    EXPECT_EQ(desktop.opened().size(), 1);
    EXPECT_EQ(log.last(), lost[0].text);
    log.clear();
}

// A file is named for what it holds; a name already taken gets the next copy number and the
// other files stay as they were.
TEST_F(SpreadsheetWriterTest, FileIsNamedForWhatItHoldsAndNeverReplacesAnother) {
    TestWriter writer(exportDir, QStringLiteral("Табель сделка 11.2026"));
    ASSERT_EQ(writer.OpenWorkbook(QString()), 1);
    writer.WriteCell(1, 1, 1, "1");
    const QString first = save(writer);
    EXPECT_EQ(first, QDir(exportDir).filePath("Табель сделка 11.2026.xlsx"));

    QStringList taken{first};
    QFile second(QDir(exportDir).filePath("Табель сделка 11.2026 (2).xlsx"));
    ASSERT_TRUE(second.open(QIODevice::WriteOnly));
    second.write("taken");
    second.close();
    taken << second.fileName();
    ASSERT_EQ(writer.OpenWorkbook(QString()), 1);
    writer.WriteCell(1, 1, 1, "3");
    const QString third = save(writer);
    EXPECT_EQ(third, QDir(exportDir).filePath("Табель сделка 11.2026 (3).xlsx"));
    EXPECT_EQ(readSheet(first).cell("A1")->value, "1");
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(second.readAll(), "taken");
    EXPECT_EQ(readSheet(third).cell("A1")->value, "3");
    // The PDF the preview offers is the first free one too.
    const ExportTarget target{exportDir, {}, false};
    EXPECT_EQ(target.freeFileFor("Табель сделка 11.2026", ".xlsx"),
              QDir(exportDir).filePath("Табель сделка 11.2026 (4).xlsx"));
    EXPECT_EQ(target.freeFileFor("Табель сделка 11.2026", ".pdf"),
              QDir(exportDir).filePath("Табель сделка 11.2026.pdf"));
}

TEST(FileNamePart, ACharacterAFileSystemRefusesBecomesOneThatReadsTheSame) {
    const std::pair<const char*, const char*> cases[] = {
        {"Табель ср./сд. 11.2026", "Табель ср.-сд. 11.2026"},
        {"Расчетный листок: Иванов И.И.", "Расчетный листок - Иванов И.И."},
        {"Цех \"Север\" <2> a|b c\\d", "Цех 'Север' (2) a-b c-d"},
        {"Сколько? 2*3", "Сколько 2x3"},
        {"  строка\nвторая\t ", "строка вторая"},
        {"???", "Отчет"},
    };
    for (const auto& [name, part] : cases)
        EXPECT_EQ(fileNamePart(QString::fromUtf8(name)), QString::fromUtf8(part)) << name;
}

TEST_F(SpreadsheetWriterTest, OnlyMakingItVisibleWritesAndOnlyOnce) {
    TestWriter writer(exportDir, QStringLiteral("Табель"));
    // Before any workbook, nothing happens.
    EXPECT_EQ(writer.SetVisible(true), 1);
    ASSERT_EQ(writer.OpenWorkbook(QString()), 1);
    writer.WriteCell(1, 1, 1, "отброшено");
    // A new workbook replaces the one not saved.
    ASSERT_EQ(writer.OpenWorkbook(QString()), 1);
    EXPECT_EQ(writer.SetVisible(false), 1);
    writer.WriteCell(1, 2, 1, "сохранено");
    EXPECT_TRUE(QDir(exportDir).entryList({"Табель*"}).isEmpty()) << "nothing saved before";
    const QString path = save(writer);
    EXPECT_EQ(writer.SetVisible(true), 1);
    EXPECT_EQ(writer.WriteCell(1, 1, 1, "после"), -1);
    EXPECT_EQ(exported(), QStringList{QFileInfo(path).fileName()});
    const Sheet sheet = readSheet(path);
    EXPECT_EQ(sheet.cells.size(), 1u);
    ASSERT_TRUE(sheet.cell("B1"));
    EXPECT_EQ(sheet.cell("B1")->value, "сохранено");
}

} // namespace
