#include "widgets/grouping_grid.h"

#include <QFont>
#include <QLocale>

namespace sdelka {

namespace {

const QColor CaptionFill(234, 234, 234);

QString totalLabel() {
    return QStringLiteral("ИТОГО:");
}

} // namespace

GroupingModel::GroupingModel(QObject* parent) : QAbstractProxyModel(parent) {}

void GroupingModel::setSourceModel(QAbstractItemModel* source) {
    Q_ASSERT(source == nullptr || qobject_cast<DataSetModel*>(source) != nullptr);
    beginResetModel();
    for (const auto& c : sourceConnections_)
        disconnect(c);
    sourceConnections_.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        sourceConnections_.push_back(connect(source, &QAbstractItemModel::modelAboutToBeReset, this,
                                             [this] { beginResetModel(); }));
        sourceConnections_.push_back(connect(source, &QAbstractItemModel::modelReset, this, [this] {
            rebuild();
            endResetModel();
        }));
    }
    rebuild();
    endResetModel();
}

void GroupingModel::setGrouping(Grouping grouping) {
    beginResetModel();
    grouping_ = std::move(grouping);
    rebuild();
    endResetModel();
}

DataSetModel* GroupingModel::dataModel() const {
    return static_cast<DataSetModel*>(sourceModel());
}

void GroupingModel::rebuild() {
    lines_.clear();
    lineOfSource_.clear();
    captions_.clear();
    sums_.clear();
    const DataSet* set = dataModel() ? dataModel()->dataSet() : nullptr;
    if (!set || !set->isOpen() || grouping_.keyField.isEmpty())
        return;
    const int key = set->fieldIndex(grouping_.keyField);
    const int caption = set->fieldIndex(grouping_.captionField);
    std::vector<int> summed;
    for (const QString& field : grouping_.sumFields)
        summed.push_back(set->fieldIndex(field));

    const std::size_t fields = summed.size();
    std::vector<Money> grand(fields);
    const int rows = set->recordCount();
    lineOfSource_.assign(std::size_t(rows), -1);
    QVariant currentKey;
    for (int r = 0; r < rows; ++r) {
        const QVariant rowKey = set->value(r, key);
        if (r == 0 || rowKey != currentKey) {
            if (r > 0)
                lines_.push_back({GroupLine::Footer, -1, int(captions_.size()) - 1});
            currentKey = rowKey;
            captions_.push_back(set->value(r, caption).toString().trimmed());
            sums_.emplace_back(fields);
            lines_.push_back({GroupLine::Caption, -1, int(captions_.size()) - 1});
        }
        for (std::size_t f = 0; f < fields; ++f) {
            const Money value = decimalOf<2>(set->value(r, summed[f]));
            sums_.back()[f] += value;
            grand[f] += value;
        }
        lineOfSource_[std::size_t(r)] = int(lines_.size());
        lines_.push_back({GroupLine::Detail, r, int(captions_.size()) - 1});
    }
    if (rows > 0)
        lines_.push_back({GroupLine::Footer, -1, int(captions_.size()) - 1});
    sums_.push_back(std::move(grand));
    lines_.push_back({GroupLine::GrandTotal, -1, int(sums_.size()) - 1});
}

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

Money GroupingModel::total(int row, const QString& field) const {
    if (row < 0 || row >= int(lines_.size()))
        return {};
    const Line& line = lines_[std::size_t(row)];
    const qsizetype f = grouping_.sumFields.indexOf(field);
    if (f < 0 || (line.kind != GroupLine::Footer && line.kind != GroupLine::GrandTotal))
        return {};
    return sums_[std::size_t(line.group)][std::size_t(f)];
}

int GroupingModel::columnOf(const QString& field) const {
    if (!dataModel())
        return -1;
    const auto& columns = dataModel()->columns();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].field == field)
            return int(c);
    }
    return -1;
}

int GroupingModel::labelColumn() const {
    return std::max(0, columnOf(grouping_.labelField));
}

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

int GroupingModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->columnCount();
}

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
            return totalLabel();
        const QString& field = dataModel()->columns()[std::size_t(index.column())].field;
        if (!grouping_.sumFields.contains(field))
            return {};
        return total(index.row(), field).toString(QLocale());
    }
    case Qt::TextAlignmentRole:
        return line.kind == GroupLine::Caption
                   ? QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter))
                   : sourceModel()->headerData(index.column(), Qt::Horizontal,
                                               DataSetModel::AlignmentRole);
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
    return sourceModel()->flags(mapToSource(index));
}

QVariant GroupingModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && sourceModel())
        return sourceModel()->headerData(section, orientation, role);
    return QAbstractProxyModel::headerData(section, orientation, role);
}

GroupingGrid::GroupingGrid(QWidget* parent) : DataGrid(parent), grouping_(new GroupingModel(this)) {
    showThrough(grouping_);
    connect(grouping_, &QAbstractItemModel::modelReset, this, [this] { spanCaptions(); });
}

void GroupingGrid::spanCaptions() {
    clearSpans();
    const int from = grouping_->labelColumn();
    const int width = grouping_->columnCount() - from;
    if (width <= 1)
        return;
    for (int row = 0; row < grouping_->rowCount(); ++row) {
        if (grouping_->lineKind(row) == GroupLine::Caption)
            setSpan(row, from, 1, width);
    }
}

} // namespace sdelka
