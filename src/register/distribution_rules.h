#pragma once

#include "core/money.h"
#include "data/reserved_ids.h"

#include <QString>

namespace sdelka {

// The two register buttons that open the distribution dialog: "Покраска" pays a painting
// operator, "Бригада" a brigade helper.
enum class DistributionKind { Painting, Brigade };

// What each kind means: the dialog's caption, the factor on the average hourly earnings (in
// tenths) and whether only painting types of operation are offered.
struct DistributionMode {
    QString caption;
    int factorTenths;
    bool paintingTypesOnly;
};

inline DistributionMode distributionMode(DistributionKind kind) {
    if (kind == DistributionKind::Brigade)
        return {QStringLiteral("Подсобный рабочий"), 7, false};
    return {QStringLiteral("Оператор покраски"), 12, true};
}

// The id written as the operator's position's product, operation and colour: the brigade
// helper's for the brigade factor, the painting operator's otherwise.
inline int distributionCode(int factorTenths) {
    return factorTenths == 7 ? reserved::BrigadeHelper : reserved::PaintingOperator;
}

// An operation type whose output a painting operator serves.
inline bool isPaintingType(int typeId) {
    return typeId == 2 || typeId == 3;
}

} // namespace sdelka

// The money rules of paying an operator (a painting operator or a brigade helper) from the
// output of a shift, on exact amounts: every rounding happens once, on the exact quotient, half
// away from zero.
namespace sdelka::distribution {

// A group's earnings per hour: its earnings over its hours (above 0), to kopecks.
inline Money hourlyEarnings(Money earnings, qint64 hours) {
    return divide<2>(earnings, Fixed<0>::fromInt(hours));
}

// The operator's price of an hour and his total.
struct Share {
    Money price;
    Money total;
};

// From the picked groups' earnings and hours, the factor in tenths and the hours the operator
// worked. The total is taken from the exact average, not from the rounded price. Hours of 0
// give nothing to share.
inline Share operatorShare(Money sum, Fixed<2> hours, int factorTenths, qint64 workedHours) {
    if (hours.sign() <= 0)
        return {};
    const Fixed<3> rate = multiply<3>(sum, Fixed<1>::fromUnits(factorTenths));
    return {divide<2>(rate, hours), divide<2>(rate.times(workedHours), hours)};
}

} // namespace sdelka::distribution
