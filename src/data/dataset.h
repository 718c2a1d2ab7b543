#pragma once

#include "core/money.h"
#include "data/statement.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

#include <functional>
#include <vector>

namespace sdelka {

class DataSet;

// A field's value as an exact decimal: the server's text of a numeric column, an integer, or a
// floating-point column's shortest text, rounded half away from zero to P decimals; null reads
// as 0. A value that is no number throws DatabaseError.
template <int P> Fixed<P> decimalOf(const QVariant& value);
// The text of a number in a floating-point column as the server shows it ("0.1667").
QString floatText(double value);

// One row of a data set as a filter predicate sees it.
class RowView {
public:
    RowView(const DataSet& set, int rawRow) : set_(set), raw_(rawRow) {}
    QVariant operator[](const QString& field) const;

private:
    const DataSet& set_;
    int raw_;
};

// A read-only snapshot of one statement's rows. Rows appear only when the set is opened again.
// A client-side filter hides rows without asking the server again. The current row is numbered
// from 1, as the screens count it; 0 means no row.
class DataSet : public QObject {
    Q_OBJECT
public:
    DataSet(Database& db, const QString& name, const QString& sql = {});
    // Rows held in memory, open from the start, as a statement with these fields would give
    // them: for rules that read rows and need no server to be tested. Fields named in
    // `decimalFields` hold numbers with a fraction.
    DataSet(const QString& name, const QStringList& fields, std::vector<QVector<QVariant>> rows,
            const QStringList& decimalFields = {});

    const QString& name() const { return name_; }
    Database& database() const { return statement_.database(); }
    void setSql(const QString& sql);
    const QString& sql() const { return statement_.sql(); }
    void setParam(const QString& name, const QVariant& value) { statement_.setParam(name, value); }
    QVariant param(const QString& name) const { return statement_.param(name); }

    // Reads the rows anew from the server; rows held in memory are shown again as they are.
    void open();
    void close();
    void reopen();
    // The statement as a batch sends it, and the rows the batch read for it (data/batch.h).
    Database::Sent sent() const { return statement_.sent(); }
    void fill(Database::Answer&& answer);
    bool isOpen() const { return open_; }

    // Rows passing the filter.
    int recordCount() const { return int(visible_.size()); }
    bool isEmpty() const { return visible_.empty(); }
    // Whether the statement gave no row at all, before any filter.
    bool readNothing() const { return rows_.empty(); }
    int recNo() const { return current_ + 1; }
    void setRecNo(int number);
    void first() { setRecNo(1); }
    void next() { setRecNo(recNo() + 1); }
    // Moves to the first visible row whose field equals the value; false when there is none.
    bool locate(const QString& field, const QVariant& value);

    int fieldIndex(const QString& field) const;
    // The statement's columns, in their order.
    const QStringList& fieldNames() const { return fields_; }
    // A field of the current row; invalid when there is no current row.
    QVariant field(const QString& field) const;
    // A field of a visible row, counted from 0.
    QVariant value(int row, const QString& field) const;
    QVariant value(int row, int column) const;
    // The same without a copy, for loops over many cells; valid while the rows stay open.
    const QVariant& cell(int row, int column) const;
    // A field as an exact decimal (see decimalOf): of the current row, or of a visible row.
    template <int P> Fixed<P> decimal(const QString& name) const {
        return decimalOf<P>(field(name));
    }
    template <int P> Fixed<P> decimal(int row, const QString& name) const {
        return decimalOf<P>(value(row, name));
    }
    Money money(const QString& name) const { return decimal<2>(name); }
    // Whether the column holds numbers with a fraction (numeric or floating point).
    bool isDecimalColumn(int column) const;

    using Filter = std::function<bool(const RowView&)>;
    void setFilter(Filter filter);
    void setFiltered(bool on);
    bool filtered() const { return filtered_; }

    QVariant rawValue(int rawRow, const QString& field) const;

Q_SIGNALS:
    // The rows changed: opened, closed or filtered.
    void reset();
    void currentChanged(int recNo);

private:
    void applyFilter();

    Statement statement_;
    QString name_;
    bool open_ = false;
    bool inMemory_ = false;
    QStringList fields_;
    std::vector<bool> decimalColumns_;
    std::vector<QVector<QVariant>> rows_;
    std::vector<int> visible_;
    int current_ = -1;
    Filter filter_;
    bool filtered_ = false;
};

// A one-row select of its own: its column as an integer (a fractional sum cut to its whole
// part); no row or a null value reads as 0.
int readInt(Database& db, const QString& sql, const QString& column,
            const QVariantMap& params = {});

namespace detail {
std::optional<qint64> decimalUnits(const QVariant& value, int places);
} // namespace detail

template <int P> Fixed<P> decimalOf(const QVariant& value) {
    return Fixed<P>::fromUnits(detail::decimalUnits(value, P).value_or(0));
}

} // namespace sdelka
