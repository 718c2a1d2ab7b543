/*
 * Holds the rows of one statement, or of a list given in memory, behind a client-side filter and a
 * cursor over the rows that pass it. Server rows arrive through fill, with the answer a batch read
 * for the set. Both fill and the in-memory constructor end in applyFilter, which rebuilds visible_
 * as the raw numbers of passing rows in order and puts the cursor on the first. Reads by visible
 * row go through visible_ into rows_, while a filter's RowView reads rows_ by raw number. The
 * reset and currentChanged signals tell viewers when rows or the cursor change.
 */
#include "data/dataset.h"

#include "data/batch.h"
#include "data/database.h"

#include <QLocale>

namespace sdelka {

// Reads by raw row, not visible row, so a filter can read rows while visible_ is being rebuilt.
QVariant RowView::operator[](const QString& field) const {
    return set_.rawValue(raw_, field);
}

DataSet::DataSet(Database& db, const QString& name, const QString& sql)
    : statement_(db, sql), name_(name) {
    setObjectName(name);
}

DataSet::DataSet(const QString& name, const QStringList& fields,
                 std::vector<QVector<QVariant>> rows, const QStringList& decimalFields)
    : name_(name), inMemory_(true), fields_(fields), rows_(std::move(rows)) {
    setObjectName(name);
    // One flag per field, in the fields' order, so isDecimalColumn can index by column; a decimal
    // name that is not among the fields is ignored.
    for (const QString& field : fields_)
        decimalColumns_.push_back(decimalFields.contains(field));
    // An in-memory set is open at once and shows every row until a filter is set and turned on.
    open_ = true;
    applyFilter();
}

void DataSet::setSql(const QString& sql) {
    // A new statement drops the old rows; they come back only through a fresh open.
    if (open_)
        close();
    statement_.setSql(sql);
}

void DataSet::open() {
    if (open_)
        return;
    // close keeps in-memory rows, so opening again only re-applies the filter.
    if (inMemory_) {
        open_ = true;
        applyFilter();
        return;
    }
    // A batch of one: a transaction's BEGIN not yet sent goes with it.
    Batch batch(database());
    batch.open(*this);
    batch.run();
}

void DataSet::fill(Database::Answer&& answer) {
    // Closing first drops the old rows and cursor and sends reset before the new answer lands.
    close();
    fields_ = std::move(answer.fields);
    decimalColumns_ = std::move(answer.decimal);
    rows_ = std::move(answer.rows);
    open_ = true;
    applyFilter();
}

void DataSet::close() {
    if (!open_)
        return;
    open_ = false;
    // In-memory rows are the set's only copy, so close hides them but keeps them.
    if (!inMemory_)
        rows_.clear();
    visible_.clear();
    current_ = -1;
    Q_EMIT reset();
}

void DataSet::reopen() {
    close();
    open();
}

void DataSet::applyFilter() {
    visible_.clear();
    for (int i = 0; i < int(rows_.size()); ++i) {
        // A row passes when filtering is off, when no filter is set, or when the filter accepts
        // it.
        if (!filtered_ || !filter_ || filter_(RowView(*this, i)))
            visible_.push_back(i);
    }
    // The cursor returns to the first visible row, or to none (recNo 0) when nothing passes;
    // currentChanged is sent even if the number did not change.
    current_ = visible_.empty() ? -1 : 0;
    Q_EMIT reset();
    Q_EMIT currentChanged(recNo());
}

void DataSet::setFilter(Filter filter) {
    filter_ = std::move(filter);
    if (open_ && filtered_)
        applyFilter();
}

void DataSet::setFiltered(bool on) {
    if (filtered_ == on)
        return;
    filtered_ = on;
    if (open_)
        applyFilter();
}

void DataSet::setRecNo(int number) {
    if (visible_.empty())
        return;
    // Out-of-range numbers clamp: with 5 rows, setRecNo(9) lands on row 5 and setRecNo(0) on row
    // 1, so next() on the last row stays there and sends nothing.
    const int row = std::clamp(number, 1, recordCount()) - 1;
    if (row == current_)
        return;
    current_ = row;
    Q_EMIT currentChanged(recNo());
}

int DataSet::fieldIndex(const QString& field) const {
    for (int i = 0; i < fields_.size(); ++i) {
        if (fields_.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant DataSet::rawValue(int rawRow, const QString& field) const {
    const int col = fieldIndex(field);
    if (col < 0 || rawRow < 0 || rawRow >= int(rows_.size()))
        return {};
    return rows_[rawRow][col];
}

QVariant DataSet::value(int row, int column) const {
    return cell(row, column);
}

const QVariant& DataSet::cell(int row, int column) const {
    // The static empty value lets cell return a reference even for a cell out of range.
    static const QVariant none;
    if (row < 0 || row >= recordCount() || column < 0 || column >= fields_.size())
        return none;
    return rows_[visible_[row]][column];
}

bool DataSet::isDecimalColumn(int column) const {
    return column >= 0 && column < int(decimalColumns_.size()) && decimalColumns_[column];
}

int readInt(Database& db, const QString& sql, const QString& column, const QVariantMap& params) {
    DataSet set(db, QStringLiteral("readInt"), sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        set.setParam(it.key(), it.value());
    set.open();
    const QVariant v = set.field(column);
    // With no row the cursor is at none, field reads an invalid value, and that reads as 0 here
    // too.
    if (v.isNull())
        return 0;
    // Going through double turns numeric text into a number; the fraction is cut toward zero, so
    // 7.9 gives 7.
    return int(v.toDouble());
}

QString floatText(double value) {
    // The C locale keeps the dot as separator on any workstation.
    return QLocale::c().toString(value, 'f', QLocale::FloatingPointShortest);
}

namespace detail {

std::optional<qint64> decimalUnits(const QVariant& value, int places) {
    if (value.isNull() || !value.isValid())
        return 0;
    QString text;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        // Whole numbers (counts, hours, the day sums) need no text on the way; one too large
        // for the decimals throws, as arithmetic on it would.
        return fixed_detail::scaled(value.toLongLong(), 1, places);
    case QMetaType::Double:
    case QMetaType::Float:
        // Floating values are parsed from their shortest text, so rounding works on the digits the
        // server shows.
        text = floatText(value.toDouble());
        break;
    default:
        // Anything else, such as numeric text, is parsed as it stands.
        text = value.toString();
    }
    std::optional<qint64> units = fixed_detail::parse(text, places, false);
    if (!units)
        throw DatabaseError(QStringLiteral("Значение \"%1\" не является числом.").arg(text));
    return units;
}

} // namespace detail

QVariant DataSet::value(int row, const QString& field) const {
    return value(row, fieldIndex(field));
}

QVariant DataSet::field(const QString& field) const {
    return value(current_, field);
}

bool DataSet::locate(const QString& field, const QVariant& value) {
    const int col = fieldIndex(field);
    if (col < 0)
        return false;
    for (int i = 0; i < recordCount(); ++i) {
        const QVariant v = rows_[visible_[i]][col];
        // A QVariant match, or else a text match for non-null cells, so an integer 5 matches "5".
        if (v == value || (!v.isNull() && v.toString() == value.toString())) {
            setRecNo(i + 1);
            return true;
        }
    }
    return false;
}

} // namespace sdelka
