/*
 * GroupingModel lays groups over any table model: rebuild walks the source rows once, uses
 * sectionBreaks on the key column to find where groups open and close, and records a flat list of
 * caption, detail, footer and grand-total lines plus a map from each source row back to its line.
 * Every structural or data change of the source resets the proxy and rebuilds that list.
 * GroupingGrid turns field names into column numbers for it: setColumns adds hidden key and
 * caption columns, mapGrouping looks their positions up, and after each reset spanCaptions merges
 * the caption lines from the label column on.
 */
#include "widgets/grouping_grid.h"

#include "core/sections.h"
#include "core/wording.h"

#include <QFont>
#include <QLocale>

#include <algorithm>

namespace sdelka {

namespace {

const QColor CaptionFill(234, 234, 234);

} // namespace

GroupingModel::GroupingModel(QObject* parent) : QAbstractProxyModel(parent) {}

// The whole swap sits inside one reset: the old source's connections are dropped first, so a
// replaced source no longer triggers rebuilds.
void GroupingModel::setSourceModel(QAbstractItemModel* source) {
    beginResetModel();
    for (const auto& c : sourceConnections_)
        disconnect(c);
    sourceConnections_.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        // Any change of the source resets the lines: they are built anew in one pass.
        const auto before = [this] { beginResetModel(); };
        const auto after = [this] {
            rebuild();
            endResetModel();
        };
        using M = QAbstractItemModel;
        // dataChanged has no about-to signal, so both halves run at once; it still rebuilds
        // because an edited value can move a group boundary or change a sum.
        sourceConnections_ = {
            connect(source, &M::modelAboutToBeReset, this, before),
            connect(source, &M::modelReset, this, after),
            connect(source, &M::rowsAboutToBeInserted, this, before),
            connect(source, &M::rowsInserted, this, after),
            connect(source, &M::rowsAboutToBeRemoved, this, before),
            connect(source, &M::rowsRemoved, this, after),
            connect(source, &M::rowsAboutToBeMoved, this, before),
            connect(source, &M::rowsMoved, this, after),
            connect(source, &M::columnsAboutToBeInserted, this, before),
            connect(source, &M::columnsInserted, this, after),
            connect(source, &M::columnsAboutToBeRemoved, this, before),
            connect(source, &M::columnsRemoved, this, after),
            connect(source, &M::layoutAboutToBeChanged, this, before),
            connect(source, &M::layoutChanged, this, after),
            connect(source, &M::dataChanged, this,
                    [before, after] {
                        before();
                        after();
                    }),
        };
    }
    // Runs even with no source, so the lines of the previous source are cleared.
    rebuild();
    endResetModel();
}

void GroupingModel::setGrouping(GroupColumns grouping) {
    beginResetModel();
    grouping_ = std::move(grouping);
    rebuild();
    endResetModel();
}

// ValueRole comes first so a data set's numbers arrive as exact text; a model that does not answer
// it gives an invalid value and the edit role is used instead.
QVariant GroupingModel::valueAt(int row, int column) const {
    const QModelIndex index = sourceModel()->index(row, column);
    const QVariant value = index.data(DataSetModel::ValueRole);
    return value.isValid() ? value : index.data(Qt::EditRole);
}

