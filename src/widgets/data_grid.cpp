/*
 * Shows a DataSet in a table. DataSetModel exposes the set's rows under a list of GridColumn
 * descriptions as a Qt model, asks a styler callback for each cell's colours and weight, and
 * resets whenever the set resets. DataGrid puts the model in a read-only single-row view and keeps
 * the set's current record and the view's current row in step both ways. It keeps user column
 * widths across resets, widens columns to their titles or values, and can lay a frozen copy of its
 * first column over itself that scrolls with it.
 */
#include "widgets/data_grid.h"

#include "core/position_rules.h"

#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QHeaderView>
#include <QLocale>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

namespace sdelka {

namespace {

// Selection background for both active and inactive groups.
const QColor SelectionFill(204, 228, 247);
// Room around a column title: the header's margins and its sort indicator's place.
constexpr int TitlePadding = 14;

// Draws a selected cell in its own text colour where it has one.
class KeepColoursDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Only this cell's option changes, so cells with no foreground colour keep the palette's
    // highlighted text, which the grid sets to its normal text colour.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant colour = index.data(Qt::ForegroundRole);
        if (colour.canConvert<QColor>() && colour.value<QColor>().isValid())
            option->palette.setColor(QPalette::HighlightedText, colour.value<QColor>());
    }
};

} // namespace

DataSetModel::DataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

// The old set's reset link is dropped, so a set no longer shown cannot reset this model; a null
// set leaves the model with no rows.
void DataSetModel::setDataSet(DataSet* set) {
    beginResetModel();
    disconnect(resetConnection_);
    set_ = set;
    if (set_) {
        // A reset of the set becomes an empty model reset, after which views read row count and
        // data again.
        resetConnection_ = connect(set_, &DataSet::reset, this, [this] {
            beginResetModel();
            endResetModel();
        });
    }
    endResetModel();
}

void DataSetModel::setColumns(std::vector<GridColumn> columns) {
    beginResetModel();
    columns_ = std::move(columns);
    endResetModel();
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !set_)
        return 0;
    return set_->recordCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    if (!set_ || !index.isValid() || index.column() >= int(columns_.size()))
        return {};
    const GridColumn& col = columns_[index.column()];
    switch (role) {
    case Qt::DisplayRole: {
        const QVariant value = set_->value(index.row(), col.field);
        // A column with a Shown format is formatted by shownText; otherwise the decimal flag of
        // the field's column decides the text.
        if (col.shown != Shown::AsIs)
            return shownText(value, col.shown);
        return sdelka::displayText(value, set_->isDecimalColumn(set_->fieldIndex(col.field)));
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(col.alignment);
    case ValueRole:
        return set_->value(index.row(), col.field);
    case Qt::ForegroundRole:
    case Qt::BackgroundRole:
    case Qt::FontRole: {
        if (!styler_)
            return {};
        // Called once for each of the three roles, so a repaint asks the styler up to three times
        // per cell.
        const CellStyle style = styler_(*set_, index.row(), col.field);
        if (role == Qt::ForegroundRole && style.foreground)
            return *style.foreground;
        if (role == Qt::BackgroundRole && style.background)
            return *style.background;
        if (role == Qt::FontRole && style.bold) {
            QFont f;
            f.setBold(true);
            return f;
        }
        // No colour or bold in the style gives an empty value, and the view falls back to its
        // palette and font.
        return {};
    }
    default:
        return {};
    }
}

// Vertical headers and sections outside the column list go to the base class. The title is always
// centred; AlignmentRole carries the column's cell alignment for whoever draws the header.
QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= int(columns_.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    const GridColumn& col = columns_[section];
    switch (role) {
    case Qt::DisplayRole:
        return col.title;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::FontRole:
        if (col.boldTitle) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::ForegroundRole:
        return col.titleColour ? QVariant(*col.titleColour) : QVariant();
    case AlignmentRole:
        return QVariant::fromValue(col.alignment);
    default:
        return {};
    }
}

