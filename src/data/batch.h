#pragma once

#include "data/database.h"

#include <QVariantMap>

#include <vector>

namespace sdelka {

class DataSet;
class Statement;

// Statements that do not wait on each other's answers, sent together and answered in one round
// trip: on a slow link every round trip is what the user waits for. They run in the order
// added; the first one the server refuses throws DatabaseError and the ones after it do not run.
class Batch {
public:
    explicit Batch(Database& db) : db_(db) {}

    // The data set's statement with its parameters as set; its rows come with the batch.
    void open(DataSet& set);
    // A statement of its own with these values; its answer is read by the number returned.
    int add(const QString& sql, const QVariantMap& params = {});
    int add(const Statement& statement);

    // Sends the statements (and the BEGIN of a transaction not yet sent).
    void run();
    // The same, and commits the transaction with them: the outermost one ends in this round
    // trip, an inner one when its outer one commits.
    void runAndCommit(Transaction& transaction);

    // What a statement added gave: its rows and the number of rows it touched.
    const Database::Answer& answer(int index) const { return answers_.at(std::size_t(index)); }
    // Its first row's column, or an invalid value when it gave no row.
    QVariant first(int index, const QString& column) const;

private:
    void send(bool commit);

    Database& db_;
    std::vector<Database::Sent> sent_;
    std::vector<std::pair<int, DataSet*>> sets_;
    std::vector<Database::Answer> answers_;
};

} // namespace sdelka