// With no source or a key below 0 the proxy has no lines at all, not even a grand total. For keys
// A, A, B, with rows 0 and 2 opening and rows 1 and 2 closing, the lines are Caption 0, row 0, row
// 1, Footer 0, Caption 1, row 2, Footer 1, GrandTotal 2, and lineOfSource_ is 1, 2, 5.
void GroupingModel::rebuild() {
    lines_.clear();
    lineOfSource_.clear();
    captions_.clear();
    sums_.clear();
    if (!sourceModel() || grouping_.key < 0)
        return;
    const int rows = sourceModel()->rowCount();
    const std::size_t fields = grouping_.sums.size();
    // One running sum per summed field across all groups, appended after the group sums so the
    // grand-total line indexes it as the last entry.
    std::vector<Money> grand(fields);
    lineOfSource_.assign(std::size_t(rows), -1);
    const std::vector<SectionBreak> breaks = sectionBreaks(rows, 1, [this](int row, int) {
        return valueAt(row, grouping_.key) != valueAt(row - 1, grouping_.key);
    });
    for (int r = 0; r < rows; ++r) {
        if (breaks[std::size_t(r)].opens == 1) {
            captions_.push_back(valueAt(r, grouping_.caption).toString().trimmed());
            // Each new group starts with one zero sum per summed field.
            sums_.emplace_back(fields);
            lines_.push_back({GroupLine::Caption, -1, int(captions_.size()) - 1});
        }
        for (std::size_t f = 0; f < fields; ++f) {
            // Each value is added to both the open group's sums and the grand sums.
            const Money value = decimalOf<2>(valueAt(r, grouping_.sums[f]));
            sums_.back()[f] += value;
            grand[f] += value;
        }
        // Taken before the push, so it is the index the detail line gets.
        lineOfSource_[std::size_t(r)] = int(lines_.size());
        lines_.push_back({GroupLine::Detail, r, int(captions_.size()) - 1});
        if (breaks[std::size_t(r)].closes == 1)
            lines_.push_back({GroupLine::Footer, -1, int(captions_.size()) - 1});
    }
    sums_.push_back(std::move(grand));
    lines_.push_back({GroupLine::GrandTotal, -1, int(sums_.size()) - 1});
}

// An index out of range gives -1, the same as an added line.
int GroupingModel::sourceRow(int row) const {
    if (row < 0 || row >= int(lines_.size()))
        return -1;
    return lines_[std::size_t(row)].sourceRow;
}

int GroupingModel::lineOf(int sourceRow) const {
    if (sourceRow < 0 || sourceRow >= int(lineOfSource_.size()))
        return -1;
    return lineOfSource_[std::size_t(sourceRow)];
}

// The column's position in grouping_.sums selects the entry in the line's sum vector: with sums 5
// and 7, column 7 reads entry 1. Caption and detail lines, and columns not summed, give a default
// Money.
Money GroupingModel::total(int row, int column) const {
    if (row < 0 || row >= int(lines_.size()))
        return {};
    const Line& line = lines_[std::size_t(row)];
    const auto f = std::find(grouping_.sums.begin(), grouping_.sums.end(), column);
    if (f == grouping_.sums.end() ||
        (line.kind != GroupLine::Footer && line.kind != GroupLine::GrandTotal))
        return {};
    return sums_[std::size_t(line.group)][std::size_t(f - grouping_.sums.begin())];
}

// A label below 0 falls back to the first column.
int GroupingModel::labelColumn() const {
    return std::max(0, grouping_.label);
}

// A flat table: any valid parent, or a row or column out of range, yields an invalid index.
QModelIndex GroupingModel::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex GroupingModel::parent(const QModelIndex&) const {
    return {};
}

int GroupingModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(lines_.size());
}

bool GroupingModel::hasChildren(const QModelIndex& parent) const {
    return !parent.isValid() && rowCount() > 0 && columnCount() > 0;
}

QModelIndex GroupingModel::sibling(int row, int column, const QModelIndex&) const {
    return index(row, column);
}

// The columns are the source's, one for one, so column numbers need no mapping.
int GroupingModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->columnCount();
}

// Added lines map to an invalid source index, so nothing of the source is read or changed through
// them.
QModelIndex GroupingModel::mapToSource(const QModelIndex& proxyIndex) const {
    if (!proxyIndex.isValid() || !sourceModel())
        return {};
    const int row = sourceRow(proxyIndex.row());
    return row < 0 ? QModelIndex() : sourceModel()->index(row, proxyIndex.column());
}

QModelIndex GroupingModel::mapFromSource(const QModelIndex& sourceIndex) const {
    if (!sourceIndex.isValid())
        return {};
    const int line = lineOf(sourceIndex.row());
    return line < 0 ? QModelIndex() : index(line, sourceIndex.column());
}