DataGrid::DataGrid(QWidget* parent) : QTableView(parent), model_(new DataSetModel(this)) {
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    // Row height is the font height plus 6 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->hide();
    // A light selection keeps the colours of the cells readable (the acceptance mark stays red
    // or green on the current row).
    QPalette selection = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        selection.setColor(group, QPalette::Highlight, SelectionFill);
        selection.setColor(group, QPalette::HighlightedText,
                           selection.color(group, QPalette::Text));
    }
    setPalette(selection);
    setItemDelegate(new KeepColoursDelegate(this));
    connectView();
}

// setModel gives the view a new selection model, so connectView has to link to the proxy and that
// selection model again.
void DataGrid::showThrough(QAbstractProxyModel* proxy) {
    proxy->setSourceModel(model_);
    setModel(proxy);
    connectView();
}

// The old links are dropped first, so each signal is handled once after showThrough.
void DataGrid::connectView() {
    for (const auto& c : viewConnections_)
        disconnect(c);
    // A reset of the model forgets the sections' widths; keep the ones the user set.
    viewConnections_ = {connect(model(), &QAbstractItemModel::modelAboutToBeReset, this,
                                [this] {
                                    // Widths are saved just before a reset, by column position.
                                    savedWidths_.clear();
                                    for (int i = 0; i < model_->columnCount(); ++i)
                                        savedWidths_.push_back(columnWidth(i));
                                }),
                        connect(model(), &QAbstractItemModel::modelReset, this,
                                [this] {
                                    const auto& cols = model_->columns();
                                    for (int i = 0; i < int(cols.size()); ++i) {
                                        // After the reset the hidden flags are applied again and
                                        // each positive saved width is restored by position;
                                        // columns past the saved count keep what the view gives
                                        // them.
                                        setColumnHidden(i, cols[i].hidden);
                                        if (i < int(savedWidths_.size()) && savedWidths_[i] > 0)
                                            setColumnWidth(i, savedWidths_[i]);
                                    }
                                    fitColumnsToValues();
                                }),
                        connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                                [this](const QModelIndex& current) {
                                    // Data set records are numbered from 1: view row 0, through
                                    // dataRowOf, becomes record 1.
                                    const int row =
                                        current.isValid() ? dataRowOf(current.row()) : -1;
                                    if (DataSet* set = dataSet(); set && row >= 0)
                                        set->setRecNo(row + 1);
                                })};
}

// The new set's currentChanged moves the grid, and followDataSet runs at once to select the set's
// current record.
void DataGrid::setDataSet(DataSet* set) {
    disconnect(currentConnection_);
    model_->setDataSet(set);
    if (set)
        currentConnection_ =
            connect(set, &DataSet::currentChanged, this, [this] { followDataSet(); });
    followDataSet();
}

void DataGrid::setColumns(std::vector<GridColumn> columns) {
    model_->setColumns(std::move(columns));
    // The reset inside setColumns restored the old widths; clearing them here lets applyColumns
    // set the new list's declared widths instead.
    savedWidths_.clear();
    applyColumns();
}

// A width of 0 or less leaves the view's own width. With fitTitle, a width of 20 and a title 40
// pixels wide in bold give 54.
void DataGrid::applyColumns() {
    const auto& cols = model_->columns();
    QFont bold = horizontalHeader()->font();
    bold.setBold(true);
    const QFontMetrics titles(bold);
    for (int i = 0; i < int(cols.size()); ++i) {
        setColumnHidden(i, cols[i].hidden);
        // A column is never narrower than its title.
        if (cols[i].width > 0)
            setColumnWidth(i, cols[i].fitTitle
                                  ? std::max(cols[i].width,
                                             titles.horizontalAdvance(cols[i].title) + TitlePadding)
                                  : cols[i].width);
    }
    fitColumnsToValues();
}

// Only shown columns with fitValues are measured, over the display text of every row, and a column
// only grows: widest 60 in a 47-wide column gives 74.
void DataGrid::fitColumnsToValues() {
    const auto& cols = model_->columns();
    QAbstractItemModel* shown = model();
    // Measured in bold: totals are bold, and a bold text is never narrower.
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics values(bold);
    // Bounded by the shown model too, since a proxy may have fewer columns.
    for (int c = 0; c < int(cols.size()) && c < shown->columnCount(); ++c) {
        if (!cols[c].fitValues || cols[c].hidden)
            continue;
        int widest = 0;
        for (int r = 0; r < shown->rowCount(); ++r)
            widest =
                std::max(widest, values.horizontalAdvance(shown->index(r, c).data().toString()));
        if (widest + TitlePadding > columnWidth(c))
            setColumnWidth(c, widest + TitlePadding);
    }
}

