#pragma once

#include "data/dataset.h"
#include "data/shown_value.h"

#include <QAbstractProxyModel>
#include <QAbstractTableModel>
#include <QColor>
#include <QPointer>
#include <QTableView>

#include <functional>
#include <optional>
#include <vector>

namespace sdelka {

// One column of a grid: its title, the field it shows, its width in pixels (0 keeps the
// default), the alignment of its cells, whether its title is bold and whether it is hidden.
struct GridColumn {
    QString title;
    QString field;
    int width = 0;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool boldTitle = true;
    bool hidden = false;
    std::optional<QColor> titleColour = {};
    Shown shown = Shown::AsIs;
    // Widened to its title when the title is wider; the narrow day columns of a month keep their
    // width.
    bool fitTitle = true;
    // As wide as its widest value whenever the rows change, so no sum is ever cut.
    bool fitValues = false;
};

// A column of numbers, right-aligned, shown as the kind says.
inline GridColumn numberColumn(const QString& title, const QString& field, int width,
                               Shown shown = Shown::AsIs) {
    GridColumn column{title, field, width, Qt::AlignRight | Qt::AlignVCenter};
    column.shown = shown;
    return column;
}
inline GridColumn moneyColumn(const QString& title, const QString& field, int width) {
    GridColumn column = numberColumn(title, field, width, Shown::Money);
    column.fitValues = true;
    return column;
}

struct CellStyle {
    std::optional<QColor> foreground;
    std::optional<QColor> background;
    bool bold = false;
};

// How one cell is drawn, given the data set, the visible row (from 0) and the column's field.
using CellStyler = std::function<CellStyle(const DataSet&, int row, const QString& field)>;

// Shows the visible rows of a data set, in the columns given; follows the set when it reopens.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(QObject* parent = nullptr);

    void setDataSet(DataSet* set);
    DataSet* dataSet() const { return set_; }
    void setColumns(std::vector<GridColumn> columns);
    const std::vector<GridColumn>& columns() const { return columns_; }
    void setStyler(CellStyler styler) { styler_ = std::move(styler); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The header's role that gives a column's cell alignment, for models shown through a proxy.
    static constexpr int AlignmentRole = Qt::UserRole + 2;
    // A cell's value as the data set holds it (a number as the server's exact text).
    static constexpr int ValueRole = Qt::UserRole + 3;

private:
    QPointer<DataSet> set_;
    std::vector<GridColumn> columns_;
    CellStyler styler_;
    QMetaObject::Connection resetConnection_;
};

// A read-only grid of whole rows over a data set; its current row is the data set's.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    void setDataSet(DataSet* set);
    DataSet* dataSet() const { return model_->dataSet(); }
    void setColumns(std::vector<GridColumn> columns);
    void setStyler(CellStyler styler) { model_->setStyler(std::move(styler)); }
    DataSetModel* dataModel() const { return model_; }

    // As wide as its columns, so none is clipped at the right.
    void fitWidthToColumns();
    // Keeps the first column in place while the grid scrolls to the right (the names of a
    // month's timesheet stay beside their days).
    void freezeFirstColumn();
    // The view that shows the frozen column over the grid's left edge; none until frozen.
    QTableView* frozenView() const { return frozen_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    // Shows the data set's model through a proxy that puts lines of its own between the rows.
    void showThrough(QAbstractProxyModel* proxy);
    // The data set's row (from 0) of a line of the view, -1 for none, and back.
    virtual int dataRowOf(int viewRow) const { return viewRow; }
    virtual int viewRowOf(int dataRow) const { return dataRow; }

private:
    void connectView();
    void applyColumns();
    void fitColumnsToValues();
    void followDataSet();
    void placeFrozenView();

    DataSetModel* model_;
    QTableView* frozen_ = nullptr;
    QMetaObject::Connection currentConnection_;
    std::vector<QMetaObject::Connection> viewConnections_;
    std::vector<int> savedWidths_;
};

} // namespace sdelka