// LineRole is answered for every line; detail lines forward every other role to the source, and
// only the added lines are drawn here.
QVariant GroupingModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Line& line = lines_[std::size_t(index.row())];
    if (role == LineRole)
        return int(line.kind);
    if (line.kind == GroupLine::Detail)
        return sourceModel()->data(mapToSource(index), role);

    const bool label = index.column() == labelColumn();
    switch (role) {
    case Qt::DisplayRole: {
        if (line.kind == GroupLine::Caption)
            return label ? captions_[std::size_t(line.group)] : QString();
        if (label)
            return line.kind == GroupLine::GrandTotal ? grandTotalLabel() : groupTotalLabel();
        if (std::find(grouping_.sums.begin(), grouping_.sums.end(), index.column()) ==
            grouping_.sums.end())
            return {};
        // Formatted with the default locale.
        return total(index.row(), index.column()).toString(QLocale());
    }
    // Totals take the alignment the source header gives their column so they line up with its
    // values; captions are always left-aligned.
    case Qt::TextAlignmentRole:
        return line.kind == GroupLine::Caption
                   ? QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter))
                   : sourceModel()->headerData(index.column(), Qt::Horizontal,
                                               DataSetModel::AlignmentRole);
    // Every added line is bold, captions included.
    case Qt::FontRole: {
        QFont f;
        f.setBold(true);
        return f;
    }
    case Qt::BackgroundRole:
        return line.kind == GroupLine::Caption ? QVariant(CaptionFill) : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags GroupingModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The added lines can be stood on but hold nothing to select.
    if (lines_[std::size_t(index.row())].kind != GroupLine::Detail)
        return Qt::ItemIsEnabled;
    // Detail lines keep the source's flags.
    return sourceModel()->flags(mapToSource(index));
}

// Column titles are the source's; row headers come from the base proxy.
QVariant GroupingModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && sourceModel())
        return sourceModel()->headerData(section, orientation, role);
    return QAbstractProxyModel::headerData(section, orientation, role);
}

// Spans belong to view rows, which move whenever the lines are rebuilt, so they are redone after
// every reset.
GroupingGrid::GroupingGrid(QWidget* parent) : DataGrid(parent), grouping_(new GroupingModel(this)) {
    showThrough(grouping_);
    connect(grouping_, &QAbstractItemModel::modelReset, this, [this] { spanCaptions(); });
}

void GroupingGrid::setGrouping(Grouping grouping) {
    fields_ = std::move(grouping);
    // Re-runs setColumns with the stored columns so hidden columns for the new key and caption
    // fields are added; columns_ is reassigned inside before it is read again.
    setColumns(std::move(columns_));
}

// A missing field is added once, titled by its own name, with default width, not bold and hidden;
// has checks the growing list, so a key that is also the caption field is not added twice.
void GroupingGrid::setColumns(std::vector<GridColumn> columns) {
    const auto has = [&columns](const QString& field) {
        return std::any_of(columns.begin(), columns.end(),
                           [&field](const GridColumn& c) { return c.field == field; });
    };
    for (const QString& field : {fields_.keyField, fields_.captionField}) {
        if (!field.isEmpty() && !has(field))
            columns.push_back({field, field, 0, Qt::AlignLeft | Qt::AlignVCenter, false, true});
    }
    // Stored with the added hidden columns so mapGrouping finds them.
    columns_ = columns;
    DataGrid::setColumns(std::move(columns));
    mapGrouping();
}

// A field the columns lack maps to -1: a missing key leaves the grid without lines, and a missing
// label falls back to the first column.
void GroupingGrid::mapGrouping() {
    const auto columnOf = [this](const QString& field) {
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            if (columns_[c].field == field)
                return int(c);
        }
        return -1;
    };
    GroupColumns columns{columnOf(fields_.keyField),
                         columnOf(fields_.captionField),
                         columnOf(fields_.labelField),
                         {}};
    for (const QString& field : fields_.sumFields)
        columns.sums.push_back(columnOf(field));
    grouping_->setGrouping(std::move(columns));
}

void GroupingGrid::spanCaptions() {
    clearSpans();
    const int from = grouping_->labelColumn();
    const int width = grouping_->columnCount() - from;
    // One column or none from the label on leaves nothing to merge.
    if (width <= 1)
        return;
    for (int row = 0; row < grouping_->rowCount(); ++row) {
        if (grouping_->lineKind(row) == GroupLine::Caption)
            setSpan(row, from, 1, width);
    }
}

} // namespace sdelka
