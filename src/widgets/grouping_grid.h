#pragma once

#include "core/money.h"
#include "widgets/data_grid.h"

#include <QAbstractProxyModel>
#include <QStringList>

#include <vector>

namespace sdelka {

// How the rows of a data set are grouped, by its fields. A group runs as long as the key field
// keeps its value, so the statement orders its rows by it. Each group opens with a caption line
// that shows the caption field in the label column, and closes with a footer line that says
// "ИТОГО:" in the label column and the group's sums of the money fields in theirs; the last
// line, "ВСЕГО:", is the grand total of all groups.
struct Grouping {
    QString keyField;
    QString captionField;
    QString labelField;
    QStringList sumFields;
};

// The same by the columns of the model grouped.
struct GroupColumns {
    int key = -1;
    int caption = -1;
    int label = 0;
    std::vector<int> sums;
};

// What a line of the grouped grid is.
enum class GroupLine { Caption, Detail, Footer, GrandTotal };

// The rows of any table model with the caption and footer lines of their groups between them.
// The row map is built in one pass whenever the source resets; the added lines map to no source
// row and are read-only. The values are read with the source's ValueRole (a data set model's
// values as they are), else its edit role; sums are exact decimals.
class GroupingModel : public QAbstractProxyModel {
    Q_OBJECT
public:
    // The role that tells a line's kind (GroupLine as an int).
    static constexpr int LineRole = Qt::UserRole + 1;

    explicit GroupingModel(QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* source) override;
    void setGrouping(GroupColumns grouping);
    const GroupColumns& grouping() const { return grouping_; }

    GroupLine lineKind(int row) const { return lines_.at(std::size_t(row)).kind; }
    // The data set row of a detail line; -1 for the added lines.
    int sourceRow(int row) const;
    // The line of a data set row.
    int lineOf(int sourceRow) const;
    // The sum of a money column over the group a footer closes, or over every row on the grand
    // total line; 0 on other lines and for columns not summed.
    Money total(int row, int column) const;
    // The column of the labels and captions.
    int labelColumn() const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Line {
        GroupLine kind;
        int sourceRow; // detail lines only
        int group;     // the group a caption opens or a footer closes
    };

    void rebuild();
    QVariant valueAt(int row, int column) const;

    GroupColumns grouping_;
    std::vector<Line> lines_;
    std::vector<int> lineOfSource_;
    std::vector<QString> captions_;
    // Per group, the sum of each money field; the last entry is the grand total.
    std::vector<std::vector<Money>> sums_;
    std::vector<QMetaObject::Connection> sourceConnections_;
};

// A read-only grid of whole rows over a data set, grouped as the grouping says: caption lines
// span the row from the label column on, footers are bold.
class GroupingGrid : public DataGrid {
    Q_OBJECT
public:
    explicit GroupingGrid(QWidget* parent = nullptr);

    // Groups by the data set's fields; a key or caption field the columns do not show is added
    // as a hidden column.
    void setGrouping(Grouping grouping);
    // The columns, with the hidden ones the grouping needs.
    void setColumns(std::vector<GridColumn> columns);
    GroupingModel* groupingModel() const { return grouping_; }

protected:
    int dataRowOf(int viewRow) const override { return grouping_->sourceRow(viewRow); }
    int viewRowOf(int dataRow) const override { return grouping_->lineOf(dataRow); }

private:
    void spanCaptions();
    void mapGrouping();

    GroupingModel* grouping_;
    Grouping fields_;
    std::vector<GridColumn> columns_;
};

} // namespace sdelka
