/*
 * Writes the catalog rows whose names must be unique, along with the deletions that a closed month
 * may forbid. Each save opens a transaction and locks the name. It then counts rows that already
 * hold the name, throws DuplicateName when any are found, and writes and commits otherwise. A
 * throw leaves the transaction uncommitted. Deletions run MonthGuard's check inside the
 * transaction before they delete.
 */
#include "catalogs/catalog_store.h"

#include "catalogs/catalog_statements.h"
#include "catalogs/operation_statements.h"
#include "catalogs/product_group_statements.h"
#include "data/name_lock.h"
#include "positions/month_close.h"
#include "positions/month_close_statements.h"
#include "positions/position_store.h"

namespace sdelka {

namespace {

const QString ProductTaken = QStringLiteral("Такая марка изделия уже заведена!");
const QString TypeTaken = QStringLiteral("Такая операция уже заведена!");

// With id 0, this is the key of a new operation. With an id, the same key lets
// OtherOperationExists look past the operation being changed.
QVariantMap keyOf(const NewOperation& o, int id = 0) {
    return {{QStringLiteral("vid"), o.typeId},
            {QStringLiteral("naimen"), o.naimen},
            {QStringLiteral("i_id"), o.productId},
            {QStringLiteral("id"), id}};
}

// The lock name joins type, kind and product with slashes: type 3, kind 7 and product 12 give
// "3/7/12". Two workstations creating the same operation therefore take the same lock.
QString operationName(const NewOperation& o) {
    return QStringLiteral("%1/%2/%3").arg(o.typeId).arg(o.naimen).arg(o.productId);
}

} // namespace

void CatalogStore::saveProduct(int id, const QString& mark, const QString& massa, int group) {
    Transaction tx(dm_.ADO_DB);
    lockName(dm_.ADO_DB, QStringLiteral("product"), mark);
    // A new product (id 0) is checked against every row, a changed one against the others. The
    // comparison uses the mark trimmed and upper-cased.
    if (dm_.readInt(
            id == 0 ? sql::ProductNameTaken : sql::ProductNameTakenByOther, QStringLiteral("cnt"),
            {{QStringLiteral("marka"), mark.trimmed().toUpper()}, {QStringLiteral("id"), id}}) > 0)
        throw DuplicateName(ProductTaken);
    // The mark is stored as typed; only the duplicate check normalises it.
    dm_.execute(id == 0 ? sql::InsertProduct : sql::UpdateProduct,
                {{QStringLiteral("name"), mark},
                 {QStringLiteral("massa"), massa},
                 {QStringLiteral("group"), group},
                 {QStringLiteral("id"), id}});
    tx.commit();
}

void CatalogStore::saveType(int id, const QString& name) {
    Transaction tx(dm_.ADO_DB);
    lockName(dm_.ADO_DB, QStringLiteral("type"), name);
    if (dm_.readInt(
            id == 0 ? sql::TypeExists : sql::OtherTypeExists, QStringLiteral("cnt"),
            {{QStringLiteral("vid"), name.trimmed().toUpper()}, {QStringLiteral("id"), id}}) > 0)
        throw DuplicateName(TypeTaken);
    dm_.execute(id == 0 ? sql::InsertType : sql::UpdateType,
                {{QStringLiteral("vid"), name}, {QStringLiteral("id"), id}});
    tx.commit();
}

int CatalogStore::saveNorms(const std::optional<NewOperation>& newOperation, int operationId,
                            const std::vector<NormRow>& norms) {
    Transaction tx(dm_.ADO_DB);
    // A new operation is inserted first, so its returned id is the one the norms below are written
    // under.
    if (newOperation) {
        lockName(dm_.ADO_DB, QStringLiteral("operation"), operationName(*newOperation));
        if (dm_.readInt(sql::OperationExists, QStringLiteral("cnt"), keyOf(*newOperation)) > 0)
            throw DuplicateName(OperationTaken);
        operationId =
            dm_.executeReturning(sql::InsertOperation, QStringLiteral("id"), keyOf(*newOperation))
                .toInt();
    }
    for (const NormRow& row : norms) {
        // A norm with an id above 0 is updated; any other is inserted. Its price goes through
        // toDatabase.
        dm_.execute(row.id > 0 ? sql::UpdateNorm : sql::InsertNorm,
                    {{QStringLiteral("id"), row.id},
                     {QStringLiteral("o_id"), operationId},
                     {QStringLiteral("norma"), row.norm.norma},
                     {QStringLiteral("price"), row.norm.price.toDatabase()},
                     {QStringLiteral("prize"), row.norm.prize}});
    }
    // The new operation and all its norms commit together, or none of them does.
    tx.commit();
    return operationId;
}

void CatalogStore::changeOperation(int id, const NewOperation& values) {
    Transaction tx(dm_.ADO_DB);
    lockName(dm_.ADO_DB, QStringLiteral("operation"), operationName(values));
    if (dm_.readInt(sql::OtherOperationExists, QStringLiteral("cnt"), keyOf(values, id)) > 0)
        throw DuplicateName(OperationTaken);
    dm_.execute(sql::UpdateOperation, keyOf(values, id));
    tx.commit();
}

void CatalogStore::deleteWorker(int id) {
    Transaction tx(dm_.ADO_DB);
    // The closed-month check runs inside the transaction, before the delete it guards.
    MonthGuard(dm_).checkListed(sql::WorkerMonths, {{QStringLiteral("id"), id}});
    dm_.execute(sql::DeleteWorker, {{QStringLiteral("id"), id}});
    tx.commit();
}

void CatalogStore::deleteProductPrices(int productId) {
    Transaction tx(dm_.ADO_DB);
    MonthGuard(dm_).checkListed(sql::ProductMonths, {{QStringLiteral("id"), productId}});
    dm_.execute(sql::DeleteProductPrices, {{QStringLiteral("id"), productId}});
    tx.commit();
}

void CatalogStore::deleteProduct(int productId, bool withPositions) {
    const QVariantMap product{{QStringLiteral("id"), productId}};
    // With positions, the product's own delete is handed as a callback to removeProductPositions.
    // Without them, it runs alone with no transaction of its own here.
    if (withPositions)
        PositionStore(dm_).removeProductPositions(
            productId, [&] { dm_.execute(sql::DeleteProduct, product); });
    else
        dm_.execute(sql::DeleteProduct, product);
}

} // namespace sdelka
