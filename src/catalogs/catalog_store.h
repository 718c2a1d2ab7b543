#pragma once

#include "core/norms.h"
#include "data/data_module.h"

#include <optional>
#include <vector>

namespace sdelka {

// A name refused because another row of the catalog has it already; the text is the user's
// message.
class DuplicateName : public Refusal {
public:
    using Refusal::Refusal;
};

inline const QString OperationTaken = QStringLiteral("Операция с такими параметрами уже заведена!");

// The fields that make an operation: its type, kind and product. No two operations share them.
struct NewOperation {
    int typeId = 0;
    int naimen = 0;
    int productId = 0;
};

// A norm of an operation as the norms editor writes it: a saved one (id above 0) changed, or a
// new one.
struct NormRow {
    int id = 0;
    Norm norm;
};

// The one writer of the catalog rows whose names must be unique: products, operation types and
// operations. Each check that the name is free and its write go in one transaction under a lock
// on the name, so two workstations can never create twins: the second gets DuplicateName and
// nothing of it is written.
class CatalogStore {
public:
    explicit CatalogStore(TDataModule6& dm) : dm_(dm) {}

    // A product (id 0: a new one) with its mark, mass (a number with a point) and group; its
    // mark free in any letter case.
    void saveProduct(int id, const QString& mark, const QString& massa, int group);
    // An operation type (id 0: a new one), its name free in any letter case.
    void saveType(int id, const QString& name);
    // The norms of an operation, and with them the new operation when one is given: the
    // operation's id.
    int saveNorms(const std::optional<NewOperation>& newOperation, int operationId,
                  const std::vector<NormRow>& norms);
    // An operation's type, kind and product changed.
    void changeOperation(int id, const NewOperation& values);

    // Deletions that would change a closed month's figures are refused (ClosedMonth): a worker
    // with entries or ledger rows there, a product's prices and positions there.
    void deleteWorker(int id);
    void deleteProductPrices(int productId);
    // The product, with its positions when asked (their ledger days written anew).
    void deleteProduct(int productId, bool withPositions);

private:
    TDataModule6& dm_;
};

} // namespace sdelka
