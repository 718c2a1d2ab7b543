/*
 * Queues statements for one round trip and sends them together. Opened data sets and standalone
 * statements go into sent_ in order, and send posts them all. The answers are kept by position, so
 * each opened data set is filled from its own answer.
 */
#include "data/batch.h"

#include "data/dataset.h"
#include "data/statement.h"

namespace sdelka {

void Batch::open(DataSet& set) {
    set.close();
    // The set's index is taken before its statement is queued, so it names the position of that
    // statement in sent_ and of its answer.
    sets_.emplace_back(int(sent_.size()), &set);
    sent_.push_back(set.sent());
}

int Batch::add(const QString& sql, const QVariantMap& params) {
    Statement statement(db_, sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        statement.setParam(it.key(), it.value());
    return add(statement);
}

int Batch::add(const Statement& statement) {
    sent_.push_back(statement.sent());
    return int(sent_.size()) - 1;
}

void Batch::send(bool commit) {
    answers_ = db_.sendTogether(sent_, commit);
    for (auto& [index, set] : sets_)
        set->fill(std::move(answers_[std::size_t(index)]));
}

void Batch::run() {
    send(false);
}

void Batch::runAndCommit(Transaction& transaction) {
    // Only the outermost transaction (depth 1) can commit in the same round trip. Otherwise the
    // batch is sent plainly and commit is called on the transaction.
    if (db_.transactionDepth() != 1) {
        send(false);
        transaction.commit();
        return;
    }
    send(true);
    transaction.committedWithBatch();
}

QVariant Batch::first(int index, const QString& column) const {
    const Database::Answer& a = answer(index);
    const int c = int(a.fields.indexOf(column));
    if (a.rows.empty() || c < 0)
        return {};
    return a.rows.front()[c];
}

} // namespace sdelka
