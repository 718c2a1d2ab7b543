#pragma once

#include "data/batch.h"

#include "data/dataset.h"
#include "positions/position_store.h"

#include <QStringList>

#include <QString>

#include <memory>
#include <vector>

namespace sdelka {

// What a month check finds before the payroll: each kind of finding with the words that name it.
enum class FindingKind {
    Unaccepted = 1,   // positions not accepted by the foreman
    ZeroPrice,        // a price or a sum of 0
    FractionalPieces, // pieces not a whole number where the product is counted in pieces
    ShiftOverLength,  // a worker's hours in one shift over the shift's length
    DayOver24,        // over 24 hours in one day, shifts and household works together
    TwoColours,       // the same work of a day and shift in two colours: likely entered twice
    UnusualOutput,    // pieces per hour over 3 times the worker's own usual
    UnknownWorker,    // not in the person table, or a personnel code that is not a number
    EntryIncomplete,  // household or average-piecework entry without hours or price
    LedgerOutOfStep,  // the hours ledger disagrees with the positions and entries: rebuild due
    HoursWithoutPay,  // ledger hours and no money, or money and no hours
};
QString findingKindName(FindingKind kind);

// The limits the check and the editors' warnings share.
namespace limits {
// A shift's length in hours: 8, the overtime shift (4) 12.
inline int shiftHours(int shift) {
    return shift == 4 ? 12 : 8;
}
inline constexpr int DayHours = 24;
// Pieces per hour above this many times the worker's usual output for the operation (the
// median of the three months before, where he has at least UsualOutputSample positions).
inline constexpr int UnusualOutputFactor = 3;
inline constexpr int UsualOutputSample = 5;
} // namespace limits

// The findings of a month, by kind and then worker and day: "kind" (a FindingKind), "kind_name",
// "w_id", "fio", "day", "shift", "detail", "table_name" and "row_id" of the position or entry it
// names (empty where it names none).
std::unique_ptr<DataSet> openMonthCheck(Database& db, int month, int year);
// Its statement, whole.
QString monthCheckStatement();

// What the month check would find of a position about to be saved, as warnings for its editor:
// over the shift's length or 24 hours that day, the same work of the shift in another colour,
// output far above the worker's usual. `exceptId` is the position being changed (0: a new one).
QStringList positionWarnings(Database& db, const PositionValues& position, int exceptId);
// The same read with other statements in one round trip: added to the batch, told once it ran.
class PositionWarningsRead {
public:
    PositionWarningsRead(const PositionValues& position, int exceptId, Batch& batch);
    QStringList warnings() const;

private:
    PositionValues position_;
    const Batch& batch_;
    int added_ = -1;
};

// The same for a household entry's hours: over 24 hours that day with the worker's positions and
// other entries.
QStringList entryWarnings(Database& db, int workerId, const QDate& day, int hours, int exceptId);
// The same read with other statements in one round trip.
class EntryWarningsRead {
public:
    EntryWarningsRead(int workerId, const QDate& day, int hours, int exceptId, Batch& batch);
    QStringList warnings() const;

private:
    const Batch& batch_;
    int added_ = -1;
};

// The count of each kind found, in the order of the kinds; kinds without findings left out.
struct FindingCount {
    FindingKind kind;
    int count = 0;
};
std::vector<FindingCount> countFindings(const DataSet& findings);
// "Не приняты мастером: 3; Цена или сумма 0: 1" — or that nothing was found.
QString findingsSummary(const std::vector<FindingCount>& counts);

} // namespace sdelka
