#pragma once

#include "core/money.h"
#include "data/data_module.h"
#include "positions/hours_ledger.h"

#include <QDate>

#include <functional>

namespace sdelka {

// A household-works or average-piecework entry as it is written: hours of one worker on one
// day, of one kind and nomenclature group, at an hourly price.
struct HouseholdEntry {
    HouseholdKey key;
    QDate day;
    int hours = 0;
    Money price;
    bool dayOff = false;
};

// The one writer of the entries. Each write and the ledger days it touches go in one
// transaction; the days are written under the household lock of every worker month they
// touch, taken in the order of the workers, so two workstations never create twin ledger rows.
class HouseholdStore {
public:
    explicit HouseholdStore(TDataModule6& dm) : dm_(dm) {}

    // Adds the reads of a screen's list to a write's last round trip, so the list shows the
    // write without a round trip of its own.
    using Refresh = std::function<void(Batch& batch)>;

    // A new entry (always of shift 1); returns its id.
    int insert(const HouseholdEntry& entry, const Refresh& refresh = {});
    // A changed entry keeps its day; the day is recomputed under the old keys and the new ones.
    void update(int id, const HouseholdEntry& entry, const Refresh& refresh = {});
    // The day of the deleted entry's keys is recomputed: emptied when no entry is left.
    void remove(int id, const Refresh& refresh = {});

    // Every average-piecework entry of the month gets the worker's piecework earnings of the
    // month per hour, raised for night work and doubled on a day off; the number of entries.
    int recomputeAveragePrices(int month, int year);

private:
    struct Place {
        bool found = false;
        HouseholdKey key;
        QDate day;
    };
    Place placeOf(int id);
    // Locks the workers' months and writes the day under each key.
    void writeDays(std::vector<HouseholdKey> keys, const QDate& day, Batch& batch);

    TDataModule6& dm_;
};

} // namespace sdelka