void DataGrid::fitWidthToColumns() {
    // Both frame edges, the vertical scroll bar's hinted width and a visible row header, plus
    // every visible column.
    int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width() +
                (verticalHeader()->isVisible() ? verticalHeader()->width() : 0);
    for (int c = 0; c < model()->columnCount(); ++c) {
        if (!isColumnHidden(c))
            width += columnWidth(c);
    }
    setMinimumWidth(width);
}

// A second call does nothing. The copy shares the model, selection model, delegate and palette, so
// its selection and colours match the grid's.
void DataGrid::freezeFirstColumn() {
    if (frozen_)
        return;
    frozen_ = new QTableView(this);
    frozen_->setObjectName(objectName() + QStringLiteral("Frozen"));
    frozen_->setModel(model());
    frozen_->setSelectionModel(selectionModel());
    frozen_->setItemDelegate(itemDelegate());
    frozen_->setPalette(palette());
    frozen_->setSelectionBehavior(selectionBehavior());
    frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->verticalHeader()->hide();
    frozen_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    frozen_->horizontalHeader()->setHighlightSections(false);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollMode(verticalScrollMode());
    frozen_->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
    // The grid's viewport goes under the copy, so the copy covers the first column.
    viewport()->stackUnder(frozen_);
    // Only the first column shows; the grid's scrolling and widths are followed.
    const auto showFirstOnly = [this] {
        // Run after every reset too, as a reset may bring new columns that would show in the copy.
        for (int c = 1; c < model()->columnCount(); ++c)
            frozen_->setColumnHidden(c, true);
        frozen_->setColumnWidth(0, columnWidth(0));
        frozen_->setRowHidden(0, false);
        placeFrozenView();
    };
    connect(model(), &QAbstractItemModel::modelReset, frozen_, showFirstOnly);
    connect(horizontalHeader(), &QHeaderView::sectionResized, frozen_,
            [this](int column, int, int width) {
                if (column == 0) {
                    frozen_->setColumnWidth(0, width);
                    placeFrozenView();
                }
            });
    // Both scroll bars follow each other; setValue with an unchanged value emits nothing, so this
    // does not loop.
    connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(),
            &QAbstractSlider::setValue);
    // Double clicks on the frozen column reach the grid's own listeners.
    connect(frozen_, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { Q_EMIT doubleClicked(index); });
    showFirstOnly();
    frozen_->show();
}

void DataGrid::placeFrozenView() {
    if (!frozen_)
        return;
    // Placed just right of the row header, from the top edge, one column wide and as tall as the
    // viewport plus the header.
    frozen_->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), columnWidth(0),
                         viewport()->height() + horizontalHeader()->height());
}

void DataGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    // Placed again after each resize, so it stays over the first column.
    placeFrozenView();
}

void DataGrid::updateGeometries() {
    QTableView::updateGeometries();
    // Also after a geometry update, such as a new header height.
    placeFrozenView();
}

void DataGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // The frozen column is always in view: for its cells the grid scrolls to their row only.
    const int across = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    // Example: jumping to a name cell while scrolled to day 20 leaves day 20 in view.
    if (frozen_ && index.column() == 0)
        horizontalScrollBar()->setValue(across);
}

void DataGrid::followDataSet() {
    DataSet* set = dataSet();
    // A record number below 1 means the set has no current record, and the grid stays as it is.
    if (!set || set->recNo() < 1)
        return;
    const int row = viewRowOf(set->recNo() - 1);
    // Only a changed row is set, which stops the loop currentRowChanged to setRecNo to
    // currentChanged; the current column is kept.
    if (row >= 0 && currentIndex().row() != row) {
        const int column = currentIndex().isValid() ? currentIndex().column() : 0;
        setCurrentIndex(model()->index(row, column));
    }
}

} // namespace sdelka
