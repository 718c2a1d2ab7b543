/*
 * Runs one data-changing statement through a batch of its own, which takes one round trip. The
 * free functions build a Command from SQL text and a parameter map, then run it the same way.
 */
#include "data/command.h"

#include "data/batch.h"

namespace sdelka {

int Command::execute() {
    Batch batch(statement_.database());
    const int sent = batch.add(statement_);
    batch.run();
    // The statement's answer is read back by the index add returned, since the batch holds only
    // this one.
    return batch.answer(sent).affected;
}

QVariant Command::executeReturning(const QString& column) {
    Batch batch(statement_.database());
    const int sent = batch.add(statement_);
    batch.run();
    return batch.first(sent, column);
}

namespace {

// Each map entry becomes a named parameter; an empty map leaves the statement with no values set.
Command withValues(Database& db, const QString& sql, const QVariantMap& params) {
    Command command(db, QStringLiteral("command"), sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        command.setParam(it.key(), it.value());
    return command;
}

} // namespace

int execute(Database& db, const QString& sql, const QVariantMap& params) {
    return withValues(db, sql, params).execute();
}

QVariant executeReturning(Database& db, const QString& sql, const QString& column,
                          const QVariantMap& params) {
    return withValues(db, sql, params).executeReturning(column);
}

} // namespace sdelka
